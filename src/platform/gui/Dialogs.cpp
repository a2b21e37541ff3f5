/*
 * Puts the program's modal dialogs behind one interface with two implementations. QtDialogs runs
 * the real Qt dialogs and turns a cancel into nullopt, an empty string or false. ScriptedDialogs
 * shows no common dialog: each request is first logged in m_asked and then answered from its own
 * queue, oldest answer first, or, for a whole QDialog, by a script looked up by name. Answers and
 * scripts must therefore be in place before the code that asks for the dialog runs.
 */
#include "platform/gui/Dialogs.h"

#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace mv::gui {

Dialogs::~Dialogs() = default;

Dialogs& Dialogs::production() {
    static QtDialogs dialogs;
    return dialogs;
}

std::optional<QColor> QtDialogs::chooseColor(const QColor& initial, QWidget* parent,
                                             const QString& title) {
    // getColor() has no separate cancel flag: an invalid colour is how it reports one.
    const QColor c = QColorDialog::getColor(initial, parent, title);
    return c.isValid() ? std::optional<QColor>(c) : std::nullopt;
}

std::optional<QFont> QtDialogs::chooseFont(const QFont& initial, QWidget* parent,
                                           const QString& title) {
    // On cancel getFont() still returns a usable font (the initial one), so the flag is what tells
    // a choice from a cancel.
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, initial, parent, title);
    return ok ? std::optional<QFont>(f) : std::nullopt;
}

QString QtDialogs::openFileName(QWidget* parent, const QString& caption, const QString& dir,
                                const QString& filter) {
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString QtDialogs::existingDirectory(QWidget* parent, const QString& caption, const QString& dir) {
    return QFileDialog::getExistingDirectory(parent, caption, dir);
}

bool QtDialogs::print(QPrinter& printer, QWidget* parent) {
    QPrintDialog d(&printer, parent);
    return d.exec() == QDialog::Accepted;
}

bool QtDialogs::pageSetup(QPrinter& printer, QWidget* parent) {
    QPageSetupDialog d(&printer, parent);
    return d.exec() == QDialog::Accepted;
}

int QtDialogs::exec(QDialog& dialog) { return dialog.exec(); }

void ScriptedDialogs::onExec(const QString& nameOrClass, Script script) {
    m_scripts.insert(nameOrClass, std::move(script));
}

std::optional<QColor> ScriptedDialogs::chooseColor(const QColor& initial, QWidget*,
                                                   const QString&) {
    m_asked.append(QStringLiteral("color"));
    m_lastColor = initial;
    // A queued nullopt plays a cancel too, which lets a cancel stand between two real answers.
    return m_colors.isEmpty() ? std::nullopt : m_colors.dequeue();
}

std::optional<QFont> ScriptedDialogs::chooseFont(const QFont&, QWidget*, const QString&) {
    m_asked.append(QStringLiteral("font"));
    return m_fonts.isEmpty() ? std::nullopt : m_fonts.dequeue();
}

QString ScriptedDialogs::openFileName(QWidget*, const QString& caption, const QString&,
                                      const QString&) {
    m_asked.append(QStringLiteral("open:") + caption);
    return m_files.isEmpty() ? QString() : m_files.dequeue();
}

QString ScriptedDialogs::existingDirectory(QWidget*, const QString& caption, const QString&) {
    m_asked.append(QStringLiteral("folder:") + caption);
    return m_dirs.isEmpty() ? QString() : m_dirs.dequeue();
}

bool ScriptedDialogs::print(QPrinter& printer, QWidget*) {
    m_asked.append(QStringLiteral("print"));
    // The answer leaves the queue before it runs, so each one serves a single request; with an
    // empty queue nothing is called and the result is false.
    return !m_prints.isEmpty() && m_prints.dequeue()(printer);
}

bool ScriptedDialogs::pageSetup(QPrinter& printer, QWidget*) {
    m_asked.append(QStringLiteral("pagesetup"));
    return !m_setups.isEmpty() && m_setups.dequeue()(printer);
}

int ScriptedDialogs::exec(QDialog& dialog) {
    const QString name = dialog.objectName().isEmpty()
                             ? QString::fromLatin1(dialog.metaObject()->className())
                             : dialog.objectName();
    m_asked.append(name);
    Script script = m_scripts.value(name);
    // A script for the objectName wins; one for the class name serves the dialogs of that class
    // that have no script of their own. The class name includes the namespace, as in
    // "mv::gui::FindDialog".
    if (!script) script = m_scripts.value(QString::fromLatin1(dialog.metaObject()->className()));
    if (!script) {
        dialog.reject();
        return QDialog::Rejected;
    }
    // show() starts no nested event loop, so the script runs at once, on a visible dialog.
    dialog.show();
    const int result = script(dialog);
    // A script that called accept() or reject() has already hidden the dialog. Otherwise done()
    // closes it here with the script's result.
    if (dialog.isVisible()) dialog.done(result);
    return result;
}

}  // namespace mv::gui

#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QQueue>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "platform/core/Seam.h"

class QDialog;
class QPrinter;
class QWidget;

namespace mv::gui {

// Every modal dialog of the program runs through the current seam, so tests can answer
// the common dialogs and script the program's own dialogs one by one.
class Dialogs : public mv::core::Seam<Dialogs> {
public:
    virtual ~Dialogs();

    // nullopt when the user cancels.
    virtual std::optional<QColor> chooseColor(const QColor& initial, QWidget* parent,
                                              const QString& title = {}) = 0;
    virtual std::optional<QFont> chooseFont(const QFont& initial, QWidget* parent,
                                            const QString& title = {}) = 0;
    // Empty when the user cancels.
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& dir,
                                 const QString& filter) = 0;
    // A folder the user picks; empty when the user cancels.
    virtual QString existingDirectory(QWidget* parent, const QString& caption,
                                      const QString& dir) = 0;
    // True when the user confirmed; the printer then holds the choices.
    virtual bool print(QPrinter& printer, QWidget* parent) = 0;
    virtual bool pageSetup(QPrinter& printer, QWidget* parent) = 0;
    // Runs one of the program's dialogs modally and returns its result code.
    virtual int exec(QDialog& dialog) = 0;

    // QtDialogs; current() and setCurrent() come from the seam.
    static Dialogs& production();
};

class QtDialogs : public Dialogs {
public:
    std::optional<QColor> chooseColor(const QColor& initial, QWidget* parent,
                                      const QString& title) override;
    std::optional<QFont> chooseFont(const QFont& initial, QWidget* parent,
                                    const QString& title) override;
    QString openFileName(QWidget* parent, const QString& caption, const QString& dir,
                         const QString& filter) override;
    QString existingDirectory(QWidget* parent, const QString& caption, const QString& dir) override;
    bool print(QPrinter& printer, QWidget* parent) override;
    bool pageSetup(QPrinter& printer, QWidget* parent) override;
    int exec(QDialog& dialog) override;
};

// Answers from queues and per-dialog scripts, and records what was asked. A dialog with no
// script, or a common dialog with no queued answer, is cancelled.
class ScriptedDialogs : public Dialogs {
public:
    // Gets the dialog shown (not modal); returns the result code, typically after setting
    // fields and calling accept() or reject().
    using Script = std::function<int(QDialog&)>;

    // By the dialog's objectName, else its class name.
    void onExec(const QString& nameOrClass, Script script);
    void queueColor(std::optional<QColor> answer) { m_colors.enqueue(answer); }
    void queueFont(std::optional<QFont> answer) { m_fonts.enqueue(answer); }
    void queueFileName(const QString& answer) { m_files.enqueue(answer); }
    void queueDirectory(const QString& answer) { m_dirs.enqueue(answer); }
    // The function may set the printer up (an output file, say) and answers confirm or cancel.
    void queuePrint(std::function<bool(QPrinter&)> answer) { m_prints.enqueue(std::move(answer)); }
    void queuePageSetup(std::function<bool(QPrinter&)> answer) {
        m_setups.enqueue(std::move(answer));
    }

    std::optional<QColor> chooseColor(const QColor& initial, QWidget* parent,
                                      const QString& title) override;
    std::optional<QFont> chooseFont(const QFont& initial, QWidget* parent,
                                    const QString& title) override;
    QString openFileName(QWidget* parent, const QString& caption, const QString& dir,
                         const QString& filter) override;
    QString existingDirectory(QWidget* parent, const QString& caption, const QString& dir) override;
    bool print(QPrinter& printer, QWidget* parent) override;
    bool pageSetup(QPrinter& printer, QWidget* parent) override;
    int exec(QDialog& dialog) override;

    // One line per dialog asked for: "color", "font", "open:<caption>", "folder:<caption>",
    // "print", "pagesetup",
    // or the dialog's objectName (its class name when it has none).
    const QStringList& asked() const { return m_asked; }
    QColor lastInitialColor() const { return m_lastColor; }

private:
    QHash<QString, Script> m_scripts;
    QQueue<std::optional<QColor>> m_colors;
    QQueue<std::optional<QFont>> m_fonts;
    QQueue<QString> m_files;
    QQueue<QString> m_dirs;
    QQueue<std::function<bool(QPrinter&)>> m_prints;
    QQueue<std::function<bool(QPrinter&)>> m_setups;
    QStringList m_asked;
    QColor m_lastColor;
};

using DialogsScope = mv::core::SeamScope<Dialogs>;

}  // namespace mv::gui

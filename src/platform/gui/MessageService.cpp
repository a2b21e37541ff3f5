/*
 * Shows message boxes described by Win32 flag values and reports the pressed button as a Win32 id.
 * buttonsOf and defaultButtonOf decode the flags for both services, so the scripted one picks its
 * default answer by the same rules as the real one. The Qt service translates ids to buttons in
 * makeBox and back again after exec(); modeless boxes are posted to the application's thread. The
 * scripted service keeps its answers and its log under one mutex and opens nothing.
 */
#include "platform/gui/MessageService.h"

#include <QApplication>
#include <QMessageBox>
#include <QMutexLocker>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QtDebug>

#include "platform/gui/ResourceBundle.h"

namespace mv::gui {

namespace {

QMessageBox::StandardButton standardOf(int id) {
    switch (id) {
        case IDOK:
            return QMessageBox::Ok;
        case IDCANCEL:
            return QMessageBox::Cancel;
        case IDABORT:
            return QMessageBox::Abort;
        case IDRETRY:
            return QMessageBox::Retry;
        case IDIGNORE:
            return QMessageBox::Ignore;
        case IDYES:
            return QMessageBox::Yes;
        case IDNO:
            return QMessageBox::No;
    }
    return QMessageBox::NoButton;
}

// Reverse of standardOf; an id added to one needs its case in the other. 0 means no known button,
// which show() turns into a real answer.
int idOf(QMessageBox::StandardButton b) {
    switch (b) {
        case QMessageBox::Ok:
            return IDOK;
        case QMessageBox::Cancel:
            return IDCANCEL;
        case QMessageBox::Abort:
            return IDABORT;
        case QMessageBox::Retry:
            return IDRETRY;
        case QMessageBox::Ignore:
            return IDIGNORE;
        case QMessageBox::Yes:
            return IDYES;
        case QMessageBox::No:
            return IDNO;
        default:
            return 0;
    }
}

QMessageBox* makeBox(const QString& text, unsigned flags) {
    auto* box = new QMessageBox(QApplication::activeWindow());
    box->setWindowTitle(QGuiApplication::applicationDisplayName());
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    // The icon values are numbers, not separate bits: 0x30 contains both 0x10 and 0x20, so the
    // masked value is compared as a whole.
    switch (flags & MB_ICONMASK) {
        case MB_ICONSTOP:
            box->setIcon(QMessageBox::Critical);
            break;
        case MB_ICONQUESTION:
            box->setIcon(QMessageBox::Question);
            break;
        case MB_ICONEXCLAMATION:
            box->setIcon(QMessageBox::Warning);
            break;
        case MB_ICONINFORMATION:
            box->setIcon(QMessageBox::Information);
            break;
        default:
            box->setIcon(QMessageBox::NoIcon);
            break;
    }
    const QList<int> buttons = buttonsOf(flags);
    for (int id : buttons) box->addButton(standardOf(id));
    // Default and escape button are looked up among those already added, so both calls must follow
    // the loop above.
    box->setDefaultButton(standardOf(defaultButtonOf(flags)));
    // Escape and the close box answer Cancel where there is one, and OK on a lone OK box,
    // as Win32 boxes do; yes/no and abort/retry/ignore cannot be dismissed that way.
    if (buttons.contains(IDCANCEL))
        box->setEscapeButton(standardOf(IDCANCEL));
    else if (buttons == QList<int>{IDOK})
        box->setEscapeButton(standardOf(IDOK));
    return box;
}

}  // namespace

// Never empty: a button value without a case, such as 0x6, gives a lone OK. defaultButtonOf relies
// on that for first().
QList<int> buttonsOf(unsigned flags) {
    switch (flags & MB_BUTTONMASK) {
        case MB_OKCANCEL:
            return {IDOK, IDCANCEL};
        case MB_ABORTRETRYIGNORE:
            return {IDABORT, IDRETRY, IDIGNORE};
        case MB_YESNOCANCEL:
            return {IDYES, IDNO, IDCANCEL};
        case MB_YESNO:
            return {IDYES, IDNO};
        case MB_RETRYCANCEL:
            return {IDRETRY, IDCANCEL};
        default:
            return {IDOK};
    }
}

int defaultButtonOf(unsigned flags) {
    const QList<int> buttons = buttonsOf(flags);
    // MB_YESNO | MB_DEFBUTTON2 is 0x104, index 1, so IDNO. MB_OKCANCEL | MB_DEFBUTTON3 is 0x201,
    // index 2 of two buttons, so it falls back to IDOK.
    const int index = int((flags & MB_DEFMASK) >> 8);
    return index < buttons.size() ? buttons[index] : buttons.first();
}

MessageService::~MessageService() = default;

int MessageService::showId(unsigned stringId, unsigned flags) {
    return show(stringId, ResourceBundle::LoadString(int(stringId)), flags);
}

void MessageService::showIdModeless(unsigned stringId, unsigned flags) {
    showModeless(stringId, ResourceBundle::LoadString(int(stringId)), flags);
}

MessageService& MessageService::production() {
    static QtMessageService service;
    return service;
}

int QtMessageService::show(unsigned, const QString& text, unsigned flags) {
    // exec() runs an event loop in which the parent window can be destroyed, and the box with it.
    // The guarded pointer is then null and the answer is IDCANCEL, whatever buttons there were.
    QPointer<QMessageBox> box = makeBox(text, flags);
    if (flags & MB_SYSTEMMODAL) box->setWindowModality(Qt::ApplicationModal);
    box->exec();
    int result = IDCANCEL;
    if (box) {
        result = idOf(box->standardButton(box->clickedButton()));
        // 0 comes back when the box ended without a known button being clicked. A yes/no box then
        // gives its default, IDYES unless the flags pick another.
        if (result == 0)
            result = buttonsOf(flags).contains(IDCANCEL) ? IDCANCEL : defaultButtonOf(flags);
        delete box;
    }
    return result;
}

void QtMessageService::showModeless(unsigned, const QString& text, unsigned flags) {
    auto* app = QCoreApplication::instance();
    if (!app) return;
    QMetaObject::invokeMethod(
        app,
        [text, flags] {
            QMessageBox* box = makeBox(text, flags);
            // makeBox may have made the box a child of the active window; detached, it outlives
            // that window and frees itself on close. Reparenting hides a widget, so show() comes
            // last.
            box->setParent(nullptr);
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->setWindowModality(Qt::NonModal);
            box->show();
        },
        Qt::QueuedConnection);
}

void ScriptedMessageService::setNextAnswer(int answer) {
    QMutexLocker lock(&m_mutex);
    m_answers.enqueue(answer);
}

int ScriptedMessageService::show(unsigned stringId, const QString& text, unsigned flags) {
    QMutexLocker lock(&m_mutex);
    m_log.append({stringId, text, flags, false});
    if (m_answers.isEmpty()) return defaultButtonOf(flags);
    const int answer = m_answers.dequeue();
    // A queued answer without a matching button is reported but still returned: IDYES for a lone
    // OK box gives 6.
    if (!buttonsOf(flags).contains(answer))
        qWarning("scripted answer %d is not a button of flags 0x%x", answer, flags);
    return answer;
}

void ScriptedMessageService::showModeless(unsigned stringId, const QString& text, unsigned flags) {
    QMutexLocker lock(&m_mutex);
    m_log.append({stringId, text, flags, true});
}

QList<ScriptedMessageService::Entry> ScriptedMessageService::log() const {
    QMutexLocker lock(&m_mutex);
    return m_log;
}

int ScriptedMessageService::count() const {
    QMutexLocker lock(&m_mutex);
    return int(m_log.size());
}

ScriptedMessageService::Entry ScriptedMessageService::last() const {
    QMutexLocker lock(&m_mutex);
    return m_log.isEmpty() ? Entry{} : m_log.last();
}

void ScriptedMessageService::clear() {
    QMutexLocker lock(&m_mutex);
    m_log.clear();
    m_answers.clear();
}

// Answers left over after a run mean fewer modal boxes were shown than scripted; modeless ones
// take none.
int ScriptedMessageService::pendingAnswers() const {
    QMutexLocker lock(&m_mutex);
    return int(m_answers.size());
}

}  // namespace mv::gui

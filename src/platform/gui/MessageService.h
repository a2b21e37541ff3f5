#pragma once

#include <QList>
#include <QMutex>
#include <QQueue>
#include <QString>

#include "platform/core/Seam.h"

namespace mv::gui {

// Message-box flags and results keep their Win32 values: the callers pass them as numbers.
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_OKCANCEL = 0x1;
constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
constexpr unsigned MB_YESNOCANCEL = 0x3;
constexpr unsigned MB_YESNO = 0x4;
constexpr unsigned MB_RETRYCANCEL = 0x5;
constexpr unsigned MB_ICONSTOP = 0x10;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONEXCLAMATION = 0x30;
constexpr unsigned MB_ICONINFORMATION = 0x40;
constexpr unsigned MB_DEFBUTTON2 = 0x100;
constexpr unsigned MB_DEFBUTTON3 = 0x200;
constexpr unsigned MB_SYSTEMMODAL = 0x1000;
constexpr unsigned MB_BUTTONMASK = 0xF;
constexpr unsigned MB_ICONMASK = 0xF0;
constexpr unsigned MB_DEFMASK = 0xF00;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// The buttons a flag value shows, in screen order.
QList<int> buttonsOf(unsigned flags);
// The button that Enter presses: the first unless MB_DEFBUTTON2/3 pick another.
int defaultButtonOf(unsigned flags);

// Every message box of the program goes through the current service, so tests can script
// the answers and read what was shown.
class MessageService : public mv::core::Seam<MessageService> {
public:
    virtual ~MessageService();

    // Shows text (as plain text, unchanged) and returns the button pressed. stringId is the
    // id the text came from, 0 for composed texts; it is only recorded.
    virtual int show(unsigned stringId, const QString& text, unsigned flags) = 0;
    // Safe from any thread: the box is made on the GUI thread and does not block the caller.
    virtual void showModeless(unsigned stringId, const QString& text, unsigned flags) = 0;

    // The string of the resource bundle with that id.
    int showId(unsigned stringId, unsigned flags);
    void showIdModeless(unsigned stringId, unsigned flags);
    int showText(const QString& text, unsigned flags) { return show(0, text, flags); }

    // QtMessageService; current() and setCurrent() come from the seam.
    static MessageService& production();
};

// QMessageBox with the application's display name as its title.
class QtMessageService : public MessageService {
public:
    int show(unsigned stringId, const QString& text, unsigned flags) override;
    void showModeless(unsigned stringId, const QString& text, unsigned flags) override;
};

// Answers from a script and records every box, modal or not. Thread-safe.
class ScriptedMessageService : public MessageService {
public:
    struct Entry {
        unsigned id = 0;
        QString text;
        unsigned flags = 0;
        bool modeless = false;
    };

    // Queues the answer of the next modal box; with none queued a box answers its default button.
    void setNextAnswer(int answer);
    int show(unsigned stringId, const QString& text, unsigned flags) override;
    void showModeless(unsigned stringId, const QString& text, unsigned flags) override;

    QList<Entry> log() const;
    int count() const;
    Entry last() const;
    void clear();
    int pendingAnswers() const;

private:
    mutable QMutex m_mutex;
    QQueue<int> m_answers;
    QList<Entry> m_log;
};

// Installs a service for the lifetime of a scope (tests).
using MessageServiceScope = mv::core::SeamScope<MessageService>;

}  // namespace mv::gui

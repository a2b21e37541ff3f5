/*
 * Sends cut, copy, paste and undo to an editor widget and puts plain text on the clipboard. The
 * four commands share one path: run finds the widget, then apply calls the matching method of its
 * class.
 */
#include "platform/gui/Clipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace mv::gui {

namespace {

enum class Op { Cut, Copy, Paste, Undo };

template <class Edit>
bool apply(Edit* e, Op op) {
    // Copying leaves the editor unchanged, so a read-only one still takes it.
    if (op != Op::Copy && e->isReadOnly()) return false;
    switch (op) {
        case Op::Cut:
            e->cut();
            break;
        case Op::Copy:
            e->copy();
            break;
        case Op::Paste:
            e->paste();
            break;
        case Op::Undo:
            e->undo();
            break;
    }
    return true;
}

bool run(QWidget* target, Op op) {
    if (!target) target = QApplication::focusWidget();
    if (!target) return false;
    // A combo box that is not editable has no line edit; the null then fails the casts below and
    // the result is false.
    if (auto* combo = qobject_cast<QComboBox*>(target)) target = combo->lineEdit();
    if (auto* e = qobject_cast<QLineEdit*>(target)) return apply(e, op);
    if (auto* e = qobject_cast<QTextEdit*>(target)) return apply(e, op);
    if (auto* e = qobject_cast<QPlainTextEdit*>(target)) return apply(e, op);
    return false;
}

}  // namespace

bool Clipboard::cut(QWidget* target) { return run(target, Op::Cut); }
bool Clipboard::copy(QWidget* target) { return run(target, Op::Copy); }
bool Clipboard::paste(QWidget* target) { return run(target, Op::Paste); }
bool Clipboard::undo(QWidget* target) { return run(target, Op::Undo); }

bool Clipboard::setText(const QString& text) {
    QClipboard* cb = QGuiApplication::clipboard();
    if (!cb) return false;
    auto* data = new QMimeData;
    data->setText(text);
    cb->setMimeData(data);
    // setMimeData takes ownership of data but reports no failure, so the text is read back.
    return cb->text() == text;
}

}  // namespace mv::gui

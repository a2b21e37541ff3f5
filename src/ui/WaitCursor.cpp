/*
 * Pushes the wait cursor on Qt's override stack and pops it once, at release() or destruction;
 * m_on tells whether a pop is still owed.
 */
#include "ui/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>
#include <QWidget>

namespace mv::ui {

WaitCursor::WaitCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }

WaitCursor::WaitCursor(const QWidget* view) : m_on(view && view->window()->isVisible()) {
    if (m_on) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

WaitCursor::~WaitCursor() { release(); }

void WaitCursor::release() {
    if (m_on) QGuiApplication::restoreOverrideCursor();
    m_on = false;
}

}  // namespace mv::ui

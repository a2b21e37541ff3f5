#include "ui/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace mv::ui {

WaitCursor::WaitCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }

WaitCursor::~WaitCursor() { release(); }

void WaitCursor::release() {
    if (m_on) QGuiApplication::restoreOverrideCursor();
    m_on = false;
}

}  // namespace mv::ui

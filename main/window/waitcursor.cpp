/*
 * Both classes work on Qt's stack of override cursors, so their lifetimes must nest.
 */
#include "waitcursor.h"

#include <QApplication>
#include <QCursor>

WaitCursor::WaitCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    QApplication::restoreOverrideCursor();
}

WaitCursorPause::WaitCursorPause()
{
    const QCursor *cursor = QApplication::overrideCursor();
    // Remembered so that the destructor pops only what was pushed here.
    m_paused = cursor && cursor->shape() == Qt::WaitCursor;
    if (m_paused)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
}

WaitCursorPause::~WaitCursorPause()
{
    if (m_paused)
        QApplication::restoreOverrideCursor();
}

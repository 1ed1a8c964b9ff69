/*
 * Moves the focus between buttons by arrow key: navigateByArrowKey turns the key into a direction,
 * and siblingInTabOrder walks the focus chain once round to find the target.
 */
#include "keyboardnavigation.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QList>
#include <QWidget>

namespace {

bool takesTabFocus(const QWidget *widget)
{
    return widget->isEnabled() && widget->isVisible() && (widget->focusPolicy() & Qt::TabFocus);
}

} // namespace

QWidget *siblingInTabOrder(QWidget *focused, bool forward)
{
    QWidget *parent = focused->parentWidget();
    if (!parent)
        return focused;
    // The window's tab chain, which also holds every other control of the window.
    QList<QWidget *> siblings;
    QWidget *walker = focused;
    do {
        if (walker->parentWidget() == parent && takesTabFocus(walker))
            siblings.append(walker);
        walker = walker->nextInFocusChain();
    } while (walker != focused);
    // The walk starts at focused, which is missing only if takesTabFocus refused it; putting it
    // back keeps index 0 the starting point.
    if (siblings.isEmpty() || siblings.first() != focused)
        siblings.prepend(focused);
    const qsizetype count = siblings.size();
    // With three siblings forward gives 1 and backward 2; with one, both give 0, focused itself.
    return siblings[forward ? 1 % count : count - 1];
}

bool navigateByArrowKey(QWidget *focused, const QKeyEvent &event)
{
    if (!qobject_cast<QAbstractButton *>(focused))
        return false;
    bool forward = false;
    switch (event.key()) {
    case Qt::Key_Right:
    case Qt::Key_Down:
        forward = true;
        break;
    case Qt::Key_Left:
    case Qt::Key_Up:
        break;
    default:
        return false;
    }
    siblingInTabOrder(focused, forward)->setFocus(Qt::TabFocusReason);
    return true;
}

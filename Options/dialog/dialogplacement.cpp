/*
 * Offsets the dialog by half the difference in size: 400 wide over an owner 800 wide at 100, it
 * lands at 300.
 */
#include "dialogplacement.h"

#include <QRect>
#include <QSize>

#include <algorithm>

QPoint centredDialogPlace(const QRect &ownerFrame, const QSize &dialogFrame, const QRect &desktop)
{
    const int left = ownerFrame.left() + (ownerFrame.width() - dialogFrame.width()) / 2;
    const int top = ownerFrame.top() + (ownerFrame.height() - dialogFrame.height()) / 2;
    return {std::max(left, desktop.left()), std::max(top, desktop.top())};
}

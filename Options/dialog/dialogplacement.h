#pragma once

#include <QPoint>

class QRect;
class QSize;

// Where a dialog's outer frame goes: centred on the owner's outer frame with the halves
// rounded towards zero, then moved right or down onto the desktop's left or top edge when it
// would stand beyond them. The right and bottom edges do not hold it.
QPoint centredDialogPlace(const QRect &ownerFrame, const QSize &dialogFrame, const QRect &desktop);

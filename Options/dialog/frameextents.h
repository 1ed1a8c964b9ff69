#pragma once

#include <QMargins>

class QWidget;

// The frame that the window manager will draw around a created top-level window that has not
// been shown yet, asked of it with _NET_REQUEST_FRAME_EXTENTS on X11. Null margins where no
// window manager answers, as on other platforms, which know the frame before showing.
QMargins frameExtentsBeforeShowing(const QWidget &window);

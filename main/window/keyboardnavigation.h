#pragma once

class QKeyEvent;
class QWidget;

// The control that an arrow key moves the focus to from `focused`: the next (forward) or the
// previous one in tab order among the enabled, visible controls that share its parent and
// take the focus by Tab, wrapping at either end. `focused` itself when it is the only one.
QWidget *siblingInTabOrder(QWidget *focused, bool forward);

// Arrow keys on a button or a check box move the focus among its siblings and neither press
// nor toggle it. True when the key was used so.
bool navigateByArrowKey(QWidget *focused, const QKeyEvent &event);

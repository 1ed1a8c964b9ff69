/*
 * Runs the box in a nested event loop; timers keep firing meanwhile.
 */
#include "messagebox.h"

void showMessageBox(QWidget *owner, const MessageBoxContent &content)
{
    QMessageBox box(content.icon, content.caption, content.text, QMessageBox::Ok, owner);
    box.exec();
}

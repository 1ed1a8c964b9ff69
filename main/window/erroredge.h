#pragma once

#include "messagebox.h"

#include <QString>

#include <functional>

// The error box's text: a full stop is appended when the last character comes after "." in
// code order, so "Chyba" gets one and "Hotovo." or "Konec?" do not.
QString errorBoxText(const QString &text);

// The program file's name without its folder and without everything from its first "." on,
// every character after the first in lower case: "/opt/POKLADY.bin" gives "Poklady".
QString applicationTitle(const QString &programFilePath);

// Runs one event handler at the edge of the event loop: whatever it throws is shown in the
// application's error box, and the program goes on. True when the handler did not fail.
bool runAtErrorEdge(const std::function<void()> &handler, const MessageBoxSeam &showBox,
                    QWidget *owner);

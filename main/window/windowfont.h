#pragma once

// Makes "Tahoma" available to the windows: where the system has none, the metric-compatible
// Tahoma of Debian's fonts-wine is registered, when it is installed; else the fallback stays.
// Call it once the application object exists and before any window is made.
void provideTahoma();

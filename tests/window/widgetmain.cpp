#include "window/windowfont.h"

#include <QApplication>

#include <gtest/gtest.h>

// Widgets need an application object for the whole run. They run offscreen, also when the
// tests are only being listed, and in the font that the program provides.
int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    provideTahoma();
    return RUN_ALL_TESTS();
}

#include <QApplication>
#include <QWidget>

// The yardstick for the program's start-up time and memory: an empty Qt Widgets window, built
// with the same toolkit and flags.
int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Prazdne okno"));
    window.resize(593, 253);
    window.show();
    return application.exec();
}

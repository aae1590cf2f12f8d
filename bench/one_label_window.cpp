// The start-up benchmark's floor: the least a Qt Widgets program with text on screen does, a
// window of the start window's size with one label, and so fonts and accessibility to set up.
#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.resize(441, 292);
    QLabel label(QStringLiteral("Brindle file fixer"), &window);
    label.move(144, 120);
    window.show();
    return application.exec();
}

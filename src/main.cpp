#include <Main/Main.h>
#include <Start/Start.h>
#include <platform/Widgets.h>

#include <QApplication>

#include <memory>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    platform::configureApplication(application);

    // The start window is created first; it is the principal window. The main window waits
    // hidden until a bank has been chosen.
    const auto startWindow = std::make_unique<TForm2>();
    Form2 = startWindow.get();
    const auto mainWindow = std::make_unique<TForm1>();
    Form1 = mainWindow.get();

    Form2->show();
    application.exec();
    return 0;
}

#include <ProgramWindows.h>
#include <platform/Widgets.h>

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    platform::configureApplication(application);

    ProgramWindows windows;
    windows.start();
    application.exec();
    return 0;
}

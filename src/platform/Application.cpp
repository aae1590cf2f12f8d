#include "Application.h"

#include "AccessibleRoles.h"

#include <program_version.h>

#include <QApplication>
#include <QIcon>

namespace platform {

namespace {

QString latin1(std::string_view text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

QString windowCaption()
{
    return latin1(program::Caption);
}

void configureNames()
{
    // The application name, not a display name: Qt would append a display name to every caption.
    QCoreApplication::setApplicationName(QString::fromLatin1(ApplicationTitle));
    QCoreApplication::setApplicationVersion(latin1(program::Version));
    QCoreApplication::setOrganizationName(QStringLiteral("Brindle"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.brindle.BrindleFixer"));
}

void configureApplication(QApplication &application)
{
    configureNames();
    installAccessibleRoles();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/assets/icon.png")));
    // The start window is the principal window: closing it, and only that, ends the program.
    application.setQuitOnLastWindowClosed(false);
}

} // namespace platform

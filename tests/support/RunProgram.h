#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// How a program run ended, and what it said.
struct Run
{
    int status = -1; // -1: it did not end by itself
    QByteArray out;
    QByteArray err;
};

// Runs one of the programs as a user would, and keeps what it said and how it ended.
// `withoutDesktop`: with no display of any kind, as on a server or in a plain terminal.
inline Run runProgram(const QString &program, const QStringList &arguments,
                      const QString &standardOutput = {}, bool withoutDesktop = false)
{
    QProcess process;
    if (withoutDesktop) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            environment.remove(QString::fromLatin1(name));
        process.setProcessEnvironment(environment);
    }
    if (!standardOutput.isEmpty())
        process.setStandardOutputFile(standardOutput);
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

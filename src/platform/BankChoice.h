#pragma once

#include "OpenDialog.h"

#include <QObject>
#include <QString>

class QWidget;

namespace platform {

// The one owner of the choice of a bank, whichever way it is made: the chooser of the start
// window's button and of "Choose other bank", a bank dropped on either window, or one named
// at start. It keeps the chooser's memory (the last bank, preset at the next opening) and moves
// the current folder to the chosen bank's, and reports the outcome.
class BankChoice : public QObject
{
    Q_OBJECT

public:
    BankChoice();

    // Runs the chooser on `initialDir`, for the window `parent`.
    void choose(QWidget *parent, const QString &initialDir);
    // Takes `path` as a choice in the chooser would.
    void take(const QString &path);

signals:
    void bankChosen(const QString &path);
    // The chooser was closed without a choice (or with one it could not take).
    void choiceCancelled();

private:
    OpenDialog OpenDialog1;
};

} // namespace platform

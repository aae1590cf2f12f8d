/*
 * The dialog in choose() and a ready path in take() share OpenDialog1 and both report through
 * bankChosen; choiceCancelled follows when Execute() returns false.
 */
#include "BankChoice.h"

#include <bank/names.h>

namespace platform {

BankChoice::BankChoice()
{
    OpenDialog1.Filter = {QStringLiteral("Brindle bank files"),
                          QLatin1Char('*') + QLatin1String(bank::BankExtension)};
}

void BankChoice::choose(QWidget *parent, const QString &initialDir)
{
    OpenDialog1.InitialDir = initialDir;
    if (!OpenDialog1.Execute(parent)) {
        emit choiceCancelled();
        return;
    }
    emit bankChosen(OpenDialog1.FileName);
}

void BankChoice::take(const QString &path)
{
    // Accept() comes first, so receivers of the signal find the dialog already updated.
    OpenDialog1.Accept(path);
    emit bankChosen(path);
}

} // namespace platform

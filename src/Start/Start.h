#pragma once

#include <platform/OpenDialog.h>

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

// The start window: the title picture and the button that chooses a bank. It knows nothing of
// the main window: a choice leaves it as bankChosen().
class TForm2 : public QWidget
{
    Q_OBJECT

public:
    explicit TForm2(QWidget *parent = nullptr);

    // Runs the file chooser on the current folder; a choice is reported and hides this window,
    // a cancel is reported and changes nothing but StartDir.
    void BitBtn1Click();

    // Takes `path` as if it had been chosen in the chooser (a bank dropped or named at start).
    void takeBank(const QString &path);

    // The current directory when the chooser last opened.
    const QString &startDir() const { return StartDir; }

signals:
    void bankChosen(const QString &path);
    // The chooser was closed without a choice (or with one it could not take).
    void choiceCancelled();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QLabel *Image1;
    QPushButton *BitBtn1;
    platform::OpenDialog OpenDialog1;
    QString StartDir;
};

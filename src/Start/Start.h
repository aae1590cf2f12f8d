#pragma once

#include <platform/OpenDialog.h>

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

// The start window: the title picture and the button that chooses the first bank.
class TForm2 : public QWidget
{
    Q_OBJECT

public:
    explicit TForm2(QWidget *parent = nullptr);

    void BitBtn1Click();

    QLabel *Image1;
    QPushButton *BitBtn1;
    platform::OpenDialog OpenDialog1;

protected:
    void closeEvent(QCloseEvent *event) override;
};

extern TForm2 *Form2;
extern QString StartDir; // the current directory when the chooser last opened
extern QString BankPath; // full path of the chosen bank

// The file-name part of BankPath, as the windows show it.
QString bankFileName();

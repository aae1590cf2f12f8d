#pragma once

#include <platform/BankChoice.h>

#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;
class QPushButton;

// The start window: the title picture and the button that chooses a bank through `choice`.
// It knows nothing of the main window.
class TForm2 : public QWidget
{
    Q_OBJECT

public:
    explicit TForm2(platform::BankChoice &choice, QWidget *parent = nullptr);

    // Runs the file chooser on the current folder; `choice` reports a choice or a cancel, which
    // changes nothing but StartDir.
    void BitBtn1Click();

    // The current directory when the chooser last opened.
    const QString &startDir() const { return StartDir; }

signals:
    // A bank was dropped on the window; it is taken as if chosen in the chooser.
    void bankDropped(const QString &path);
    // Several files, or a folder, were dropped on the window: banks for a run.
    void banksDropped(const QStringList &named);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // The title picture and the button's, drawn for the screen the window is shown on.
    void drawPictures();

    QLabel *Image1;
    QPushButton *BitBtn1;
    platform::BankChoice &m_choice;
    QString StartDir;
};

#pragma once

#include <Main/Main.h>
#include <Start/Start.h>
#include <platform/ErrorListBox.h>
#include <platform/Messages.h>
#include <platform/OpenDialog.h>
#include <platform/Widgets.h>

#include <QApplication>
#include <QDir>
#include <QList>
#include <QPushButton>
#include <QStringList>

#include <memory>
#include <optional>

// The program as start-up leaves it, with scripted answers for the file chooser and the
// message boxes. Every test gets a fresh one, and the process-wide state starts as at start-up.
class Program : public platform::FileChooser, public platform::MessagePresenter
{
public:
    Program()
    {
        platform::configureApplication(*qApp);
        m_previousChooser = platform::setFileChooser(this);
        m_previousPresenter = platform::setMessagePresenter(this);
        StartDir.clear();
        BankPath.clear();
        ErrorCount = 0;
        SoundIndex = 0;
        BankImage.fill(0);
        m_startWindow = std::make_unique<TForm2>();
        Form2 = m_startWindow.get();
        m_mainWindow = std::make_unique<TForm1>();
        Form1 = m_mainWindow.get();
        Form2->show();
    }

    ~Program() override
    {
        QDir::setCurrent(m_workingDirectory);
        Form1 = nullptr;
        Form2 = nullptr;
        platform::setFileChooser(m_previousChooser);
        platform::setMessagePresenter(m_previousPresenter);
    }

    // Answers the next file chooser with `path`, or cancels it with std::nullopt.
    void answerChooser(std::optional<QString> path) { m_answers.append(std::move(path)); }

    void chooseBank(const QString &path)
    {
        answerChooser(path);
        Form2->BitBtn1->click();
    }

    std::optional<QString> choose(const platform::ChooserRequest &request) override
    {
        requests.append(request);
        return m_answers.isEmpty() ? std::nullopt : m_answers.takeFirst();
    }
    void information(const QString &text) override
    {
        informations.append(text);
        // The repair button is disabled only once the message has been dismissed.
        buttonEnabledDuringMessage.append(Form1->btnSave->isEnabled());
    }
    void error(const QString &text) override { errors.append(text); }

    QList<platform::ChooserRequest> requests;
    QStringList informations;
    QStringList errors;
    QList<bool> buttonEnabledDuringMessage;

private:
    QString m_workingDirectory = QDir::currentPath();
    QList<std::optional<QString>> m_answers;
    platform::FileChooser *m_previousChooser = nullptr;
    platform::MessagePresenter *m_previousPresenter = nullptr;
    std::unique_ptr<TForm2> m_startWindow;
    std::unique_ptr<TForm1> m_mainWindow;
};

inline QByteArray listBytes()
{
    const std::string text = Form1->Memo1->text();
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

#pragma once

#include <Main/Main.h>
#include <ProgramWindows.h>
#include <Start/Start.h>
#include <platform/Application.h>
#include <platform/ErrorListBox.h>
#include <platform/Messages.h>
#include <platform/OpenDialog.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QList>
#include <QPushButton>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// The program as start-up leaves it, with scripted answers for the file chooser and the
// message boxes. Every test gets a fresh one.
class Program : public platform::FileChooser, public platform::MessagePresenter
{
public:
    // How the program begins: on its start window, or with nothing shown yet (the test
    // starts it itself).
    enum class Start { StartWindow, Nothing };

    explicit Program(Start start = Start::StartWindow)
    {
        platform::configureApplication(*qApp);
        m_previousChooser = platform::setFileChooser(this);
        m_previousPresenter = platform::setMessagePresenter(this);
        m_windows = std::make_unique<ProgramWindows>();
        Form1 = &m_windows->mainWindow();
        Form2 = &m_windows->startWindow();
        if (start == Start::StartWindow)
            m_windows->start();
    }

    ProgramWindows &windows() { return *m_windows; }

    ~Program() override
    {
        QDir::setCurrent(m_workingDirectory);
        platform::setFileChooser(m_previousChooser);
        platform::setMessagePresenter(m_previousPresenter);
    }

    // Answers the next file chooser with `path`, or cancels it with std::nullopt.
    void answerChooser(std::optional<QString> path) { m_answers.append(std::move(path)); }

    void chooseBank(const QString &path)
    {
        answerChooser(path);
        button("BitBtn1")->click();
    }

    // The windows' controls, found by the names the layout gives them, as a user finds them
    // by their captions: a test reaches a window only as the program's user can.
    QPushButton *button(const char *name) const { return control<QPushButton>(name); }
    QLabel *label(const char *name) const { return control<QLabel>(name); }
    platform::ErrorListBox *Memo1() const { return control<platform::ErrorListBox>("Memo1"); }

    // The error list's text, as it would be saved.
    QByteArray listBytes() const
    {
        const std::string text = Memo1()->text();
        return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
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
        buttonEnabledDuringMessage.append(button("btnSave")->isEnabled());
        if (onMessage)
            onMessage();
    }
    void error(const QString &text) override
    {
        errors.append(text);
        if (onMessage)
            onMessage();
    }

    TForm1 *Form1 = nullptr;
    TForm2 *Form2 = nullptr;
    QList<platform::ChooserRequest> requests;
    QStringList informations;
    QStringList errors;
    QList<bool> buttonEnabledDuringMessage;
    std::function<void()> onMessage; // runs while any message box is up

private:
    template <typename Control> Control *control(const char *name) const
    {
        const QString objectName = QString::fromLatin1(name);
        Control *found = Form1->findChild<Control *>(objectName);
        if (!found)
            found = Form2->findChild<Control *>(objectName);
        Q_ASSERT_X(found, "Program", name);
        return found;
    }

    QString m_workingDirectory = QDir::currentPath();
    QList<std::optional<QString>> m_answers;
    platform::FileChooser *m_previousChooser = nullptr;
    platform::MessagePresenter *m_previousPresenter = nullptr;
    std::unique_ptr<ProgramWindows> m_windows;
};

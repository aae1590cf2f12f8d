#pragma once

#include <QStringList>
#include <QWidget>

#include <bank/repair_session.h>

#include <memory>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace bank {
class Batch;
class BatchFiles;
class RunCommand;
class RunSteps;
struct RunFile;
} // namespace bank

// The window for many banks at once, opened with several banks or a folder (by the file
// manager, by argument, or dropped): it lists the files, and one press of its default button
// repairs every bank among them through the core's run, as the command line and the page do,
// each bank's copy and error list beside it. The run goes a request at a time between the
// window's events, so that its progress shows and Cancel is taken at once; at its end each
// file's row says what became of it, and the totals and where the outputs went are told.
class RunWindow : public QWidget
{
    Q_OBJECT

public:
    // The files named: banks, other files (listed as skipped) and folders, whose files and
    // those of the folders below them are taken.
    explicit RunWindow(const QStringList &named, QWidget *parent = nullptr);
    ~RunWindow() override;

    // Whether `named` (one or more files or folders) is a run: more than one, or a folder.
    static bool isRun(const QStringList &named);
    // Whether its run has begun and not yet ended.
    bool isRunning() const;

signals:
    // A request of the run was performed, and whether the next writes an output (for tests,
    // which act between two of them).
    void stepped(bool writingNext);
    // The run has ended and its rows are shown.
    void runEnded();
    // The window is closing, and with it the program.
    void closing();

protected:
    // A run still going is cancelled first, its output being written given up.
    void closeEvent(QCloseEvent *event) override;

private:
    void repairClick();
    void cancelClick();
    void step();
    void showProgress();
    void showRows();
    void openListOf(int row);

    // The files of the run: those named, and a folder's and those below it.
    std::vector<bank::RunFile> gather(const QStringList &named) const;

    // How a file's path is shown: by its path in the folder the run's files are named from.
    bank::RepairSession::ShowName m_show;
    QStringList m_lists; // by row, once the run has ended: the error list written, if any
    std::unique_ptr<bank::BatchFiles> m_files;
    std::unique_ptr<bank::Batch> m_batch;
    std::unique_ptr<bank::RunCommand> m_run;
    std::unique_ptr<bank::RunSteps> m_steps;

    QTableWidget *m_table = nullptr;
    QPushButton *m_repair = nullptr;
    QPushButton *m_cancel = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_progressText = nullptr;
    QLabel *m_totals = nullptr;
};

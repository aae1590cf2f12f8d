/*
 * Turns the files and folders named into one run over many banks and drives that run from the
 * event loop. The constructor gathers the files, builds the core's objects on top of each other
 * and fills the table in the run's order. A press of the repair button creates m_steps; from then
 * on step() performs one request and queues itself again with a zero timer until the run ends. The
 * batch's rows are then matched to the table's rows by index, so neither may be reordered.
 */
#include "RunWindow.h"

#include <bank/batch.h>
#include <bank/messages.h>
#include <bank/text_controls.h>
#include <files/batch_files.h>
#include <files/folder_walk.h>
#include <files/perform.h>
#include <platform/Application.h>
#include <platform/Messages.h>
#include <platform/ReturnKeyPressesButtons.h>

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Decodes UTF-8, with a replacement character for invalid bytes, so the result is for display.
// Paths that are opened go through QFile::decodeName() instead.
QString fromCore(const std::string &text)
{
    return QString::fromStdString(text);
}

// The folder the run's files are named from, as the page names a chosen folder's files: the
// folder named alone, or the one that holds everything named. Empty: none but the root.
std::string folderOfRun(const QStringList &named)
{
    if (named.size() == 1 && QFileInfo(named.constFirst()).isDir())
        return QFile::encodeName(QDir::cleanPath(named.constFirst())).toStdString();
    // Climbs until the folder holds each name so far: /a/b/x and /a/c/y start with /a/b, which
    // does not hold /a/c, so it becomes /a. The added slash keeps /a/b from passing as a parent of
    // /a/bc.
    QString common;
    for (const QString &name : named) {
        const QString folder = QFileInfo(QDir::cleanPath(name)).path();
        if (common.isNull())
            common = folder;
        while (common != folder && !folder.startsWith(common + QLatin1Char('/')) &&
               common != QLatin1String("/"))
            common = QFileInfo(common).path();
    }
    return common == QLatin1String("/") ? std::string() : QFile::encodeName(common).toStdString();
}

// A path as the window shows it: by its path in `folder` where it lies below it, as plain
// text, its controls made visible.
bank::RepairSession::ShowName namedFrom(std::string folder)
{
    return [folder = std::move(folder)](std::string_view path) {
        // The size test keeps the index below in range and leaves a name after the slash. With
        // folder /a/b, /a/b/x is shown as x, while /a/bc/x and the folder itself are shown whole.
        if (!folder.empty() && path.size() > folder.size() + 1 && path.starts_with(folder) &&
            path[folder.size()] == '/')
            path.remove_prefix(folder.size() + 1);
        return bank::visibleText(path);
    };
}

} // namespace

bool RunWindow::isRun(const QStringList &named)
{
    return named.size() > 1 || (named.size() == 1 && QFileInfo(named.constFirst()).isDir());
}

RunWindow::RunWindow(const QStringList &named, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("runWindow"));
    setWindowTitle(platform::windowCaption());
    resize(640, 440);

    std::vector<bank::RunFile> runFiles = gather(named);
    std::vector<std::string> paths;
    // The paths are copied out here because runFiles is moved into the run command below.
    for (const bank::RunFile &file : runFiles)
        paths.push_back(file.path);
    m_files = std::make_unique<bank::BatchFiles>(paths, std::string());
    m_show = namedFrom(folderOfRun(named));
    // The batch keeps a reference to m_files, and the run command one to the batch. The members
    // are declared in this order, so each is destroyed before what it refers to.
    m_batch = std::make_unique<bank::Batch>(*m_files, true, m_show);
    m_run = std::make_unique<bank::RunCommand>(*m_batch, *m_files, std::move(runFiles), false);

    m_table = new QTableWidget(0, 3, this);
    m_table->setObjectName(QStringLiteral("runFiles"));
    m_table->setHorizontalHeaderLabels(
        {QStringLiteral("File"), QStringLiteral("Errors"), QStringLiteral("Result")});
    m_table->setAccessibleName(QStringLiteral("Files"));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setWordWrap(true);
    // Tab leaves the rows, as it leaves any control; the arrows go through them.
    m_table->setTabKeyNavigation(false);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    connect(m_table, &QTableWidget::cellActivated, this, [this](int row, int) { openListOf(row); });
    // The files in the order the run takes them.
    for (const bank::RunFile &file : m_run->files()) {
        const int row = m_table->rowCount();
        m_table->insertRow(row);
        m_table->setItem(row, 0, new QTableWidgetItem(fromCore(m_show(file.path))));
    }

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("runProgress"));
    // A range of 0 to 0 would make Qt show a busy bar, so a run without banks gets 0 to 1.
    m_progress->setRange(0, std::max(m_run->bankCount(), 1));
    m_progress->setValue(0);
    m_progress->setAccessibleName(QStringLiteral("How many banks are repaired"));
    m_progressText = new QLabel(this);
    m_progressText->setObjectName(QStringLiteral("runProgressText"));
    // File names appear in this text, and one that looks like markup must not be rendered as such.
    m_progressText->setTextFormat(Qt::PlainText);
    m_progressText->setWordWrap(true);
    m_totals = new QLabel(this);
    m_totals->setObjectName(QStringLiteral("runTotals"));
    m_totals->setTextFormat(Qt::PlainText);
    m_totals->setWordWrap(true);

    m_repair = new QPushButton(fromCore(bank::repairAllCaption(m_run->bankCount())), this);
    m_repair->setObjectName(QStringLiteral("runRepair"));
    m_repair->setEnabled(m_run->bankCount() > 0);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("runCancel"));
    m_cancel->setEnabled(false);
    connect(m_repair, &QPushButton::clicked, this, &RunWindow::repairClick);
    connect(m_cancel, &QPushButton::clicked, this, &RunWindow::cancelClick);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_progress, 1);
    buttons->addWidget(m_repair);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_progressText);
    layout->addWidget(m_totals);
    layout->addLayout(buttons);
    // Return presses the focused button, as in the other windows; the run's starts focused.
    new platform::ReturnKeyPressesButtons(this);
    m_repair->setFocus();
}

// Defined here, where the types held by the unique pointers are complete; the header just declares
// them.
RunWindow::~RunWindow() = default;

// Names given twice are listed twice. Sizes stay 0, so the room RunCommand asks for counts just
// its fixed share for each bank.
std::vector<bank::RunFile> RunWindow::gather(const QStringList &named) const
{
    std::vector<bank::RunFile> files;
    for (const QString &name : named) {
        const std::string path = QFile::encodeName(name).toStdString();
        if (!QFileInfo(name).isDir()) {
            files.push_back({path, 0, {}});
            continue;
        }
        const bank::FolderWalk walk = bank::filesInFolder(path);
        for (const bank::FoundBank &found : walk.banks)
            files.push_back({found.path, 0, {}});
        // A folder that could not be read is a file of the run that failed.
        for (const bank::UnreadFolder &folder : walk.unread)
            files.push_back({folder.path, 0, bank::folderNotReadText(folder.error)});
    }
    return files;
}

bool RunWindow::isRunning() const
{
    // m_steps is kept after the run, so finished() has to tell a run under way from one that has
    // ended.
    return m_steps && !m_run->finished();
}

void RunWindow::closeEvent(QCloseEvent *event)
{
    // The remaining requests are performed here, before the window closes. As the run is cancelled
    // first, banks not yet begun are recorded as not started.
    if (isRunning()) {
        m_run->cancel();
        while (m_steps->step()) {
        }
    }
    // startWithMany() connects this to the start window's close; a window opened by openRun()
    // alone has no such connection.
    emit closing();
    event->accept();
}

void RunWindow::repairClick()
{
    // One press is one run.
    if (m_steps)
        return;
    m_repair->setEnabled(false);
    // Cancel must be enabled before it can take the focus.
    m_cancel->setEnabled(true);
    m_cancel->setFocus();
    m_steps = std::make_unique<bank::RunSteps>(*m_run, *m_files);
    QTimer::singleShot(0, this, &RunWindow::step);
}

void RunWindow::cancelClick()
{
    // This marks the run; the step already queued carries it to its end, where the rows are shown
    // as usual.
    m_run->cancel();
    m_cancel->setEnabled(false);
}

void RunWindow::step()
{
    const bool goesOn = m_steps->step();
    showProgress();
    emit stepped(m_steps->next().kind == bank::Request::Kind::Write);
    if (goesOn) {
        // A loop here would hold up painting and the Cancel button until the whole run was over.
        QTimer::singleShot(0, this, &RunWindow::step);
        return;
    }
    m_cancel->setEnabled(false);
    showRows();
    // The rows take the focus from the button no longer pressable: arrows go through them, and
    // Return opens a row's list.
    m_table->setCurrentCell(0, 0);
    m_table->setFocus();
    const std::string &where = m_run->result().message;
    platform::showInformation(fromCore(m_batch->totals() + "\n" + where));
    emit runEnded();
}

void RunWindow::showProgress()
{
    // Counts banks that have ended: while the third of five is worked on, the bar stands at 2.
    m_progress->setValue(m_run->banksDone());
    const bank::Request &next = m_steps->next();
    // The text changes when a bank is about to begin and stays through that bank's other requests.
    if (next.kind == bank::Request::Kind::Begin && !next.isRun)
        m_progressText->setText(fromCore(
            bank::runProgressText(m_run->banksDone(), m_run->bankCount(), m_show(next.bank))));
}

void RunWindow::showRows()
{
    const std::vector<bank::BatchRow> &rows = m_batch->rows();
    m_lists.clear();
    for (int row = 0; row < int(rows.size()) && row < m_table->rowCount(); ++row) {
        // Its file is named in its row already, from the run's files, in the same order.
        const bank::BatchRow &done = rows[std::size_t(row)];
        m_table->setItem(
            row, 1,
            new QTableWidgetItem(done.errorCount ? QString::number(*done.errorCount) : QString()));
        m_table->setItem(row, 2,
                         new QTableWidgetItem(
                             fromCore(bank::withPlainLineBreaks(m_batch->rowText(done, false)))));
        // Rows without a list add an empty entry, which keeps the index equal to the table's row.
        m_lists << QFile::decodeName(QByteArray::fromStdString(done.listWritten));
    }
    m_table->resizeRowsToContents();
    m_progressText->clear();
    m_totals->setText(fromCore(m_batch->totals()));
}

void RunWindow::openListOf(int row)
{
    // Before the run has ended m_lists is empty, so activating a row does nothing. fromLocalFile()
    // keeps characters such as # as part of the path.
    if (row < m_lists.size() && !m_lists.at(row).isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(m_lists.at(row)));
}

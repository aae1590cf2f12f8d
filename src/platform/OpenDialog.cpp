#include "OpenDialog.h"

#include "WindowPlacement.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeView>
#include <QWidget>

namespace platform {

namespace {

FileChooser *currentChooser = nullptr;

FileChooser &chooser()
{
    static QtFileChooser real;
    return currentChooser ? *currentChooser : real;
}

// Letter case only matters for the 'd' of ".d10"; list both spellings so that BANK.D10 shows.
QString nameFilter(const ChooserRequest &request)
{
    QString patterns = request.filterPattern;
    const QString upper = request.filterPattern.toUpper();
    if (upper != patterns)
        patterns += QLatin1Char(' ') + upper;
    return QStringLiteral("%1 (%2)").arg(request.filterLabel, patterns);
}

// Centred across the monitor of the active window, a third of the free height above it.
// The detailed list shows a bank's size, type and date whole, however the font is set; the
// name takes what is left, and the chooser is wide enough that a usual name fits too.
void showColumnsWhole(QFileDialog &dialog)
{
    auto *details = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!details)
        return;
    QHeaderView *header = details->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
}

void placeChooser(QWidget &dialog, const QWidget *parent)
{
    const QRect area = screenArea(parent, true);
    if (area.isEmpty())
        return;
    const QSize size =
        dialog.sizeHint().expandedTo(QSize(720, 420)).boundedTo(area.size() - QSize(40, 40));
    dialog.resize(size);
    dialog.move(placeIn(area, size, 1.0 / 3));
}

// Return in the name field takes what is typed. Qt's dialog can lose it two ways: the
// completion list it drops under the field swallows the key, and while a whole path is typed
// it selects each folder of the path in its views, which it then takes before the typed file
// (it opens the first folder instead). A line picked in the completion list with the arrow
// keys is still completed as usual.
class ReturnTakesTypedName : public QObject
{
public:
    explicit ReturnTakesTypedName(QFileDialog &dialog) : QObject(&dialog), m_dialog(dialog)
    {
        m_name = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (!m_name || !m_name->completer())
            return;
        m_name->installEventFilter(this);
        m_name->completer()->popup()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const int key = static_cast<QKeyEvent *>(event)->key();
        QAbstractItemView *completions = m_name->completer()->popup();
        const QString typed = m_name->text();
        const bool listShown = completions->isVisible();
        if ((key != Qt::Key_Return && key != Qt::Key_Enter) ||
            (listShown && completions->currentIndex().isValid()) ||
            (!listShown && !QFileInfo(typed).isAbsolute()))
            return QObject::eventFilter(watched, event);
        completions->hide();
        for (QAbstractItemView *view : m_dialog.findChildren<QAbstractItemView *>())
            if (view != completions && view->selectionModel())
                view->selectionModel()->clearSelection();
        m_name->setText(typed);
        QMetaObject::invokeMethod(&m_dialog, "accept"); // the dialog checks the name as always
        return true;
    }

private:
    QFileDialog &m_dialog;
    QLineEdit *m_name = nullptr;
};

} // namespace

FileChooser *setFileChooser(FileChooser *newChooser)
{
    return std::exchange(currentChooser, newChooser);
}

std::optional<QString> QtFileChooser::choose(const ChooserRequest &request)
{
    QFileDialog dialog(request.parent);
    dialog.setObjectName(QStringLiteral("OpenDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (request.folder) {
        dialog.setWindowTitle(QStringLiteral("Choose a folder for %1").arg(request.fileName));
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        dialog.setDirectory(request.initialDir);
        placeChooser(dialog, request.parent);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath();
    }
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // AnyFile: a typed name is taken even when no such file exists (the repair then says so).
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(nameFilter(request));
    dialog.setOption(QFileDialog::HideNameFilterDetails); // the type box shows the label alone
    dialog.setDirectory(request.initialDir);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    // Once shown: the dialog sets up its list's columns from its saved state as it opens.
    QMetaObject::invokeMethod(
        &dialog, [&dialog] { showColumnsWhole(dialog); }, Qt::QueuedConnection);
    placeChooser(dialog, request.parent);
    new ReturnTakesTypedName(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath();
}

std::optional<QString> chooseFolderFor(QWidget *parent, const QString &fileName,
                                       const QString &refused)
{
    ChooserRequest request;
    request.initialDir = refused;
    request.fileName = fileName;
    request.parent = parent;
    request.folder = true;
    return chooser().choose(request);
}

bool OpenDialog::Execute(QWidget *parent)
{
    const ChooserRequest request{Filter.label, Filter.pattern, InitialDir, FileName, parent};
    const std::optional<QString> chosen = chooser().choose(request);
    if (!chosen || chosen->isEmpty() || chosen->size() > MaxPathLength)
        return false;
    Accept(*chosen);
    return true;
}

void OpenDialog::Accept(const QString &path)
{
    FileName = path;
    QDir::setCurrent(QFileInfo(FileName).absolutePath());
}

} // namespace platform

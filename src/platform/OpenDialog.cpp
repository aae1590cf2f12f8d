#include "OpenDialog.h"

#include "WindowPlacement.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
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
void placeChooser(QWidget &dialog, const QWidget *parent)
{
    const QRect area = screenArea(parent, true);
    if (area.isEmpty())
        return;
    const QSize size = dialog.sizeHint().expandedTo(QSize(560, 380));
    dialog.resize(size);
    dialog.move(placeIn(area, size, 1.0 / 3));
}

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
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // AnyFile: a typed name is taken even when no such file exists (the repair then says so).
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(nameFilter(request));
    dialog.setOption(QFileDialog::HideNameFilterDetails); // the type box shows the label alone
    dialog.setDirectory(request.initialDir);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    placeChooser(dialog, request.parent);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath();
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

/*
 * Holds the look and the drag handling that the program's windows share, along with its names and
 * caption. Window sizes come in as outer sizes and are reduced to client sizes before Qt sees
 * them, while centring still uses the outer ones. Moves and drops of a drag pass through one check
 * that both answers the source and extracts the path, so the cursor shown during a drag agrees
 * with what a drop will do.
 */
#include "Widgets.h"

#include "Messages.h"

#include <bank/version.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMimeData>
#include <QScreen>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QUrl>

namespace platform {

QSize clientSizeFor(int outerWidth, int outerHeight)
{
    // The caption takes the place of a top border, so the frame comes off the height once but off
    // the width twice: 400 by 300 outside leaves 384 by 261 inside.
    return {outerWidth - 2 * FrameWidth, outerHeight - CaptionHeight - FrameWidth};
}

void setUpWindow(QWidget &window, int outerWidth, int outerHeight)
{
    // The window font and the button-face colour belong to the two windows; dialogs keep the
    // desktop's own look.
    window.setFont(windowFont());
    window.setBackgroundRole(QPalette::Button);
    window.setAutoFillBackground(true);
    window.resize(clientSizeFor(outerWidth, outerHeight));
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    // A 400-pixel window on a 1024-pixel screen starts 312 pixels in. One larger than the screen
    // starts at the screen's edge, not before it, so its caption stays reachable.
    window.move(area.x() + std::max(0, (area.width() - outerWidth) / 2),
                area.y() + std::max(0, (area.height() - outerHeight) / 2));
}

namespace {

QFont fontOf(const QStringList &families, int pointSize, QFont::Weight weight)
{
    QFont font;
    // Tried in order; the style hint below guides Qt's choice when none of them is installed.
    font.setFamilies(families);
    font.setPointSize(pointSize);
    font.setWeight(weight);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

} // namespace

QFont windowFont()
{
    return fontOf({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                   QStringLiteral("DejaVu Sans")},
                  8, QFont::Normal);
}

QFont arialBlack12()
{
    // Arial Black has one weight, and it is black; the stand-in is drawn as heavy.
    return fontOf({QStringLiteral("Arial Black"), QStringLiteral("DejaVu Sans")}, 12, QFont::Black);
}

QFont sansSerifBold12()
{
    return fontOf({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                   QStringLiteral("DejaVu Sans")},
                  12, QFont::Bold);
}

void setTextColour(QWidget &widget, const QColor &colour)
{
    // Only for the enabled states: a disabled control keeps the style's grey, so that the
    // repair button visibly rests after its command.
    QPalette palette = widget.palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive})
        for (const auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
            palette.setColor(group, role, colour);
    // The palette edited above is a copy, so nothing changes until it is set back.
    widget.setPalette(palette);
}

void setLabelText(QLabel &label, const QString &text)
{
    label.setText(text);
    label.adjustSize();
}

// The style draws the button without its caption, and the caption is then painted over it with
// word wrap, which the style's own button text does not offer.
void WrappingButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);

    // Taken from the style, so the caption keeps clear of the button's border.
    const QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, caption);
}

// Judges by name and kind without asking whether the file exists, so a missing "x.d10" still
// passes, while a folder of that name does not.
std::optional<QString> draggedBank(const QMimeData *data)
{
    if (!data || !data->hasUrls() || data->urls().size() != 1)
        return std::nullopt;
    const QUrl url = data->urls().constFirst();
    if (!url.isLocalFile())
        return std::nullopt;
    const QFileInfo file(url.toLocalFile());
    if (!file.fileName().endsWith(QLatin1String(".d10"), Qt::CaseInsensitive) || file.isDir())
        return std::nullopt;
    return file.absoluteFilePath();
}

namespace {

// Accepts or ignores the event as a side effect; the path is returned only when the event was
// accepted.
std::optional<QString> takeAsCopy(QDropEvent *event)
{
    std::optional<QString> bank = draggedBank(event->mimeData());
    if (!bank || !(event->possibleActions() & Qt::CopyAction)) {
        event->ignore();
        return std::nullopt;
    }
    // Set explicitly because the proposed action may be a move. A source offering copy and move
    // gets a copy; one offering only a move was refused above.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return bank;
}

} // namespace

void acceptBankDrag(QDragMoveEvent *event)
{
    // The path is not needed yet: during a move only the accepted or ignored state counts.
    takeAsCopy(event);
}

std::optional<QString> droppedBank(QDropEvent *event)
{
    return takeAsCopy(event);
}

BusyCursor::BusyCursor()
{
    // Override cursors stack, so each push needs its own pop and nested objects keep the wait
    // cursor until the outermost one ends.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor()
{
    QGuiApplication::restoreOverrideCursor();
}

QString windowCaption()
{
    return QStringLiteral("Brindle file fixer. Version ") +
           QString::fromLatin1(bank::ShortVersion.data(),
                               static_cast<qsizetype>(bank::ShortVersion.size()));
}

// Uses static setters only, so it needs no application object passed in.
void configureNames()
{
    // The application name, not a display name: Qt would append a display name to every caption.
    QCoreApplication::setApplicationName(QString::fromLatin1(ApplicationTitle));
    QCoreApplication::setApplicationVersion(
        QString::fromLatin1(bank::Version.data(), static_cast<qsizetype>(bank::Version.size())));
    QCoreApplication::setOrganizationName(QStringLiteral("Brindle"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.brindle.BrindleFixer"));
}

void configureApplication(QApplication &application)
{
    configureNames();
    // The icon set here serves every window that has none of its own.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/assets/icon.png")));
    // The start window is the principal window: closing it, and only that, ends the program.
    application.setQuitOnLastWindowClosed(false);
}

} // namespace platform

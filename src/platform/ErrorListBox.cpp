#include "ErrorListBox.h"

#include <codepage/CodePage.h>

#include <bank/error_list.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace platform {

namespace {
constexpr QChar LoneCarriageReturn(0x240D); // SYMBOL FOR CARRIAGE RETURN
constexpr QChar LoneLineFeed(0x240A);       // SYMBOL FOR LINE FEED
} // namespace

ErrorListBox::ErrorListBox(QWidget *parent) : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Out of the Tab cycle, yet a click puts the caret in it; Tab then moves on, as elsewhere.
    setFocusPolicy(Qt::ClickFocus);
    setTabChangesFocus(true);
}

QString ErrorListBox::toDisplay(std::string_view bytes)
{
    // No code-page byte decodes to a paragraph separator, so it can mark the CR LF pairs while
    // the lone CR and LF bytes are swapped for their pictures.
    QString display = fromCodePage(bytes);
    return display.replace(QLatin1String("\r\n"), QString(QChar::ParagraphSeparator))
        .replace(QLatin1Char('\r'), LoneCarriageReturn)
        .replace(QLatin1Char('\n'), LoneLineFeed)
        .replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

std::string ErrorListBox::fromDisplay(const QString &display)
{
    QString plain = display;
    plain.replace(QChar::ParagraphSeparator, QLatin1Char('\n'))
        .replace(QChar::LineSeparator, QLatin1Char('\n'))
        .replace(QLatin1Char('\n'), QLatin1String("\r\n"))
        .replace(LoneCarriageReturn, QLatin1Char('\r'))
        .replace(LoneLineFeed, QLatin1Char('\n'));
    return toCodePage(plain);
}

bool ErrorListBox::emptyOrEndsWithBreak() const
{
    // Decided on the bytes the list would save. An empty last block follows a paragraph break
    // (or is the whole of an empty list); a soft line break typed with Shift+Enter ends the last
    // block itself. Only the last block is converted, so adding many lines stays cheap.
    const QString last = document()->lastBlock().text();
    return last.isEmpty() || fromDisplay(last).ends_with(bank::LineBreak);
}

void ErrorListBox::appendLine(std::string_view bytes)
{
    insertAtEnd(toDisplay(bank::listAppendPiece(emptyOrEndsWithBreak(), bytes)));
}

void ErrorListBox::insertAtEnd(const QString &display)
{
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(display);
}

std::string ErrorListBox::text() const
{
    return fromDisplay(document()->toRawText());
}

} // namespace platform

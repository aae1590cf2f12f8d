#include "ErrorListBox.h"

#include "CodePage.h"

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
    QString display;
    display.reserve(static_cast<qsizetype>(bytes.size()));
    std::size_t start = 0;
    for (std::size_t index = 0; index < bytes.size(); ++index) {
        const char byte = bytes[index];
        if (byte != '\r' && byte != '\n')
            continue;
        display += fromCodePage(bytes.substr(start, index - start));
        if (byte == '\r' && index + 1 < bytes.size() && bytes[index + 1] == '\n') {
            display += QLatin1Char('\n');
            ++index;
        } else {
            display += byte == '\r' ? LoneCarriageReturn : LoneLineFeed;
        }
        start = index + 1;
    }
    display += fromCodePage(bytes.substr(start));
    return display;
}

std::string ErrorListBox::fromDisplay(const QString &display)
{
    QString plain = display;
    plain.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    plain.replace(QChar::LineSeparator, QLatin1Char('\n'));
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(plain.size()) + 64);
    qsizetype start = 0;
    for (qsizetype index = 0; index <= plain.size(); ++index) {
        const bool atEnd = index == plain.size();
        const QChar character = atEnd ? QChar() : plain[index];
        if (!atEnd && character != QLatin1Char('\n') && character != LoneCarriageReturn &&
            character != LoneLineFeed)
            continue;
        bytes += toCodePage(plain.mid(start, index - start));
        if (!atEnd)
            bytes += character == QLatin1Char('\n')    ? std::string(bank::LineBreak)
                     : character == LoneCarriageReturn ? std::string("\r")
                                                       : std::string("\n");
        start = index + 1;
    }
    return bytes;
}

bool ErrorListBox::emptyOrEndsWithBreak() const
{
    // An empty list has one empty block, and so has a list that ends with a line break.
    return document()->lastBlock().text().isEmpty();
}

void ErrorListBox::appendLine(std::string_view bytes)
{
    insertAtEnd(toDisplay(bank::listAppendPiece(emptyOrEndsWithBreak(), bytes)));
}

void ErrorListBox::appendLine(const QString &line)
{
    appendLine(toCodePage(line));
}

void ErrorListBox::insertAtEnd(const QString &display)
{
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(display);
}

void ErrorListBox::clearList()
{
    clear();
}

std::string ErrorListBox::text() const
{
    return fromDisplay(document()->toRawText());
}

} // namespace platform

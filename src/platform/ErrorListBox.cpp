#include "ErrorListBox.h"

#include <bank/code_page.h>
#include <bank/error_list.h>

#include <QPaintEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace platform {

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

bool ErrorListBox::event(QEvent *event)
{
    const bool handled = QPlainTextEdit::event(event);
    // The styles draw a text box's frame alike with and without the focus, so a list reached
    // with F6 showed nothing but a caret: its frame is drawn in the highlight colour instead.
    if (event->type() == QEvent::Paint && hasFocus()) {
        QPainter painter(this);
        const int width = std::max(2, frameWidth());
        painter.setPen(QPen(palette().color(QPalette::Highlight), width));
        painter.drawRect(
            QRectF(rect()).adjusted(width / 2.0, width / 2.0, -width / 2.0, -width / 2.0));
    }
    return handled;
}

void ErrorListBox::focusInEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusInEvent(event);
    update();
}

void ErrorListBox::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    update();
}

QString ErrorListBox::toDisplay(std::string_view bytes)
{
    return QString::fromStdString(bank::listToDisplay(bytes));
}

std::string ErrorListBox::fromDisplay(const QString &display)
{
    // The document marks its paragraphs, and a line break typed with Shift+Enter, with
    // separators of its own; the list has CR LF for both.
    QString plain = display;
    plain.replace(QChar::ParagraphSeparator, QLatin1Char('\n'))
        .replace(QChar::LineSeparator, QLatin1Char('\n'));
    return bank::listFromDisplay(plain.toStdString());
}

void ErrorListBox::setText(std::string_view bytes)
{
    setPlainText(toDisplay(bytes));
    // A note typed next goes after the list, as it did after lines added one by one.
    moveCursor(QTextCursor::End);
}

std::string ErrorListBox::text() const
{
    return fromDisplay(document()->toRawText());
}

} // namespace platform

// Draws the program's artwork: the title picture, the button picture and the icon.
// Build with -DBRINDLE_ARTWORK=ON and run `make-artwork <assets folder>` to redraw them.
#include <QApplication>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

QFont face(int pixelSize, QFont::Weight weight)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

// 448 x 280 (times `scale`): lettering on a patterned grey ground. The window shows columns 16
// to 448 and rows 0 to 256 of it, and the load button covers the middle of the lower half.
QImage titlePicture(int scale)
{
    QImage image(448 * scale, 280 * scale, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    QLinearGradient ground(0, 0, 448, 280);
    ground.setColorAt(0, QColor(0xb4, 0xb4, 0xb4));
    ground.setColorAt(1, QColor(0x8c, 0x8c, 0x8c));
    painter.fillRect(QRect(0, 0, 448, 280), ground);
    painter.setPen(QPen(QColor(255, 255, 255, 40), 1));
    for (int x = -280; x < 448; x += 12)
        painter.drawLine(x, 280, x + 280, 0);
    painter.setPen(QPen(QColor(0, 0, 0, 30), 1));
    for (int y = 6; y < 280; y += 12)
        painter.drawLine(0, y, 448, y);

    auto lettering = [&](const QString &text, const QFont &font, int baseline, QColor colour) {
        QPainterPath path;
        path.addText(0, 0, font, text);
        const QRectF bounds = path.boundingRect();
        path.translate(16 + (432 - bounds.width()) / 2 - bounds.left(), baseline);
        painter.fillPath(path.translated(2, 2), QColor(0, 0, 0, 90));
        painter.fillPath(path, colour);
        painter.strokePath(path, QPen(QColor(0x20, 0x20, 0x20), 1));
    };
    lettering(QStringLiteral("BRINDLE"), face(56, QFont::Black), 70, QColor(0xc8, 0x10, 0x10));
    lettering(QStringLiteral("D-10 Editor / Librarian"), face(20, QFont::Bold), 102, Qt::white);
    lettering(QStringLiteral("File fixer"), face(30, QFont::Black), 136, QColor(0x10, 0x10, 0x10));
    return image;
}

// 139 x 77 (times `scale`): "Load bank file" in black on white; the white is drawn
// transparent on the button.
QImage buttonPicture(int scale)
{
    QImage image(139 * scale, 77 * scale, QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(scale, scale);
    painter.setPen(Qt::black);
    painter.setFont(face(17, QFont::Bold));
    painter.drawText(QRect(10, 0, 119, 77), Qt::AlignCenter | Qt::TextWordWrap,
                     QStringLiteral("Load bank file"));
    return image;
}

// The icon in 32-bit colour: a red bank with a mended byte, drawn on a 16-pixel grid at any size.
QImage icon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 16.0, size / 16.0);
    painter.setPen(QPen(QColor(0x30, 0x30, 0x30), 1));
    painter.setBrush(QColor(0xc8, 0x10, 0x10));
    painter.drawRoundedRect(QRectF(1.5, 2.5, 13, 11), 2, 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    for (int column = 0; column < 4; ++column)
        painter.drawRect(QRectF(3 + column * 2.6, 5, 1.6, 6));
    painter.setBrush(QColor(0xff, 0xd0, 0x00));
    painter.drawRect(QRectF(3 + 2 * 2.6, 5, 1.6, 6));
    return image;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    // Each picture also at twice the size, under Qt's "@2x" name, for screens scaled by 2.
    bool saved = icon(16).save(folder + QStringLiteral("/icon.png"));
    for (int scale : {1, 2}) {
        const QString suffix = scale == 1 ? QString() : QStringLiteral("@2x");
        saved = saved &&
                titlePicture(scale).save(folder + QStringLiteral("/title%1.jpg").arg(suffix), "JPG",
                                         90) &&
                buttonPicture(scale).save(folder + QStringLiteral("/button%1.png").arg(suffix));
    }
    // The same icon for the desktop's icon theme.
    for (int size : {16, 32, 48, 64, 128, 256}) {
        const QString themeFolder = folder + QStringLiteral("/hicolor/%1x%1/apps").arg(size);
        saved = saved && QDir().mkpath(themeFolder) &&
                icon(size).save(themeFolder + QStringLiteral("/brindle-fixer.png"));
    }
    if (!saved)
        std::fprintf(stderr, "make-artwork: could not write into %s\n", qPrintable(folder));
    return saved ? 0 : 1;
}

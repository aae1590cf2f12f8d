#include "Start.h"

#include <bank/messages.h>
#include <platform/AccessibleRoles.h>
#include <platform/Application.h>
#include <platform/BankDrop.h>
#include <platform/FailureBoundary.h>
#include <platform/FocusFrame.h>
#include <platform/ReturnKeyPressesButtons.h>
#include <platform/WindowLook.h>

#include <QApplication>
#include <QBitmap>
#include <QCloseEvent>
#include <QDir>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

namespace {

// The button picture's lower-left colour is its background: that colour is drawn transparent.
QPixmap maskedPicture(const QString &file)
{
    const QImage picture(file);
    QPixmap pixmap = QPixmap::fromImage(picture);
    if (!picture.isNull())
        pixmap.setMask(QBitmap::fromImage(
            picture.createMaskFromColor(picture.pixel(0, picture.height() - 1), Qt::MaskInColor)));
    return pixmap;
}

// The button picture as drawn at the size shown and, for screens scaled by 2, at twice that.
QIcon buttonPicture()
{
    QIcon icon(maskedPicture(QStringLiteral(":/assets/button.png")));
    QPixmap sharp = maskedPicture(QStringLiteral(":/assets/button@2x.png"));
    sharp.setDevicePixelRatio(2);
    icon.addPixmap(sharp);
    return icon;
}

} // namespace

TForm2::TForm2(platform::BankChoice &choice, QWidget *parent) : QWidget(parent), m_choice(choice)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(platform::windowCaption());
    // The title picture fills the client area exactly: under any frame, that area is kept.
    platform::setUpWindow(*this, 441, 292, true);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(-16, 0, 449, 257);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setAccessibleName(QStringLiteral("Brindle file fixer"));
    Image1->setAccessibleDescription(QStringLiteral("Title picture"));

    BitBtn1 = new QPushButton(this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(144, 144, 129, 89);
    BitBtn1->setIconSize(QSize(139, 77));
    BitBtn1->setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(BitBtn1);

    BitBtn1->setAccessibleName(
        QString::fromUtf8(bank::LoadBankCaption.data(), qsizetype(bank::LoadBankCaption.size())));
    platform::setAccessibleRole(*this, QAccessible::Window);

    auto *drops = new platform::BankDropTarget(this);
    connect(drops, &platform::BankDropTarget::bankDropped, this, &TForm2::bankDropped);
    connect(drops, &platform::BankDropTarget::banksDropped, this, &TForm2::banksDropped);

    new platform::ReturnKeyPressesButtons(this);
    new platform::FocusFrame(this);

    connect(BitBtn1, &QPushButton::clicked, this, platform::guarded(this, &TForm2::BitBtn1Click));
}

void TForm2::BitBtn1Click()
{
    StartDir = QDir::currentPath();
    // Once a bank is shown this window is hidden, and the chooser belongs to the window in use.
    m_choice.choose(isVisible() ? this : QApplication::activeWindow(), StartDir);
}

void TForm2::showEvent(QShowEvent *event)
{
    // Drawn when first shown: a program opened on a bank shows its main window without them.
    if (Image1->pixmap().isNull())
        drawPictures();
    QWidget::showEvent(event);
}

void TForm2::drawPictures()
{
    // Unscaled, or where the screen is scaled by 2 (or more), the picture drawn at twice the size
    // (title@2x.jpg, which QIcon finds by Qt's naming rule), never an enlarged blur.
    Image1->setPixmap(
        QIcon(QStringLiteral(":/assets/title.jpg")).pixmap(QSize(448, 280), devicePixelRatioF()));
    BitBtn1->setIcon(buttonPicture());
}

void TForm2::closeEvent(QCloseEvent *event)
{
    // The start window is the principal window: closing it ends the program, also while hidden.
    event->accept();
    QCoreApplication::exit(0);
}

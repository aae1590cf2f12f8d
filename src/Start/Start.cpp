#include "Start.h"

#include <Main/Main.h>
#include <bank/names.h>
#include <platform/CodePage.h>
#include <platform/ErrorListBox.h>
#include <platform/FailureBoundary.h>
#include <platform/Widgets.h>

#include <QBitmap>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>

TForm2 *Form2 = nullptr;
QString StartDir;
QString BankPath;

QString bankFileName()
{
    return platform::fromNativePath(bank::fileNamePart(platform::toNativePath(BankPath)));
}

namespace {

// The button picture's lower-left colour is its background: that colour is drawn transparent.
QIcon buttonPicture()
{
    const QImage picture(QStringLiteral(":/assets/button.png"));
    QPixmap pixmap = QPixmap::fromImage(picture);
    if (!picture.isNull())
        pixmap.setMask(QBitmap::fromImage(
            picture.createMaskFromColor(picture.pixel(0, picture.height() - 1), Qt::MaskInColor)));
    return QIcon(pixmap);
}

} // namespace

TForm2::TForm2(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Brindle file fixer. Version 1.3"));
    platform::setUpWindow(*this, 441, 292);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(-16, 0, 449, 257);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setPixmap(QPixmap(QStringLiteral(":/assets/title.jpg")));

    BitBtn1 = new QPushButton(this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(144, 144, 129, 89);
    BitBtn1->setIcon(buttonPicture());
    BitBtn1->setIconSize(QSize(139, 77));
    BitBtn1->setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(BitBtn1);

    OpenDialog1.Filter = QStringLiteral("Brindle bank files|*.d10");

    connect(BitBtn1, &QPushButton::clicked, this, platform::guarded(this, &TForm2::BitBtn1Click));
}

void TForm2::BitBtn1Click()
{
    StartDir = QDir::currentPath();
    OpenDialog1.InitialDir = StartDir;
    QWidget *const owner = isVisible() ? static_cast<QWidget *>(this) : Form1;
    if (!OpenDialog1.Execute(owner))
        return;
    platform::setLabelText(*Form1->Label4, QStringLiteral("Bank name:"));
    BankPath = OpenDialog1.FileName;
    platform::setLabelText(*Form1->Label6, bankFileName());
    Form1->Memo1->hide();
    Form1->appendHeaderLines();
    Form1->show();
    Form1->raise();
    Form1->activateWindow();
    hide();
}

void TForm2::closeEvent(QCloseEvent *event)
{
    // The start window is the principal window: closing it ends the program, also while hidden.
    event->accept();
    QCoreApplication::exit(0);
}

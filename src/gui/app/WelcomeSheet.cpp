#include "gui/app/WelcomeSheet.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "core/platform/MakerSite.h"
#include "gui/platform/ModalShow.h"
#include "gui/platform/WindowAccessor.h"
#include "settings/Preferences.h"

void WelcomeSheet::showFirstRun()
{
    WelcomeSheet *w = WindowAccessor::instance<WelcomeSheet>();
    // The window stays for the rest of the run once made.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->exec();
}

WelcomeSheet::WelcomeSheet(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("WelcomeSheet"));
    setWindowTitle(tr("Welcome to Trovella"));
    setFixedSize(394, 416);

    StaticText1 = new QLabel(QStringLiteral("Trovella"), this);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    QFont big = StaticText1->font();
    // Sizes are those of a 72 dpi screen, so they are given in pixels.
    big.setPixelSize(24);
    big.setBold(true);
    StaticText1->setFont(big);
    StaticText1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    StaticText1->setGeometry(120, 14, 155, 34);

    QFont small = font();
    small.setPixelSize(11);
    StaticText2 = new QLabel(this);
    StaticText2->setObjectName(QStringLiteral("StaticText2"));
    StaticText2->setFont(small);
    // The version and address boxes overlap; their texts stand at the top of
    // the one and the bottom of the other.
    StaticText2->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    StaticText2->setGeometry(120, 36, 155, 20);

    StaticText3 = new QLabel(MakerSite::webHost(), this);
    StaticText3->setObjectName(QStringLiteral("StaticText3"));
    StaticText3->setFont(small);
    StaticText3->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    StaticText3->setGeometry(120, 45, 155, 20);

    EditField1 = new QPlainTextEdit(this);
    EditField1->setObjectName(QStringLiteral("EditField1"));
    EditField1->setReadOnly(true);
    EditField1->setPlainText(welcomeText());
    EditField1->setGeometry(20, 77, 354, 287);

    PushButton1 = new QPushButton(tr("Close"), this);
    PushButton1->setObjectName(QStringLiteral("PushButton1"));
    PushButton1->setAutoDefault(false);
    PushButton1->setDefault(false);
    PushButton1->setGeometry(157, 376, 80, 20);
    connect(PushButton1, &QPushButton::clicked, this, &WelcomeSheet::PushButton1_Action);

    Open();
}

void WelcomeSheet::Open()
{
    StaticText2->setText(Preferences::settings().AppString);
}

int WelcomeSheet::exec()
{
    // The version text may have been set since the window was made.
    StaticText2->setText(Preferences::settings().AppString);
    return ModalShow::exec(this);
}

void WelcomeSheet::PushButton1_Action()
{
    hide();
}

void WelcomeSheet::reject()
{
    // Escape does not dismiss the welcome; only the Close button does.
}

void WelcomeSheet::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

QString WelcomeSheet::welcomeText()
{
    return tr(
               "Welcome to Trovella.\n\n"
               "This appears to be the first time you've run Trovella!\n\n"
               "Trovella keeps your geocaches in a library on this computer. Import your pocket "
               "queries (GPX, LOC or zip files) with File > Open, or open them with Trovella from "
               "your file manager, and they appear in the library and in a cache list named after "
               "the file.\n\n"
               "Terms of use\n\n"
               "Trovella is provided as it is, without warranty of any kind. You use it at your own "
               "risk; the maker is not liable for any damage or loss of data that may come from its "
               "use. Cache descriptions, logs and coordinates belong to their authors and to the "
               "listing site they come from; use them only as that site's terms allow. Always hunt "
               "geocaches safely, lawfully and with respect for the land and its owners.\n\n"
               "Contact and support\n\n"
               "News, downloads and help: %1\nForum: %2\nSupport: %3\n\nHappy caching!")
        .arg(MakerSite::homePage(), MakerSite::forumUrl(), MakerSite::supportEmail());
}

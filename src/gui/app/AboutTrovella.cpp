#include "gui/app/AboutTrovella.h"

#include "gui/controls/ReadableColour.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include "core/platform/MakerSite.h"
#include "gui/controls/Pictures.h"
#include "gui/app/Pellow1.h"
#include "gui/platform/SystemOpen.h"
#include "core/platform/ChildProcess.h"
#include "core/platform/SpecialFolders.h"

namespace {
// A white rounded rectangle with a one-pixel black border.
class RoundRectangle : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
};

QFrame *whiteBand(QWidget *parent, const char *name, const QRect &place)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setAutoFillBackground(true);
    QPalette pal = f->palette();
    pal.setColor(QPalette::Window, Qt::white);
    f->setPalette(pal);
    f->setGeometry(place);
    return f;
}

QLabel *centredText(QWidget *parent, const char *name, const QRect &place, const QString &text = QString())
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    QFont f = l->font();
    f.setPointSize(10);
    l->setFont(f);
    l->setAlignment(Qt::AlignCenter);
    l->setGeometry(place);
    return l;
}
} // namespace

AboutTrovella::AboutTrovella(QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("AboutTrovella"));
    setWindowTitle(tr("About Trovella"));
    setFixedSize(348, 266);

    RoundRectangle1 = new RoundRectangle(this);
    RoundRectangle1->setObjectName(QStringLiteral("RoundRectangle1"));
    RoundRectangle1->setGeometry(108, 0, 132, 124);
    Rectangle1 = whiteBand(this, "Rectangle1", QRect(120, 7, 107, 6));
    Rectangle2 = whiteBand(this, "Rectangle2", QRect(124, 104, 107, 6));
    Rectangle3 = whiteBand(this, "Rectangle3", QRect(113, 12, 21, 94));
    Rectangle4 = whiteBand(this, "Rectangle4", QRect(219, 10, 12, 94));
    Canvas1 = new QLabel(this);
    Canvas1->setObjectName(QStringLiteral("Canvas1"));
    Canvas1->setGeometry(124, 10, 100, 100);
    Canvas1->setAlignment(Qt::AlignCenter);
    if (QPixmap *icon = Pictures::smltrovellaicon())
        Canvas1->setPixmap(*icon);

    StaticText1 = new QLabel(QStringLiteral("Trovella"), this);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    QFont bold = StaticText1->font();
    bold.setBold(true);
    StaticText1->setFont(bold);
    StaticText1->setAlignment(Qt::AlignCenter);
    StaticText1->setGeometry(20, 122, 308, 20);

    lblVersion12 = centredText(this, "lblVersion12", QRect(20, 151, 308, 20), MakerSite::webHost());
    QFont link = lblVersion12->font();
    link.setUnderline(true);
    lblVersion12->setFont(link);
    QPalette blue = lblVersion12->palette();
    blue.setColor(QPalette::WindowText,
                  ReadableColour::on(QColor(0, 0, 255), blue.color(QPalette::Window), blue.color(QPalette::Link)));
    lblVersion12->setPalette(blue);
    lblVersion12->setCursor(Qt::PointingHandCursor);
    lblVersion12->installEventFilter(this);

    lblVersion = centredText(this, "lblVersion", QRect(20, 169, 308, 20));
    lblBabel = centredText(this, "lblBabel", QRect(20, 183, 308, 20));
    lblVersion1 = centredText(this, "lblVersion1", QRect(20, 207, 308, 20),
                              tr("Copyright \u00a9 Dovrik. All rights reserved."));
    lblVersion11 = centredText(this, "lblVersion11", QRect(20, 226, 308, 20),
                               tr("Provided as is, without warranty of any kind."));

    // Below the visible area: it only serves Escape, through reject().
    btnClose = new QPushButton(tr("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setAutoDefault(false);
    btnClose->setGeometry(20, 321, 80, 20);
    connect(btnClose, &QPushButton::clicked, this, &AboutTrovella::btnClose_Action);
    connect(this, &QDialog::rejected, this, &AboutTrovella::btnClose_Action);

    Open();
}

void AboutTrovella::Open()
{
    lblVersion->setText(tr("Version %1 (Build #%2)").arg(Pellow1::longVersion(), QString::number(Pellow1::buildNumber())));
    QString babel = App() ? App()->fbabel() : QString();
    if (babel.isEmpty())
        babel = SpecialFolders::findProgram(QStringLiteral("gpsbabel"));
    if (babel.isEmpty())
        babel = SpecialFolders::resources() + QStringLiteral("/gpsbabel");
    const ChildProcess::Result r = ChildProcess::run(babel, {QStringLiteral("-V")}, 15000);
    lblBabel->setText(tr("Based on %1").arg(r.output.trimmed()));
}

void AboutTrovella::btnClose_Action()
{
    close();
}

bool AboutTrovella::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lblVersion12 && event->type() == QEvent::MouseButtonPress) {
        SystemOpen::openUrl(MakerSite::homePage());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

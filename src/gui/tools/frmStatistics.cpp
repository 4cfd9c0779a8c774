#include "gui/tools/frmStatistics.h"
#include "gui/tools/GapList.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "core/Library.h"
#include "core/platform/Notice.h"
#include "gui/maps/MapView.h"
#include "gui/shown/Shown.h"
#include "workspace/StatisticsCommands.h"

frmStatistics::frmStatistics(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmStatistics"));
    setWindowTitle(tr("My Finds Statistics"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(820, 700);
    txtPage = new QTextBrowser(this);
    txtPage->setObjectName(QStringLiteral("txtPage"));
    txtPage->setOpenLinks(false);
    btnSave = new QPushButton(tr("Save Page..."), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnClose = new QPushButton(tr("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnSave);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(txtPage);
    layout->addLayout(buttons);
    connect(txtPage, &QTextBrowser::anchorClicked, this, &frmStatistics::txtPage_AnchorClicked);
    connect(btnSave, &QPushButton::clicked, this, &frmStatistics::btnSave_Action);
    connect(btnClose, &QPushButton::clicked, this, &frmStatistics::btnClose_Action);
    refresh();
}

void frmStatistics::refresh()
{
    Library *library = shownLibrary();
    if (!library)
        return;
    const std::optional<FindStats::Stats> stats =
        StatisticsCommands::figures(*library, QString(), library->now().date(), nullptr);
    if (!stats)
        return;   // told by the core as it read
    m_page = StatisticsCommands::page(*stats, tr("My finds"), true, FindStats::Words::Shown);
    txtPage->setHtml(QString::fromUtf8(m_page));
}

void frmStatistics::txtPage_AnchorClicked(const QUrl &url)
{
    Library *library = shownLibrary();
    if (!library || url.scheme() != QLatin1String("trovella-gap"))
        return;
    const std::optional<StatisticsCommands::Gap> gap =
        StatisticsCommands::gap(*library, QUrl::fromPercentEncoding(url.path().toUtf8()));
    if (!gap)
        return;
    if (gap->caches.empty()) {
        Notice::tell(tr("No cache of the library that is not found yet fills %1.").arg(gap->cell));
        return;
    }
    const QString name = QStringLiteral("Gap ") + gap->cell;
    if (!GapList::makeAndShow(*library, name, gap->caches))
        return;
    m_lastGapList = name;
    // And on the map: the map of the list opens (or follows) with the whole gap list in view.
    MapView::showMaps();
    if (MapView::exists() && MapView::instance()->isVisible())
        MapView::instance()->showWholeList();
}

void frmStatistics::btnSave_Action()
{
    const QString file = QFileDialog::getSaveFileName(this, tr("Save Page"), QStringLiteral("My finds.html"),
                                                      tr("HTML (*.html)"));
    if (file.isEmpty())
        return;
    Library *library = shownLibrary();
    if (!library)
        return;
    const Outcome saved = StatisticsCommands::savePage(*library, QString(), library->now().date(), file);
    for (const QString &m : saved.messages)
        Notice::tell(m);
}

void frmStatistics::btnClose_Action() { close(); }

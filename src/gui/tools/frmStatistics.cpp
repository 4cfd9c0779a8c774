#include "gui/tools/frmStatistics.h"
#include "gui/tools/GapList.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QTableWidget>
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
    // The finds of the people the user caches with, side by side (when the library keeps any).
    lblPeople = new QLabel(tr("The group's finds side by side:"), this);
    lblPeople->setObjectName(QStringLiteral("lblPeople"));
    tblPeople = new QTableWidget(this);
    tblPeople->setObjectName(QStringLiteral("tblPeople"));
    tblPeople->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblPeople->setMinimumHeight(160);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(txtPage, 3);
    layout->addWidget(lblPeople);
    layout->addWidget(tblPeople, 1);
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
    showPeople(GroupCommands::compare(*library, {}, nullptr));
}

void frmStatistics::showPeople(const GroupCommands::Comparison &c)
{
    lblPeople->setVisible(!c.people.isEmpty());
    tblPeople->setVisible(!c.people.isEmpty());
    tblPeople->clear();
    tblPeople->setColumnCount(int(c.people.size()));
    tblPeople->setRowCount(int(c.rows.size()));
    tblPeople->setHorizontalHeaderLabels(c.people);
    for (int r = 0; r < int(c.rows.size()); ++r) {
        tblPeople->setVerticalHeaderItem(r, new QTableWidgetItem(c.rows[size_t(r)].label));
        for (int p = 0; p < c.rows[size_t(r)].values.size(); ++p) {
            auto *cell = new QTableWidgetItem(c.rows[size_t(r)].values.at(p));
            cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            tblPeople->setItem(r, p, cell);
        }
    }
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

#include "gui/maps/MapView.h"
#include "core/Library.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QToolButton>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <utility>

#include "gui/app/MenuBar1.h"
#include "gui/platform/ModalShow.h"
#include "core/database/CacheQueries.h"
#include "core/database/MapWorker.h"
#include "core/database/OfflineTiles.h"
#include "core/database/TourOrder.h"
#include "workspace/CacheListModel.h"
#include "gui/maps/MapPage.h"
#include "core/database/tvDatabase.h"
#include "core/library/LibraryManager.h"
#include "core/smartlists/DrawnArea.h"
#include "core/smartlists/SmartListManager.h"
#include "gui/smartlists/SmartListNameDialog.h"
#include "gui/mainwindow/CacheListBox.h"
#include "gui/shown/ShownWindow.h"
#include "workspace/ShownList.h"
#include "gui/maps/Countdown.h"
#include "gui/maps/MapPageHandler.h"
#include "gui/maps/MapRequest.h"
#include "gui/maps/MapTerms.h"
#include "gui/maps/MapWebView.h"
#include "gui/platform/Dialogs.h"
#include "gui/platform/WindowAccessor.h"
#include "settings/Preferences.h"
#include "core/tools/GPSConvert.h"
#include "gui/shown/ShownForms.h"

namespace {

constexpr int kThrottleMs = 1000;
constexpr int kFocusMs = 20;
constexpr int kNeighbours = 5;
// After start-up, the wait before the web engine is started ahead, and again while the list still fills.
constexpr int kAheadMs = 2000;

QLabel *detailsText(QWidget *box, const char *name, const QString &text, bool bold, int left, int top, int width,
                    int height)
{
    auto *label = new QLabel(text, box);
    label->setObjectName(QString::fromLatin1(name));
    QFont f = label->font();
    f.setPointSize(10);
    f.setBold(bold);
    label->setFont(f);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(p);
    label->setGeometry(left, top, width, height);
    return label;
}

// The place and size a control of the details box was made with.
constexpr const char *kGivenPlace = "givenPlace";

void whiteBackground(QWidget *w)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, Qt::white);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

} // namespace

// ---------------------------------------------------------------- accessor and commands

MapView *MapView::instance()
{
    return WindowAccessor::instance<MapView>();
}

bool MapView::exists()
{
    return WindowAccessor::exists<MapView>();
}

bool MapView::ConsentGate()
{
    if (Preferences::settings().prefAgreeMapTerms)
        return true;
    ModalShow::exec(MapTerms::instance());
    return Preferences::settings().prefAgreeMapTerms;
}

void MapView::menuToggle()
{
    if (!ConsentGate())
        return;
    Preferences::settings().prefShowMap = !Preferences::settings().prefShowMap;
    setMenuMark(Preferences::settings().prefShowMap);
    if (Preferences::settings().prefShowMap)
        instance()->show();
    else
        instance()->hide();
}

void MapView::showMaps()
{
    if (!ConsentGate())
        return;
    Preferences::settings().prefShowMap = true;
    instance()->show();
}

void MapView::showCache(const QString &code)
{
    if (!ConsentGate())
        return;
    MapView *map = instance();
    map->show();
    map->LoadCache(code);
}

void MapView::startAheadWhenIdle(QWidget *main)
{
    QTimer::singleShot(kAheadMs, main, [main] {
        // Only for a user of the map, only while no map window has an engine of
        // its own, and never once the program is ending (its settings gone).
        if (!Preferences::isInstalled() || !Preferences::settings().prefAgreeMapTerms || exists()
            || MapWebView::startedAhead())
            return;
        ShownWindow *shown = mainWindow();
        if (shown && shown->list().model()->isFilling()) {
            startAheadWhenIdle(main);
            return;
        }
        MapWebView::startAhead(main);
    });
}

void MapView::setMenuMark(bool on)
{
    if (!MenuBar1::exists())
        return;
    if (QAction *item = MenuBar1::ViewPlotvistas())
        item->setChecked(on);
}

ShownWindow *MapView::mainWindow() { return shownWindow(); }

QString MapView::selectedCode()
{
    ShownWindow *main = mainWindow();
    return main ? main->list().currentCode() : QString();
}

// ---------------------------------------------------------------- construction

MapView::MapView(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("MapView"));
    setWindowTitle(tr("Plotvista"));
    setMinimumSize(400, 366);
    resize(611, 414);
    whiteBackground(this);
    createControls();
    // The map of the list asks the library for each view: only the page of
    // another host is given the nearest caches from the working list.
    if (!MapRequest::ownPage())
        SortBox_Open();
    MapViewer_Open();
    Open();
}

MapView::~MapView() = default;

void MapView::createControls()
{
    MapViewer = new MapWebView(this);
    MapViewer->setObjectName(QStringLiteral("MapViewer"));
    MapViewer->setGeometry(20, 23, 360, 260);
    connect(MapViewer, &MapWebView::documentBegin, this, &MapView::MapViewer_DocumentBegin);
    connect(MapViewer, &MapWebView::documentComplete, this, &MapView::MapViewer_DocumentComplete);
    connect(MapViewer, &MapWebView::titleChanged, this, &MapView::MapViewer_TitleChanged);

    txtURL = new QLineEdit(this);
    txtURL->setObjectName(QStringLiteral("txtURL"));
    txtURL->setGeometry(187, 0, 360, 22);
    txtURL->hide();

    FocusTimer = new QTimer(this);
    FocusTimer->setObjectName(QStringLiteral("FocusTimer"));
    FocusTimer->setInterval(kThrottleMs);
    connect(FocusTimer, &QTimer::timeout, this, &MapView::FocusTimer_Action);

    useThrottleTimer(new TimerCountdown(this));

    // Until the first page begins: the window is on screen while the web engine starts.
    txtLoading = new QLabel(tr("Loading map\u2026"), this);
    txtLoading->setObjectName(QStringLiteral("txtLoading"));
    txtLoading->setAlignment(Qt::AlignCenter);
    {
        QPalette p = txtLoading->palette();
        p.setColor(QPalette::WindowText, Qt::gray);
        txtLoading->setPalette(p);
    }
    txtLoading->hide();

    MapProgress = new QProgressBar(this);
    MapProgress->setObjectName(QStringLiteral("MapProgress"));
    MapProgress->setRange(0, 0);   // turns without a value
    MapProgress->setTextVisible(false);
    MapProgress->setGeometry(-44, 282, 38, 36);
    MapProgress->hide();

    PushButton1 = new QPushButton(tr("Reload"), this);
    PushButton1->setObjectName(QStringLiteral("PushButton1"));
    QFont small = PushButton1->font();
    small.setPointSize(10);
    PushButton1->setFont(small);
    PushButton1->setGeometry(13, 0, 80, 17);
    connect(PushButton1, &QPushButton::clicked, this, &MapView::PushButton1_Action);

    btnMap = new QToolButton(this);
    btnMap->setObjectName(QStringLiteral("btnMap"));
    btnMap->setText(tr("Map"));
    btnMap->setFont(small);
    btnMap->setPopupMode(QToolButton::InstantPopup);
    btnMap->setGeometry(100, 0, 60, 17);
    auto *mapMenu = new QMenu(btnMap);
    mapMenu->setObjectName(QStringLiteral("MapMenu"));
    MapUseOfflineMapFile = mapMenu->addAction(tr("Use Offline Map File\u2026"));
    MapUseOfflineMapFile->setObjectName(QStringLiteral("MapUseOfflineMapFile"));
    MapUseOnlineMap = mapMenu->addAction(tr("Use Online Map"));
    MapUseOnlineMap->setObjectName(QStringLiteral("MapUseOnlineMap"));
    connect(MapUseOfflineMapFile, &QAction::triggered, this, &MapView::MapUseOfflineMapFile_Action);
    connect(MapUseOnlineMap, &QAction::triggered, this, &MapView::MapUseOnlineMap_Action);
    connect(mapMenu, &QMenu::aboutToShow, this,
            [this] { MapUseOnlineMap->setEnabled(!Preferences::settings().prefOfflineMapFile.isEmpty()); });
    btnMap->setMenu(mapMenu);

    btnDrawArea = new QPushButton(tr("Draw Area"), this);
    btnDrawArea->setObjectName(QStringLiteral("btnDrawArea"));
    btnDrawArea->setFont(small);
    btnDrawArea->setGeometry(167, 0, 80, 17);
    btnDrawArea->hide();
    connect(btnDrawArea, &QPushButton::clicked, this, &MapView::btnDrawArea_Action);

    btnZoomToList = new QPushButton(tr("Zoom to List"), this);
    btnZoomToList->setObjectName(QStringLiteral("btnZoomToList"));
    btnZoomToList->setFont(small);
    btnZoomToList->setGeometry(254, 0, 90, 17);
    btnZoomToList->hide();
    connect(btnZoomToList, &QPushButton::clicked, this, &MapView::btnZoomToList_Action);

    rectDetails = new QFrame(this);
    rectDetails->setObjectName(QStringLiteral("rectDetails"));
    rectDetails->setFrameShape(QFrame::NoFrame);
    whiteBackground(rectDetails);
    rectDetails->setGeometry(20, 304, 341, 90);
    rectDetails->hide();

    txtCode = detailsText(rectDetails, "txtCode", QStringLiteral("GCxxxxxx"), true, 13, 9, 76, 20);
    txtName = detailsText(rectDetails, "txtName", QStringLiteral("The best cache ever!"), true, 95, 9, 205, 20);
    TerrainLabel = detailsText(rectDetails, "TerrainLabel", tr("Terrain:"), true, 13, 32, 40, 16);
    txtTerrain = detailsText(rectDetails, "txtTerrain", QStringLiteral("Terrain:"), false, 63, 32, 38, 16);
    DifficultyLabel = detailsText(rectDetails, "DifficultyLabel", tr("Difficulty:"), true, 156, 32, 52, 16);
    txtDifficulty = detailsText(rectDetails, "txtDifficulty", QStringLiteral("Terrain:"), false, 220, 32, 38, 16);
    txtSize = detailsText(rectDetails, "txtSize", QStringLiteral("txtSize"), false, 13, 52, 60, 20);
    txtStatus = detailsText(rectDetails, "txtStatus", QStringLiteral("txtStatus"), false, 85, 52, 60, 20);
    txtLatitude = detailsText(rectDetails, "txtLatitude", QStringLiteral("txtLatitude"), false, 177, 63, 60, 20);
    txtLongitude = detailsText(rectDetails, "txtLongitude", QStringLiteral("txtLongitude"), false, 252, 63, 60, 20);
    txtType = detailsText(rectDetails, "txtType", QStringLiteral("txtType"), false, 13, 73, 132, 10);
    for (QLabel *label : rectDetails->findChildren<QLabel *>())
        label->setProperty(kGivenPlace, label->geometry());
    rectDetails->setProperty(kGivenPlace, rectDetails->geometry());
}

// Each row of the shown box from left to right: a label keeps its place and
// size where its text fits, else it grows and those after it on the row move
// on. The box grows to hold them, as far as the window is wide; the name
// alone is shortened (whole in its tooltip) when even that is too little.
void MapView::layoutDetails()
{
    constexpr int kGap = 6;
    constexpr int kMargin = 13;
    constexpr int kWindowMargin = 4;
    if (rectDetails->isHidden())
        return;
    const QList<QList<QLabel *>> rows = {{txtCode, txtName},
                                         {TerrainLabel, txtTerrain, DifficultyLabel, txtDifficulty},
                                         {txtSize, txtStatus, txtLatitude, txtLongitude},
                                         {txtType}};
    const auto given = [](QWidget *w) { return w->property(kGivenPlace).toRect(); };
    const auto textWidth = [](QLabel *label, const QString &text) {
        return label->fontMetrics().horizontalAdvance(text) + 2;
    };
    const QString name = txtName->property("fullText").isValid() ? txtName->property("fullText").toString()
                                                                   : txtName->text();
    txtName->setText(name);
    txtName->setToolTip(QString());
    int widest = 0;
    for (const QList<QLabel *> &row : rows) {
        int right = 0;
        for (QLabel *label : row) {
            QRect r = given(label);
            r.moveLeft(qMax(r.left(), right == 0 ? r.left() : right + kGap));
            r.setWidth(qMax(r.width(), textWidth(label, label->text())));
            r.setHeight(qMax(r.height(), label->fontMetrics().height()));
            label->setGeometry(r);
            right = r.right() + 1;
        }
        widest = qMax(widest, right);
    }
    const QRect box = given(rectDetails);
    const int room = qMax(box.width(), width() - 2 * kWindowMargin);
    const int boxWidth = qBound(box.width(), widest + kMargin, room);
    rectDetails->resize(boxWidth, box.height());
    // A name longer than the room left: shortened, whole in its tooltip.
    const int nameRoom = boxWidth - kMargin - txtName->x();
    if (txtName->width() > nameRoom) {
        txtName->setText(txtName->fontMetrics().elidedText(name, Qt::ElideRight, nameRoom - 2));
        txtName->setToolTip(name);
        txtName->resize(nameRoom, txtName->height());
    }
}

// The working list: every cache of the library, read once per window.
void MapView::SortBox_Open()
{
    SortBox.clear();
    if (const auto caches = CacheQueries::allPositions())
        for (const CacheQueries::PlacedCache &c : *caches)
            SortBox.addRow(c.code, c.latitude, c.longitude);
}

void MapView::MapViewer_Open()
{
    FocusTimer->stop();
    FocusTimer->setInterval(kFocusMs);
    FocusTimer->setSingleShot(true);
    const QString code = selectedCode();
    if (!code.isEmpty())
        LoadCache(code);
}

void MapView::useThrottleTimer(Countdown *countdown)
{
    const bool running = ThrottleTimer && ThrottleTimer->isActive();
    delete ThrottleTimer;
    ThrottleTimer = countdown;
    ThrottleTimer->setParent(this);
    ThrottleTimer->setObjectName(QStringLiteral("ThrottleTimer"));
    ThrottleTimer->setInterval(kThrottleMs);
    connect(ThrottleTimer, &Countdown::timeout, this, &MapView::ThrottleTimer_Action);
    if (running)
        ThrottleTimer->start();
}

QRect MapView::placeBeside(const QRect &main, const QSize &size, const QRect &available, const QSize &minimum,
                           const QMargins &frame)
{
    QRect r(qMax(0, main.x() + main.width() + 10 - size.width()), main.y() + 10, size.width(), size.height());
    if (!available.isValid())
        return r;
    const QRect room = available.marginsRemoved(frame);
    r.setWidth(qMin(r.width(), qMax(room.width(), minimum.width())));
    r.setHeight(qMin(r.height(), qMax(room.height(), minimum.height())));
    r.moveLeft(qMax(room.left(), qMin(r.left(), room.right() + 1 - r.width())));
    r.moveTop(qMax(room.top(), qMin(r.top(), room.bottom() + 1 - r.height())));
    return r;
}

// Beside the main window, wholly on its screen.
void MapView::Open()
{
    MapViewer->setVisible(Preferences::settings().prefAgreeMapTerms);
    QWidget *main = mainWindow() ? mainWindow()->widget() : nullptr;
    if (!main)
        return;
    const QRect inner = main->geometry();
    const QRect outer = main->frameGeometry();
    // This window gets the same frame as the main window has (none before it is shown).
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    QScreen *screen = QGuiApplication::screenAt(outer.center());
    if (!screen)
        screen = main->screen();
    setGeometry(placeBeside(inner, size(), screen ? screen->availableGeometry() : QRect(), minimumSize(), frame));
}

// ---------------------------------------------------------------- window events

bool MapView::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate)
        Activate();
    const bool done = QWidget::event(e);
    // Drawn on screen: what the first page needs starts in the next turn,
    // once the window has been shown (the web engine's start holds this
    // thread for a while).
    if (e->type() == QEvent::Paint && !m_drawn && isVisible()) {
        m_drawn = true;
        if (m_warmPending)
            QTimer::singleShot(0, this, [this] {
                if (m_warmPending)
                    prepareWhileWaiting();
            });
    }
    return done;
}

void MapView::prepareWhileWaiting()
{
    m_warmPending = !m_drawn;
    if (m_warmPending)
        return;
    prepareFirstPage(ProcessGCID);
    MapViewer->warmUp();
}

void MapView::prepareFirstPage(const QString &code)
{
    if (!MapRequest::ownPage() || m_listPage || !isVisible() || !Preferences::settings().prefAgreeMapTerms)
        return;
    watchList();
    // Already asked for this cache of this list: its answer is waited for.
    if (m_frameEarly && m_framePurpose == FrameFor::Page && m_frameCode == code && !m_listDirty)
        return;
    m_frameEarly = askFrame(FrameFor::Page, code);
}

void MapView::Activate()
{
    PlaceControls();
    setMenuMark(true);
    if (txtURL->text().isEmpty())
        if (ShownWindow *main = mainWindow())
            main->showDetails();
}

void MapView::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    PlaceControls();
    // A size the user gave the shown window (not the first layout at showing)
    // asks for the page again at the new size; the throttle lets a live
    // resize settle into one request.
    if (isVisible() && e->oldSize().isValid() && e->oldSize() != e->size())
        Resized();
}

void MapView::Resized()
{
    LoadCache(selectedCode());
}

void MapView::closeEvent(QCloseEvent *e)
{
    Preferences::settings().prefShowMap = false;
    setMenuMark(false);
    hide();
    e->accept();
}

void MapView::mousePressEvent(QMouseEvent *e)
{
    MapViewer->hide();
    MapViewer->show();
    QWidget::mousePressEvent(e);
}

void MapView::PushButton1_Action()
{
    MapViewer->reload();
}

void MapView::btnZoomToList_Action()
{
    if (m_listPage && !m_pageWaiting)
        askFrame(FrameFor::List, QString());
}

void MapView::btnDrawArea_Action()
{
    MapViewer->runScript(QStringLiteral("window.trovellaMap && trovellaMap.drawArea()"));
}

void MapView::PlaceControls()
{
    const int W = width();
    const int H = height();
    MapViewer->resize(W - 40, H - rectDetails->height());
    layoutDetails();
    txtLoading->setGeometry(MapViewer->geometry());
    MapProgress->move(int(MapViewer->width() / 2.0 - MapProgress->width() / 2.0),
                      int(MapViewer->height() / 2.0 - MapProgress->height() / 2.0));
    rectDetails->move(int(W / 2.0 - rectDetails->width() / 2.0),
                      MapViewer->y() + MapViewer->height() - MapRequest::kDetailsOverlap);
}

// ---------------------------------------------------------------- requests

void MapView::LoadCache(const QString &code)
{
    if (!m_choosing.isEmpty() && code.compare(m_choosing, Qt::CaseInsensitive) == 0)
        return;
    MapViewer->setVisible(Preferences::settings().prefAgreeMapTerms);
    ThrottleTimer->start();
    ProcessGCID = code;
    // The shown window's web engine starts while the throttle waits, and the
    // worker finds where the first page opens; the page is asked for when it fires.
    if (isVisible() && Preferences::settings().prefAgreeMapTerms)
        prepareWhileWaiting();
}

void MapView::ThrottleTimer_Action()
{
    ReallyLoadCache(ProcessGCID);
}

void MapView::ReallyLoadCache(const QString &code)
{
    if (MapRequest::ownPage()) {
        ShowListMap(code);
        return;
    }
    MapViewer->stop();
    MapViewer->setVisible(Preferences::settings().prefAgreeMapTerms);
    if (code.isEmpty()) {
        MapViewer->setHtml(tr("<B>No Cache Selected</B>"));
        return;
    }
    ThrottleTimer->stop();
    ProcessGCID = code;

    std::vector<std::optional<CacheQueries::Position>> place;
    if (!shownLibrary() || !CacheQueries::positions({code}, place)) {
        // Nothing loads now: the wheel of a cancelled load goes away.
        MapProgress->hide();
        Dialogs::msgBox(tr("Failed to look up lat/lon for Google."), this);
        return;
    }

    SetCurrentLocation();
    const QString coords = FindClosestCaches(kNeighbours, SortBox);
    const QString address = MapRequest::pageUrl(coords, MapViewer->width(), MapViewer->height());
    txtURL->setText(address);
    m_pageCode = code;
    MapPageHandler::noteChosen(address, code);
    MapViewer->load(QUrl(address));
    if (!rectDetails->isHidden())
        showDetailsfor(code);
}

void MapView::SetCurrentLocation()
{
    for (int r = 0; r < SortBox.rowCount(); ++r) {
        if (SortBox.cell(r, 0).compare(ProcessGCID, Qt::CaseInsensitive) == 0) {
            CalcSortDistances(SortBox.latitude(r), SortBox.longitude(r));
            break;
        }
    }
    SortBox.setSortedColumn(3);
    SortBox.sort();
}

void MapView::CalcSortDistances(double lat0, double lon0)
{
    for (int r = 0; r < SortBox.rowCount(); ++r)
        SortBox.setDistance(r, GPSConvert::DistanceBetween(lat0, lon0, SortBox.latitude(r), SortBox.longitude(r)));
}

QString MapView::FindClosestCaches(int count, const SortList &list) const
{
    return MapRequest::closestCaches(count, list);
}

// ---------------------------------------------------------------- page events

void MapView::MapViewer_DocumentBegin()
{
    txtLoading->hide();
    m_pageBegun = true;
    m_loading = true;
    setWindowTitle(QString());
    MapProgress->show();
    MapViewer->hide();
}

void MapView::MapViewer_DocumentComplete()
{
    // A request made while this page loaded is still waiting for the throttle:
    // it keeps its code, and the title names the page that was loaded.
    const bool waiting = ThrottleTimer->isActive();
    m_loading = false;
    setWindowTitle(tr("Map of %1").arg(waiting ? m_pageCode : ProcessGCID));
    FocusTimer->start();
    MapProgress->hide();
    MapViewer->show();
    if (!waiting)
        ProcessGCID.clear();
    if (m_listPage) {
        // What was sent before the page was there: the list's shapes and its tour.
        showListShape();
        showTour();
    }
    repaint();
}

void MapView::FocusTimer_Action()
{
    if (ShownWindow *main = mainWindow())
        main->focusList();
    repaint();
}

// The page's commands: "tvshow:<code>" shows the cache's details and selects
// it in the main window's cache list; on the map of the list
// "tvarea:<count>:<points>" makes the smart list of the caches inside the
// area drawn. Every other title is no command.
void MapView::MapViewer_TitleChanged(const QString &title)
{
    const MapRequest::TitleCommand command = MapRequest::parseTitle(title);
    if (command.isCommand && m_listPage && command.verb == QLatin1String("view")) {
        AskView(title);
        return;
    }
    if (command.isCommand && m_listPage && command.verb == QLatin1String("candidates")) {
        const QStringList f = title.split(QLatin1Char(':'));
        LastCandidates.plausible = f.value(1).toInt();
        LastCandidates.rest = f.value(2).toInt();
        LastCandidates.areas = f.value(3).toInt();
        ++LastCandidates.times;
        emit candidatesDrawn(LastCandidates.plausible, LastCandidates.rest);
        return;
    }
    if (command.isCommand && m_listPage && command.verb == QLatin1String("drawn")) {
        // The page is ready: candidates given while it loaded are drawn now.
        if (m_candidatesPending)
            sendCandidates();
        if (m_solverDrawPending)
            drawSolverArea();
        if (m_wholeListPending)
            frameWholeList();
        const QStringList f = title.split(QLatin1Char(':'));
        LastDrawn.clusters = f.value(2).toInt();
        LastDrawn.caches = f.value(3).toInt();
        LastDrawn.total = f.value(4).toLongLong();
        ++LastDrawn.views;
        emit viewDrawn(LastDrawn.clusters, LastDrawn.caches, LastDrawn.total);
        return;
    }
    if (command.isCommand && m_listPage && command.verb == QLatin1String("area")) {
        // The list's name is asked once the page's command has been taken;
        // the new list is then selected and shown in the main window.
        const QString area = title.section(QLatin1Char(':'), 1);
        QTimer::singleShot(0, this, [this, area] { SmartListNaming::makeDrawnAreaList(area, this); });
        return;
    }
    if (command.isCommand && m_listPage && command.verb == QLatin1String("solverarea")) {
        const QString area = title.section(QLatin1Char(':'), 1);
        QTimer::singleShot(0, this, [this, area] { emit solverAreaDrawn(area); });
        return;
    }
    if (!command.isShow())
        return;
    showDetailsfor(command.code);
    rectDetails->show();
    ShownWindow *main = mainWindow();
    if (!main)
        return;
    // The list shows the cache in its details pane; the page, which chose it,
    // stays as it is. With the code in several rows the last one ends
    // selected; a cache the list does not show leaves the selection as it is.
    if (const int row = main->list().rowOf(command.code, true); row >= 0) {
        const QScopedValueRollback<QString> choosing(m_choosing, command.code);
        main->selectRow(row);
    }
}

// ---------------------------------------------------------------- the map of the list

namespace {

// Values as a script's arguments: JSON, which no text can break out of.
QString scriptArguments(const QJsonArray &values)
{
    const QString json = QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact));
    return json.mid(1, json.size() - 2);
}

} // namespace

void MapView::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Nothing drawn yet: the page to come is named while it is waited for.
    if (!m_pageBegun && Preferences::settings().prefAgreeMapTerms) {
        txtLoading->show();
        txtLoading->raise();
    }
    // Shown without a page: the map of the list, at the selected cache.
    if (MapRequest::ownPage() && !m_listPage && !ThrottleTimer->isActive() && Preferences::settings().prefAgreeMapTerms)
        LoadCache(selectedCode());
    // A request made before the window showed: its web engine starts (once
    // the window is on screen) while the throttle waits, and the worker
    // finds where the first page opens.
    if (ThrottleTimer->isActive() && Preferences::settings().prefAgreeMapTerms)
        prepareWhileWaiting();
}

void MapView::ShowListMap(const QString &code)
{
    ThrottleTimer->stop();
    MapViewer->setVisible(Preferences::settings().prefAgreeMapTerms);
    ProcessGCID = code;
    watchList();
    if (m_listPage && !m_loading && !m_pageWaiting && MapViewer->view()) {
        // The page stays: it centres on the cache, with its nearest caches in
        // sight once the worker has found them.
        if (!code.isEmpty()) {
            const QJsonObject selected = MapPage::selectedCache(code);
            if (selected.isEmpty() || !askFrame(FrameFor::Select, code))
                MapViewer->runScript(QStringLiteral("trovellaMap.select(")
                                     + scriptArguments(QJsonArray{selected.isEmpty() ? QJsonValue(code) : QJsonValue(selected)})
                                     + QLatin1Char(')'));
        }
        m_pageCode = code;
        setWindowTitle(tr("Map of %1").arg(code));
        ProcessGCID.clear();
        if (!rectDetails->isHidden() && !code.isEmpty())
            showDetailsfor(code);
        return;
    }
    m_listPage = true;
    btnDrawArea->show();
    btnZoomToList->show();
    // The box found while the throttle waited, for this cache and this list:
    // the page opens on it now, or once it comes.
    const bool early = std::exchange(m_frameEarly, false) && m_framePurpose == FrameFor::Page && m_frameCode == code
                       && !m_listDirty && m_worker;
    if (early && m_frameFound) {
        loadListPage(code, *m_frameFound);
        return;
    }
    if (early) {
        m_pageWaiting = true;
        return;
    }
    // The page opens on the box the worker finds; without a worker, as it can.
    m_pageWaiting = askFrame(FrameFor::Page, code);
    if (!m_pageWaiting)
        loadListPage(code, QJsonArray());
}

bool MapView::askFrame(FrameFor purpose, const QString &code)
{
    if (m_listDirty || !m_worker)
        UpdateList();
    if (!m_worker)
        return false;
    m_framePurpose = purpose;
    m_frameCode = code;
    m_frameFound.reset();
    m_frameSelected = MapPage::selectedCache(code);
    const GeoShapes::Point centre{m_frameSelected.value(QStringLiteral("lat")).toDouble(),
                                  m_frameSelected.value(QStringLiteral("lon")).toDouble()};
    m_worker->frame(++m_frameAsked, m_frameSelected.isEmpty() ? QString() : code, centre, kNeighbours);
    return true;
}

void MapView::framed(quint64 number, const QByteArray &json)
{
    if (number != m_frameAsked)
        return;
    const QJsonArray box = QJsonDocument::fromJson(json).object().value(QStringLiteral("box")).toArray();
    switch (m_framePurpose) {
    case FrameFor::Page:
        if (m_pageWaiting)
            loadListPage(m_frameCode, box);
        else
            m_frameFound = box;   // found early: kept for the page
        break;
    case FrameFor::Select:
        if (m_listPage && !m_loading && !m_pageWaiting)
            MapViewer->runScript(QStringLiteral("trovellaMap.select(")
                                 + scriptArguments(QJsonArray{m_frameSelected, box.size() == 4 ? QJsonValue(box) : QJsonValue()})
                                 + QLatin1Char(')'));
        break;
    case FrameFor::List:
        if (m_listPage && !m_loading && !m_pageWaiting && box.size() == 4)
            MapViewer->runScript(QStringLiteral("trovellaMap.fit(") + scriptArguments(box) + QLatin1Char(')'));
        break;
    }
}

void MapView::showCandidates(const QString &code, const std::vector<Candidate> &candidates, bool fit)
{
    showCandidates(code, candidates, fit, CandidateArea());
}

void MapView::showCandidates(const QString &code, const std::vector<Candidate> &candidates, bool fit,
                             const CandidateArea &area)
{
    QJsonArray list;
    for (const Candidate &c : candidates)
        list.append(QJsonArray{c.latitude, c.longitude, c.plausible ? 1 : 0, c.label});
    QJsonArray rings;
    for (const auto &ring : area.polygon) {
        QJsonArray corners;
        for (const GeoShapes::Point &p : ring)
            corners.append(QJsonArray{p.lat, p.lon});
        rings.append(corners);
    }
    QJsonObject shape{{QStringLiteral("rings"), rings}};
    if (area.centre && area.metres > 0)
        shape.insert(QStringLiteral("circle"), QJsonArray{area.centre->lat, area.centre->lon, area.metres});
    m_candidatesCode = candidates.empty() ? QString() : code;
    m_candidates = QJsonDocument(QJsonArray{list, shape}).toJson(QJsonDocument::Compact);
    m_candidatesAny = !candidates.empty() || !rings.isEmpty() || shape.contains(QStringLiteral("circle"));
    m_candidatesFit = fit;
    m_candidatesPending = true;
    if (m_listPage && !m_loading)
        sendCandidates();
}

void MapView::sendCandidates()
{
    m_candidatesPending = false;
    // The candidates and the area as the script's first and third arguments.
    const QJsonArray given = QJsonDocument::fromJson(m_candidates).array();
    MapViewer->runScript(QStringLiteral("window.trovellaMap && trovellaMap.candidates(")
                         + scriptArguments(QJsonArray{given.at(0), m_candidatesFit, given.at(1)}) + QLatin1Char(')'));
    m_candidatesFit = false;
}

void MapView::showWholeList()
{
    m_wholeListPending = true;
    frameWholeList();
}

void MapView::frameWholeList()
{
    if (!m_listPage || m_loading || m_pageWaiting)
        return;
    ShownWindow *main = mainWindow();
    if (main && main->list().model()->isFilling())
        return;
    m_wholeListPending = false;
    askFrame(FrameFor::List, QString());
}

void MapView::drawSolverArea()
{
    m_solverDrawPending = !m_listPage || m_loading || m_pageWaiting;
    if (!m_solverDrawPending)
        MapViewer->runScript(QStringLiteral("window.trovellaMap && trovellaMap.drawArea('solver')"));
}

void MapView::loadListPage(const QString &code, const QJsonArray &view)
{
    m_pageWaiting = false;
    // A new page draws the candidates once it is ready.
    m_candidatesPending = m_candidatesAny;
    QString address = MapRequest::listPageUrl(code, MapViewer->width(), MapViewer->height());
    if (view.size() == 4) {
        QStringList box;
        for (const QJsonValue &v : view)
            box << QString::number(v.toDouble(), 'f', 7);
        address += QStringLiteral("&view=") + box.join(QLatin1Char(','));
    } else {
        // The worker learns the list when the page first asks.
        m_listDirty = true;
    }
    txtURL->setText(address);
    m_pageCode = code;
    // The kept offline map file is opened before the page asks for it; one
    // that no longer behaves is dropped, and the user hears of it once the page loads.
    QString dropped;
    MapPageHandler::offlineTiles(&dropped);
    MapViewer->stop();
    MapViewer->load(QUrl(address));
    if (!rectDetails->isHidden() && !code.isEmpty())
        showDetailsfor(code);
    if (!dropped.isEmpty())
        QTimer::singleShot(0, this, [this, dropped] { Dialogs::msgBox(dropped, this); });
}

bool MapView::watchList()
{
    ShownWindow *main = mainWindow();
    QAbstractItemModel *model = main ? main->list().model() : nullptr;
    if (model == m_listModel)
        return model != nullptr;
    if (m_listModel)
        disconnect(m_listModel, nullptr, this, nullptr);
    m_listModel = model;
    m_listDirty = true;
    if (!model)
        return false;
    connect(model, &QAbstractItemModel::modelReset, this, &MapView::ListChanged);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &MapView::ListChanged);
    connect(model, &QAbstractItemModel::rowsInserted, this, &MapView::ListChanged);
    // Cells changed: a tour given or taken back changes the numbers (drawn once they have all changed).
    connect(model, &QAbstractItemModel::dataChanged, this, [this] {
        if (m_tourDirty)
            return;
        m_tourDirty = true;
        QTimer::singleShot(0, this, [this] {
            m_tourDirty = false;
            if (m_listPage && !m_loading)
                showTour();
        });
    });
    return true;
}

void MapView::ListChanged()
{
    if (m_listDirty)
        return;
    m_listDirty = true;
    // Once the list has settled: the worker learns its caches, and the page asks for its view again.
    QTimer::singleShot(0, this, [this] {
        if (!m_listDirty || !m_listPage || m_loading)
            return;
        UpdateList();
        MapViewer->runScript(QStringLiteral("window.trovellaMap && trovellaMap.refresh()"));
    });
}

void MapView::showTour()
{
    ShownWindow *main = mainWindow();
    const QString list = main ? main->listShown() : QString();
    Library *library = shownLibrary();
    QJsonArray stops;
    if (library && !list.isEmpty() && !LibraryManager::isAll(list))
        for (const TourOrder::Stop &s : TourOrder::stops(library->connection(), list))
            stops.append(QJsonArray{s.latitude, s.longitude, s.number, s.code});
    MapViewer->runScript(QStringLiteral("window.trovellaMap && trovellaMap.tour(")
                         + QString::fromUtf8(QJsonDocument(stops).toJson(QJsonDocument::Compact)) + QLatin1Char(')'));
}

void MapView::companionsChanged()
{
    // The worker reads the library anew for every question.
    if (m_listPage && !m_loading)
        MapViewer->runScript(QStringLiteral("window.trovellaMap && trovellaMap.refresh()"));
}

void MapView::UpdateList()
{
    Library *library = shownLibrary();
    if (!library)
        return;
    SqlDatabase &conn = library->connection();
    if (m_worker && m_workerLibrary != &conn) {
        delete m_worker;
        m_worker = nullptr;
        // A frame asked of it never comes: a page waiting for one loads without it.
        if (m_pageWaiting)
            QTimer::singleShot(0, this, [this] {
                if (m_pageWaiting)
                    loadListPage(m_frameCode, QJsonArray());
            });
    }
    if (!m_worker) {
        m_worker = new MapWorker(this);
        m_workerLibrary = &conn;
        connect(m_worker, &MapWorker::answered, this, [this](quint64 number, const QByteArray &json) {
            // An answer the page no longer waits for is dropped.
            if (number != m_question || !m_listPage)
                return;
            MapViewer->runScript(QStringLiteral("window.trovellaMap && trovellaMap.draw(") + QString::fromUtf8(json)
                                 + QLatin1Char(',') + m_pageQuestion + QLatin1Char(')'));
        });
        connect(m_worker, &MapWorker::framed, this, &MapView::framed);
    }
    // "All" unsearched is every cache of the library: the map needs no list of
    // them, nor waits for the list to be filled when "All" is what fills it.
    ShownWindow *main = mainWindow();
    QString shown, search;
    if (main && !main->listFilling(shown, search)) {
        shown = main->listShown();
        search = main->search();
    }
    const bool every = main && shown.compare(QLatin1String("All"), Qt::CaseInsensitive) == 0 && search.trimmed().isEmpty();
    std::vector<QByteArray> codes;
    if (!every && watchList()) {
        if (auto *list = qobject_cast<CacheListModel *>(m_listModel.data()))
            codes = list->codes();
    }
    if (every ? m_worker->showEveryCache(conn) : m_worker->showList(conn, std::move(codes)))
        m_listDirty = false;
    showListShape();
    showTour();
}

void MapView::showListShape()
{
    ShownWindow *main = mainWindow();
    const QString list = main ? main->listShown() : QString();
    QJsonArray parts;
    if (!list.isEmpty() && list.compare(QLatin1String("All"), Qt::CaseInsensitive) != 0) {
        Library *library = shownLibrary();
        const QString description = library ? SmartListManager::GetXMLDesc(library->connection(), list) : QString();
        const auto rules = description.isEmpty() ? std::nullopt : SmartListManager::readSmartXML(description);
        for (const auto &rule : rules ? rules->rules : std::vector<SmartListManager::SmartListRules::Rule>()) {
            if (rule.shape.empty())
                continue;
            QJsonArray rings;
            for (const auto &ring : rule.shape) {
                QJsonArray points;
                for (const GeoShapes::Point &p : ring)
                    points.append(QJsonArray{p.lat, p.lon});
                rings.append(points);
            }
            parts.append(QJsonObject{{QStringLiteral("rings"), rings},
                                     {QStringLiteral("route"), rule.noun.compare(QLatin1String("Along the route"),
                                                                                 Qt::CaseInsensitive) == 0}});
        }
    }
    MapViewer->runScript(QStringLiteral("window.trovellaMap && trovellaMap.shape(")
                         + QString::fromUtf8(QJsonDocument(parts).toJson(QJsonDocument::Compact)) + QLatin1Char(')'));
}

// "tvview:<number>:<south>:<west>:<north>:<east>:<zoom>": the page asks for the view it shows.
void MapView::AskView(const QString &title)
{
    const QStringList f = title.split(QLatin1Char(':'));
    if (f.size() != 7)
        return;
    bool ok = true;
    double v[4];
    for (int i = 0; i < 4 && ok; ++i)
        v[i] = f.at(i + 2).toDouble(&ok);
    bool zoomOk = false, numberOk = false;
    const int zoom = f.at(6).toInt(&zoomOk);
    f.at(1).toULongLong(&numberOk);
    if (!ok || !zoomOk || !numberOk || !(v[0] >= -90 && v[2] <= 90 && v[0] <= v[2]) || !(v[1] >= -180 && v[1] <= 180)
        || !(v[3] >= -180 && v[3] <= 180))
        return;
    m_viewBox = GeoShapes::Box{v[0], v[1], v[2], v[3]};
    if (m_listDirty || !m_worker)
        UpdateList();
    if (!m_worker)
        return;
    m_pageQuestion = f.at(1);
    m_worker->ask(++m_question, *m_viewBox, zoom);
}

std::optional<GeoShapes::Box> MapView::shownArea() const
{
    if (!m_listPage || !isVisible())
        return std::nullopt;
    return m_viewBox;
}

void MapView::MapUseOfflineMapFile_Action()
{
    const QString file = Dialogs::getOpenFile(tr("Choose a map file (MBTiles) for the map's background."),
                                              tr("MBTiles files (*.mbtiles);;All files (*)"), this,
                                              tr("Use Offline Map File"));
    if (file.isEmpty())
        return;
    QString error;
    std::unique_ptr<OfflineTiles> tiles = OfflineTiles::open(file, &error);
    if (!tiles) {
        Dialogs::msgBox(tr("This file cannot be used as an offline map. ") + error, this);
        return;
    }
    Preferences::settings().prefOfflineMapFile = tiles->path();
    Preferences::SavePreferences();
    MapPageHandler::useOfflineTiles(std::move(tiles));
    // The page is served again with the file's background.
    if (m_listPage)
        MapViewer->reload();
}

void MapView::MapUseOnlineMap_Action()
{
    Preferences::settings().prefOfflineMapFile.clear();
    Preferences::SavePreferences();
    MapPageHandler::useOfflineTiles(nullptr);
    // The page is served again with the online background.
    if (m_listPage)
        MapViewer->reload();
}

void MapView::OfflineMapDropped(const QString &words)
{
    if (m_listPage)
        MapViewer->reload();
    Dialogs::msgBox(words, this);
}

// ---------------------------------------------------------------- details box

void MapView::showDetailsfor(const QString &code)
{
    const std::optional<Cache> cache = LibraryManager::FindWayPoint(code);
    rectDetails->show();
    // A code without a record empties the box.
    const Cache c = cache.value_or(Cache());
    txtCode->setText(c.code.trimmed());
    txtName->setText(c.name.trimmed());
    txtLatitude->setText(cache ? tvDatabase::convertStrFormat(c.latitude, QStringLiteral("latitude"), Preferences::settings().prefCoordFormat) : QString());
    txtLongitude->setText(cache ? tvDatabase::convertStrFormat(c.longitude, QStringLiteral("longitude"), Preferences::settings().prefCoordFormat) : QString());
    // Shown with the language's decimal mark.
    txtTerrain->setText(QString(c.terrain).replace(QLatin1Char('.'), QLocale().decimalPoint()));
    txtDifficulty->setText(QString(c.difficulty).replace(QLatin1Char('.'), QLocale().decimalPoint()));
    txtSize->setText(c.size);
    txtType->setText(c.type);
    txtStatus->setText(c.status);
    txtName->setProperty("fullText", txtName->text());
    PlaceControls();
    rectDetails->update();
}

// ---------------------------------------------------------------- Edit menu on the page

bool MapView::_EditCut_Action()
{
    MapViewer->cut();
    return true;
}

bool MapView::_EditCopy_Action()
{
    MapViewer->copy();
    return true;
}

bool MapView::_EditPaste_Action()
{
    MapViewer->paste();
    return true;
}

bool MapView::_EditClear_Action()
{
    MapViewer->clear();
    return true;
}

bool MapView::_EditSelectAll_Action()
{
    MapViewer->selectAll();
    return true;
}

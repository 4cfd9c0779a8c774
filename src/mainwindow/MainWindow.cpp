/*
 * Builds the main window: a central content widget holding the cache list and the library pane,
 * each given an object name, plus the background job that refreshes the cache list. Cache-list
 * refreshes go through that job. A refresh asked for while one runs therefore waits rather than
 * interrupting it, and isRefreshing and finishRefresh let callers check on the job or drive it to
 * its end. The window's event handlers hand each event to QMainWindow unchanged, and instance and
 * existence lookups go through WindowAccessor.
 */
#include "mainwindow/MainWindow.h"

#include "mainwindow/CacheListBox.h"
#include "mainwindow/LibraryPaneBox.h"
#include "mainwindow/ThreadRefreshCoordList.h"
#include "platform/WindowAccessor.h"

#include <QCloseEvent>

MainWindow *MainWindow::instance() { return WindowAccessor::instance<MainWindow>(); }
bool MainWindow::exists() { return WindowAccessor::exists<MainWindow>(); }

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    m_content = new QWidget(this);
    setCentralWidget(m_content);
    // The object names let the two panes be found by name, for example with findChild.
    CoordList = new CacheListBox(m_content);
    CoordList->setObjectName(QStringLiteral("CoordList"));
    LibraryListBox = new LibraryPaneBox(m_content);
    LibraryListBox->setObjectName(QStringLiteral("LibraryListBox"));
    // The refresh job is parented to the window, so Qt deletes it with the window, and its
    // destructor stops any running refresh.
    bkgCoordRefresh = new ThreadRefreshCoordList(this);
}

MainWindow::~MainWindow() = default;

void MainWindow::setContentSize(int w, int h) { resize(w, h); }
void MainWindow::refreshLibraryListBox() {}
// While a refresh runs, this call only replaces the remembered list name. Calls for "A", then "B"
// and "C" during A's run show A and then C; B is never shown.
void MainWindow::refreshCoordList(const QString &listName) { bkgCoordRefresh->request(listName); }
void MainWindow::GetOldPlaylistName() {}
QString MainWindow::FindNextWaypoint(const QString &) { return QString(); }
QString MainWindow::FindPrevWaypoint(const QString &) { return QString(); }
QString MainWindow::FindSelectWaypoint() { return QString(); }
void MainWindow::StatusWindowUpdate(const QString &, int) {}
void MainWindow::UpdateRow(const QString &, CacheListBox *) {}
void MainWindow::DeleteCoordFromList() {}
void MainWindow::ShowListCount() {}
void MainWindow::refreshDistances() {}
QString MainWindow::getSearch() const { return QString(); }
void MainWindow::setSearch(const QString &) {}
void MainWindow::loadDetails() {}
// Reports the refresh job's own running state.
bool MainWindow::isRefreshing() const { return bkgCoordRefresh->isRunning(); }
// Returns only after the current refresh and any remembered one have ended, with every step
// processed on the calling thread.
void MainWindow::finishRefresh() { bkgCoordRefresh->finishAll(); }
void MainWindow::txtSearchField_Search(const QString &) {}
void MainWindow::txtSearchField_SearchCleared() {}
void MainWindow::SafetxtSearchField_TextChange() {}
void MainWindow::AddButton1_Action() {}
void MainWindow::RemoveButton1_Action() {}
void MainWindow::popUpDetails_Action() {}
void MainWindow::LibraryListBox_Change() {}
void MainWindow::LibraryListBox_DoubleClick() {}
void MainWindow::btnDownload_Action() {}
void MainWindow::btnUpload_Action() {}
void MainWindow::btnMaps_Action() {}
void MainWindow::btnOffline_Action() {}
bool MainWindow::CoordList_KeyDown(const QString &) { return true; }
bool MainWindow::CoordList_CellClick(int, int, bool) { return false; }
void MainWindow::CoordList_DoubleClick() {}
bool MainWindow::CoordList_SortsByNumber(int) const { return false; }
bool MainWindow::CoordList_HeaderPressed(int) { return false; }
bool MainWindow::LibraryListBox_KeyDown(const QString &) { return false; }
bool MainWindow::LibraryListBox_CellKeyDown(int, int, const QString &) { return false; }
void MainWindow::LibraryListBox_CellLostFocus(int, int) {}
void MainWindow::ToggleUI(bool) {}
void MainWindow::PlaceControls() {}
QString MainWindow::loadDescriptions(const QString &) { return QString(); }
QString MainWindow::loadLogs(const QString &) { return QString(); }
void MainWindow::loadDetails(int) {}
void MainWindow::Open() {}
// These overrides pass each event to QMainWindow unchanged.
void MainWindow::closeEvent(QCloseEvent *event) { QMainWindow::closeEvent(event); }
void MainWindow::moveEvent(QMoveEvent *event) { QMainWindow::moveEvent(event); }
void MainWindow::changeEvent(QEvent *event) { QMainWindow::changeEvent(event); }
bool MainWindow::eventFilter(QObject *watched, QEvent *event) { return QMainWindow::eventFilter(watched, event); }
void MainWindow::createControls() {}
void MainWindow::commitRename() {}
void MainWindow::deleteSelectedList() {}
void MainWindow::recordLocation() {}

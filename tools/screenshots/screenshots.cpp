// Makes the manual's pictures from the program itself: it starts Trovella as a
// user does (in a home of its own, the files given imported at start), sets
// home in the preferences, and photographs each window of the manual's pages
// as its command opens it. Run by scripts/screenshots on a virtual display:
//   trovella-screenshots OUTPUT_FOLDER FILE...
#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <functional>
#include <vector>

#include "gui/app/MenuBar1.h"
#include "gui/app/Pellow1.h"
#include "gui/app/WelcomeSheet.h"
#include "gui/controls/ProgressSheet.h"
#include "gui/mainwindow/MainWindow.h"
#include "gui/export/ExportDialog.h"
#include "gui/export/FileExportDialog.h"
#include "gui/maps/MapPage.h"
#include "gui/maps/MapTerms.h"
#include "gui/maps/MapView.h"
#include "gui/smartlists/SmartCacheListWindow.h"
#include "gui/tools/frmEditCoord.h"
#include "gui/tools/frmSolver.h"
#include "gui/tools/frmStatistics.h"
#include "gui/platform/WindowAccessor.h"
#include "gui/preferences/prefsWindow.h"
#include "gui/shown/ShownWindow.h"
#include "core/Library.h"
#include "workspace/CacheListModel.h"
#include "workspace/ShownList.h"

namespace {

struct Step {
    const char *what;
    std::function<bool()> ready;   // polled until true (or the step's time is up)
    std::function<void()> act;
    int settleMs = 300;            // after ready, before act: let the window draw
};

// Absolute output folder for the pictures, set in main before the first step runs.
QString g_out;
// The script, in order; g_at is the index of the step now pending and g_waited the milliseconds
// spent polling its ready, reset to zero after each act.
std::vector<Step> g_steps;
size_t g_at = 0;
int g_waited = 0;

// Only visible windows count, so a dialog that was hidden rather than closed is not found again;
// returns null when no visible top-level window of type W exists.
template <class W> W *shownTop()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *t = qobject_cast<W *>(w); t && t->isVisible())
            return t;
    return nullptr;
}

// The window as the display shows it (web content included), frame excluded;
// it must lie wholly on the screen.
void photograph(QWidget *w, const QString &name)
{
    // Raising, activating and processing events lets the window draw on top before the grab, which
    // copies pixels from the screen, so anything lying over it would be in the picture.
    w->raise();
    w->activateWindow();
    QApplication::processEvents();
    const QPixmap picture = w->screen()->grabWindow(w->winId());
    const QString file = QDir(g_out).filePath(name + QStringLiteral(".png"));
    // A failed save is only reported; the run goes on to the next step.
    std::printf("%s %s (%dx%d)\n", picture.save(file) ? "wrote" : "could not write", qPrintable(file),
                picture.width(), picture.height());
}

// Null when no modal window is active; steps use it both to find a dialog and to wait until one
// has gone.
QWidget *activeModal() { return QApplication::activeModalWidget(); }

// Deferring the call to the event loop lets the step's act return at once, so the step still
// advances and polling goes on even if the command then runs a nested event loop of its own.
void later(std::function<void()> f) { QTimer::singleShot(0, qApp, std::move(f)); }

// Polls the pending step's ready every 100 ms; after 300 polls (30000 ms) it acts anyway with a
// note. A step ready after 1.3 s therefore waits 1300 ms, then its settleMs, then acts, and the
// next step is polled 200 ms later.
void next()
{
    // Past the last step nothing is scheduled again; the last step quits the application.
    if (g_at >= g_steps.size())
        return;
    Step &s = g_steps[g_at];
    if (!s.ready() && g_waited < 30000) {
        g_waited += 100;
        QTimer::singleShot(100, qApp, next);
        return;
    }
    if (g_waited >= 30000)
        std::printf("gave up waiting: %s\n", s.what);
    QTimer::singleShot(s.settleMs, qApp, [] {
        // The step is looked up again rather than captured; g_at cannot change during the settle,
        // since only this chain advances it.
        Step &s = g_steps[g_at];
        std::printf("%s\n", s.what);
        s.act();
        ++g_at;
        g_waited = 0;
        QTimer::singleShot(200, qApp, next);
    });
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: trovella-screenshots OUTPUT_FOLDER FILE...\n");
        return 2;
    }
    // Line buffering makes each progress line appear as it is printed, even when output goes to a
    // pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    g_out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(g_out);
    // A fresh temporary home makes the program start as on a first start, which the welcome step
    // waits for; HOME is the folder itself and each XDG variable a subfolder named after it, e.g.
    // the folder plus "/XDG_CONFIG_HOME".
    QTemporaryDir home;
    for (const char *var : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(var, (home.path() + (QByteArray(var) == "HOME" ? QString() : QStringLiteral("/") + var)).toLocal8Bit());
    // The application gets the program name and the files only; the output folder is dropped so it
    // is not taken as a file to import.
    std::vector<char *> args = {argv[0]};
    for (int i = 2; i < argc; ++i)
        args.push_back(argv[i]);
    int count = int(args.size());

    // Application attributes such as this must be set before the application object is created.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    MapPage::registerScheme();
    Pellow1 app(count, args.data());

    // Many steps' ready waits for the window the step before closed or opened, so their order
    // matters.
    g_steps = {
        {"the welcome of a first start", [] { return qobject_cast<WelcomeSheet *>(activeModal()) != nullptr; },
         [] { qobject_cast<WelcomeSheet *>(activeModal())->PushButton1->click(); }},
        {"the import ends",
         [] {
             auto *sheet = WindowAccessor::existing<ProgressSheet>();
             // The import counts as done once the main window's list has rows and no progress
             // sheet is visible; a further 1000 ms lets the list settle.
             return MainWindow::exists() && shownWindow() && shownWindow()->list().model()->rowCount() > 0
                    && !(sheet && sheet->isVisible());
         },
         [] {}, 1000},
        {"preferences", [] { return true; }, [] { MenuBar1::dispatch(QStringLiteral("EditPreferences")); }},
        {"preferences photographed", [] { return shownTop<prefsWindow>() != nullptr; },
         [] {
             prefsWindow *prefs = shownTop<prefsWindow>();
             // Values are typed before the photograph and saved by OK, so later pictures use this
             // home.
             prefs->txtHomeLat->setText(QStringLiteral("N 47 23.500"));
             prefs->txtHomeLon->setText(QStringLiteral("E 008 32.500"));
             prefs->txtOwnerName->setText(QStringLiteral("Trovella Tester"));   // the finder of the My Finds file
             photograph(prefs, QStringLiteral("preferences"));
             prefs->btnPrefOK->click();
         }},
        {"today's columns", [] { return !shownTop<prefsWindow>(); },
         [] {
             MainWindow *w = MainWindow::instance();
             // A fixed position and size give the main window the same picture dimensions on every
             // run.
             w->move(0, 0);
             w->resize(1280, 820);
             MenuBar1::dispatch(QStringLiteral("ViewTodaysColumns"));
             shownWindow()->selectRow(1);
         }},
        {"main window", [] { return true; }, [] { photograph(MainWindow::instance(), QStringLiteral("main-window")); }, 800},
        {"cache editor", [] { return true; }, [] { MenuBar1::dispatch(QStringLiteral("ViewCoordinateEditor")); }},
        {"cache editor photographed", [] { return shownTop<frmEditCoord>() != nullptr; },
         [] {
             // Closing it lets the next step's ready, which waits for no editor, come true.
             photograph(shownTop<frmEditCoord>(), QStringLiteral("cache-editor"));
             shownTop<frmEditCoord>()->close();
         }, 600},
        {"smart list", [] { return !shownTop<frmEditCoord>(); },
         [] { later([] { MenuBar1::dispatch(QStringLiteral("FileNewSmartPlaylist")); }); }},
        {"smart list photographed", [] { return shownTop<SmartCacheListWindow>() != nullptr; },
         [] {
             SmartCacheListWindow *editor = shownTop<SmartCacheListWindow>();
             photograph(editor, QStringLiteral("smart-list"));
             // The dialog is cancelled by its button when one of that name exists, otherwise
             // simply closed.
             if (auto *cancel = editor->findChild<QPushButton *>(QStringLiteral("btnCancel")))
                 cancel->click();
             else
                 editor->close();
         }, 600},
        {"export", [] { return !activeModal(); }, [] { later([] { MenuBar1::dispatch(QStringLiteral("FileExport")); }); }},
        {"export photographed", [] { return shownTop<FileExportDialog>() != nullptr; },
         [] {
             photograph(shownTop<FileExportDialog>(), QStringLiteral("export"));
             // Hidden rather than closed; shownTop ignores hidden windows, so the next step is not
             // blocked.
             shownTop<FileExportDialog>()->hide();
         }, 600},
        {"send", [] { return !activeModal(); },
         [] {
             // The main window's "To GPS ..." button.
             for (QPushButton *b : MainWindow::instance()->findChildren<QPushButton *>())
                 if (b->text() == QLatin1String("To GPS ..."))
                     later([b] { b->click(); });
         }},
        {"send photographed", [] { return shownTop<ExportDialog>() != nullptr; },
         [] {
             photograph(shownTop<ExportDialog>(), QStringLiteral("send"));
             shownTop<ExportDialog>()->hide();
         }, 600},
        {"solver", [] { return !shownTop<ExportDialog>(); }, [] { MenuBar1::dispatch(QStringLiteral("ToolsSolver")); }},
        {"solver photographed", [] { return shownTop<frmSolver>() != nullptr; },
         [] {
             frmSolver *solver = shownTop<frmSolver>();
             // Sample variables and a coordinate formula using them; processing events before the
             // grab lets the solver show its result.
             solver->txtVariables->setPlainText(QStringLiteral("A = 3\nB = A * 2 + 1\nC = 0..9"));
             solver->txtCoordinates->setText(QStringLiteral("N 47 2A.B(C+1)4 E 008 3A.(B*2)5C"));
             QApplication::processEvents();
             photograph(solver, QStringLiteral("solver"));
             solver->close();
         }, 600},
        {"statistics", [] { return !shownTop<frmSolver>(); }, [] { MenuBar1::dispatch(QStringLiteral("ToolsStatistics")); }},
        {"statistics shown", [] { return shownTop<frmStatistics>() != nullptr; },
         [] {
             frmStatistics *stats = shownTop<frmStatistics>();
             stats->move(0, 0);
             stats->resize(900, 760);
             // The difficulty and terrain grid, whose empty cells are links, at the top.
             stats->txtPage->moveCursor(QTextCursor::End);
             stats->txtPage->find(QStringLiteral("Difficulty and terrain"), QTextDocument::FindBackward);
             QTextCursor at = stats->txtPage->textCursor();
             at.clearSelection();
             stats->txtPage->setTextCursor(at);
         }},
        {"statistics photographed", [] { return true; },
         [] {
             photograph(shownTop<frmStatistics>(), QStringLiteral("statistics"));
             shownTop<frmStatistics>()->close();
         }, 800},
        {"map", [] { return !activeModal(); }, [] { later([] { MenuBar1::dispatch(QStringLiteral("ViewPlotvistas")); }); }},
        {"the map's terms", [] { return qobject_cast<MapTerms *>(activeModal()) || shownTop<MapView>(); },
         [] {
             // The terms dialog may not appear, so ready accepts either it or the map; it is
             // accepted only when shown.
             if (auto *terms = qobject_cast<MapTerms *>(activeModal()))
                 terms->PushButton2->click();
         }},
        {"map shown", [] { return shownTop<MapView>() != nullptr; }, [] {
             // After resizing, 2000 ms pass before the map is redrawn at its new size, and 6000 ms
             // more before the photograph.
             shownTop<MapView>()->move(0, 0);
             shownTop<MapView>()->resize(960, 640);
         }, 2000},
        {"map drawn again at its size", [] { return true; }, [] { shownTop<MapView>()->PushButton1->click(); }},
        {"map photographed", [] { return true; }, [] { photograph(shownTop<MapView>(), QStringLiteral("map")); }, 6000},
        {"quit", [] { return true; }, [] { App()->quitApplication(0); }},
    };
    // A zero timer starts the script only once the event loop inside run is going.
    QTimer::singleShot(0, qApp, next);
    return app.run();
}

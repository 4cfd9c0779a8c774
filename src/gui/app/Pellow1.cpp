#include "gui/app/Pellow1.h"
#include "core/Library.h"
#include "gui/app/LibraryOpening.h"
#include "gui/app/SingleInstance.h"

#include "gui/controls/Pictures.h"
#include "gui/export/ExportManager.h"
#include "gui/export/FileExportDialog.h"
#include "gui/library/LibraryFlows.h"
#include "gui/maps/MapView.h"
#include "core/database/Columns.h"
#include "core/smartlists/SmartListManager.h"
#include "gui/smartlists/SmartCacheListWindow.h"
#include "gui/tools/frmDistCalc.h"
#include "gui/tools/frmSolver.h"
#include "gui/tools/frmEditCoord.h"
#include "gui/tools/frmGPSConvert.h"
#include "gui/tools/frmChallenges.h"
#include "gui/tools/frmComposeLogs.h"
#include "gui/tools/frmPlanTour.h"
#include "gui/tools/frmIgnoreList.h"
#include "gui/tools/frmExchangeConflicts.h"
#include "gui/tools/frmFetchImages.h"
#include "gui/tools/frmImageStore.h"
#include "workspace/ExchangeCommands.h"
#include "gui/app/StartupExchange.h"
#include "gui/tools/frmStatistics.h"

#include <QDir>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <exception>
#include <limits>

#include "core/platform/BuildInfo.h"
#include "gui/app/AboutTrovella.h"
#include "gui/app/CoreObservers.h"
#include "core/platform/DebugInfo.h"
#include "core/platform/MakerSite.h"
#include "gui/app/MenuBar1.h"
#include "gui/controls/CaptionFit.h"
#include "gui/controls/ProgressSheet.h"
#include "gui/platform/ModalShow.h"
#include "gui/platform/HelpWindow.h"
#include "gui/platform/SystemOpen.h"
#include "gui/app/UpdateAvailableWindow.h"
#include "gui/app/UpdateBetaAvailableWindow.h"
#include "gui/database/frmSelectDB.h"
#include "core/database/CacheQueries.h"
#include "core/edits/CacheEdits.h"
#include "core/database/tvDatabase.h"
#include "core/library/LibraryManager.h"
#include "core/library/ThreadParseGPX.h"
#include "gui/mainwindow/CacheListBox.h"
#include "workspace/ShownList.h"
#include "gui/mainwindow/ColumnLayouts.h"
#include "gui/mainwindow/ColumnSelect.h"
#include "gui/mainwindow/MainWindow.h"
#include "core/platform/ChildProcess.h"
#include "gui/export/FieldNotesImport.h"
#include "gui/platform/Dialogs.h"
#include "core/platform/HttpGet.h"
#include "core/platform/NumberText.h"
#include "core/platform/EndingSignals.h"
#include "core/platform/SpecialFolders.h"
#include "core/platform/SqlDatabase.h"
#include "gui/platform/WindowAccessor.h"
#include "settings/Preferences.h"
#include "gui/preferences/prefsWindow.h"
#include "gui/app/Language.h"
#include "gui/shown/ShownForms.h"
#include "workspace/Commands.h"
#include "workspace/IndexCommands.h"
#include "core/database/DueIndexes.h"

Pellow1 *App()
{
    return qobject_cast<Pellow1 *>(QCoreApplication::instance());
}

namespace {

// A running import stopped as the progress sheet's Cancel stops it.
void stopImport()
{
    ThreadParseGPX *job = shownLibrary() ? ThreadParseGPX::existing(*shownLibrary()) : nullptr;
    if (!job || !job->isBusy())
        return;
    // As the progress sheet's Cancel does it.
    ProgressSheet *sheet = WindowAccessor::existing<ProgressSheet>();
    if (sheet && sheet->isVisible() && !sheet->owner.isEmpty())
        sheet->Cancel_Action();
    if (job->isBusy())
        job->cancel();
    // The cancel's end (the stopped file undone) is delivered now: after
    // the quit no event loop would deliver it, and the end would save the
    // half-read file.
    QCoreApplication::sendPostedEvents(job, QEvent::MetaCall);
}

// The session ends (SIGTERM, SIGHUP): the quit with nobody to ask. An import
// that runs stops as its Cancel stops it, what is pending is saved when it
// can be, and the quit closes the windows (the main window's close writes the
// preferences) and then the library, as File > Quit does.
void sessionEnding(Pellow1 *app)
{
    if (app->quitRequested())
        return;
    DebugInfo::ad(QStringLiteral("The session ends"));
    stopImport();
    if (shownLibrary() && !tvDatabase::isReadOnly())
        tvDatabase::saveChangesQuietly();
    app->quitApplication(0);
}

} // namespace

Pellow1::Pellow1(int &argc, char **argv) : QApplication(argc, argv)
{
    Preferences::install(&m_settings);
    setApplicationName(QStringLiteral("Trovella"));
    setOrganizationName(QStringLiteral("Dovrik"));
    setApplicationVersion(longVersion());
    // Start-up shows modal windows before the main window; closing one of them
    // must not end the program. The main window's close ends it.
    setQuitOnLastWindowClosed(false);
    connect(this, &QCoreApplication::aboutToQuit, this, &Pellow1::Close);
    // A desktop session that ends, a shutdown or a plain kill closes the library as Quit does.
    connect(new EndingSignals(this), &EndingSignals::received, this, [this] { sessionEnding(this); });

    const QStringList args = arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (!args.at(i).isEmpty())
            m_pendingDocuments << QFileInfo(args.at(i)).absoluteFilePath();
    }

    m_instance = new SingleInstance(this);
    connect(m_instance, &SingleInstance::documentsArrived, this, &Pellow1::documentsHandedOver);

    // The windows speak the chosen language from the first one made.
    Language::install(Language::chosen(Preferences::languageInFile()));

    // What the core says and asks is shown in message boxes; what it tells of
    // its work, in the windows that show it.
    Dialogs::installNoticeSink();
    CoreObservers::install();
    MenuBar1::instance();
    _ApplicationAddMenuHandlers();
    // Captions drawn for another platform's fonts are shown whole on this one.
    CaptionFit::install(this);
}

Pellow1::~Pellow1()
{
    Close();
    // The library (and its import job) is closed before the windows go.
    shownWorkspace().show(nullptr);
    // Windows still open go before the application object.
    QList<QPointer<QWidget>> windows;
    for (QWidget *w : topLevelWidgets())
        windows << w;
    for (const QPointer<QWidget> &w : windows)
        delete w.data();
    if (MenuBar1::exists() && !MenuBar1::instance()->parent())
        delete MenuBar1::instance();
    Preferences::install(nullptr);
}

int Pellow1::run()
{
    MainWindow::instance();
    QTimer::singleShot(0, this, &Pellow1::Open);
    const int code = exec();
    Close();
    return m_quitRequested ? m_exitCode : code;
}

// ---------------------------------------------------------------- versions

QString Pellow1::longVersion() { return QString::fromLatin1(BuildInfo::longVersion); }

int Pellow1::buildNumber() { return BuildInfo::buildNumber; }

int Pellow1::buildFromText(const QString &text)
{
    const double v = NumberText::val(text);
    if (v >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(v);
}

// ---------------------------------------------------------------- failures

QString Pellow1::fatalErrorText()
{
    return tr("A fatal error has occured.  Please send a screenshot with this window to %1\n%2")
        .arg(MakerSite::supportEmail(), DebugInfo::getDebugString());
}

bool Pellow1::UnhandledException(const QString &error)
{
    Q_UNUSED(error);
    if (m_inFatal) {
        quitApplication(0);
        return false;
    }
    m_inFatal = true;
    Dialogs::msgBox(fatalErrorText());
    quitApplication(0);
    return false;
}

bool Pellow1::notify(QObject *receiver, QEvent *event)
{
    // Every event, timer tick and cooperative job step passes through here, so
    // a failure nobody caught ends in the fatal-error report.
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        UnhandledException(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        UnhandledException(QStringLiteral("unknown failure"));
    }
    return false;
}

bool Pellow1::event(QEvent *e)
{
    if (e->type() == QEvent::FileOpen) {
        OpenDocument(static_cast<QFileOpenEvent *>(e)->file());
        return true;
    }
    return QApplication::event(e);
}

// ---------------------------------------------------------------- quitting

void Pellow1::quitApplication(int exitCode)
{
    m_quitRequested = true;
    m_exitCode = exitCode;
    closeAllWindows();
    exit(exitCode);
}

bool Pellow1::confirmQuit()
{
    if (m_quitRequested)
        return true;
    ThreadParseGPX *job = shownLibrary() ? ThreadParseGPX::existing(*shownLibrary()) : nullptr;
    if (job && job->isBusy()) {
        Dialogs::Message m;
        m.message = tr("An import is running. Stop the import and quit?");
        m.explanation = tr("Stopping it is the same as its Cancel button.");
        m.actionCaption = tr("Stop Import and Quit");
        m.cancelCaption = tr("Don't Quit");
        m.cancelVisible = true;
        m.defaultAnswer = Dialogs::Answer::Cancel;
        if (Dialogs::show(m) != Dialogs::Answer::Action)
            return false;
        stopImport();
    }
    return tvDatabase::saveForQuit() != tvDatabase::QuitSave::StayOpen;
}

void Pellow1::userQuit()
{
    if (confirmQuit())
        quitApplication(0);
}

void Pellow1::chooseAnotherLibrary()
{
    if (m_quitRequested)
        return;
    QPointer<frmSelectDB> chooser = frmSelectDB::instance();
    if (chooser->dbNameList.count() == 0) {
        quitApplication(0);
        return;
    }
    // The chooser opens the library chosen and shows it.
    chooser->chosen = false;
    chooser->Activate();
    ModalShow::exec(chooser);
    if (!chooser || !chooser->chosen)
        quitApplication(0);
}

void Pellow1::Close()
{
    if (m_closed)
        return;
    m_closed = true;
    // A merge of the start still under way stops: the next start merges again.
    StartupExchange::stop();
    // This machine's layer goes to the meeting folder as the program quits.
    // A file that could not be written is said: the others miss this machine's edits.
    if (ExchangeCommands::hasFolder() && shownLibrary() && !tvDatabase::isReadOnly()) {
        const Exchange::Result written =
            ExchangeCommands::writeOnly(*shownLibrary(), ExchangeCommands::options(ExchangeCommands::place()));
        if (!written.done)
            Dialogs::msgBox(ExchangeCommands::quitWord(written));
    }
    // What the user saw succeed is kept: SQLite would roll back what is not
    // committed. While another program holds the file the user may try again;
    // giving up is said, never silent.
    tvDatabase::closeDB();
}

// ---------------------------------------------------------------- start-up

void Pellow1::Open()
{
    DebugInfo::InitDebug();
    developmentOptions(false);
    Preferences::settings().AppString = QStringLiteral("Trovella v") + longVersion() + QStringLiteral(" - ")
        + QString::number(buildNumber());
    checkforBabel();

    if (!Preferences::LoadPreferences()) {
        quitApplication(0);
        return;
    }
    // A program already running on the library takes the documents: one
    // program writes a library.
    if (handedToRunning())
        return;
    if (Preferences::settings().debugMenuWanted) {
        MenuBar1::mnuDebug()->setChecked(false);
        MenuBar1::mnuDebug()->setVisible(true);
    }

    checkForTemplates();
    if (m_quitRequested)
        return;
    checkForHelp();
    UpdateCheck(false);
    if (m_quitRequested)
        return;

    // The trace keeps the start-up's steps as they always were; the column
    // catalogue is constant data and needs no building.
    DebugInfo::ad(QStringLiteral("Building field dictionaries"));

    if (!Preferences::settings().prefDefaultDatabase.isEmpty() && Preferences::settings().prefAskDbAtStart) {
        // No database is open yet: the chooser only records the user's choice.
        DebugInfo::ad(QStringLiteral("Asking for the database"));
        frmSelectDB *chooser = frmSelectDB::instance();
        if (chooser->dbNameList.count() > 0) {
            chooser->Activate();
            ModalShow::exec(chooser);
            if (handedToRunning())
                return;
        }
    }

    // The window shows before an earlier library's missing indexes are made.
    IndexCommands::leaveForLater();
    DebugInfo::ad(QStringLiteral("Opening database"));
    while (!LibraryOpening::openFromPreferences()) {
        // A library that cannot be opened or written: the user asked for
        // another one. Closing the chooser without choosing ends the program.
        QPointer<frmSelectDB> chooser = frmSelectDB::instance();
        if (!shownWorkspace().chooseAnotherRequested() || chooser->dbNameList.count() == 0) {
            quitApplication(0);
            return;
        }
        chooser->chosen = false;
        chooser->Activate();
        ModalShow::exec(chooser);
        if (!chooser || !chooser->chosen) {
            quitApplication(0);
            return;
        }
    }
    if (!tvDatabase::isReadOnly()) {
        UpdateDatabase();
        DebugInfo::ad(QStringLiteral("Cleaning up database"));
        tvDatabase::StartupCleanup();
        // The clean-up met a damaged page, and the user chose to quit.
        if (m_quitRequested)
            return;
    }
    prepMainWindow();
    if (!tvDatabase::isReadOnly())
        mendRatingsOnceFilled();
    MenuBar1::ViewPlotvistas()->setChecked(Preferences::settings().prefShowMap);

    if (!m_notListening.isEmpty())
        MainWindow::instance()->showImportWord(m_notListening);
    m_started = true;
    setQuitOnLastWindowClosed(true);
    // The other machines' layers in the meeting folder come in (one step of
    // Undo), without a question, under the sheet with the window up; what
    // came in and what waits is on the status line.
    if (ExchangeCommands::hasFolder() && shownLibrary() && !tvDatabase::isReadOnly()) {
        StartupExchange::start(*shownLibrary(), ExchangeCommands::options(ExchangeCommands::place()),
                               ExchangeJob::Then::Nothing, [this](const Outcome &merged) {
                                   const QString said = QStringList{StartupExchange::statusLine(merged), m_notListening}
                                                            .join(QLatin1Char(' '))
                                                            .simplified();
                                   if (!said.isEmpty() && MainWindow::exists())
                                       MainWindow::instance()->showImportWord(said);
                                   if (!m_closed)
                                       makeDueIndexes();
                               });
        return;
    }
    makeDueIndexes();
}

void Pellow1::makeDueIndexes()
{
    // An earlier library's missing indexes are made under the sheet, the
    // window up; the documents the program was started on come after them.
    if (Library *library = shownLibrary(); library && IndexCommands::makeDue(*library)) {
        connect(DueIndexes::of(*library), &DueIndexes::ended, this, [this] { openPendingDocuments(); },
                Qt::SingleShotConnection);
        return;
    }
    openPendingDocuments();
}

void Pellow1::developmentOptions(bool on)
{
    DebugInfo::ad(QStringLiteral("Setting development options"));
    QAction *debug = MenuBar1::mnuDebug();
    debug->setChecked(on);
    debug->setVisible(on);
}

void Pellow1::checkforBabel()
{
    DebugInfo::ad(QStringLiteral("Checking for GPSBabel"));
    m_fbabel = SpecialFolders::findProgram(QStringLiteral("gpsbabel"));
    if (m_fbabel.isEmpty()) {
        m_fbabel = SpecialFolders::resources() + QStringLiteral("/gpsbabel");
        DebugInfo::ad(QStringLiteral("gpsbabel not found"));
        Dialogs::msgBox(tr("gpsbabel not found\nplease contact %1!!\nI forgot to add gpsbabel to the app bundle")
                            .arg(MakerSite::supportEmail()));
    }
    ExportManager::fbabel = m_fbabel;
}

void Pellow1::checkForTemplates()
{
    DebugInfo::ad(QStringLiteral("CHecking for Templates"));
    const QString dovrik = SpecialFolders::applicationData() + QStringLiteral("/Dovrik");
    QDir().mkpath(dovrik);
    const QString dataFolder = dovrik + QStringLiteral("/Trovella");
    QDir().mkdir(dataFolder);
    const QString source = SpecialFolders::resources() + QStringLiteral("/Templates");
    if (QFileInfo::exists(dataFolder + QStringLiteral("/Templates/filelist.txt")))
        return;
    if (!QFileInfo(dataFolder).isDir()) {
        Dialogs::msgBox(tr("Error Creating Application Data Folder"));
        quitApplication(0);
        return;
    }
    // Same-named files are replaced, others in the copy stay. The result is not examined.
    ChildProcess::run(QStringLiteral("cp"), {QStringLiteral("-R"), source, dataFolder});
}

void Pellow1::checkForHelp()
{
    DebugInfo::ad(QStringLiteral("Checking for help files"));
    m_helpfile = SpecialFolders::resources() + QStringLiteral("/Trovella Help/Trovella Help.html");
    if (!QFileInfo(m_helpfile).isFile()) {
        Dialogs::msgBox(tr("Help Files Not Found!"));
        m_helpfile.clear();
    }
    // The button and list pictures come from the same folder: say plainly which are missing.
    const QString missingPictures = Pictures::checkAll();
    if (!missingPictures.isEmpty())
        Dialogs::msgBox(missingPictures);
}

void Pellow1::prepMainWindow()
{
    DebugInfo::ad(QStringLiteral("Prepping MainWindow"));
    MainWindow *mw = MainWindow::instance();
    mw->hide();
    if (mw->menuWidget() != MenuBar1::instance())
        mw->setMenuBar(MenuBar1::instance());

    CacheListBox *list = mw->CoordList;
    // The twenty columns as the preferences keep them, then those of today (hidden until chosen).
    list->setColumnCount(Columns::AllListCount);
    list->setHeadings(Columns::allHeadingsText());
    list->keepWidths(Preferences::settings().prefAllColWidths.isEmpty()
                         ? Columns::allWidthsText(LibraryManager::loadColWidths(Preferences::settings().prefColWidths))
                         : Columns::allWidthsText(Preferences::settings().prefAllColWidths));
    list->setColumnWidths(list->keptWidths());
    list->setUserColumnWidths(Preferences::settings().prefUserColWidths);
    list->setColumnOrder(Preferences::settings().prefColOrder);
    // Where the window was (its saved geometry), else the place an older
    // preferences file gives, else a sensible part of the screen; never
    // beyond the screen's edges.
    mw->placeAtStart(Preferences::settings().prefWindowGeometry, Preferences::settings().WinLoc);

    // The pane was made before the database was open: its lists are read now.
    mw->refreshLibraryListBox();
    mw->refreshCoordList(QStringLiteral("All"));
    mw->show();
    // The frame is known once the window shows: the whole of it is kept on the screen.
    mw->keepOnScreen();
}

void Pellow1::mendRatingsOnceFilled()
{
    connect(&MainWindow::instance()->shownList(), &ShownList::filled, this, [] { tvDatabase::mendRatingsLater(); },
            Qt::SingleShotConnection);
}

// ---------------------------------------------------------------- schema upgrade

void Pellow1::UpdateDatabase() { tvDatabase::UpdateDatabase(); }

// ---------------------------------------------------------------- documents

void Pellow1::OpenDocument(const QString &path)
{
    if (!m_started) {
        m_pendingDocuments << path;
        return;
    }
    handDocument(path);
}

void Pellow1::openPendingDocuments()
{
    const QStringList documents = m_pendingDocuments;
    m_pendingDocuments.clear();
    for (const QString &path : documents)
        handDocument(path);
}

bool Pellow1::handedToRunning()
{
    const QString library = LibraryOpening::pathFromPreferences();
    if (SingleInstance::handOver(library, m_pendingDocuments, handOverTimeoutMs) != SingleInstance::HandOver::Taken)
        return false;
    DebugInfo::ad(QStringLiteral("Documents handed to the running program"));
    m_pendingDocuments.clear();
    quitApplication(0);
    return true;
}

void Pellow1::listenForLaterStarts(const QString &path)
{
    m_notListening.clear();
    if (m_instance->listen(path))
        return;
    DebugInfo::ad(QStringLiteral("No socket for later starts ") + m_instance->failure());
    if (m_instance->failure().isEmpty())
        return;   // the program that has the library open takes them
    m_notListening = tr("Files opened later with Trovella cannot be handed to this window (%1); each starts a Trovella "
                        "of its own.")
                         .arg(m_instance->failure());
    if (m_started)
        MainWindow::instance()->showImportWord(m_notListening);
}

void Pellow1::documentsHandedOver(const QStringList &paths)
{
    _WindowShowMainWindow_Action();
    for (const QString &path : paths)
        OpenDocument(path);
}

void Pellow1::handDocument(const QString &path)
{
    DebugInfo::ad(QStringLiteral("Opening document"));
    // The import File > Open and trovella-cli import run: GPX and LOC
    // documents, zip archives, folders, GSAK databases (and their folders).
    if (Commands::takesHandedDocument(path))
        Commands::queueImport(path);
    else
        Dialogs::msgBox(tr("Unsupported File Type."));
}

// ---------------------------------------------------------------- update check

bool Pellow1::offerDue(int pageBuild, bool userInitiated) const
{
    if (buildNumber() >= pageBuild)
        return false;
    return buildFromText(Preferences::settings().prefBuildReminder) < pageBuild || userInitiated;
}

void Pellow1::UpdateCheck(bool userInitiated)
{
    DebugInfo::ad(QStringLiteral("Calling UpdateChecK"));
    if (!Preferences::settings().prefAllowUpdateCheck && !userInitiated)
        return;
    if (Preferences::settings().prefAllowBetaUpdateCheck) {
        UpdateBetaCheck(userInitiated);
        return;
    }
    requestVersionPage(false, userInitiated);
}

void Pellow1::UpdateBetaCheck(bool userInitiated)
{
    DebugInfo::ad(QStringLiteral("Calling Update Beta Check"));
    requestVersionPage(true, userInitiated);
}

// The page is asked for and the program goes on; the answer is handled when it
// arrives or when the deadline has passed, whichever comes first. A check asked
// for while one is waiting joins it: the user who asked hears its outcome.
void Pellow1::requestVersionPage(bool beta, bool userInitiated)
{
    if (m_updateCheckPending) {
        m_updateCheckUser = m_updateCheckUser || userInitiated;
        return;
    }
    m_updateCheckPending = true;
    m_updateCheckUser = userInitiated;
    const QString path = beta ? QStringLiteral("/betaversion.html") : QStringLiteral("/version.html");
    HttpGet::start(MakerSite::webHost() + path, updateCheckDeadlineMs, this, [this, beta](const HttpGet::Result &page) {
        const bool user = m_updateCheckUser;
        versionPageArrived(beta, user, page.ok, QString::fromUtf8(page.body).trimmed(), page.error);
        m_updateCheckPending = false;
        m_updateCheckUser = false;
    });
}

void Pellow1::versionPageArrived(bool beta, bool userInitiated, bool answered, const QString &body,
                                 const QString &failure)
{
    // Quitting, or a start-up that stopped, shows nothing more.
    if (m_quitRequested || m_closed)
        return;
    if (!answered) {
        // No answer is not "up to date": a check the user asked for says so
        // plainly; the automatic one at start-up stays silent.
        if (userInitiated) {
            Dialogs::Message m;
            m.message = tr("Trovella could not reach the update server, so it could not check for a "
                                       "newer version. Please try again later.");
            m.explanation = failure;
            Dialogs::show(m);
        }
        return;
    }
    if (beta) {
        const int build = buildFromText(body);
        if (offerDue(build, userInitiated)) {
            UpdateBetaAvailableWindow *w = WindowAccessor::instance<UpdateBetaAvailableWindow>();
            w->hide();
            w->newBuild = QString::number(build);
            w->exec();
        } else if (userInitiated) {
            Dialogs::msgBox(tr("Your build of Trovella is up to date."));
        }
        return;
    }
    const QStringList fields = body.split(QLatin1Char('-'));
    const QString version = fields.value(0);
    const int build = buildFromText(fields.value(1));
    if (offerDue(build, userInitiated)) {
        UpdateAvailableWindow *w = WindowAccessor::instance<UpdateAvailableWindow>();
        w->hide();
        w->newBuild = QString::number(build);
        w->newVersion = version;
        w->exec();
    } else if (userInitiated) {
        Dialogs::msgBox(tr("Your version of Trovella is up to date."));
    }
}

// ---------------------------------------------------------------- menu commands

void Pellow1::AddMenuHandler(const QString &itemName, std::function<bool()> handler)
{
    m_menuHandlers.insert(itemName, std::move(handler));
}

bool Pellow1::HandleMenuCommand(const QString &itemName)
{
    const auto it = m_menuHandlers.constFind(itemName);
    if (it == m_menuHandlers.constEnd())
        return false;
    return (*it)();
}

void Pellow1::_ApplicationAddMenuHandlers()
{
    const struct { const char *item; bool (Pellow1::*handler)(); } handlers[] = {
        {"EditPreferences", &Pellow1::_EditPreferences_Action},
        {"FileOpenOpenGPX", &Pellow1::_FileOpenOpenGPX_Action},
        {"ToolsCoordConverter", &Pellow1::_ToolsCoordConverter_Action},
        {"ToolsStatistics", &Pellow1::_ToolsStatistics_Action},
        {"ToolsChallenges", &Pellow1::_ToolsChallenges_Action},
        {"ToolsComposeLogs", &Pellow1::_ToolsComposeLogs_Action},
        {"ToolsPlanTour", &Pellow1::_ToolsPlanTour_Action},
        {"ToolsIgnoreList", &Pellow1::_ToolsIgnoreList_Action},
        {"ToolsExchangeConflicts", &Pellow1::_ToolsExchangeConflicts_Action},
        {"ToolsFetchImages", &Pellow1::_ToolsFetchImages_Action},
        {"ToolsImageStore", &Pellow1::_ToolsImageStore_Action},
        {"FileExchangeNow", &Pellow1::_FileExchangeNow_Action},
        {"mnuAbout", &Pellow1::_mnuAbout_Action},
        {"mnuCheck4Update", &Pellow1::_mnuCheck4Update_Action},
        {"FileOpenOpenLOC", &Pellow1::_FileOpenOpenLOC_Action},
        {"ViewViewOptions", &Pellow1::_ViewViewOptions_Action},
        {"ViewTodaysColumns", &Pellow1::_ViewTodaysColumns_Action},
        {"ViewOriginalColumns", &Pellow1::_ViewOriginalColumns_Action},
        {"WindowShowMainWindow", &Pellow1::_WindowShowMainWindow_Action},
        {"ToolsGPSDistanceCalculator", &Pellow1::_ToolsGPSDistanceCalculator_Action},
        {"ToolsSolver", &Pellow1::_ToolsSolver_Action},
        {"HelpGoToPublicForums", &Pellow1::_HelpGoToPublicForums_Action},
        {"HelpOnlineFAQ", &Pellow1::_HelpOnlineFAQ_Action},
        {"ViewCoordinateEditor", &Pellow1::_ViewCoordinateEditor_Action},
        {"FileNewSmartPlaylist", &Pellow1::_FileNewSmartPlaylist_Action},
        {"WindowCloseMainWindow", &Pellow1::_WindowCloseMainWindow_Action},
        {"EditDeleteCaches", &Pellow1::_EditDeleteCaches_Action},
        {"FileExport", &Pellow1::_FileExport_Action},
        {"FileImportFindsOf", &Pellow1::_FileImportFindsOf_Action},
        {"FileBackUpLibrary", &Pellow1::_FileBackUpLibrary_Action},
        {"HelpTrovellaHelp", &Pellow1::_HelpTrovellaHelp_Action},
        {"HelpTrovellaManual", &Pellow1::_HelpTrovellaManual_Action},
        {"GPSKnownWorkingDevices", &Pellow1::_GPSKnownWorkingDevices_Action},
        {"GPSGetFieldNotes", &Pellow1::_GPSGetFieldNotes_Action},
        {"ToolsResetOwnerData", &Pellow1::_ToolsResetOwnerData_Action},
        {"ViewPlotvistas", &Pellow1::_ViewPlotvistas_Action},
        {"ToolsResetFoundSymbols", &Pellow1::_ToolsResetFoundSymbols_Action},
        {"ToolsOptimizeTrovellaDatabase", &Pellow1::_ToolsOptimizeTrovellaDatabase_Action},
        {"ToolsSelectDatabase", &Pellow1::_ToolsSelectDatabase_Action},
    };
    for (const auto &h : handlers) {
        auto method = h.handler;
        AddMenuHandler(QString::fromLatin1(h.item), [this, method] { return (this->*method)(); });
    }
}

void Pellow1::EnableMenuItems()
{
    if (QAction *help = MenuBar1::HelpTrovellaHelp())
        help->setEnabled(true);
}

// Commands whose windows are not part of the program yet decline, so the
// item does nothing.
namespace {
// A window the commands open comes to the front, not modal.
void showWindow(QWidget *w)
{
    w->show();
    w->raise();
    w->activateWindow();
}
} // namespace

bool Pellow1::_ToolsCoordConverter_Action()
{
    WindowAccessor::instance<frmGPSConvert>()->Show();
    return true;
}

bool Pellow1::_ToolsStatistics_Action()
{
    showWindow(WindowAccessor::instance<frmStatistics>());
    return true;
}

bool Pellow1::_ToolsChallenges_Action()
{
    showWindow(WindowAccessor::instance<frmChallenges>());
    return true;
}

bool Pellow1::_ToolsComposeLogs_Action()
{
    frmComposeLogs *composer = WindowAccessor::instance<frmComposeLogs>();
    showWindow(composer);
    // A new window starts with the visits of a connected Garmin, when it has field notes.
    if (composer->drafts().empty())
        composer->openGarminFieldNotes();
    return true;
}

bool Pellow1::_ToolsPlanTour_Action()
{
    showWindow(WindowAccessor::instance<frmPlanTour>());
    return true;
}

bool Pellow1::_ToolsIgnoreList_Action()
{
    showWindow(WindowAccessor::instance<frmIgnoreList>());
    return true;
}

bool Pellow1::_ToolsFetchImages_Action()
{
    if (!shownLibrary())
        return true;
    frmFetchImages *w = WindowAccessor::instance<frmFetchImages>();
    showWindow(w);
    w->fetchList(MainWindow::instance()->shownList().list());
    return true;
}

bool Pellow1::_ToolsImageStore_Action()
{
    frmImageStore *w = WindowAccessor::instance<frmImageStore>();
    w->refresh();
    showWindow(w);
    return true;
}

bool Pellow1::_ToolsExchangeConflicts_Action()
{
    showWindow(WindowAccessor::instance<frmExchangeConflicts>());
    return true;
}

bool Pellow1::_FileExchangeNow_Action()
{
    Library *library = shownLibrary();
    if (!library)
        return false;
    if (!ExchangeCommands::hasFolder()) {
        // The first exchange asks where the machines meet, and keeps it.
        const QString folder = Dialogs::getFolder(tr("Choose the folder where your machines meet:"));
        if (folder.isEmpty())
            return true;
        const Outcome kept = ExchangeCommands::keepPlace({folder, QString()});
        if (!kept.done) {
            Dialogs::msgBox(kept.messages.join(QLatin1Char('\n')));
            return true;
        }
    }
    // The merge runs under the sheet, the window answering; this machine's
    // file is written after it; what came in is said once it has ended.
    StartupExchange::start(*library, ExchangeCommands::options(ExchangeCommands::place()), ExchangeJob::Then::Write,
                           [](const Outcome &o) {
                               Dialogs::msgBox((QStringList{o.summary} + o.messages).join(QLatin1Char('\n')).trimmed());
                               if (WindowAccessor::existing<frmExchangeConflicts>())
                                   WindowAccessor::existing<frmExchangeConflicts>()->refresh();
                           });
    return true;
}

bool Pellow1::_ViewViewOptions_Action()
{
    // The column chooser, not modal: the main window stays usable beside it.
    showWindow(ColumnSelect::instance());
    return true;
}

bool Pellow1::_ViewTodaysColumns_Action()
{
    ColumnLayouts::applyToMainWindow(ColumnLayouts::Today);
    return true;
}

bool Pellow1::_ViewOriginalColumns_Action()
{
    ColumnLayouts::applyToMainWindow(ColumnLayouts::Original);
    return true;
}

bool Pellow1::_ToolsGPSDistanceCalculator_Action()
{
    showWindow(WindowAccessor::instance<frmDistCalc>());
    return true;
}

bool Pellow1::_ToolsSolver_Action()
{
    // The sheet of the cache chosen now, also when the window is open already.
    frmSolver *solver = WindowAccessor::instance<frmSolver>();
    solver->loadCache();
    showWindow(solver);
    return true;
}

bool Pellow1::_ViewCoordinateEditor_Action()
{
    // The editor exists once and loads the selected caches itself when it is made.
    if (MainWindow::instance()->shownList().currentCode().isEmpty())
        return true;
    frmEditCoord *editor = WindowAccessor::instance<frmEditCoord>();
    editor->Mode = QStringLiteral("Edit");
    showWindow(editor);
    return true;
}

bool Pellow1::_FileNewSmartPlaylist_Action()
{
    SmartCacheListWindow::AddSmartPlaylist();
    return true;
}

bool Pellow1::_FileExport_Action()
{
    showWindow(FileExportDialog::instance());
    return true;
}

bool Pellow1::_FileImportFindsOf_Action()
{
    LibraryFlows::importFindsOf(MainWindow::exists() ? MainWindow::instance() : nullptr);
    return true;
}

bool Pellow1::_FileBackUpLibrary_Action()
{
    LibraryFlows::backUp(MainWindow::exists() ? MainWindow::instance() : nullptr);
    return true;
}

bool Pellow1::_ViewPlotvistas_Action()
{
    MapView::menuToggle();
    return true;
}

namespace {

// The folder File > Open was last used in, while it is there.
QString lastOpenFolder()
{
    return QFileInfo(Preferences::settings().prefLastOpenFolder).isDir() ? Preferences::settings().prefLastOpenFolder : QString();
}

void rememberOpenFolder(const QString &file)
{
    if (!file.isEmpty())
        Preferences::settings().prefLastOpenFolder = QFileInfo(file).absolutePath();
}

} // namespace

bool Pellow1::_FileOpenOpenGPX_Action()
{
    // The kinds the import reads, all of them first.
    const QString filters = tr("Cache Files (*.gpx *.loc *.zip *.db3);;GPX Files (*.gpx);;LOC Files (*.loc);;"
                                           "Zip Archives (*.zip);;GSAK Databases (*.db3);;All Files (*)");
    const QString file = Dialogs::getOpenFile(tr("Please Select an GPX File"), filters, nullptr,
                                              tr("Select XML File"), lastOpenFolder());
    rememberOpenFolder(file);
    if (!file.isEmpty())
        Commands::queueImport(file);
    return true;
}

bool Pellow1::_FileOpenOpenLOC_Action()
{
    const QString file = Dialogs::getOpenFile(tr("Select a .LOC file to load."), QString(), nullptr,
                                              tr("Import .LOC File"), lastOpenFolder());
    if (file.isEmpty())
        return true;
    rememberOpenFolder(file);
    // The import converts the LOC file to GPX (once) and tells when that fails.
    if (QFileInfo::exists(file))
        Commands::queueImport(file);
    else
        Dialogs::msgBox(tr("Unknown Error Loading .LOC Conversion File\n"
                           "Please report this on the Trovella forum: %1")
                            .arg(MakerSite::forumUrl()));
    return true;
}

bool Pellow1::_EditPreferences_Action()
{
    prefsWindow::instance()->showWithin(MainWindow::instance());
    return true;
}

bool Pellow1::_ToolsSelectDatabase_Action()
{
    frmSelectDB *chooser = frmSelectDB::instance();
    chooser->show();
    chooser->raise();
    chooser->activateWindow();
    chooser->Activate();
    return true;
}

bool Pellow1::_mnuAbout_Action()
{
    AboutTrovella *about = WindowAccessor::instance<AboutTrovella>();
    about->show();
    about->raise();
    about->activateWindow();
    return true;
}

bool Pellow1::_mnuCheck4Update_Action()
{
    UpdateCheck(true);
    return true;
}

bool Pellow1::_WindowShowMainWindow_Action()
{
    MainWindow *mw = MainWindow::instance();
    mw->show();
    mw->raise();
    mw->activateWindow();
    return true;
}

bool Pellow1::_HelpGoToPublicForums_Action()
{
    SystemOpen::openUrl(MakerSite::forumUrl());
    return true;
}

bool Pellow1::_HelpOnlineFAQ_Action()
{
    const int answer = Dialogs::msgBox(
        tr("Are you sure you want to launch your\nweb browser to view our online FAQ?"), 1,
        tr("Visit The Online FAQ?"));
    if (answer == 1)
        SystemOpen::openUrl(MakerSite::webUrl(QStringLiteral("/faq/")));
    return true;
}

bool Pellow1::_WindowCloseMainWindow_Action()
{
    QWidget *front = activeWindow();
    if (!front || !front->isVisible()) {
        front = nullptr;
        for (QWidget *w : topLevelWidgets()) {
            if (w->isVisible() && w->isWindow() && !qobject_cast<QMenu *>(w)) {
                front = w;
                break;
            }
        }
    }
    if (front)
        front->close();
    return true;
}

bool Pellow1::_EditDeleteCaches_Action()
{
    MainWindow::instance()->DeleteCoordFromList();
    return true;
}

bool Pellow1::_HelpTrovellaHelp_Action()
{
    if (!m_helpfile.isEmpty() && QFileInfo(m_helpfile).isFile())
        SystemOpen::openPage(m_helpfile);
    return true;
}

// The manual is searched in the program's own window, so it always shows there.
bool Pellow1::_HelpTrovellaManual_Action()
{
    HelpWindow::showManual();
    return true;
}

bool Pellow1::_GPSKnownWorkingDevices_Action()
{
    SystemOpen::openPage(SpecialFolders::resources() + QStringLiteral("/Trovella Help/pages/helpTopic4.html"));
    return true;
}

bool Pellow1::_ToolsResetOwnerData_Action()
{
    const int answer = Dialogs::askDestructive(tr("Would you like to reset 'Owner' tag for caches?\n"
                                                  "Geocache Name Set To:  %1")
                                                   .arg(Preferences::settings().prefOwner),
                                               4);
    if (answer != 6)
        return true;
    // The caches it writes are read again where the list shows them.
    if (shownLibrary())
        Commands::resetOwnerStatus(*shownLibrary(), Preferences::settings().prefOwner);
    return true;
}

bool Pellow1::_GPSGetFieldNotes_Action()
{
    FieldNotesImport::run();
    return true;
}

bool Pellow1::_ToolsResetFoundSymbols_Action()
{
    const int answer =
        Dialogs::askDestructive(tr("This will set the status and icon to 'Found.'\nWould you like to continue?"));
    if (answer != 6)
        return true;
    // The caches it writes are read again where the list shows them.
    if (shownLibrary())
        Commands::resetFoundSymbols(*shownLibrary());
    return true;
}

bool Pellow1::_ToolsOptimizeTrovellaDatabase_Action()
{
    if (!shownLibrary())
        return true;
    if (tvDatabase::isReadOnly()) {
        Dialogs::msgBox(tr("The library is open for reading only, so it cannot be optimized."));
        return true;
    }
    // A clean-up that failed has said why; it is never reported as complete.
    if (tvDatabase::DatabaseCleanup(true))
        Dialogs::msgBox(tr("Optimization Complete"));
    return true;
}

#pragma once

#include <QApplication>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

#include "settings/Preferences.h"

class SingleInstance;

// The application object: receives the application-wide events (start-up,
// documents opened on the program, unhandled failures, quit, menu updates),
// carries the application-level menu commands and the start-up steps. There is
// one, from main() to the end of the program; App() returns it.
class Pellow1 : public QApplication {
    Q_OBJECT
public:
    // Command-line arguments after the program name are documents to open
    // (files or folders, as a desktop file's %F passes them).
    Pellow1(int &argc, char **argv);
    ~Pellow1() override;

    // The program after the application object exists: binds the menu
    // commands, creates the main window (hidden), runs the event loop, which
    // first raises Open, and returns the exit code.
    int run();

    // ---- events
    // The start-up sequence.
    void Open();
    // A file or folder opened with the program. Before start-up has opened the
    // database and created the import it is queued, and handed on at the end of
    // start-up.
    void OpenDocument(const QString &path);
    // A failure no other code caught: the fatal-error message with the trace,
    // then the program quits with exit code 0.
    bool UnhandledException(const QString &error);
    // Raised once when the program quits: commits and closes the database.
    void Close();
    void EnableMenuItems();

    // ---- menu commands (true: the command was handled)
    bool _EditPreferences_Action();
    bool _FileOpenOpenGPX_Action();
    bool _ToolsCoordConverter_Action();
    bool _ToolsStatistics_Action();       // Tools > My Finds Statistics...
    bool _ToolsChallenges_Action();       // Tools > Challenges...
    bool _ToolsComposeLogs_Action();      // Tools > Compose Logs...
    bool _ToolsPlanTour_Action();         // Tools > Plan Tour...
    bool _ToolsIgnoreList_Action();       // Tools > Ignore List...
    bool _ToolsExchangeConflicts_Action();   // Tools > Exchange Conflicts...
    bool _ToolsFetchImages_Action();      // Tools > Fetch Images for List...
    bool _ToolsImageStore_Action();       // Tools > Image Store...
    bool _FileExchangeNow_Action();       // File > Exchange Now
    bool _mnuAbout_Action();
    bool _mnuCheck4Update_Action();
    bool _FileOpenOpenLOC_Action();
    bool _ViewViewOptions_Action();
    bool _ViewTodaysColumns_Action();     // View > Today's Columns
    bool _ViewOriginalColumns_Action();   // View > Original Columns
    bool _WindowShowMainWindow_Action();
    bool _ToolsGPSDistanceCalculator_Action();
    bool _ToolsSolver_Action();
    bool _HelpGoToPublicForums_Action();
    bool _HelpOnlineFAQ_Action();
    bool _ViewCoordinateEditor_Action();
    bool _FileNewSmartPlaylist_Action();
    bool _WindowCloseMainWindow_Action();
    bool _EditDeleteCaches_Action();
    bool _FileExport_Action();
    bool _FileImportFindsOf_Action();
    bool _FileBackUpLibrary_Action();
    bool _HelpTrovellaHelp_Action();
    bool _HelpTrovellaManual_Action();
    bool _GPSKnownWorkingDevices_Action();
    bool _ToolsResetOwnerData_Action();
    bool _ViewPlotvistas_Action();
    bool _ToolsResetFoundSymbols_Action();
    bool _GPSGetFieldNotes_Action();
    bool _ToolsOptimizeTrovellaDatabase_Action();
    bool _ToolsSelectDatabase_Action();

    // ---- methods
    void UpdateCheck(bool userInitiated);
    void developmentOptions(bool on);
    void checkforBabel();
    void prepMainWindow();
    // The look at every cache's ratings (RatingsLook), started once the window's
    // first list is filled: the look reads the whole library, and beside the
    // first fill it would make that fill wait for the disk as long again.
    void mendRatingsOnceFilled();
    void checkForTemplates();
    void checkForHelp();
    // Brings a database of an earlier form up to the current schema (the current library).
    void UpdateDatabase();
    void UpdateBetaCheck(bool userInitiated);
    // The update check asks for its page and returns at once; the outcome is
    // shown when the page arrives. It waits at most this long, in milliseconds,
    // for the whole answer.
    int updateCheckDeadlineMs = 5000;
    // True while an update check waits for its page.
    bool updateCheckPending() const { return m_updateCheckPending; }

    // ---- menu-command binding
    // Registers every application command under its item's name.
    void _ApplicationAddMenuHandlers();
    void AddMenuHandler(const QString &itemName, std::function<bool()> handler);
    // Runs the application's handler of the item; false when it has none or it declined.
    bool HandleMenuCommand(const QString &itemName);

    // ---- version and places
    static QString longVersion();
    static int buildNumber();
    // The gpsbabel program found at start-up (the Resources folder first, then
    // the PATH); the Resources folder's "gpsbabel" when neither has it.
    QString fbabel() const { return m_fbabel; }
    // The start page of the help pages; empty when start-up found none.
    QString helpfile() const { return m_helpfile; }

    // ---- quitting
    // Closes the windows and ends the event loop with this exit code. Start-up
    // stops at once after a quit.
    void quitApplication(int exitCode);
    // The user asks to quit (File > Quit, its key, the main window's close
    // box): an import that runs is stopped only when the user agrees (as its
    // Cancel stops it), and changes another program keeps from being saved
    // are saved, given up or kept by staying. False when the user stays.
    bool confirmQuit();
    // confirmQuit, then the quit.
    void userQuit();
    // The open library is damaged and the user wants another one: the
    // database chooser, as at start-up (closing it without a choice quits).
    void chooseAnotherLibrary();
    bool quitRequested() const { return m_quitRequested; }
    int requestedExitCode() const { return m_exitCode; }

    // ---- one program a library
    // Later starts of the program on the library at `path` hand their
    // documents to this one (the library was opened). When no socket can be
    // made for them, the status line says so once the window shows.
    void listenForLaterStarts(const QString &path);
    SingleInstance *singleInstance() const { return m_instance; }
    // How long a start waits for the program running on its library to take its documents.
    int handOverTimeoutMs = 3000;

    // True once start-up has opened the database and created the import.
    bool startupComplete() const { return m_started; }
    QStringList pendingDocuments() const { return m_pendingDocuments; }

    // The text of the fatal-error message, the breadcrumb trace included.
    static QString fatalErrorText();
    // The build a version page names: the leading number of the text, 0 when none.
    static int buildFromText(const QString &text);

    bool notify(QObject *receiver, QEvent *event) override;

protected:
    bool event(QEvent *e) override;

private:
    bool offerDue(int pageBuild, bool userInitiated) const;
    void requestVersionPage(bool beta, bool userInitiated);
    void versionPageArrived(bool beta, bool userInitiated, bool answered, const QString &body,
                            const QString &failure);
    void handDocument(const QString &path);
    // Start-up hands its documents to the program running on the library it
    // would open, and quits; false when none took them.
    bool handedToRunning();
    void documentsHandedOver(const QStringList &paths);
    void openPendingDocuments();
    // The indexes an earlier library lacked, then the documents the program was started on.
    void makeDueIndexes();

    // The program's settings, in use (Preferences::settings()) from the
    // application object's making to its end.
    Preferences::Settings m_settings;
    QHash<QString, std::function<bool()>> m_menuHandlers;
    QStringList m_pendingDocuments;
    SingleInstance *m_instance = nullptr;
    QString m_notListening;   // why later starts cannot reach this program (empty: they can)
    QString m_fbabel;
    QString m_helpfile;
    bool m_started = false;
    bool m_closed = false;
    bool m_quitRequested = false;
    bool m_inFatal = false;
    bool m_updateCheckPending = false;
    bool m_updateCheckUser = false;
    int m_exitCode = 0;
};

// The running application object; null when the running application is not a Pellow1.
Pellow1 *App();

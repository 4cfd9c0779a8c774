/*
 * Shared fixture and helpers for the export GUI tests. ExportTest's constructor resets
 * preferences, scripted modal answers, recorded opened URLs, export manager globals, mounted
 * volumes and the private temporary folder. SetUp then starts the main window on the library and
 * copies the shipped templates, and the destructor deletes any export windows still open and puts
 * the global settings back. Helpers seed the database through SQL inserts that share one rising id
 * counter, write a shell script that the export runs as gpsbabel and that records what it was
 * given, and read back files, golden copies, file modes and trace entries for assertions.
 */
#pragma once

#include <QBuffer>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <ostream>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "MainWindowSetup.h"
#include "ModalScript.h"
#include "OpenedUrls.h"
#include "TestHome.h"
#include "core/export/GpxDocument.h"
#include "core/platform/DebugInfo.h"
#include "gui/platform/ModalShow.h"
#include "gui/platform/SystemOpen.h"
#include "core/database/tvDatabase.h"
#include "gui/export/ExportDialog.h"
#include "gui/export/ExportManager.h"
#include "gui/export/FileExportDialog.h"
#include "gui/export/GPSrImport.h"
#include "gui/export/MagellanStampEntry.h"
#include "core/platform/MountedVolumes.h"
#include "gui/export/SerialPorts.h"
#include "core/export/templateManager.h"
#include "core/library/GPXhelper.h"
#include "core/library/LibraryManager.h"
#include "core/export/GpxWriter.h"
#include "core/platform/CheckedFile.h"
#include "gui/mainwindow/LibraryPaneBox.h"
#include "gui/mainwindow/MainWindow.h"
#include "gui/platform/Dialogs.h"
#include "core/platform/SpecialFolders.h"
#include "gui/platform/WindowAccessor.h"
#include "settings/Preferences.h"
#include "gui/shown/ShownForms.h"

// A folder nobody may write into, for as long as this lives: its mode is
// made read-only and, when the tests run as root, the calling thread gives up
// the right to override file permissions (restored at the end).
class ReadOnlyFolder {
public:
    // Mode 0550 leaves owner and group read and search but no write; capget with pid 0 reads the
    // calling thread's sets, and version 3 fills two data words because the sets are 64 bits wide.
    explicit ReadOnlyFolder(const QString &path) : m_path(path)
    {
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        m_header.pid = 0;
        // If capget fails nothing is lowered, m_lowered stays false, and the destructor only
        // resets the mode.
        if (syscall(SYS_capget, &m_header, m_saved) == 0) {
            __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
            // Both capabilities are numbered below 32, so they sit in the first word; only the
            // effective set loses them, and the permitted set keeps them, which lets the saved
            // sets be applied again later.
            lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
            // Records whether capset succeeded, so the destructor restores capabilities only when
            // they were actually changed.
            m_lowered = syscall(SYS_capset, &m_header, lowered) == 0;
        }
    }
    // Capabilities are restored first; the mode then becomes 0700 (owner read, write, search),
    // whatever it was before construction.
    ~ReadOnlyFolder()
    {
        if (m_lowered)
            syscall(SYS_capset, &m_header, m_saved);
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Copying is disabled so that only one object restores the saved capabilities and mode.
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

private:
    QString m_path;
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_saved[2]{};
    bool m_lowered = false;
};

// googletest picks these overloads up when printing values, so failed expectations show a QString
// as quoted text and a list as its items joined by commas.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList &l, std::ostream *os) { *os << '[' << l.join(QStringLiteral(", ")).toStdString() << ']'; }

// A fresh home with an open library "exportlib", the shipped templates copied
// into the application-data folder as start-up copies them, the main window
// made, no mounted volumes, an empty device folder, and the built converter.
struct ExportTest : ::testing::Test {
    // Declared first, so it is constructed before the constructor body, which already uses its
    // path.
    TestHome home;
    MainWindow *w = nullptr;
    // Shared by addCache and addLog, so waypoint and log ids never repeat within a test; in
    // addSmallLibrary the caches get 1 to 3 and the logs 4 to 6.
    int nextId = 1;

    // Runs before SetUp and resets every global the export code reads, so one test's settings,
    // scripted answers or chosen gpsbabel cannot leak into the next.
    ExportTest()
    {
        shownWorkspace().show(nullptr);
        Preferences::resetToStartValues();
        Preferences::settings().prefCurrentDatabase = QStringLiteral("exportlib");
        ModalScript::clearScript();
        ModalScript::clearWindows();
        OpenedUrls::clear();
        ExportManager::stamp.clear();
        ExportManager::fbabel.clear();
        ExportManager::templateString.clear();
        ExportManager::templateType = QStringLiteral("None");
        MountedVolumes::setRoots(QStringList());
        // The private temporary folder outlives a test: each starts with it empty.
        const QString temporaryFolder = SpecialFolders::temporary();
        // Hidden entries are included so nothing a previous test left is missed.
        for (const QFileInfo &fi : QDir(temporaryFolder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            // A symlinked folder is removed as a link rather than recursively, so the folder it
            // points to is left alone.
            if (fi.isDir() && !fi.isSymLink())
                QDir(fi.absoluteFilePath()).removeRecursively();
            else
                QFile::remove(fi.absoluteFilePath());
        }
        // Serial port lookup is pointed at an empty folder under the test home, so no port shows
        // unless a test creates entries there.
        QDir(home.path()).mkpath(QStringLiteral("dev"));
        SerialPorts::deviceFolder = home.path() + QStringLiteral("/dev");
#ifdef TROVELLA_TEST_QUILLET
        // The environment variable comes from a build-time value when one is defined and is
        // removed otherwise, so the host environment never decides it.
        qputenv("TROVELLA_QUILLET", TROVELLA_TEST_QUILLET);
#else
        qunsetenv("TROVELLA_QUILLET");
#endif
    }

    // Each export window still alive is deleted, dialogs before the main window, before the shared
    // settings are put back.
    ~ExportTest() override
    {
        delete WindowAccessor::existing<FileExportDialog>();
        delete WindowAccessor::existing<ExportDialog>();
        delete WindowAccessor::existing<GPSrImport>();
        delete WindowAccessor::existing<MagellanStampEntry>();
        delete WindowAccessor::existing<MainWindow>();
        shownWorkspace().show(nullptr);
        // Passes std::nullopt here, as distinct from the empty list set in the constructor.
        MountedVolumes::setRoots(std::nullopt);
        SerialPorts::deviceFolder = QStringLiteral("/dev");
        ExportManager::fbabel.clear();
        qunsetenv("TROVELLA_QUILLET");
        ModalScript::clearScript();
        ModalScript::clearWindows();
        OpenedUrls::clear();
    }

    // A fatal failure in SetUp makes googletest skip the test body, so no test runs without a main
    // window.
    void SetUp() override
    {
        w = MainWindowSetup::startProgram(QStringLiteral("exportlib"));
        ASSERT_NE(w, nullptr);
        // Cleared once more after start-up as well as in the constructor, so a test sees it empty
        // until fakeBabel sets it.
        ExportManager::fbabel.clear();   // each test chooses its gpsbabel
        installTemplates();
    }

    // ---- folders and files

    static QString templates() { return templateManager::templatesFolder(); }
    // Joins a name onto the private temporary folder without creating anything.
    static QString temporary(const QString &name) { return SpecialFolders::temporary() + QLatin1Char('/') + name; }

    // Copies recursively, hidden files included; QFile::copy does not overwrite, so files already
    // present at the target are kept.
    static void copyTree(const QString &from, const QString &to)
    {
        QDir().mkpath(to);
        const QDir src(from);
        for (const QFileInfo &fi : src.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            if (fi.isDir())
                copyTree(fi.absoluteFilePath(), to + QLatin1Char('/') + fi.fileName());
            else
                QFile::copy(fi.absoluteFilePath(), to + QLatin1Char('/') + fi.fileName());
        }
    }
    static void installTemplates() { copyTree(SpecialFolders::resources() + QStringLiteral("/Templates"), templates()); }

    // Creates any missing parent folders and returns the absolute path, whether or not it existed
    // before.
    QString makeFolder(const QString &relative) const
    {
        const QString path = home.path() + QLatin1Char('/') + relative;
        QDir().mkpath(path);
        return path;
    }
    // The ASSERT returns only from this helper; a caller that must stop on failure has to check
    // for it.
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        f.write(bytes);
    }
    // An unreadable or missing file gives an empty array, so comparisons fail on content rather
    // than crash.
    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static QByteArray golden(const QString &name) { return readFile(testDataPath(QStringLiteral("export/") + name)); }
    // Compares with a golden file; TROVELLA_UPDATE_GOLDEN=1 rewrites it instead.
    static void expectGolden(const QByteArray &actual, const QString &name)
    {
        // With the variable set to exactly 1 the golden file is rewritten first, so the comparison
        // that follows passes by reading back the same bytes.
        if (qEnvironmentVariableIntValue("TROVELLA_UPDATE_GOLDEN") == 1)
            writeFile(testDataPath(QStringLiteral("export/") + name), actual);
        EXPECT_EQ(actual.toStdString(), golden(name).toStdString()) << "golden file " << name.toStdString();
    }

    // A stand-in for gpsbabel: records its arguments one per line in
    // babel-args.txt beside itself, then runs `body` (sh).
    QString fakeBabel(const QString &body = QStringLiteral("exit 0"))
    {
        const QString path = home.path() + QStringLiteral("/bin/gpsbabel");
        // Each argument goes on its own line of babel-args.txt; any argument ending in .gpx that
        // names an existing file is copied to babel-input.gpx; `body` runs last and its exit
        // status becomes the script's.
        writeFile(path, ("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/babel-args.txt\"\n"
                         "for a; do case \"$a\" in *.gpx) [ -f \"$a\" ] && cp \"$a\" \"$(dirname \"$0\")/babel-input.gpx\";; esac; done\n"
                         + body + "\n").toUtf8());
        // Mode 0700 makes the script executable; without it the export could not run it.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ExportManager::fbabel = path;
        return path;
    }
    // gpsbabel's arguments; a file of the temporary folder with a name of its
    // own ("send_to_gps-Ab12Cd.gpx") shows as temporary("send_to_gps-*.gpx").
    QStringList babelArgs() const
    {
        // The trailing newline is chopped so splitting yields no empty last item, and empty text
        // gives an empty list rather than one empty string.
        QString text = QString::fromUtf8(readFile(home.path() + QStringLiteral("/bin/babel-args.txt")));
        if (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        QStringList args = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
        // The folder path is escaped because it may hold regex characters; only names inside that
        // folder with exactly six letters or digits before a lower-case extension are rewritten,
        // other arguments stay as given.
        const QRegularExpression own(QStringLiteral("^(") + QRegularExpression::escape(SpecialFolders::temporary())
                                     + QStringLiteral("/[^/]+)-[A-Za-z0-9]{6}(\\.[a-z]+)$"));
        for (QString &a : args)
            a.replace(own, QStringLiteral("\\1-*\\2"));
        return args;
    }
    // The GPX file gpsbabel was given, as it was when gpsbabel ran.
    QByteArray babelInput() const { return readFile(home.path() + QStringLiteral("/bin/babel-input.gpx")); }

    // ---- library content

    void addCache(const QString &code, const QString &name, const QString &lat, const QString &lon,
                  const QStringList &columnsAndValues = QStringList())
    {
        // Code and name are escaped; latitude and longitude are quoted as given.
        QString cols = QStringLiteral("waypointid,gcid,name,latitude,longitude");
        QString vals = QString::number(nextId++) + QStringLiteral(",'") + tvDatabase::escapeSQL(code) + QStringLiteral("','")
                       + tvDatabase::escapeSQL(name) + QStringLiteral("','") + lat + QStringLiteral("','") + lon
                       + QLatin1Char('\'');
        // Extra arguments are read as column, value pairs, e.g. {"size", "Small"} adds ",size" and
        // ",'Small'"; a lone trailing column is ignored because i + 1 must stay below the size.
        for (int i = 0; i + 1 < columnsAndValues.size(); i += 2) {
            cols += QLatin1Char(',') + columnsAndValues.at(i);
            vals += QStringLiteral(",'") + tvDatabase::escapeSQL(columnsAndValues.at(i + 1)) + QLatin1Char('\'');
        }
        tvDatabase::db->execute(QStringLiteral("insert into waypoints (") + cols + QStringLiteral(") values (") + vals
                                + QLatin1Char(')'));
        // The database's own message is attached so a bad column name shows in the failure.
        ASSERT_FALSE(tvDatabase::db->error()) << tvDatabase::db->errorMessage().toStdString();
    }
    void addLog(const QString &code, const QString &type, const QString &by, const QString &date, const QString &note)
    {
        // The id fills %1 first, then the five-string arg fills %2 to %6 in one pass, so a note
        // holding text like %3 is not substituted again.
        tvDatabase::db->execute(QStringLiteral("insert into logs (logid,gcid,foundType,FoundBy,FoundDate,FoundNote) "
                                               "values (%1,'%2','%3','%4','%5','%6')")
                                    .arg(nextId++)
                                    .arg(tvDatabase::escapeSQL(code), tvDatabase::escapeSQL(type),
                                         tvDatabase::escapeSQL(by), date, tvDatabase::escapeSQL(note)));
        ASSERT_FALSE(tvDatabase::db->error());
    }
    void addList(const QString &name, const QStringList &codes)
    {
        // Only creation is asserted; adding each code is not checked, and the commit at the end
        // saves the list and its members.
        ASSERT_TRUE(LibraryManager::createPlaylist(*shownLibrary(), name));
        for (const QString &code : codes)
            LibraryManager::AddWaypointToPlaylist(*shownLibrary(), code, name);
        tvDatabase::db->commit();
    }
    // Many plain caches GCX0001... for the limit tests.
    void addManyCaches(int n)
    {
        // Codes are zero-padded to four digits, e.g. 7 gives GCX0007; larger numbers simply grow
        // longer; every cache has the same coordinates and ids continue from nextId.
        for (int i = 1; i <= n; ++i)
            addCache(QStringLiteral("GCX%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("Cache %1").arg(i),
                     QStringLiteral("45.0"), QStringLiteral("9.0"));
    }

    // The three caches most tests export, and the list "Walk List" of two of them.
    void addSmallLibrary()
    {
        // Values carry HTML tags, entities, semicolons, CRLF, apostrophes, colons, non-ASCII
        // characters, empty fields and negative coordinates, so each export format's escaping is
        // exercised.
        addCache(QStringLiteral("GC1A1"), QStringLiteral("Old Mill Bridge"), QStringLiteral("45.5"), QStringLiteral("9.25"),
                 {"type", "Traditional Cache", "size", "Small", "difficulty", "2", "terrain", "1.5",
                  "hint", "Under the <b>stone</b>", "owner", "Anna", "placer", "Anna B.",
                  "shortdesc", "<p>Short <b>bold</b> text</p>",
                  "longdesc", "Line one&nbsp;here\n<pre>keep</pre>\nsemi; colon\r\nend",
                  "URL", "http://www.example.com/GC1A1", "state", "Lombardia", "country", "Italy",
                  "symbol", "Geocache", "elevation", "120"});
        addCache(QStringLiteral("GC1A2"), QStringLiteral("Cleo's Tower: #1?"), QStringLiteral("-33.25"),
                 QStringLiteral("-70.5"),
                 {"type", "Multi-cache", "size", "Regular", "difficulty", "3", "terrain", "2", "hint", "",
                  "owner", "Cleo", "placer", "Cleo", "shortdesc", "Two stages", "longdesc", "Start at the gate.",
                  "URL", "http://www.example.com/GC1A2", "state", "", "country", "Chile", "symbol", "Geocache"});
        addCache(QStringLiteral("GC1A3"), QStringLiteral("Hill 45\u00BA view"), QStringLiteral("0.5"),
                 QStringLiteral("-0.25"),
                 {"type", "Traditional Cache", "size", "Micro", "difficulty", "1", "terrain", "1", "hint", "Tree",
                  "owner", "Dino", "placer", "Dino", "shortdesc", "Hill \u00BA", "longdesc", "<div>Long \u00BA</div>",
                  "URL", "http://www.example.com/GC1A3", "state", "Greater London", "country", "United Kingdom",
                  "symbol", "Geocache"});
        addLog(QStringLiteral("GC1A1"), QStringLiteral("Found it"), QStringLiteral("Bert"),
               QStringLiteral("2024-04-01 00:00:00"), QStringLiteral("Easy; find\nat the bridge."));
        addLog(QStringLiteral("GC1A1"), QStringLiteral("Didn't find it"), QStringLiteral("Cleo; C."),
               QStringLiteral("2024-03-01 00:00:00"), QStringLiteral("Muggles."));
        addLog(QStringLiteral("GC1A3"), QStringLiteral("Found it"), QStringLiteral("Anna"),
               QStringLiteral("2024-05-02 00:00:00"), QStringLiteral("Nice view."));
        // Caches and logs are committed before the list is built from them.
        tvDatabase::db->commit();
        addList(QStringLiteral("Walk List"), {QStringLiteral("GC1A1"), QStringLiteral("GC1A3")});
    }

    // The library pane as start-up shows it ("All", then the lists), with a row selected.
    void showPane(int selectedRow = -1)
    {
        // The pane is rebuilt and a row chosen, then pending events run so queued reactions to the
        // selection happen before the test checks anything.
        w->refreshLibraryListBox();
        w->LibraryListBox->setListIndex(selectedRow);
        QCoreApplication::processEvents();
    }

    // Windows closed by the close box are destroyed by the event loop: let that happen.
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    static QStringList fileNames(const QString &folder)
    {
        // Files only, hidden ones included, sorted by name so list comparisons do not depend on
        // directory order.
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    // Lets a GPX file export that runs under the progress sheet come to its end.
    static void waitForGpxExport()
    {
        QElapsedTimer clock;
        clock.start();
        // Polls in slices of at most 20 ms and gives up after 30 s without failing; the test's own
        // assertions then show an unfinished export.
        while (ExportManager::gpxExportRunning() && clock.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // One more event pass and the deferred deletes let the progress sheet closed at the end
        // actually be destroyed.
        QCoreApplication::processEvents();
        flushDeletes();
    }
    // The bytes the GPX writer makes of a list.
    static QByteArray gpxBytes(const QString &list, int limit = 0, bool stripGC = false, bool longName = false)
    {
        // Writes into memory, so the bytes can be compared without touching the disk.
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        GPXhelper::WriteGPX(&buffer, list, limit, stripGC, longName, true);
        return buffer.data();
    }
    static GpxWriter::Options gpxOf(const QString &list, int limit = 0)
    {
        // Only the list name and limit are set; every other option keeps its default.
        GpxWriter::Options o;
        o.listName = list;
        o.limit = limit;
        return o;
    }
    // Files of the private temporary folder whose names begin so.
    static QStringList temporaries(const QString &stem)
    {
        // The stem is used as a wildcard pattern, so wildcard characters inside it act as patterns
        // too.
        return QDir(SpecialFolders::temporary()).entryList({stem + QStringLiteral("*")}, QDir::Files | QDir::Hidden);
    }
    // The file's access mode (the permission bits).
    static int fileMode(const QString &path)
    {
        // Masking with 0777 drops the file-type and special bits, e.g. 0700 gives 448; a failed
        // stat, such as a missing file, gives -1.
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
    }
    // True when a trace entry matches the pattern.
    static bool tracedLike(const QString &pattern)
    {
        // The search is unanchored, so a match anywhere in an entry counts.
        const QRegularExpression re(pattern);
        for (const QString &e : DebugInfo::trace().DebugDesc)
            if (re.match(e).hasMatch())
                return true;
        return false;
    }
    // Case-sensitive suffix match; text that appears only in the middle of an entry does not
    // count.
    static bool traced(const QString &text)
    {
        for (const QString &e : DebugInfo::trace().DebugDesc)
            if (e.endsWith(text))
                return true;
        return false;
    }
};

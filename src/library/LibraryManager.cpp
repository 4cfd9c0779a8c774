/*
 * Manages the library's cache lists and waypoint rows through the shared database connection.
 * Lists are rows of cachelistkeys, which map a name to a key, and membership is stored in
 * cacheinlists as pairs of key and gcid. The list named "All" stands for the whole library and is
 * never stored. Most database failures show the SQL and the message and then end the application
 * through endApplication; a few only show a message. The file also stores column widths by
 * position in tvDatabase::dictColHeadings, and creates a single GPX import thread.
 */
#include "library/LibraryManager.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/DebugInfo.h"
#include "app/MakerSite.h"
#include "database/tvDatabase.h"
#include "library/AskDuplicate.h"
#include "library/FileKind.h"
#include "library/GPXhelper.h"
#include "library/PreparedStatements.h"
#include "library/ThreadParseGPX.h"
#include "library/ZipUnpack.h"
#include "app/ModalShow.h"
#include "mainwindow/MainWindow.h"
#include "platform/Dialogs.h"
#include "platform/NumberText.h"
#include "platform/SpecialFolders.h"

namespace LibraryManager {

ThreadParseGPX *bkgParseGPX = nullptr;
QString WorkAround;

namespace {

// The separator between the parts of the error messages built below.
const QString kLineEnd = QStringLiteral("\n");

// May be null when no database is open; each caller checks for this before use.
SqlDatabase *conn() { return tvDatabase::db.get(); }

// Wraps the escaped value in single quotes so that it can be spliced into SQL text.
QString quoted(const QString &value) { return QLatin1Char('\'') + tvDatabase::escapeSQL(value) + QLatin1Char('\''); }

// A failure after which the program cannot go on: the message, then the end
// of the application once control is back in the event loop.
void endApplication(const QString &message)
{
    Dialogs::msgBox(message);
    DebugInfo::ad(QStringLiteral("Library: ending after a database failure"));
    QCoreApplication::exit(1);
}

// 1 created (or "All"), 0 the name is taken, -1 the check failed.
int tryCreatePlaylist(const QString &name, bool smart, bool liveupdate, const QString &description)
{
    // The SQL is built before the null check so that the error message can show the query that
    // would have run.
    SqlDatabase *db = conn();
    const QString sql = QStringLiteral("select count(cachelistname) from cachelistkeys where cachelistname=") + quoted(name);
    if (!db) {
        endApplication(QStringLiteral("Error Running: ") + sql + kLineEnd + QStringLiteral("The database is not connected."));
        return -1;
    }
    auto rs = db->select(sql);
    if (db->error()) {
        endApplication(QStringLiteral("Error Running: ") + sql + kLineEnd + db->errorMessage());
        return -1;
    }
    // When the query returns several rows, the loop keeps the value of the last one.
    qint64 count = 0;
    while (!rs->eof()) {
        count = rs->idxField(1).toLongLong();
        rs->moveNext();
    }
    rs.reset();
    if (count >= 1)
        return 0;
    // "All" is never stored as a row, yet it still reports success.
    if (!isAll(name)) {
        DatabaseRecord rec;
        rec.setColumn(QStringLiteral("cachelistname"), name);
        rec.setColumn(QStringLiteral("smart"), smart);
        rec.setColumn(QStringLiteral("liveupdate"), liveupdate);
        rec.setColumn(QStringLiteral("xmldescription"), description);
        db->insertRecord(QStringLiteral("cacheListKeys"), rec);
        if (db->error())
            Dialogs::msgBox(QStringLiteral("Error Creating Cachelist."));
    }
    db->commit();
    return 1;
}

} // namespace

bool isAll(const QString &listName) { return listName.compare(QLatin1String("All"), Qt::CaseInsensitive) == 0; }

ThreadParseGPX *importThread()
{
    if (!bkgParseGPX)
        bkgParseGPX = new ThreadParseGPX(qApp);
    return bkgParseGPX;
}

// ---------------------------------------------------------------- cache lists

bool createPlaylist(const QString &name, bool smart, bool liveupdate, const QString &XMLdescription)
{
    // False both when the name is taken and when the check failed.
    return tryCreatePlaylist(name, smart, liveupdate, XMLdescription) == 1;
}

bool createPlaylist(const QString &name) { return createPlaylist(name, false, false, QString()); }

// Apostrophes are removed first. When the name is taken, a number is tried just before the first
// dot: "trip.gpx" leads to "trip-1.gpx", then "trip-2.gpx"; "a.b.gpx" leads to "a-1.b.gpx"; and a
// name without a dot, such as "trip", leads to "trip-1".
QString AutoAddList(const QString &fileName)
{
    QString name = fileName;
    name.remove(QLatin1Char('\''));
    int r = tryCreatePlaylist(name, false, false, QString());
    if (r == 1)
        return name;
    for (int n = 1; r == 0; ++n) {
        QString candidate;
        const int dot = name.indexOf(QLatin1Char('.'));
        if (dot >= 0)
            candidate = name.left(dot) + QLatin1Char('-') + QString::number(n) + name.mid(dot);
        else
            candidate = name + QLatin1Char('-') + QString::number(n);
        r = tryCreatePlaylist(candidate, false, false, QString());
        if (r == 1)
            return candidate;
    }
    // Reached only when a check failed (result −1), since the loop above runs only while names are
    // taken.
    return QString();
}

void AddNewPlaylist()
{
    const QString base = QStringLiteral("New Cachelist");
    int r = tryCreatePlaylist(base, false, false, QString());
    // The number is appended with no separator: "New Cachelist", then "New Cachelist1", then "New
    // Cachelist2".
    for (int n = 1; r == 0; ++n)
        r = tryCreatePlaylist(base + QString::number(n), false, false, QString());
    // The list box is refreshed only when a list was really created and the main window exists.
    if (r == 1 && MainWindow::exists())
        MainWindow::instance()->refreshLibraryListBox();
}

void EditPlayName(const QString &oldName, QString &newName)
{
    // The caller's string is changed in place, so it sees the name as actually stored.
    newName.remove(QLatin1Char('\''));
    SqlDatabase *db = conn();
    if (!db)
        return;
    const QString sql = QStringLiteral("update cacheListKeys set cachelistname=") + quoted(newName)
                        + QStringLiteral(" where cachelistname=") + quoted(oldName);
    db->execute(sql);
    if (db->error()) {
        Dialogs::msgBox(QStringLiteral("Error saving new playlist name.") + kLineEnd + sql + kLineEnd + db->errorMessage());
        // On failure the change is rolled back so the transaction does not stay open with an
        // error.
        db->rollback();
    } else {
        db->commit();
    }
}

bool RemovePlaylist(const QString &name)
{
    // The whole library cannot be removed as a list, so the request is refused with a beep.
    if (isAll(name)) {
        QApplication::beep();
        return false;
    }
    SqlDatabase *db = conn();
    if (!db)
        return false;
    const QString sql = QStringLiteral("select cachekeyid from cachelistkeys where cachelistname=") + quoted(name);
    auto rs = db->select(sql);
    if (db->error()) {
        endApplication(QStringLiteral("Error: ") + sql + kLineEnd + db->errorMessage());
        return false;
    }
    if (rs->eof())
        return false;   // no such list: nothing to delete
    // Only the first matching key is used.
    const QString key = QString::number(rs->idxField(1).toLongLong());
    rs.reset();
    // Memberships are deleted before the list key. When the first delete fails, the second is not
    // run and the application is told to exit.
    if (!tvDatabase::sqlQuery(QStringLiteral("delete from cacheInLists where cachekeyid=") + key)
        || !tvDatabase::sqlQuery(QStringLiteral("delete from cachelistKeys where cachekeyid=") + key)) {
        QCoreApplication::exit(1);
        return false;
    }
    // The commit is reached only when both deletes succeeded.
    db->commit();
    return true;
}

void AddWaypointToPlaylist(const QString &code, const QString &listName)
{
    SqlDatabase *db = conn();
    if (!db)
        return;
    // The prepared statements are fetched by their SQL text. Each one is reset after use so that
    // it can be bound again on the next call.
    SqlStatement *count = PreparedStatements::get(QStringLiteral(
        "select count(*) from cacheinlists where gcid=?1 and cachekeyid="
        "(select cachekeyid from cachelistkeys where cachelistname=?2)"));
    qint64 n = 0;
    if (count) {
        count->bindText(1, code);
        count->bindText(2, listName);
        if (count->next())
            n = count->integer(0);
        count->reset();
    }
    // The SQL is rebuilt as plain text only to show in the error message.
    if (!count || db->error()) {
        const QString sql = QStringLiteral("select count(*) from cacheinlists where gcid=") + quoted(code)
                            + QStringLiteral(" and cachekeyid=(select cachekeyid from cachelistkeys where cachelistname=")
                            + quoted(listName) + QLatin1Char(')');
        endApplication(QStringLiteral("Error: ") + sql + kLineEnd + db->errorMessage());
        return;
    }
    // A code already in the list is not added a second time.
    if (n >= 1)
        return;
    // The list's key is looked up by name inside the insert; cachelistid is given as null so that
    // the database can assign it.
    SqlStatement *insert = PreparedStatements::get(QStringLiteral(
        "insert into cacheInLists (cachelistid,cachekeyid,gcid) values "
        "(null,(select cachekeyid from cachelistkeys where cachelistname=?1),?2)"));
    if (insert) {
        insert->bindText(1, listName);
        insert->bindText(2, code);
        insert->exec();
    }
    if (!insert || db->error()) {
        const QString sql =
            QStringLiteral("insert into cacheInLists (cachelistid,cachekeyid,gcid) values (null,(select cachekeyid "
                           "from cachelistkeys where cachelistname=")
            + quoted(listName) + QStringLiteral("),") + quoted(code) + QLatin1Char(')');
        endApplication(QStringLiteral("Database Error:") + kLineEnd + sql + kLineEnd + db->errorMessage());
    }
}

// An empty code or list name does nothing and returns false.
bool RemoveCoord(const QString &code, const QString &listName)
{
    if (code.isEmpty() || listName.isEmpty())
        return false;
    // For "All", the code's waypoints rows and logs are deleted; its cacheinlists rows are not
    // touched here. For any other list, only the membership in that list is removed.
    if (isAll(listName)) {
        if (!tvDatabase::sqlQuery(QStringLiteral("delete from waypoints where gcid=") + quoted(code))) {
            QCoreApplication::exit(1);
            return false;
        }
        deleteLogs(code);
        return true;
    }
    if (!tvDatabase::sqlQuery(QStringLiteral("delete from cacheinlists where gcid=") + quoted(code)
                              + QStringLiteral(" and cachekeyid=(select cachekeyid from cachelistkeys where cachelistname=")
                              + quoted(listName) + QLatin1Char(')'))) {
        QCoreApplication::exit(1);
        return false;
    }
    return true;
}

void deleteLogs(const QString &code)
{
    SqlDatabase *db = conn();
    if (!db)
        return;
    const QString sql = QStringLiteral("delete from logs where gcid=") + quoted(code);
    db->execute(sql);
    // A failure here only shows a message and does not end the application.
    if (db->error())
        Dialogs::msgBox(QStringLiteral("Error deleting logs") + kLineEnd + sql + kLineEnd + db->errorMessage());
}

std::unique_ptr<RecordSet> FindWayPoint(const QString &code)
{
    SqlDatabase *db = conn();
    const QString sql = QStringLiteral("select * from waypoints where gcid=") + quoted(code);
    // Null when no database is open; after a query error the application is ending, and the result
    // set is still returned.
    if (!db)
        return nullptr;
    auto rs = db->select(sql);
    if (db->error()) {
        endApplication(QStringLiteral("Lookup error: ") + code + kLineEnd + QStringLiteral("Query: ") + sql + kLineEnd
                       + db->errorMessage());
        return rs;
    }
    // With more than one matching row, a warning is shown and every row is still returned.
    const int n = rs->recordCount();
    if (n > 1)
        Dialogs::msgBox(QStringLiteral("Found more than 1 record (") + QString::number(n)
                        + QStringLiteral(") with that name: ") + code);
    return rs;
}

// ---------------------------------------------------------------- column widths

void saveColWidths(const QString &widths)
{
    // An empty string leaves the stored widths as they are.
    if (widths.isEmpty())
        return;
    const QStringList fields = widths.split(QLatin1Char(','));
    // The width at position i is stored under key i + 1, trimmed; for example, "80, 120" stores 1
    // → "80" and 2 → "120". Entries beyond the end of the new list are kept.
    for (int i = 0; i < fields.size(); ++i)
        tvDatabase::dictColHeadings.setValue(i + 1, fields[i].trimmed());
}

QString loadColWidths()
{
    const auto &d = tvDatabase::dictColHeadings;
    QStringList out;
    // Reads keys 1 to count in order, so it returns what saveColWidths stored only while the keys
    // run without gaps from 1.
    for (int i = 1; i <= d.count(); ++i)
        out << d.value(i);
    return out.join(QLatin1Char(','));
}

QString loadColNames()
{
    const auto &d = tvDatabase::dictColHeadings;
    QStringList out;
    // Walks the headings by position and looks up each one's key in dictKeyTable, giving names
    // separated by tabs.
    for (int pos = 0; pos < d.count(); ++pos)
        out << tvDatabase::dictKeyTable.value(d.key(pos));
    return out.join(QLatin1Char('\t'));
}

} // namespace LibraryManager

// ---------------------------------------------------------------- import (first version)

namespace LibraryManager {

void importFile(const QString &) {}
void importFolder(const QString &) {}
void importZIPFile(const QString &) {}
void importDBFile(const QString &) {}
bool AddWaypointToLibrary(DatabaseRecord &, const GPXLogs *) { return true; }

} // namespace LibraryManager

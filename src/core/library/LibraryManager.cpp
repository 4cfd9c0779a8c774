#include "core/library/LibraryManager.h"

#include "core/gsak/GsakReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <cerrno>
#include <cmath>
#include <tuple>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/platform/DebugInfo.h"
#include "core/platform/MakerSite.h"
#include "core/database/UserWrites.h"
#include "core/database/Columns.h"
#include "core/Library.h"
#include "core/database/tvDatabase.h"
#include "core/library/ChangeRecord.h"
#include "core/library/DuplicateQuestion.h"
#include "core/library/FileKind.h"
#include "core/library/GPXhelper.h"
#include "core/library/PocketQuery.h"
#include "core/edits/ImportError.h"
#include "core/database/PreparedStatements.h"
#include "core/library/ThreadParseGPX.h"
#include "core/library/ZipUnpack.h"
#include "core/platform/Notice.h"
#include "core/platform/NumberText.h"
#include "core/platform/RegularFile.h"
#include "core/platform/SpecialFolders.h"
#include "core/edits/EditHistory.h"

namespace LibraryManager {

namespace {

const QString kLineEnd = QStringLiteral("\n");

QString quoted(const QString &value) { return QLatin1Char('\'') + tvDatabase::escapeSQL(value) + QLatin1Char('\''); }

// A database failure in the middle of list work. Inside an import it ends
// the import (which shows the message); elsewhere the message is shown and
// the program goes on: a library that cannot be written ends no program.
void endApplication(Library &library, const QString &message)
{
    DebugInfo::ad(QStringLiteral("Library: database failure"));
    if (ThreadParseGPX *job = ThreadParseGPX::existing(library); job && job->inStep())
        throw ImportError(message);
    Notice::tell(message);
}

// 1 created (or "All"), 0 the name is taken, -1 the check failed. `save`:
// the new list is saved at once.
int tryCreatePlaylist(Library &library, const QString &name, bool smart, bool liveupdate, const QString &description,
                      bool save = true)
{
    SqlDatabase *db = &library.connection();
    const QString sql = QStringLiteral("select count(cachelistname) from cachelistkeys where cachelistname=") + quoted(name);
    auto rs = db->select(sql);
    if (db->error()) {
        endApplication(library, QCoreApplication::translate("LibraryManager", "Error Running: ") + sql + kLineEnd + db->errorMessage());
        return -1;
    }
    qint64 count = 0;
    while (!rs->eof()) {
        count = rs->idxField(1).toLongLong();
        rs->moveNext();
    }
    rs.reset();
    if (count >= 1)
        return 0;
    if (!isAll(name)) {
        // The list's one write, as the editor's NewList makes one.
        UserWrites::Statements made;
        UserWrites::newList(name, smart, liveupdate, description, QVariant(), made);
        if (!UserWrites::run(*db, made))
            Notice::tell(QCoreApplication::translate("LibraryManager", "Error Creating Cachelist."));
    }
    if (save)
        tvDatabase::saveChangesQuietly(library);
    return 1;
}

} // namespace

bool isAll(const QString &listName) { return listName.compare(QLatin1String("All"), Qt::CaseInsensitive) == 0; }

// ---------------------------------------------------------------- cache lists

bool createPlaylist(Library &library, const QString &name, bool smart, bool liveupdate, const QString &XMLdescription)
{
    // The name is looked up as before (a failed lookup ends the program); the list is made as an edit.
    if (isAll(name))
        return tryCreatePlaylist(library, name, smart, liveupdate, XMLdescription) == 1;
    if (listExists(library, name) || library.connection().error())
        return false;
    Edits::Edit e;
    e.kind = Edits::Kind::NewList;
    e.text = name;
    e.smart = smart;
    e.liveUpdate = liveupdate;
    e.description = XMLdescription;
    if (!EditHistory::of(&library)->apply(e).ok)
        Notice::tell(QCoreApplication::translate("LibraryManager", "Error Creating Cachelist."));
    return true;
}

bool createPlaylist(Library &library, const QString &name) { return createPlaylist(library, name, false, false, QString()); }

QString AutoAddList(Library &library, const QString &fileName)
{
    QString name = fileName;
    name.remove(QLatin1Char('\''));
    int r = tryCreatePlaylist(library, name, false, false, QString(), false);
    if (r == 1)
        return name;
    for (int n = 1; r == 0; ++n) {
        QString candidate;
        const int dot = name.indexOf(QLatin1Char('.'));
        if (dot >= 0)
            candidate = name.left(dot) + QLatin1Char('-') + QString::number(n) + name.mid(dot);
        else
            candidate = name + QLatin1Char('-') + QString::number(n);
        r = tryCreatePlaylist(library, candidate, false, false, QString(), false);
        if (r == 1)
            return candidate;
    }
    return QString();
}

QString AddNewPlaylist(Library &library)
{
    const QString base = QStringLiteral("New Cachelist");
    QString name = base;
    bool made = createPlaylist(library, name);
    for (int n = 1; !made && !library.connection().error(); ++n)
        made = createPlaylist(library, name = base + QString::number(n));
    if (!made)
        return QString();
    emit library.listsChanged();
    return name;
}

namespace {

// Applies a list edit through the library's history; a failure is told as a database error.
bool applyOrTell(Library &library, const Edits::Edit &e)
{
    const Edits::Result r = EditHistory::of(&library)->apply(e);
    if (!r.ok)
        Notice::tell(QCoreApplication::translate("LibraryManager", "Database Error:") + kLineEnd + r.sql + kLineEnd + r.reason);
    return r.ok;
}

} // namespace

void EditPlayName(Library &library, const QString &oldName, QString &newName)
{
    newName.remove(QLatin1Char('\''));
    Edits::Edit e;
    e.kind = Edits::Kind::RenameList;
    e.list = oldName;
    e.text = newName;
    const Edits::Result r = EditHistory::of(&library)->apply(e);
    if (!r.ok)
        Notice::tell(QCoreApplication::translate("LibraryManager", "Error saving new playlist name.") + kLineEnd + r.sql + kLineEnd + r.reason);
}

bool RemovePlaylist(Library &library, const QString &name)
{
    if (isAll(name)) {
        Notice::beep();
        return false;
    }
    SqlDatabase *db = &library.connection();
    const QString sql = QStringLiteral("select cachekeyid from cachelistkeys where cachelistname=") + quoted(name);
    auto rs = db->select(sql);
    if (db->error()) {
        endApplication(library, QCoreApplication::translate("LibraryManager", "Error: ") + sql + kLineEnd + db->errorMessage());
        return false;
    }
    if (rs->eof())
        return false;   // no such list: nothing to delete
    rs.reset();
    Edits::Edit e;
    e.kind = Edits::Kind::DeleteList;
    e.list = name;
    return applyOrTell(library, e);
}

bool addToList(Library &library, const QStringList &codes, const QString &listName)
{
    if (codes.isEmpty() || listName.isEmpty() || isAll(listName))
        return false;
    Edits::Edit e;
    e.kind = Edits::Kind::AddToList;
    e.codes = codes;
    e.list = listName;
    return applyOrTell(library, e);
}

bool removeCaches(Library &library, const QStringList &codes, const QString &listName)
{
    if (codes.isEmpty() || listName.isEmpty())
        return false;
    Edits::Edit e;
    e.kind = isAll(listName) ? Edits::Kind::DeleteCaches : Edits::Kind::RemoveFromList;
    e.codes = codes;
    e.list = listName;
    return applyOrTell(library, e);
}

void AddWaypointToPlaylist(Library &library, const QString &code, const QString &listName)
{
    SqlDatabase *db = &library.connection();
    // The list's key by its name and whether the cache is a member already
    // (looked up by the code: the "+" keeps the lookup off the list's index,
    // whose rows grow with the list). A list that is not there (deleted
    // meanwhile) gives no row, and gets no row without a key.
    SqlStatement *member = library.statements().get(QStringLiteral(
        "select k.cachekeyid,exists (select 1 from cacheinlists where gcid=?2 and +cachekeyid=k.cachekeyid) "
        "from cachelistkeys k where k.cachelistname=?1 limit 1"));
    bool list = false;
    bool already = false;
    qint64 key = 0;
    if (member) {
        member->bindText(1, listName);
        member->bindText(2, code);
        list = member->next();
        if (list) {
            key = member->integer(0);
            already = member->integer(1) != 0;
        }
        member->reset();
    }
    if (!member || db->error()) {
        const QString sql = QStringLiteral("select count(*) from cacheinlists where gcid=") + quoted(code)
                            + QStringLiteral(" and cachekeyid=(select cachekeyid from cachelistkeys where cachelistname=")
                            + quoted(listName) + QLatin1Char(')');
        endApplication(library, QCoreApplication::translate("LibraryManager", "Error: ") + sql + kLineEnd + db->errorMessage());
        return;
    }
    if (!list || already)
        return;
    // The membership's one write, as the editor's AddToList adds one: one row of values, no statement journal for it.
    UserWrites::Statements join;
    UserWrites::addToList(code, key, join);
    SqlStatement *insert = library.statements().get(join.front().first);
    if (insert) {
        insert->bindInt(1, key);
        insert->bindText(2, code);
        insert->exec();
    }
    if (!insert || db->error()) {
        const QString sql =
            QStringLiteral("insert into cacheInLists (cachelistid,cachekeyid,gcid) values (null,(select cachekeyid "
                           "from cachelistkeys where cachelistname=")
            + quoted(listName) + QStringLiteral("),") + quoted(code) + QLatin1Char(')');
        endApplication(library, QCoreApplication::translate("LibraryManager", "Database Error:") + kLineEnd + sql + kLineEnd + db->errorMessage());
    }
}

namespace {

// The first statement RemoveCoord runs: the cache's row for "All", else its membership of the list.
QString firstRemoval(const QString &code, const QString &listName)
{
    if (isAll(listName))
        return QStringLiteral("delete from waypoints where gcid=") + quoted(code);
    return QStringLiteral("delete from cacheinlists where gcid=") + quoted(code)
           + QStringLiteral(" and cachekeyid=(select cachekeyid from cachelistkeys where cachelistname=")
           + quoted(listName) + QLatin1Char(')');
}

} // namespace

bool RemoveCoord(Library &library, const QString &code, const QString &listName)
{
    if (code.isEmpty() || listName.isEmpty())
        return false;
    if (isAll(listName)) {
        if (!tvDatabase::sqlQuery(library, firstRemoval(code, listName)))
            return false;
        deleteLogs(library.connection(), code);
        // Left behind, the memberships would bring the cache back into old lists when it is imported again.
        return tvDatabase::sqlQuery(library, QStringLiteral("delete from cacheinlists where gcid=") + quoted(code))
               && tvDatabase::sqlQuery(library, QStringLiteral("delete from childwaypoints where parent=") + quoted(code))
               && tvDatabase::sqlQuery(library, QStringLiteral("delete from cacheattributes where gcid=") + quoted(code))
               && tvDatabase::sqlQuery(library, QStringLiteral("delete from travelbugs where gcid=") + quoted(code));
    }
    if (!tvDatabase::sqlQuery(library, firstRemoval(code, listName)))
        return false;
    return true;
}

void deleteLogs(SqlDatabase &db, const QString &code)
{
    const QString sql = QStringLiteral("delete from logs where gcid=") + quoted(code);
    db.execute(sql);
    if (db.error())
        Notice::tell(QCoreApplication::translate("LibraryManager", "Error deleting logs") + kLineEnd + sql + kLineEnd + db.errorMessage());
}

std::optional<Cache> FindWayPoint(Library &library, const QString &code)
{
    SqlDatabase *db = &library.connection();
    const QString sql = QStringLiteral("select * from waypoints where gcid=") + quoted(code);
    auto rs = db->select(sql);
    if (db->error()) {
        endApplication(library, QCoreApplication::translate("LibraryManager", "Lookup error: ") + code + kLineEnd + QCoreApplication::translate("LibraryManager", "Query: ") + sql + kLineEnd
                       + db->errorMessage());
        return std::nullopt;
    }
    const int n = rs->recordCount();
    if (n > 1)
        Notice::tell(QCoreApplication::translate("LibraryManager", "Found more than 1 record (%1) with that name: %2")
                         .arg(QString::number(n), code));
    if (rs->eof())
        return std::nullopt;
    return Cache::fromRow(*rs);
}

std::optional<std::vector<ListName>> listNames(Library &library)
{
    SqlDatabase *db = &library.connection();
    if (!db->isConnected())
        return std::nullopt;
    const QString sql = QStringLiteral("select cachelistname,smart from cachelistkeys order by NOT smart,cachelistname");
    std::unique_ptr<RecordSet> rs = db->select(sql);
    if (db->error()) {
        // A damaged library is said once, however many reads meet it.
        if (tvDatabase::isDamage(db->errorCode()))
            library.damaged(db->errorMessage());
        else
            Notice::tell(QCoreApplication::translate("LibraryManager", "Error:") + sql + kLineEnd + db->errorMessage());
        return std::nullopt;
    }
    std::vector<ListName> out;
    for (; !rs->eof(); rs->moveNext()) {
        const QString smart = rs->field(QStringLiteral("smart"));
        out.push_back({rs->field(QStringLiteral("cachelistname")),
                       NumberText::val(smart) != 0 || smart.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0});
    }
    return out;
}

bool nameTakenByAnother(Library &library, const QString &name, const QString &exceptName)
{
    SqlStatement *q = library.statements().get(
        QStringLiteral("select count(*) from cachelistkeys where cachelistname = ?1 collate nocase and cachelistname <> ?2"));
    if (!q || !q->isValid())
        return false;
    q->bindText(1, name);
    q->bindText(2, exceptName);
    const bool taken = q->next() && q->integer(0) > 0;
    q->reset();
    return taken;
}

// ---------------------------------------------------------------- column widths

QString loadColWidths(const QString &widths)
{
    return Columns::widthsText(widths);
}

QString loadColNames()
{
    return Columns::headingsText();
}

} // namespace LibraryManager

// ---------------------------------------------------------------- import

namespace LibraryManager {

namespace {

// A folder of the private temporary folder, named `base` or, while that name
// is taken (by an import still waiting), base-1, base-2, ... Empty, with the
// reason in `why`, when it cannot be made.
QString freshTemporaryFolder(const QString &base, QString &why)
{
    const QString temp = SpecialFolders::temporary();
    if (temp.isEmpty()) {
        why = QCoreApplication::translate("LibraryManager", "No temporary folder to unpack into.");
        return QString();
    }
    QString path = temp + QLatin1Char('/') + base;
    for (int n = 1; QFileInfo::exists(path); ++n)
        path = temp + QLatin1Char('/') + base + QLatin1Char('-') + QString::number(n);
    errno = 0;
    if (QDir().mkpath(path))
        return path;
    why = errno == ENOSPC || errno == EDQUOT
              ? QCoreApplication::translate("LibraryManager", "There is no room left in the temporary folder ") + temp + QLatin1Char('.')
              : QCoreApplication::translate("LibraryManager", "The folder ") + path + QCoreApplication::translate("LibraryManager", " could not be made to unpack into.");
    return QString();
}

void loadFailure(const QString &fileName, const QString &detail)
{
    Notice::Message m;
    m.message = QCoreApplication::translate("LibraryManager", "Unable to load: ") + fileName + kLineEnd + QCoreApplication::translate("LibraryManager", "Please send this file to ")
                + MakerSite::supportEmail() + kLineEnd;
    m.explanation = detail;
    Notice::tell(m);
}

// Links to the files of the folder whose names are no UTF-8 (a Latin-1
// "caf\xe9.gpx" from an old archive or a FAT stick): Qt's listing of a folder
// leaves such names out, and a QString cannot name them. Each visible regular
// file of that kind gets a link in a temporary folder of its own, named by its
// bytes read as Latin-1, and is imported through it; the temporary folder goes
// in removeAfter. A file that gets no link is told.
QStringList linksToUnlistedFiles(const QString &folder, QStringList &removeAfter)
{
    QStringList links;
    const QByteArray nativeFolder = QFile::encodeName(QDir(folder).absolutePath());
    DIR *dir = ::opendir(nativeFolder.constData());
    if (!dir)
        return links;
    QString linkFolder;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name.startsWith('.') || QString::fromUtf8(name).toUtf8() == name)
            continue;   // hidden, or listed as any other file
        struct stat st {};
        if (::fstatat(::dirfd(dir), entry->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode))
            continue;
        const QString shown = QString::fromLatin1(name);
        QString why;
        if (linkFolder.isEmpty()) {
            linkFolder = freshTemporaryFolder(QStringLiteral("tvnames"), why);
            if (linkFolder.isEmpty()) {
                loadFailure(shown, why);
                continue;
            }
            removeAfter << linkFolder;
        }
        const QString link = linkFolder + QLatin1Char('/') + shown;
        if (::symlink((nativeFolder + '/' + name).constData(), QFile::encodeName(link).constData()) != 0) {
            loadFailure(shown, QString::fromLocal8Bit(std::strerror(errno)));
            continue;
        }
        links << link;
    }
    ::closedir(dir);
    return links;
}

// `shownSql` makes the statement's text as a failure shows it (only then).
template <typename ShownSql>
qint64 countOf(Library &library, const QString &sql, std::initializer_list<QString> values, ShownSql shownSql)
{
    SqlDatabase *db = &library.connection();
    SqlStatement *stmt = library.statements().get(sql);
    qint64 n = 0;
    bool row = false;
    if (stmt) {
        int i = 0;
        for (const QString &value : values)
            stmt->bindText(++i, value);
        row = stmt->next();
        if (row)
            n = stmt->integer(0);
        stmt->reset();
    }
    if (!row) {   // a count always gives a row
        const QString message = QCoreApplication::translate("LibraryManager", "Error: ") + shownSql() + kLineEnd + db->errorMessage();
        throw ImportError(message);
    }
    return n;
}

// The import's steps below take the library they import into (nullptr: none
// is open; the work is made ready as ever and its queueing says so).

// Queues the work on the import job of `library`.
void queueImport(Library *library, const ImportRequest &request)
{
    if (library)
        ThreadParseGPX::of(*library)->queue(request);
    else
        Notice::tell(QCoreApplication::translate("LibraryManager", "The database is not connected."));
}

void queueFolderOn(Library *library, const QString &folder, const QStringList &removeAfter)
{
    ImportRequest r;
    r.folder = folder;
    r.removeAfter = removeAfter;
    if (library)
        r.linkedFiles = linksToUnlistedFiles(folder, r.removeAfter);
    queueImport(library, r);
}

// GPXhelper::ImportGPXFile's work, on `library`.
void importFolderOn(Library *library, const QString &folder)
{
    if (library)
        emit library->busy(Library::Work::Unpacking, QCoreApplication::translate("LibraryManager", "Importing File"));
    const QFileInfo fi(folder);
    if (fi.isDir())
        queueFolderOn(library, folder, QStringList());
    else if (!fi.exists())
        Notice::tell(QCoreApplication::translate("LibraryManager", "Failed to ImportGPXFile"));
    if (library)
        emit library->idle(Library::Work::Unpacking);
}

void importZipOn(Library *library, const QString &archive)
{
    const QString name = QFileInfo(archive).fileName();
    const int dot = name.indexOf(QLatin1Char('.'));
    QString why;
    const QString folder = freshTemporaryFolder(QStringLiteral("tv") + (dot >= 0 ? name.left(dot) : name), why);
    if (folder.isEmpty()) {
        loadFailure(name, why);
        return;
    }
    const ZipUnpack::Result r = ZipUnpack::unpack(archive, folder);
    if (r.written.isEmpty()) {
        QDir(folder).removeRecursively();
        loadFailure(name, r.opened && r.error.isEmpty() ? QCoreApplication::translate("LibraryManager", "The archive holds no files.") : r.error);
        return;
    }
    if (!r.refused.isEmpty())
        loadFailure(name, r.error);   // a member left out (a zip bomb, no room); the others are imported
    if (library)
        emit library->busy(Library::Work::Unpacking, QCoreApplication::translate("LibraryManager", "Importing File"));
    // The members keep their folders (week1/pq.gpx, week2/pq.gpx): every one is imported.
    ImportRequest request;
    request.folder = folder;
    request.recursive = true;
    request.removeAfter << folder;
    request.source = name;
    queueImport(library, request);
    if (library)
        emit library->idle(Library::Work::Unpacking);
}

void importDatabaseFileOn(Library *library, const QString &file)
{
    const QString name = QFileInfo(file).fileName();
    const QString destination = SpecialFolders::libraryFolder() + QLatin1Char('/') + name;
    if (QFileInfo::exists(destination) || QFileInfo(destination).isSymLink()) {
        // Never over an existing database, least of all the open one.
        Notice::tell(QCoreApplication::translate("LibraryManager", "Failed to import Trovella database file.") + kLineEnd
                        + QCoreApplication::translate("LibraryManager", "The database folder already holds a file named ") + name + QLatin1Char('.'));
        return;
    }
    QFile::copy(file, destination);
    if (QFileInfo(destination).isFile()) {
        if (library)
            emit library->databaseAdded(destination);
    } else {
        Notice::tell(QCoreApplication::translate("LibraryManager", "Failed to import Trovella database file."));
    }
}

// A GSAK database: one document, its list named after GSAK's name of the
// database (the folder that holds its sqlite.db3) or, for a file of another
// name, after the file.
void queueGsakDatabase(Library *library, const QString &file)
{
    const QFileInfo fi(file);
    ImportRequest r;
    r.document = fi.absoluteFilePath();
    const bool own = fi.fileName().compare(QLatin1String("sqlite.db3"), Qt::CaseInsensitive) == 0 && !fi.dir().dirName().isEmpty();
    r.listBase = own ? fi.dir().dirName() : fi.completeBaseName();
    r.source = own ? fi.dir().dirName() : fi.fileName();
    // The same database again (as a file or as its folder) refreshes its list, as a pocket query does.
    r.refreshKey = QStringLiteral("gsak:") + (fi.canonicalFilePath().isEmpty() ? fi.absoluteFilePath() : fi.canonicalFilePath());
    queueImport(library, r);
}

void importItemOn(Library *library, const QString &item)
{
    const QFileInfo fi(item);
    DebugInfo::ad(QStringLiteral("importFile: ") + fi.fileName());
    if (fi.isDir()) {
        // A GSAK folder's database that is no file (a pipe, a device) is said, never opened.
        const QString database = QDir(item).filePath(QStringLiteral("sqlite.db3"));
        const RegularFile::Kind kind = RegularFile::kindOf(database);
        if (kind != RegularFile::Kind::Missing && kind != RegularFile::Kind::File) {
            Notice::tell(QCoreApplication::translate("LibraryManager", "Unable to load: ") + fi.fileName() + kLineEnd
                         + RegularFile::problemText(database, kind));
            return;
        }
    }
    if (fi.isDir() && !GsakReader::databaseOf(item).isEmpty()) {
        queueGsakDatabase(library, GsakReader::databaseOf(item));
        return;
    }
    if (fi.isDir()) {
        importFolderOn(library, item);
        return;
    }
    // A named pipe or a device is never opened for the sniff: its reading would wait or never end.
    const QString notAFile = RegularFile::problem(item);
    if (!notAFile.isEmpty()) {
        Notice::tell(QCoreApplication::translate("LibraryManager", "Unable to load: ") + fi.fileName() + kLineEnd
                     + notAFile);
        return;
    }
    const QString type = FileKind::typeText(item);
    const QString kind = FileKind::kind(type);
    if (FileKind::isSQLiteKind(kind) && GsakReader::takenAsGsak(item)) {
        queueGsakDatabase(library, item);
    } else if (FileKind::isXmlKind(kind)) {
        QString document = item;
        ImportRequest r;
        if (fi.fileName().right(3).compare(QLatin1String("loc"), Qt::CaseInsensitive) == 0) {
            document = GPXhelper::ConvertLOCFile(item);
            if (document == item)
                return;   // not converted, and told so: the LOC file holds no wpt to import
        }
        // A file that a LOC conversion wrote (here or by the caller) goes with its folder afterwards.
        const QFileInfo folder(QFileInfo(document).absolutePath());
        static const QRegularExpression conversionFolder(QStringLiteral("^tvloc(-[0-9]+)?$"));
        if (folder.absolutePath() == SpecialFolders::temporary() && conversionFolder.match(folder.fileName()).hasMatch())
            r.removeAfter << folder.absoluteFilePath();
        r.document = document;
        r.listBase = QFileInfo(document).fileName().toLower();
        r.source = fi.fileName();
        queueImport(library, r);
    } else if (FileKind::isZipKind(kind)) {
        importZipOn(library, item);
    } else if (FileKind::isSQLiteKind(kind)) {
        importDatabaseFileOn(library, item);
    } else {
        Notice::tell(QCoreApplication::translate("LibraryManager", "Unsupported File") + kLineEnd + QCoreApplication::translate("LibraryManager", "Detected: ") + type);
    }
}

// A cache's state of "Enabled", "Disabled" or "Archived" by its flags as stored ("True"/"False").
QString statusOf(const QString &available, const QString &archived)
{
    const auto yes = [](const QString &flag) {
        return flag.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || flag == QLatin1String("1");
    };
    if (yes(archived))
        return QStringLiteral("Archived");
    if (!available.isEmpty() && !yes(available))
        return QStringLiteral("Disabled");
    return QStringLiteral("Enabled");
}

// What a refresh changes of a cache: the stored row (`old`, the columns of
// refreshCache's lookup) against the file's (`rec`, before the user's values
// are put back into it). Only what the file carries is compared.
std::vector<ChangeRecord::Change> changesOfRefresh(SqlStatement &old, bool corrected, const DatabaseRecord &rec,
                                                   const QString &code)
{
    using ChangeRecord::What;
    std::vector<ChangeRecord::Change> out;
    const QString name = rec.has(QStringLiteral("name")) ? rec.column(QStringLiteral("name")).toString() : old.text(14);
    const auto add = [&](What what, const QString &before, const QString &after, double amount = 0) {
        ChangeRecord::Change c;
        c.code = code;
        c.name = name;
        c.what = what;
        c.before = before;
        c.after = after;
        c.amount = amount;
        out.push_back(c);
    };
    const auto fileText = [&rec](const char *column) { return rec.column(QLatin1String(column)).toString(); };
    const auto carries = [&rec](const char *column) { return rec.has(QLatin1String(column)); };
    for (const auto &[column, at, what] : {std::tuple{"difficulty", 8, What::Difficulty}, std::tuple{"terrain", 9, What::Terrain}}) {
        if (!carries(column))
            continue;
        const double was = old.text(at).toDouble();
        const double is = rec.column(QLatin1String(column)).toDouble();
        if (std::abs(was - is) > 1e-9)
            add(what, QString::number(was), QString::number(is));
    }
    for (const auto &[column, at, what] : {std::tuple{"size", 10, What::Size}, std::tuple{"type", 11, What::Type},
                                           std::tuple{"name", 14, What::Name}, std::tuple{"owner", 15, What::Owner}})
        if (carries(column) && fileText(column) != old.text(at))
            add(what, old.text(at), fileText(column));
    // The posted coordinates: the stored ones of a cache without a correction, else those kept beside it.
    const QString wasLat = corrected ? old.text(6) : old.text(3);
    const QString wasLon = corrected ? old.text(7) : old.text(4);
    const bool fileCorrected = carries("oldlatitude") && carries("oldlongitude");
    const QString isLat = fileText(fileCorrected ? "oldlatitude" : "latitude");
    const QString isLon = fileText(fileCorrected ? "oldlongitude" : "longitude");
    bool numbers = true;
    const double la1 = wasLat.toDouble(&numbers), lo1 = numbers ? wasLon.toDouble(&numbers) : 0;
    const double la2 = numbers ? isLat.toDouble(&numbers) : 0, lo2 = numbers ? isLon.toDouble(&numbers) : 0;
    if (numbers) {
        const double metres = ChangeRecord::metresBetween(la1, lo1, la2, lo2);
        if (metres >= 0.5)
            add(What::Moved, wasLat + QLatin1Char(' ') + wasLon, isLat + QLatin1Char(' ') + isLon, metres);
    }
    if (carries("available") || carries("archived")) {
        const QString was = statusOf(old.text(12), old.text(13));
        const QString is = statusOf(carries("available") ? fileText("available") : old.text(12),
                                    carries("archived") ? fileText("archived") : old.text(13));
        if (was != is)
            add(What::Status, was, is);
    }
    if ((carries("shortdesc") && fileText("shortdesc") != old.text(16))
        || (carries("longdesc") && fileText("longdesc") != old.text(17)))
        add(What::Description, QString(), QString());
    return out;
}

// A refreshed cache's logs merge with those stored; the logs it did not have
// before are recorded as its change (how many, and the newest one's type).
void refreshLogs(Library &library, ThreadParseGPX &run, const GPXLogs &logs, const QString &code, const QString &name)
{
    QSet<QString> had;
    const QString sql = QStringLiteral("select logid from logs where gcid=?1");
    SqlStatement *ids = library.statements().get(sql);
    if (!ids)
        throw ImportError(QCoreApplication::translate("LibraryManager", "Error: ") + sql + kLineEnd + library.connection().errorMessage());
    ids->bindText(1, code);
    while (ids->next())
        had.insert(ids->text(0));
    ids->reset();
    run.ParseLogs(logs, code, ThreadParseGPX::LogMerge::Merge);
    const qint64 now = countOf(library, QStringLiteral("select count(*) from logs where gcid=?1"), {code},
                               [&] { return QStringLiteral("select count(*) from logs where gcid=") + quoted(code); });
    const qint64 added = now - had.size();
    if (added <= 0)
        return;
    // The newest of the file's logs the library did not hold.
    QString newestDate;
    QString newestType;
    for (const GPXLog &l : logs.logs) {
        if (had.contains(l.id.trimmed()))
            continue;
        const QString date = l.date.trimmed();
        if (newestType.isEmpty() || date > newestDate) {
            newestDate = date;
            newestType = l.type.trimmed();
        }
    }
    ChangeRecord::Change c;
    c.code = code;
    c.name = name;
    c.what = ChangeRecord::What::Logs;
    c.after = newestType;
    c.amount = double(added);
    run.recordChange(c);
}

// How many of the document's caches the library holds already, for the
// duplicate question.
DuplicateQuestion::Known knownOfDocument(Library &library, const QString &document)
{
    DuplicateQuestion::Known known;
    known.file = QFileInfo(document).fileName();
    SqlStatement *held = library.statements().get(QStringLiteral("select 1 from waypoints where gcid=?1 limit 1"));
    QSet<QString> seen;
    const QStringList codes = GsakReader::databaseOf(document).isEmpty() ? PocketQuery::waypointCodes(document)
                                                                          : GsakReader::codesOf(document);
    for (const QString &code : codes) {
        const QString stored = storedCode(code);
        if (code.isEmpty() || seen.contains(stored))
            continue;
        seen.insert(stored);
        ++known.inFile;
        if (held) {
            held->bindText(1, stored);
            if (held->next())
                ++known.inLibrary;
            held->reset();
        }
    }
    return known;
}

// Whether the user locked the cache's data (GSAK's lock, kept in "locked"): no refresh changes it.
bool isLocked(Library &library, const QString &code)
{
    return countOf(library, QStringLiteral("select count(*) from waypoints where gcid=?1 and trim(locked) in ('1','True','true')"),
                   {code}, [&] {
                       return QStringLiteral("select count(*) from waypoints where gcid=") + quoted(code)
                              + QStringLiteral(" and trim(locked) in ('1','True','true')");
                   }) > 0;
}

} // namespace

// "Replace Existing Caches": the cache's row takes what the file says, and
// keeps what is the user's. Its row number and when it came stay; so do its
// memberships, logs and additional waypoints, which are not in this row.
Refresh refreshCache(Library &library, ThreadParseGPX *run, DatabaseRecord &rec, const QString &code)
{
    SqlDatabase *db = &library.connection();
    const QString sql = QStringLiteral(
        "select foundstatus,symbol,corrected,latitude,longitude,usernote,oldlatitude,oldlongitude,difficulty,terrain,"
        "size,type,available,archived,name,owner,shortdesc,longdesc,lastfound,lastdnf from waypoints where gcid=?1 limit 1");
    SqlStatement *old = library.statements().get(sql);
    if (!old)
        throw ImportError(QCoreApplication::translate("LibraryManager", "Error: ") + sql + kLineEnd + db->errorMessage());
    old->bindText(1, code);
    if (!old->next()) {
        old->reset();
        if (db->error())
            throw ImportError(QCoreApplication::translate("LibraryManager", "Error: ") + sql + kLineEnd + db->errorMessage());
        return Refresh::NoSuchCache;
    }
    const QString status = old->text(0);
    const QString symbol = old->text(1);
    const bool corrected = old->integer(2) != 0;
    const QString latitude = old->text(3);
    const QString longitude = old->text(4);
    const QString note = old->text(5);
    const QString ownMoments[2] = {old->text(18), old->text(19)};
    std::vector<ChangeRecord::Change> changes;
    if (run)
        changes = changesOfRefresh(*old, corrected, rec, code);
    old->reset();
    // The user's own newest find and search without a find stay when the file knows only older ones.
    for (int i = 0; i < 2; ++i) {
        const QString column = i == 0 ? QStringLiteral("lastfound") : QStringLiteral("lastdnf");
        if (rec.has(column) && !ownMoments[i].isEmpty() && ownMoments[i] > rec.column(column).toString())
            rec.setColumn(column, ownMoments[i]);
    }
    if (run) {
        run->keepCacheForUndo(code);
        for (const ChangeRecord::Change &c : changes)
            run->recordChange(c);
    }

    // A correction of the user's stays; what the file gives are the posted coordinates.
    if (corrected) {
        const QString latColumn = rec.has(QStringLiteral("oldlatitude")) ? QStringLiteral("oldlatitude") : QStringLiteral("latitude");
        const QString lonColumn = rec.has(QStringLiteral("oldlongitude")) ? QStringLiteral("oldlongitude") : QStringLiteral("longitude");
        const QVariant postedLat = rec.column(latColumn);
        const QVariant postedLon = rec.column(lonColumn);
        rec.setColumn(QStringLiteral("oldlatitude"), postedLat);
        rec.setColumn(QStringLiteral("oldlongitude"), postedLon);
        rec.setColumn(QStringLiteral("latitude"), latitude);
        rec.setColumn(QStringLiteral("longitude"), longitude);
        rec.setColumn(QStringLiteral("corrected"), 1);
    }
    // Found stays found (with its symbol); the file only knows what it was when it was made.
    if (status == QLatin1String("Found") && rec.column(QStringLiteral("foundstatus")).toString() == QLatin1String("Not Found")) {
        rec.setColumn(QStringLiteral("foundstatus"), status);
        rec.setColumn(QStringLiteral("symbol"), symbol);
    }
    // The user's note is the user's: a note in the file fills only an empty one.
    if (!note.isEmpty())
        rec.setColumn(QStringLiteral("usernote"), note);
    if (!library.statements().updateRecord(QStringLiteral("waypoints"), rec, QStringLiteral("gcid"),
                                          {QStringLiteral("waypointid"), QStringLiteral("gcid"), QStringLiteral("addedon")}))
        return Refresh::Failed;
    return Refresh::Done;
}

void queueFolder(Library &library, const QString &folder, const QStringList &removeAfter)
{
    queueFolderOn(&library, folder, removeAfter);
}

void importFile(Library &library, const QString &item) { importItemOn(&library, item); }
void importFolder(Library &library, const QString &folder) { importFolderOn(&library, folder); }
void importZIPFile(Library &library, const QString &archive) { importZipOn(&library, archive); }
void importDBFile(Library &library, const QString &file) { importDatabaseFileOn(&library, file); }

bool listExists(Library &library, const QString &listName)
{
    return countOf(library, QStringLiteral("select count(*) from cachelistkeys where cachelistname=?1"), {listName}, [&] {
               return QStringLiteral("select count(*) from cachelistkeys where cachelistname=") + quoted(listName);
           }) > 0;
}

QString storedCode(const QString &code)
{
    static const char *const kOtherSites[] = {"GC", "OC", "OK", "OP", "OU", "OB", "OZ", "OS",
                                              "OR", "TC", "GA", "TP", "WM", "LC"};
    if (code.size() >= 8)
        return code;
    if (code.size() > 2) {
        const QStringView prefix = QStringView(code).left(2);
        for (const char *site : kOtherSites)
            if (prefix.compare(QLatin1String(site), Qt::CaseInsensitive) == 0)
                return code;
    }
    // "GC" itself, or less, is no code of another site either.
    if (code.left(2).toUpper() == QLatin1String("GC"))
        return code;
    return QStringLiteral("GC") + code.toUpper();
}

Added AddWaypointToLibrary(ThreadParseGPX &run, DatabaseRecord &rec, const GPXLogs *logs)
{
    Library &library = *run.library();
    SqlDatabase *db = &library.connection();
    const QString gcidCol = QStringLiteral("gcid");
    const QString descCol = QStringLiteral("descstring");
    QString code = rec.column(gcidCol).toString();
    QString desc = rec.column(descCol).toString();

    // The code the cache is stored under: a short code in the description is
    // the cache's code, and a short code gets "GC" in front.
    QString normal = code;
    QString normalDesc = desc;
    if (desc.size() < 10 && desc.left(2).toUpper() == QLatin1String("GC"))
        std::swap(normal, normalDesc);
    normal = storedCode(normal);

    // The duplicate check looks at the values as they came, and at the code
    // the cache would be stored under (which a lower-case short code differs from).
    const QString gcCode = QStringLiteral("GC") + code;
    // One look into the index a value: the values as one set would make SQLite
    // build a table of them at every cache.
    const qint64 count = countOf(library,
        QStringLiteral("select exists (select 1 from waypoints where gcid=?1) or exists (select 1 from waypoints where "
                       "gcid=?2) or exists (select 1 from waypoints where gcid=?3) or exists (select 1 from waypoints "
                       "where gcid=?4)"),
        {code, gcCode, desc, normal}, [&] {
            return QStringLiteral("select count(*) from waypoints where gcid=") + quoted(code) + QStringLiteral(" or gcid=")
                   + quoted(gcCode) + QStringLiteral(" or gcid=") + quoted(desc) + QStringLiteral(" or gcid=")
                   + quoted(normal);
        });

    code = normal;
    desc = normalDesc;
    rec.setColumn(gcidCol, code);
    rec.setColumn(descCol, desc);
    if (rec.column(QStringLiteral("name")).toString().isEmpty())
        rec.setColumn(QStringLiteral("name"), desc);

    ThreadParseGPX::LogMerge logMerge = ThreadParseGPX::LogMerge::New;
    if (count > 0) {
        run.metHeldCache();
        // One question per run: its answer holds for the rest of the import.
        DuplicateQuestion::Answer answer = run.duplicateAnswer;
        if (answer == DuplicateQuestion::NotAsked) {
            answer = DuplicateQuestion::ask(knownOfDocument(library, run.doc));
            run.duplicateAnswer = answer;
            if (!run.isRunning())
                return Added::Cancelled;   // the import was stopped meanwhile
        }
        switch (answer) {
        case DuplicateQuestion::CancelImport:
            db->rollback();
            run.cancel();
            return Added::Cancelled;
        case DuplicateQuestion::AddWithNewName: {
            const QString base = code;
            for (int n = 1; n < 100; ++n) {
                code = base + QLatin1Char('-') + QString::number(n);
                if (countOf(library, QStringLiteral("select count(*) from waypoints where gcid=?1"), {code}, [&] {
                        return QStringLiteral("select count(*) from waypoints where gcid=") + quoted(code);
                    }) < 1)
                    break;
            }
            rec.setColumn(gcidCol, code);
            logMerge = ThreadParseGPX::LogMerge::Copy;
            break;
        }
        case DuplicateQuestion::SkipDuplicates:
            return Added::Skipped;
        case DuplicateQuestion::ReplaceExisting:
            if (isLocked(library, code))
                return Added::Locked;
            switch (refreshCache(library, &run, rec, code)) {
            case Refresh::Done:
                if (logs)
                    refreshLogs(library, run, *logs, code, rec.column(QStringLiteral("name")).toString());
                return Added::Refreshed;
            case Refresh::Failed:
                Notice::tell(QCoreApplication::translate("LibraryManager", "Insertion Failed.") + kLineEnd + db->errorMessage());
                return Added::Failed;
            case Refresh::NoSuchCache:
                break;   // the duplicate was found under another form of the code: a new row
            }
            break;
        default:
            break;
        }
    }

    // The row first: logs of a cache that could not be stored would belong to nothing.
    if (!library.statements().insertRecord(QStringLiteral("waypoints"), rec)) {
        Notice::tell(QCoreApplication::translate("LibraryManager", "Insertion Failed.") + kLineEnd + db->errorMessage());
        return Added::Failed;
    }
    if (logs)
        run.ParseLogs(*logs, code, logMerge);
    return Added::Stored;
}
} // namespace LibraryManager

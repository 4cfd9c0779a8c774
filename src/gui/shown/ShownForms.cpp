#include "gui/shown/ShownForms.h"

#include <QCoreApplication>
#include <QBuffer>
#include <QFileInfo>

#include "core/database/CacheListReader.h"
#include "core/library/ThreadParseGPX.h"
#include "core/platform/Notice.h"
#include "workspace/Commands.h"

namespace {
QString notConnectedText() { return QCoreApplication::translate("ShownForms", "The database is not connected."); }
} // namespace

namespace tvDatabase {

const ShownConnection db;

SqlDatabase *ShownConnection::get() const
{
    Library *library = shownLibrary();
    return library ? &library->connection() : nullptr;
}

} // namespace tvDatabase

namespace CacheQueries {

QString listStatement(const QString &listName, const QString &searchText)
{
    if (Library *library = shownLibrary())
        return listStatement(*library, listName, searchText);
    Notice::tell(notConnectedText());
    return QString();
}

std::unique_ptr<CacheRows> listRows(const QString &listName, const QString &searchText, bool &built)
{
    if (Library *library = shownLibrary())
        return listRows(*library, listName, searchText, built);
    built = false;
    Notice::tell(notConnectedText());
    return nullptr;
}

std::unique_ptr<CacheRows> rowsAmong(const QString &statement, const QStringList &codes)
{
    Library *library = shownLibrary();
    return library ? rowsAmong(*library, statement, codes) : nullptr;
}

bool tellDamage()
{
    Library *library = shownLibrary();
    return library && tellDamage(*library);
}

std::vector<QByteArray> rowTexts(qint64 rowid, const QStringList &columns)
{
    if (Library *library = shownLibrary())
        return rowTexts(*library, rowid, columns);
    return {};
}

QByteArray libraryStamp()
{
    Library *library = shownLibrary();
    return library ? libraryStamp(*library) : QByteArray();
}

std::unique_ptr<CacheRows> exportRows(const QString &listName, QString &statement, QString &reason)
{
    if (Library *library = shownLibrary())
        return exportRows(*library, listName, statement, reason);
    // As the list's statement says it, with no statement made.
    Notice::tell(notConnectedText());
    statement.clear();
    reason = notConnectedText();
    return nullptr;
}

std::optional<qint64> listSize(const QString &listName)
{
    if (Library *library = shownLibrary())
        return listSize(*library, listName);
    return std::nullopt;
}

std::optional<std::vector<Cache>> cacheRows(const QString &code)
{
    if (Library *library = shownLibrary())
        return cacheRows(*library, code);
    return std::nullopt;
}

std::optional<Descriptions> descriptions(const QString &code)
{
    if (Library *library = shownLibrary())
        return descriptions(*library, code);
    return std::nullopt;
}

std::optional<Cache> details(const QString &code)
{
    if (Library *library = shownLibrary())
        return details(*library, code);
    return std::nullopt;
}

std::optional<std::vector<Log>> detailLogs(const QString &code)
{
    if (Library *library = shownLibrary())
        return detailLogs(*library, code);
    return std::nullopt;
}

std::optional<std::vector<Log>> viewerLogs(const QString &code, LogFilter filter)
{
    if (Library *library = shownLibrary())
        return viewerLogs(*library, code, filter);
    return std::nullopt;
}

std::optional<std::vector<Log>> exportLogs(const QString &code)
{
    if (Library *library = shownLibrary())
        return exportLogs(*library, code);
    return std::nullopt;
}

std::optional<std::vector<ChildWaypoint>> childWaypoints(const QString &code)
{
    if (Library *library = shownLibrary())
        return childWaypoints(*library, code);
    return std::nullopt;
}

std::optional<std::vector<CacheAttribute>> attributes(const QString &code)
{
    if (Library *library = shownLibrary())
        return attributes(*library, code);
    return std::nullopt;
}

std::optional<std::vector<TravelBug>> travelBugs(const QString &code)
{
    if (Library *library = shownLibrary())
        return travelBugs(*library, code);
    return std::nullopt;
}

bool positions(const QStringList &codes, std::vector<std::optional<Position>> &out)
{
    if (Library *library = shownLibrary())
        return positions(*library, codes, out);
    out.clear();
    return false;
}

std::optional<Position> lookupPosition(const QString &code)
{
    if (Library *library = shownLibrary())
        return lookupPosition(*library, code);
    return std::nullopt;
}

std::optional<std::vector<PlacedCache>> allPositions()
{
    if (Library *library = shownLibrary())
        return allPositions(*library);
    return std::nullopt;
}

QString nameOf(const QString &code)
{
    Library *library = shownLibrary();
    return library ? nameOf(*library, code) : QString();
}

std::optional<QStringList> editorChoices(const QString &column)
{
    if (Library *library = shownLibrary())
        return editorChoices(*library, column);
    return std::nullopt;
}

std::optional<QStringList> ruleValues(const QString &column)
{
    if (Library *library = shownLibrary())
        return ruleValues(*library, column);
    Notice::tell(QCoreApplication::translate("ShownForms", "Query Failed\nselect distinct %1 from waypoints\n%2")
                     .arg(column, notConnectedText()));
    return std::nullopt;
}

} // namespace CacheQueries

namespace DatabaseFiles {

bool isOpen(const QString &name)
{
    Library *library = shownLibrary();
    return library && isOpen(*library, name);
}

void closeOpen()
{
    if (Library *library = shownLibrary()) {
        closeOpen(*library);
        return;
    }
    CacheListReader::stopAll();
}

} // namespace DatabaseFiles

namespace ListColumns {

std::shared_ptr<const PerCache> perCache(Counted what)
{
    std::shared_ptr<const PerCache> out;
    if (Library *library = shownLibrary())
        out = perCache(library->connection(), what);
    return out ? out : std::make_shared<const PerCache>();
}

} // namespace ListColumns

namespace tvDatabase {

void libraryDamaged(const QString &reason)
{
    if (Library *library = shownLibrary())
        library->damaged(reason);
}

void closeDB()
{
    Library *library = shownLibrary();
    if (!library) {
        CacheListReader::stopAll();
        return;
    }
    closeDB(*library);
    shownWorkspace().show(nullptr);
}

bool isReadOnly()
{
    const Library *library = shownLibrary();
    return library && library->isReadOnly();
}

bool saveChanges(const QString &context, const QString &giveUp, bool giveUpLoses)
{
    Library *library = shownLibrary();
    return !library || saveChanges(*library, context, giveUp, giveUpLoses);
}

QuitSave saveForQuit()
{
    Library *library = shownLibrary();
    return library ? saveForQuit(*library) : QuitSave::Saved;
}

bool saveChangesQuietly()
{
    Library *library = shownLibrary();
    return !library || saveChangesQuietly(*library);
}

bool sqlQuery(const QString &sql)
{
    if (Library *library = shownLibrary())
        return sqlQuery(*library, sql);
    Notice::tell(QCoreApplication::translate("ShownForms", "Database Error:\n%1\n%2").arg(sql, notConnectedText()));
    return false;
}

void UpdateDatabase()
{
    if (Library *library = shownLibrary())
        UpdateDatabase(*library);
}

std::optional<int> getNewWaypointID()
{
    if (Library *library = shownLibrary())
        return getNewWaypointID(*library);
    Notice::tell(notConnectedText());
    return std::nullopt;
}

bool DatabaseCleanup(bool userAsked, bool emptyRatings)
{
    Library *library = shownLibrary();
    return library && DatabaseCleanup(*library, userAsked, emptyRatings);
}

QString buildQuery(const QString &listName, const QString &searchText, const QString &extraColumns)
{
    if (Library *library = shownLibrary())
        return buildQuery(*library, listName, searchText, extraColumns);
    Notice::tell(notConnectedText());
    return QString();
}

QString getField(const QString &code, const QString &column)
{
    Library *library = shownLibrary();
    return library ? getField(*library, code, column) : QString();
}

QString listingUrl(const QString &code)
{
    Library *library = shownLibrary();
    return library ? listingUrl(*library, code) : QString();
}

QString convertStrFormat(const QString &value, const QString &kind)
{
    const Library *library = shownLibrary();
    return library ? convertStrFormat(*library, value, kind)
                   : convertStrFormat(value, kind, LibrarySettings().coordFormat);
}

} // namespace tvDatabase

namespace UserWaypoints {

QString newCode(const QString &parent, int kind)
{
    Library *library = shownLibrary();
    return library ? newCode(library->connection(), parent, kind) : QString();
}

bool add(const QString &parent, Edits::Waypoint waypoint, QString *code)
{
    Library *library = shownLibrary();
    return library && add(*library, parent, std::move(waypoint), code);
}

bool edit(const QString &parent, qint64 row, Edits::Waypoint waypoint)
{
    Library *library = shownLibrary();
    return library && edit(*library, parent, row, std::move(waypoint));
}

bool remove(const QString &parent, qint64 row)
{
    Library *library = shownLibrary();
    return library && remove(*library, parent, row);
}

} // namespace UserWaypoints

namespace ExportQueries {

bool markExported(const QList<qint64> &ids, const QDateTime &when)
{
    if (Library *library = shownLibrary())
        return markExported(library->connection(), ids, when);
    return ids.isEmpty();
}

} // namespace ExportQueries

namespace FieldNotes {

Summary apply(const QList<Note> &notes, const QDateTime &now)
{
    if (Library *library = shownLibrary())
        return apply(*library, notes, now);
    Notice::tell(notConnectedText());
    return Summary();
}

std::optional<Summary> readFile(const QString &path, const QDateTime &now, QString *error)
{
    if (Library *library = shownLibrary())
        return readFile(*library, path, now, error);
    if (error)
        *error = notConnectedText();
    return std::nullopt;
}

std::optional<Summary> read(QFile &file, const QString &path, const QDateTime &now, QString *error)
{
    if (Library *library = shownLibrary())
        return read(*library, file, path, now, error);
    if (error)
        *error = notConnectedText();
    return std::nullopt;
}

} // namespace FieldNotes

namespace GarminDrive {

namespace {
SendResult notConnected()
{
    SendResult result;
    result.reason = notConnectedText();
    return result;
}
} // namespace


std::optional<FieldNotes::Summary> readFieldNotes(const Device &device, const QString &file, const QDateTime &now, QString *error)
{
    if (Library *library = shownLibrary())
        return readFieldNotes(*library, device, file, now, error);
    if (error)
        *error = notConnectedText();
    return std::nullopt;
}

SendResult send(const Device &device, const GpxWriter::Options &gpx, const QString &name, const QDateTime &now)
{
    if (Library *library = shownLibrary())
        return send(*library, device, gpx, name, now);
    return notConnected();
}

SendResult sendGgz(const Device &device, const GpxWriter::Options &gpx, const QString &name, const QDateTime &now)
{
    if (Library *library = shownLibrary())
        return sendGgz(*library, device, gpx, name, now);
    return notConnected();
}

} // namespace GarminDrive

namespace GPXhelper {

bool WriteGPX(QIODevice *out, const QString &listName, int limit, bool stripGC, bool longName, bool withLogs)
{
    if (Library *library = shownLibrary())
        return WriteGPX(*library, out, listName, limit, stripGC, longName, withLogs);
    return false;
}

QDomDocument GenerateGPX(const QString &listName, int limit, bool stripGC, bool longName, bool withLogs)
{
    if (Library *library = shownLibrary())
        return GenerateGPX(*library, listName, limit, stripGC, longName, withLogs);
    return QDomDocument();
}

} // namespace GPXhelper

namespace GPXhelper {

void ImportGPXFile(const QString &folder)
{
    if (Library *library = shownLibrary()) {
        ImportGPXFile(*library, folder);
        return;
    }
    const QFileInfo fi(folder);
    if (fi.isDir())
        LibraryManager::queueFolder(folder);
    else if (!fi.exists())
        Notice::tell(QCoreApplication::translate("ShownForms", "Failed to ImportGPXFile"));
}

} // namespace GPXhelper

namespace LibraryManager {

namespace {
void tellNotConnected() { Notice::tell(notConnectedText()); }
} // namespace

ThreadParseGPX *importThread()
{
    Library *library = shownLibrary();
    return library ? ThreadParseGPX::of(*library) : nullptr;
}

void importFile(const QString &item)
{
    if (Library *library = shownLibrary())
        Commands::queueImport(*library, item);
    else
        tellNotConnected();
}

void queueFolder(const QString &folder, const QStringList &removeAfter)
{
    if (Library *library = shownLibrary())
        queueFolder(*library, folder, removeAfter);
    else
        tellNotConnected();
}

bool listExists(const QString &listName)
{
    Library *library = shownLibrary();
    return library && listExists(*library, listName);
}

bool createPlaylist(const QString &name, bool smart, bool liveupdate, const QString &XMLdescription)
{
    if (Library *library = shownLibrary())
        return createPlaylist(*library, name, smart, liveupdate, XMLdescription);
    tellNotConnected();
    return false;
}

bool createPlaylist(const QString &name) { return createPlaylist(name, false, false, QString()); }

QString AutoAddList(const QString &fileName)
{
    Library *library = shownLibrary();
    return library ? AutoAddList(*library, fileName) : QString();
}

void AddNewPlaylist()
{
    if (Library *library = shownLibrary())
        AddNewPlaylist(*library);
}

void EditPlayName(const QString &oldName, QString &newName)
{
    if (Library *library = shownLibrary()) {
        EditPlayName(*library, oldName, newName);
        return;
    }
    newName.remove(QLatin1Char('\''));
}

bool RemovePlaylist(const QString &name)
{
    if (Library *library = shownLibrary())
        return RemovePlaylist(*library, name);
    return false;
}

std::optional<std::vector<ListName>> listNames()
{
    if (Library *library = shownLibrary())
        return listNames(*library);
    return std::nullopt;
}

bool nameTakenByAnother(const QString &name, const QString &exceptName)
{
    Library *library = shownLibrary();
    return library && nameTakenByAnother(*library, name, exceptName);
}

bool addToList(const QStringList &codes, const QString &listName)
{
    Library *library = shownLibrary();
    return library && addToList(*library, codes, listName);
}

bool removeCaches(const QStringList &codes, const QString &listName)
{
    Library *library = shownLibrary();
    return library && removeCaches(*library, codes, listName);
}

void AddWaypointToPlaylist(const QString &code, const QString &listName)
{
    if (Library *library = shownLibrary())
        AddWaypointToPlaylist(*library, code, listName);
}

bool RemoveCoord(const QString &code, const QString &listName)
{
    if (Library *library = shownLibrary())
        return RemoveCoord(*library, code, listName);
    return false;
}

std::optional<Cache> FindWayPoint(const QString &code)
{
    if (Library *library = shownLibrary())
        return FindWayPoint(*library, code);
    return std::nullopt;
}

} // namespace LibraryManager

namespace DrawnArea {

QString createList(const QString &text)
{
    Library *library = shownLibrary();
    return library ? createList(*library, text) : QString();
}

QString createList(const QString &text, const QString &name)
{
    Library *library = shownLibrary();
    return library ? createList(*library, text, name) : QString();
}

} // namespace DrawnArea

namespace SmartListManager {

QString createSmartList(const QString &description, bool liveUpdate)
{
    Library *library = shownLibrary();
    return library ? createSmartList(*library, description, liveUpdate) : QString();
}

QString freeSmartListName()
{
    Library *library = shownLibrary();
    return library ? freeSmartListName(*library) : QString();
}

QString listNameRefusal(const QString &name, const QString &exceptName)
{
    Library *library = shownLibrary();
    return library ? listNameRefusal(*library, name, exceptName) : QCoreApplication::translate("ShownForms", "No library is open.");
}

QString createNamedSmartList(const QString &name, const QString &description, bool liveUpdate)
{
    Library *library = shownLibrary();
    return library ? createNamedSmartList(*library, name, description, liveUpdate) : QString();
}

QString GetXMLDesc(const QString &name)
{
    if (Library *library = shownLibrary())
        return GetXMLDesc(library->connection(), name);
    Notice::tell(QCoreApplication::translate("ShownForms", "Failed to fetch smartcachelist description."));
    return QString();
}

void UpdateSmartCachelist(const QString &name, const QString &description)
{
    if (Library *library = shownLibrary())
        UpdateSmartCachelist(library->connection(), name, description);
    else
        Notice::tell(QCoreApplication::translate("ShownForms", "Unable to update SmartCacheList: Failed to find existing."));
}

} // namespace SmartListManager

#include "core/smartlists/SmartListManager.h"

#include <QCoreApplication>

#include "core/Library.h"
#include "core/database/tvDatabase.h"
#include "core/library/LibraryManager.h"
#include "core/platform/Notice.h"

// A smart list's description read as its statement (CreateSmartSQL), and the
// rules as the editor holds them, live with the list queries, in
// database/SmartSql.

namespace SmartListManager {

// ---------------------------------------------------------------- creating and editing

QString createSmartList(Library &library, const QString &description, bool liveUpdate)
{
    const QString base = QStringLiteral("New Smart Cachelist");
    QString name = base;
    bool made = LibraryManager::createPlaylist(library, name, true, liveUpdate, description);
    for (int n = 1; !made; ++n) {
        // A failed lookup has been reported (and ends the program): no further names then.
        if (library.connection().error())
            return QString();
        name = base + QLatin1Char('-') + QString::number(n);
        made = LibraryManager::createPlaylist(library, name, true, liveUpdate, description);
    }
    emit library.listsChanged();
    return name;
}

QString freeSmartListName(Library &library)
{
    const QString base = QStringLiteral("New Smart Cachelist");
    QString name = base;
    for (int n = 1; LibraryManager::nameTakenByAnother(library, name, QString()); ++n) {
        if (library.connection().error())
            return QString();
        name = base + QLatin1Char('-') + QString::number(n);
    }
    return name;
}

QString listNameRefusal(Library &library, const QString &name, const QString &exceptName)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QCoreApplication::translate("SmartListManager", "A cache list needs a name.");
    if (trimmed.compare(QLatin1String("All"), Qt::CaseInsensitive) == 0)
        return QCoreApplication::translate("SmartListManager", "The name \"All\" stands for the whole library. Please choose another name.");
    if (trimmed.compare(exceptName, Qt::CaseInsensitive) != 0
        && LibraryManager::nameTakenByAnother(library, trimmed, exceptName))
        return QCoreApplication::translate("SmartListManager",
                                           "There is already a cache list named \"%1\". Please choose another name.")
            .arg(trimmed);
    return QString();
}

QString createNamedSmartList(Library &library, const QString &name, const QString &description, bool liveUpdate)
{
    const QString trimmed = name.trimmed();
    if (!listNameRefusal(library, trimmed).isEmpty()
        || !LibraryManager::createPlaylist(library, trimmed, true, liveUpdate, description))
        return QString();
    emit library.listsChanged();
    return trimmed;
}

QString GetXMLDesc(SqlDatabase &db, const QString &name)
{
    const QString sql = QStringLiteral("select XMLdescription from cacheListKeys where cachelistname='")
                        + tvDatabase::escapeSQL(name) + QLatin1Char('\'');
    std::unique_ptr<RecordSet> rs = db.select(sql);
    if (db.error()) {
        Notice::tell(QCoreApplication::translate("SmartListManager", "Failed to fetch smartcachelist description."));
        return QString();
    }
    return rs->eof() ? QString() : rs->field(QStringLiteral("XMLdescription"));
}

void UpdateSmartCachelist(SqlDatabase &connection, const QString &name, const QString &description)
{
    const QString sql = QStringLiteral("select * from cacheListKeys where cachelistname='")
                        + tvDatabase::escapeSQL(name) + QLatin1Char('\'');
    SqlDatabase *db = &connection;
    std::unique_ptr<RecordSet> rs = db->select(sql);
    if (db->error() || rs->eof()) {
        Notice::tell(QCoreApplication::translate("SmartListManager", "Unable to update SmartCacheList: Failed to find existing."));
        return;
    }
    const qint64 key = rs->value(QStringLiteral("cachekeyid")).toLongLong();
    DatabaseRecord rec;
    rec.setColumn(QStringLiteral("cachekeyid"), key);
    rec.setColumn(QStringLiteral("cachelistname"), rs->value(QStringLiteral("cachelistname")));
    rec.setColumn(QStringLiteral("smart"), rs->value(QStringLiteral("smart")));
    rec.setColumn(QStringLiteral("liveupdate"), rs->value(QStringLiteral("liveupdate")));
    rec.setColumn(QStringLiteral("XMLdescription"), description);
    rs.reset();

    // The row is deleted by its key and inserted again; when the insert fails
    // the delete is undone, so the list never disappears. Changes of others
    // still waiting for a commit are kept: a savepoint undoes only ours.
    const bool pending = db->inTransaction();
    const QString savepoint = QStringLiteral("smartlist_update");
    if (pending)
        db->execute(QStringLiteral("savepoint ") + savepoint);
    db->execute(QStringLiteral("delete from cachelistkeys where cachekeyid=") + QString::number(key));
    if (db->error())
        Notice::tell(QCoreApplication::translate("SmartListManager", "Failed to remove old cachelist (beofre inserting the new one"));
    db->insertRecord(QStringLiteral("cacheListKeys"), rec);
    const bool failed = db->error();
    if (failed)
        Notice::tell(QCoreApplication::translate("SmartListManager", "Failed to update record (Smart Cachelist"));
    if (pending) {
        if (failed)
            db->execute(QStringLiteral("rollback to ") + savepoint);
        db->execute(QStringLiteral("release ") + savepoint);
    } else if (failed) {
        db->rollback();
    }
}
} // namespace SmartListManager

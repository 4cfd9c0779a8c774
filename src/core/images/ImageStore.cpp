#include "core/images/ImageStore.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

#include "core/platform/CheckedFile.h"
#include "core/platform/SqlDatabase.h"

namespace {

const char *const kIndexName = "index.sqlite";

QString stamp(const QDateTime &when) { return when.toUTC().toString(Qt::ISODateWithMs); }
QDateTime when(const QString &stamp) { return QDateTime::fromString(stamp, Qt::ISODateWithMs); }

bool isHex(const QString &name)
{
    for (const QChar c : name)
        if (!c.isDigit() && !(c >= QLatin1Char('a') && c <= QLatin1Char('f')))
            return false;
    return !name.isEmpty();
}

} // namespace

QString ImageStore::folderOf(const QString &libraryPath)
{
    return QFileInfo(libraryPath).absoluteFilePath() + QStringLiteral(".images");
}

ImageStore::ImageStore(const QString &folder) : m_folder(QDir::cleanPath(folder)) {}

ImageStore::~ImageStore() = default;

QString ImageStore::pathOf(const QString &relative) const
{
    return m_folder + QLatin1Char('/') + relative;
}

SqlDatabase *ImageStore::index(bool make, QString *problem)
{
    if (m_db && m_db->isConnected())
        return m_db.get();
    const QString file = pathOf(QLatin1String(kIndexName));
    const bool there = QFileInfo(file).isFile();
    if (!there && !make)
        return nullptr;
    if (!there && !QDir().mkpath(m_folder)) {
        if (problem)
            *problem = QCoreApplication::translate("ImageStore", "The folder %1 cannot be made.").arg(QDir::toNativeSeparators(m_folder));
        return nullptr;
    }
    auto db = std::make_unique<SqlDatabase>();
    db->setDatabaseFile(file);
    const bool open = there ? db->connect() : db->createDatabaseFile();
    QString error;
    if (!open
        || !db->executeEach({QStringLiteral("create table if not exists images(address text primary key, file text not null, "
                                            "bytes integer not null, type text not null, width integer not null, "
                                            "height integer not null, fetched text not null, lastused text not null)"),
                             QStringLiteral("create index if not exists images_lastused on images(lastused)"),
                             QStringLiteral("create index if not exists images_file on images(file)")},
                            &error)
        || !db->commit()) {
        if (problem)
            *problem = QCoreApplication::translate("ImageStore", "The image store %1 cannot be opened: %2")
                           .arg(QDir::toNativeSeparators(file), error.isEmpty() ? db->errorMessage() : error);
        return nullptr;
    }
    // The index of a cache: a commit need not wait for the disk (the log is
    // synced at its checkpoints). A power cut may forget the last images kept,
    // never keep a row of a file that is not whole: each file is synced and in
    // place before its row is written.
    m_db = std::move(db);
    sqlite3_exec(m_db->handle(), "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    return m_db.get();
}

std::optional<ImageStore::Kept> ImageStore::find(const QString &address)
{
    SqlDatabase *db = index(false);
    if (!db)
        return std::nullopt;
    auto q = db->prepare(QStringLiteral("select file,bytes,type,width,height,fetched,lastused from images where address=?1"));
    if (!q || !q->isValid())
        return std::nullopt;
    q->bindText(1, address);
    if (!q->next())
        return std::nullopt;
    Kept k;
    k.address = address;
    k.file = pathOf(q->text(0));
    k.bytes = q->integer(1);
    k.type = q->text(2);
    k.width = int(q->integer(3));
    k.height = int(q->integer(4));
    k.fetched = when(q->text(5));
    k.lastUsed = when(q->text(6));
    const QFileInfo file(k.file);
    if (!file.isFile() || file.size() != k.bytes)
        return std::nullopt;
    return k;
}

void ImageStore::used(const QStringList &addresses, const QDateTime &now)
{
    SqlDatabase *db = index(false);
    if (!db || addresses.isEmpty())
        return;
    auto q = db->prepare(QStringLiteral("update images set lastused=?1 where address=?2"));
    if (!q || !q->isValid())
        return;
    for (const QString &a : addresses) {
        q->bindText(1, stamp(now));
        q->bindText(2, a);
        q->exec();
    }
    db->commit();
}

bool ImageStore::keep(const QString &address, const QByteArray &bytes, const ImageCheck::Facts &facts,
                      const QDateTime &now, QString *problem)
{
    QString ignored;
    QString &why = problem ? *problem : ignored;
    SqlDatabase *db = index(true, &why);
    if (!db)
        return false;
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    const QString relative = hash.left(2) + QLatin1Char('/') + hash + ImageCheck::endingOf(facts.type);
    const QString file = pathOf(relative);
    const QFileInfo there(file);
    const bool named = fileIsNamed(*db, relative);   // by another address already
    if (!(there.isFile() && there.size() == bytes.size())) {
        if (!QDir().mkpath(pathOf(hash.left(2)))) {
            why = QCoreApplication::translate("ImageStore", "The folder %1 cannot be made.").arg(QDir::toNativeSeparators(pathOf(hash.left(2))));
            return false;
        }
        QString reason;
        if (!CheckedFile::save(file, bytes, &reason)) {
            why = QCoreApplication::translate("ImageStore", "The image cannot be kept in %1: %2").arg(QDir::toNativeSeparators(m_folder), reason);
            return false;
        }
    }
    // The file it named before, when it named another.
    QString before;
    if (auto q = db->prepare(QStringLiteral("select file from images where address=?1")); q && q->isValid()) {
        q->bindText(1, address);
        if (q->next())
            before = q->text(0);
    }
    auto q = db->prepare(QStringLiteral("insert or replace into images(address,file,bytes,type,width,height,fetched,lastused) "
                                        "values(?1,?2,?3,?4,?5,?6,?7,?7)"));
    if (!q || !q->isValid()) {
        why = db->errorMessage();
        return false;
    }
    q->bindText(1, address);
    q->bindText(2, relative);
    q->bindInt(3, bytes.size());
    q->bindText(4, facts.type);
    q->bindInt(5, facts.width);
    q->bindInt(6, facts.height);
    q->bindText(7, stamp(now));
    if (!q->exec() || !db->commit()) {
        why = QCoreApplication::translate("ImageStore", "The image store cannot be written: %1").arg(db->errorMessage());
        db->rollback();
        return false;
    }
    q.reset();
    if (m_knownSize >= 0 && !named && before != relative)
        m_knownSize += bytes.size();
    if (!before.isEmpty() && before != relative && !fileIsNamed(*db, before)) {
        const qint64 gone = QFileInfo(pathOf(before)).size();
        if (QFile::remove(pathOf(before)) && m_knownSize >= 0)
            m_knownSize -= gone;
    }
    trim(address);
    return true;
}

bool ImageStore::dropRow(const QString &address)
{
    SqlDatabase *db = index(false);
    if (!db)
        return false;
    QString file;
    if (auto q = db->prepare(QStringLiteral("select file from images where address=?1")); q && q->isValid()) {
        q->bindText(1, address);
        if (q->next())
            file = q->text(0);
    }
    auto del = db->prepare(QStringLiteral("delete from images where address=?1"));
    if (!del || !del->isValid())
        return false;
    del->bindText(1, address);
    if (!del->exec() || !db->commit())
        return false;
    del.reset();
    if (!file.isEmpty() && !fileIsNamed(*db, file)) {
        const qint64 gone = QFileInfo(pathOf(file)).size();
        if (QFile::remove(pathOf(file)) && m_knownSize >= 0)
            m_knownSize -= gone;
    }
    return true;
}

bool ImageStore::fileIsNamed(SqlDatabase &db, const QString &relative)
{
    auto q = db.prepare(QStringLiteral("select 1 from images where file=?1 limit 1"));
    if (!q || !q->isValid())
        return false;
    q->bindText(1, relative);
    return q->next();
}

qint64 ImageStore::knownSize()
{
    if (m_knownSize < 0)
        m_knownSize = size();
    return m_knownSize;
}

qint64 ImageStore::size()
{
    SqlDatabase *db = index(false);
    if (!db)
        return 0;
    auto q = db->prepare(QStringLiteral("select coalesce(sum(bytes),0) from (select max(bytes) as bytes from images group by file)"));
    return q && q->isValid() && q->next() ? q->integer(0) : 0;
}

int ImageStore::count()
{
    SqlDatabase *db = index(false);
    if (!db)
        return 0;
    auto q = db->prepare(QStringLiteral("select count(*) from images"));
    return q && q->isValid() && q->next() ? int(q->integer(0)) : 0;
}

int ImageStore::trim(const QString &spare)
{
    if (m_cap <= 0)
        return 0;
    int dropped = 0;
    while (knownSize() > m_cap) {
        SqlDatabase *db = index(false);
        if (!db)
            break;
        auto q = db->prepare(QStringLiteral("select address from images where address<>?1 order by lastused, fetched limit 1"));
        if (!q || !q->isValid())
            break;
        q->bindText(1, spare);
        if (!q->next())
            break;
        const QString oldest = q->text(0);
        q.reset();
        if (!dropRow(oldest))
            break;
        ++dropped;
    }
    return dropped;
}

bool ImageStore::empty(QString *problem)
{
    QStringList files;
    if (SqlDatabase *db = index(false)) {
        if (auto q = db->prepare(QStringLiteral("select distinct file from images")); q && q->isValid())
            while (q->next())
                files << q->text(0);
    }
    if (m_db)
        m_db->close();
    m_db.reset();
    m_knownSize = -1;
    QStringList left;
    const auto remove = [&left](const QString &path) {
        if (QFileInfo(path).exists() || QFileInfo(path).isSymLink())
            if (!QFile::remove(path))
                left << path;
    };
    for (const QString &f : files)
        remove(pathOf(f));
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        remove(pathOf(QLatin1String(kIndexName) + QLatin1String(suffix)));
    // What a write cut short left in the store's own sub-folders (two hex
    // digits each); a link there is removed, never followed.
    const QDir dir(m_folder);
    for (const QString &sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden)) {
        if (sub.size() != 2 || !isHex(sub))
            continue;
        QDir inside(pathOf(sub));
        for (const QString &f : inside.entryList(QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot))
            remove(inside.filePath(f));
        dir.rmdir(sub);
    }
    QDir().rmdir(m_folder);
    if (!left.isEmpty()) {
        if (problem)
            *problem = QCoreApplication::translate("ImageStore", "Files of the image store could not be removed (%1), among them %2.")
                           .arg(left.size())
                           .arg(QDir::toNativeSeparators(left.first()));
        return false;
    }
    return true;
}

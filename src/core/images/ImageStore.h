#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "core/images/ImageCheck.h"

class SqlDatabase;

// The images of a library's listings kept on this machine: a folder beside
// the library ("<library file>.images") holding each image once, named by its
// content (SHA-256), and a small SQLite file of its own in that folder
// ("index.sqlite") saying which address gave which file, its size, kind,
// width and height, when it was fetched and when last shown. The library's
// own file is never touched: the store is a cache of what the listings name,
// not the user's data, and may be emptied at any time.
//
// Nothing is made before the first image is kept: reading a store that is not
// there finds nothing. A file is written under a temporary name and renamed,
// so a store never holds half an image; a row names a file only once the file
// is whole. A size cap drops the images shown least recently first.
//
// One object is used on one thread; two (the window and trovella-cli) may
// work on one store at once.
class ImageStore {
public:
    struct Kept {
        QString address;
        QString file;        // the image's file, its whole path
        qint64 bytes = 0;
        QString type;        // as ImageCheck names it ("png", "jpeg", ...)
        int width = 0, height = 0;
        QDateTime fetched, lastUsed;   // UTC
    };

    // The store of the library file `libraryPath`.
    static QString folderOf(const QString &libraryPath);

    explicit ImageStore(const QString &folder);
    ~ImageStore();
    ImageStore(const ImageStore &) = delete;
    ImageStore &operator=(const ImageStore &) = delete;

    QString folder() const { return m_folder; }

    // The kept image of `address`, when its file is there.
    std::optional<Kept> find(const QString &address);
    bool holds(const QString &address) { return find(address).has_value(); }
    // Marks the addresses' images shown at `now` (the cap drops the least recently shown first).
    void used(const QStringList &addresses, const QDateTime &now);

    // Keeps `bytes` (checked already: `facts`) as the image of `address`,
    // fetched at `now`; then drops the least recently shown images while the
    // store is over its cap (never the one just kept). False, the reason in
    // `problem`, when the folder or the index cannot be written; nothing of
    // it is then kept.
    bool keep(const QString &address, const QByteArray &bytes, const ImageCheck::Facts &facts, const QDateTime &now,
              QString *problem);

    // The bytes of the images kept (each file once) and the number of addresses.
    qint64 size();
    int count();
    // Drops every image and the index; the folder goes when nothing else is in
    // it. False, the reason in `problem`, when a file could not be removed.
    bool empty(QString *problem);

    // The most bytes the store keeps (0: no cap). Lowering it does not drop
    // anything until trim() or the next keep().
    void setCap(qint64 bytes) { m_cap = bytes; }
    qint64 cap() const { return m_cap; }
    // Drops the images shown least recently, beside `spare`, until the store is
    // within its cap; the number of addresses dropped.
    int trim(const QString &spare = QString());

private:
    // The index, opened (and, when `make`, made) on first use; null when there is none.
    SqlDatabase *index(bool make, QString *problem = nullptr);
    bool dropRow(const QString &address);
    // The size as this object last counted it and followed its own changes
    // since (the cap's measure: counted once, not at every image kept).
    qint64 knownSize();
    bool fileIsNamed(SqlDatabase &db, const QString &relative);
    QString pathOf(const QString &relative) const;

    QString m_folder;
    qint64 m_cap = 0;
    qint64 m_knownSize = -1;   // -1: not counted yet
    std::unique_ptr<SqlDatabase> m_db;
};

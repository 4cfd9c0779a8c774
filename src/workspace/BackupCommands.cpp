#include "BackupCommands.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include "core/Library.h"
#include "core/database/LibraryBackup.h"

namespace BackupCommands {

QString offeredName(const Library &library, const QDate &day)
{
    const QFileInfo fi(library.path());
    const QString suffix = fi.suffix().isEmpty() ? QString() : QLatin1Char('.') + fi.suffix();
    return fi.completeBaseName() + QLatin1String(" backup ") + day.toString(Qt::ISODate) + suffix;
}

Outcome backUp(Library &library, const QString &file)
{
    const LibraryBackup::Result r = LibraryBackup::write(library.connection(), file);
    if (!r.ok)
        return Outcome::failure(r.problem);
    return Outcome::doneWith(QCoreApplication::translate("BackupCommands", "The library was backed up to %1 (%2).")
                                 .arg(QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()),
                                      QLocale::c().formattedDataSize(r.bytes)));
}

} // namespace BackupCommands

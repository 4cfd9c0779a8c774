#include "BackupCommands.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include "core/Library.h"
#include "workspace/ImageCommands.h"

namespace BackupCommands {

QString offeredName(const Library &library, const QDate &day)
{
    const QFileInfo fi(library.path());
    const QString suffix = fi.suffix().isEmpty() ? QString() : QLatin1Char('.') + fi.suffix();
    return fi.completeBaseName() + QLatin1String(" backup ") + day.toString(Qt::ISODate) + suffix;
}

Outcome backUp(Library &library, const QString &file, const LibraryBackup::Steps &steps)
{
    return backedUp(file, LibraryBackup::write(library.connection(), file, steps), ImageCommands::notInTheBackup(library));
}

Outcome backedUp(const QString &file, const LibraryBackup::Result &r, const QString &imagesNote)
{
    if (r.cancelled)
        return Outcome();
    if (!r.ok)
        return Outcome::failure(r.problem);
    return Outcome::doneWith(QCoreApplication::translate("BackupCommands", "The library was backed up to %1 (%2).")
                                 .arg(QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()),
                                      QLocale::c().formattedDataSize(r.bytes))
                             + (imagesNote.isEmpty() ? QString() : QLatin1Char('\n') + imagesNote));
}

} // namespace BackupCommands

#include "core/platform/SpecialFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

#ifndef TROVELLA_SOURCE_RESOURCES
#define TROVELLA_SOURCE_RESOURCES ""
#endif

namespace SpecialFolders {

QString applicationData()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString libraryFolder()
{
    const QString path = applicationData() + QStringLiteral("/Dovrik/Trovella");
    QDir().mkpath(path);
    return path;
}

QString preferences()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString temporary()
{
    const QString path = QDir::tempPath() + QStringLiteral("/trovella-") + QString::number(getuid());
    const QByteArray native = QFile::encodeName(path);
    if (mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return QString();
    struct stat st;
    if (lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
        return QString();
    if ((st.st_mode & 0077) != 0 && chmod(native.constData(), 0700) != 0)
        return QString();
    return path;
}

QString desktop()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

QString resources()
{
    const QString env = qEnvironmentVariable("TROVELLA_RESOURCES");
    if (!env.isEmpty())
        return env;
    if (QCoreApplication::instance()) {
        const QString installed = QCoreApplication::applicationDirPath() + QStringLiteral("/../share/trovella");
        if (QFileInfo(installed).isDir())
            return QDir(installed).canonicalPath();
    }
    return QStringLiteral(TROVELLA_SOURCE_RESOURCES);
}

QString findProgram(const QString &name)
{
    const QString inResources = resources() + QLatin1Char('/') + name;
    const QFileInfo fi(inResources);
    if (fi.isFile() && fi.isExecutable())
        return fi.absoluteFilePath();
    return QStandardPaths::findExecutable(name);
}

} // namespace SpecialFolders

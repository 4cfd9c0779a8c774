#include "cli/LibraryFile.h"

#include <QFileInfo>
#include <memory>

#include "cli/PrintingSink.h"
#include "core/database/Library.h"
#include "core/database/LibraryLock.h"
#include "core/database/tvDatabase.h"
#include "settings/Preferences.h"

namespace LibraryFile {

namespace {

// The mark that this program writes the library, held while it is open.
std::unique_ptr<LibraryLock> g_lock;

// What the user's settings tell a library (start values when the preferences
// were not read).
LibrarySettings settingsFor(const QString &path)
{
    return Preferences::librarySettings(QFileInfo(path).completeBaseName());
}

bool fail(QString *error, const QString &text)
{
    *error = text;
    return false;
}

} // namespace

// The user's settings, read once (start values when there is no preferences
// file; none is made). False, after the reason is told, when the file cannot be read.
static bool readSettings()
{
    static int read = -1;
    if (read < 0) {
        Preferences::resetToStartValues();
        read = !QFileInfo::exists(Preferences::preferencesFile()) || Preferences::LoadPreferences();
    }
    return read == 1;
}

QString currentLibrary()
{
    if (!readSettings())
        return QString();
    const QString name = Preferences::prefCurrentDatabase.isEmpty() ? Preferences::prefDefaultDatabase
                                                                    : Preferences::prefCurrentDatabase;
    const QString path = tvDatabase::findDbFile(name);
    if (path.isEmpty())
        PrintingSink::say(QStringLiteral("The name \"") + name + QStringLiteral("\" cannot be used for a library."));
    return path;
}

bool open(const QString &path, Use use, QString *error)
{
    close();
    // The owner's name and the coordinate format are the user's, as the windows have them.
    readSettings();
    const QFileInfo file(path);
    const bool exists = file.exists();
    if (!exists && use != Use::Create)
        return fail(error, QStringLiteral("There is no library at ") + path + QLatin1Char('.'));
    if (exists && !file.isFile())
        return fail(error, path + QStringLiteral(" is not a library file."));

    // Another Trovella writing the library: a command that only reads opens it for reading.
    auto lock = std::make_unique<LibraryLock>(file.absoluteFilePath());
    bool readOnly = false;
    if (exists && lock->take() == LibraryLock::State::HeldElsewhere) {
        if (use != Use::Read)
            return fail(error, QStringLiteral("The library ") + path
                                   + QStringLiteral(" is open in another Trovella; close it there and try again."));
        lock.reset();
        readOnly = true;
    }

    auto conn = std::make_unique<SqlDatabase>();
    conn->setDatabaseFile(file.absoluteFilePath());
    if (!exists) {
        if (!conn->createDatabaseFile())
            return fail(error, QStringLiteral("The library ") + path + QStringLiteral(" could not be made: ")
                                   + conn->errorMessage());
        lock->take();
        PrintingSink::say(QStringLiteral("A new library was made at ") + path + QLatin1Char('.'));
    } else {
        if (!conn->connect(readOnly))
            return fail(error, path + QStringLiteral(" is not a Trovella library: ") + conn->errorMessage());
        const QString problem = readOnly ? QString() : conn->writeProblem();
        if (!problem.isEmpty()) {
            if (use != Use::Read)
                return fail(error, QStringLiteral("The library ") + path + QStringLiteral(" cannot be written: ")
                                       + problem);
            if (!conn->connect(true))
                return fail(error, path + QStringLiteral(" could not be opened: ") + conn->errorMessage());
        }
        // A file of another program is left as it is: nothing is added to it.
        auto tables = conn->select(QStringLiteral("select count(*) from sqlite_master where type='table' and "
                                                  "name='waypoints'"));
        if (conn->error())
            return fail(error, path + QStringLiteral(" is not a Trovella library: ") + conn->errorMessage());
        if (tables->idxField(1).toInt() == 0)
            return fail(error, path + QStringLiteral(" is not a Trovella library."));
    }
    if (!conn->isReadOnly() && (!tvDatabase::createDBtables(*conn)))
        return fail(error, QStringLiteral("The library ") + path + QStringLiteral(" could not be prepared."));
    if (!conn->isReadOnly())
        tvDatabase::createIndexes(*conn);
    const bool writable = !conn->isReadOnly();
    Library::setCurrent(Library::adopt(std::move(conn), settingsFor(file.absoluteFilePath())));
    if (writable) {
        tvDatabase::UpdateDatabase();
        tvDatabase::saveChanges();
        g_lock = std::move(lock);
    }
    return true;
}

void close()
{
    if (Library::current()) {
        tvDatabase::closeDB();
        Library::setCurrent(nullptr);
    }
    g_lock.reset();
}

} // namespace LibraryFile

#include "cli/LibraryFile.h"

#include <QFileInfo>
#include <memory>

#include "cli/PrintingSink.h"
#include "core/Library.h"
#include "core/database/tvDatabase.h"
#include "settings/Preferences.h"
#include "workspace/Workspace.h"

namespace LibraryFile {

namespace {

// The command's workspace: the library it opened.
Workspace &g_workspace()
{
    static Workspace *workspace = new Workspace;
    return *workspace;
}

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
    const QString name = Preferences::settings().prefCurrentDatabase.isEmpty() ? Preferences::settings().prefDefaultDatabase
                                                                    : Preferences::settings().prefCurrentDatabase;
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
    if (file.exists() && !file.isFile())
        return fail(error, path + QStringLiteral(" is not a library file."));

    // Another Trovella writing the library, or a file that cannot be written:
    // a command that only reads opens it for reading.
    const QString absolute = file.absoluteFilePath();
    const LibrarySettings settings = settingsFor(absolute);
    Library::OpenOptions options;
    options.create = use == Use::Create;
    Library::Opened opened = Library::open(absolute, settings, options);
    using Problem = Library::Problem;
    if ((opened.problem == Problem::HeldElsewhere || opened.problem == Problem::Unwritable) && use == Use::Read) {
        options.readOnly = true;
        opened = Library::open(absolute, settings, options);
    }
    switch (opened.problem) {
    case Problem::None:
        break;
    case Problem::Missing:
        return fail(error, QStringLiteral("There is no library at ") + path + QLatin1Char('.'));
    case Problem::HeldElsewhere:
        return fail(error, QStringLiteral("The library ") + path
                               + QStringLiteral(" is open in another Trovella; close it there and try again."));
    case Problem::CannotMake:
        return fail(error, QStringLiteral("The library ") + path + QStringLiteral(" could not be made: ") + opened.reason);
    case Problem::Unwritable:
        return fail(error, QStringLiteral("The library ") + path + QStringLiteral(" cannot be written: ") + opened.reason);
    case Problem::NotALibrary:
    case Problem::Damaged:
        return fail(error, path + QStringLiteral(" is not a Trovella library: ") + opened.reason);
    case Problem::Lacking:
        return fail(error, QStringLiteral("The library ") + path + QStringLiteral(" cannot be opened: ") + opened.reason);
    case Problem::Failed:
        return fail(error, path + QStringLiteral(" could not be opened: ") + opened.reason);
    }
    if (!opened.prepared)
        return fail(error, QStringLiteral("The library ") + path + QStringLiteral(" could not be prepared."));
    if (opened.made)
        PrintingSink::say(QStringLiteral("A new library was made at ") + path + QLatin1Char('.'));
    const bool writable = !opened.library->isReadOnly();
    g_workspace().show(std::move(opened.library));
    if (writable) {
        tvDatabase::UpdateDatabase(*library());
        tvDatabase::saveChanges(*library());
    }
    return true;
}

Library *library() { return g_workspace().library(); }

void close()
{
    if (Library *open = library()) {
        tvDatabase::closeDB(*open);
        g_workspace().show(nullptr);
    }
}

} // namespace LibraryFile

// The library database: its files and tables, clean-up, the SQL text helpers,
// record filling, the column catalogue and the coordinates' display text.
#include <QRegularExpression>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include "CoreTest.h"
#include "core/database/Columns.h"
#include "core/database/tvDatabase.h"
#include "core/library/LibraryManager.h"
#include "core/platform/NumberText.h"
#include "ShownLibrary.h"

namespace {

// Gives the file's bytes, or an empty array when it cannot be opened.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Nothing open at the start.
using LibraryFile = CoreTest;

TEST_F(LibraryFile, NamesThatLeaveTheFolderAreRefused)
{
    // A parent step, a separator, an absolute path, a NUL and a tab each give no path at all.
    for (const QString &bad : {QString("../escape"), QString("a/b"), QString("/tmp/x"), QString(".."),
                               QString("x") + QChar(0) + "y", QString("tab\there")}) {
        EXPECT_TRUE(tvDatabase::findDbFile(bad).isEmpty()) << bad.toStdString();
    }
    EXPECT_EQ(tvDatabase::findDbFile("My Caches"), libraryFolder() + "/My Caches.rsd");
    // An empty name is not refused: it gives a file named only by the extension.
    EXPECT_EQ(tvDatabase::findDbFile(""), libraryFolder() + "/.rsd");

    // The refused name is said as a connection error, and nothing is made where it would have led.
    testSettings().name = "../outside";
    EXPECT_FALSE(openTestLibrary());
    EXPECT_TRUE(recorder.lastText().startsWith("Database Connection Error:\n"));
    EXPECT_FALSE(QFileInfo::exists(home() + "/.local/share/Dovrik/outside.rsd"));
}

TEST_F(LibraryFile, ForeignFileDoesNotOpenAndStaysUnchanged)
{
    // The folder is made so the foreign file sits where the library would be.
    QDir().mkpath(libraryFolder());
    const QString path = libraryFolder() + "/trovellaLibrary.rsd";
    QByteArray junk = "This is a shopping list, not a database.\n";
    junk = junk.repeated(200);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(junk);
    }
    // Said once; Return chooses another library.
    EXPECT_FALSE(openTestLibrary());
    ASSERT_EQ(recorder.texts().size(), 1);
    EXPECT_TRUE(recorder.lastText().startsWith("The library \"trovellaLibrary\" cannot be opened: file is not a database\n"))
        << recorder.lastText().toStdString();
    EXPECT_TRUE(testWorkspace().chooseAnotherRequested());
    // Closed again before the bytes are compared, so the file is read with nothing holding it.
    testWorkspace().show(nullptr);
    EXPECT_EQ(fileBytes(path), junk);
}

} // namespace

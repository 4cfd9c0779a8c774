// Choosing another library in the chooser while the program runs: the window
// shows the chosen library, and follows what that library says from then on.
#include <QAction>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "MainWindowFixture.h"
#include "core/Library.h"
#include "gui/app/MenuBar1.h"
#include "gui/database/frmSelectDB.h"
#include "gui/shown/Shown.h"

namespace {

struct LibrarySwitch : MainWindowTest {
    ~LibrarySwitch() override
    {
        if (frmSelectDB::exists())
            delete frmSelectDB::instance();
    }

    // A second library in the database folder holding one cache, made while
    // the first one stays open.
    void makeOther(const QString &name, const QString &code)
    {
        LibrarySettings settings;
        settings.name = name;
        std::unique_ptr<Library> other = Library::open(tvDatabase::findDbFile(name), settings).library;
        ASSERT_TRUE(other);
        other->connection().execute("insert into waypoints (waypointid,gcid,name) values (1,'" + code + "','other')");
        ASSERT_TRUE(other->connection().commit());
    }

    // Tools > Select Database..., the row of `name` clicked, then Select.
    void choose(const QString &name)
    {
        QAction *item = MenuBar1::item(QStringLiteral("ToolsSelectDatabase"));
        ASSERT_NE(item, nullptr);
        item->trigger();
        ASSERT_TRUE(frmSelectDB::exists());
        frmSelectDB *chooser = frmSelectDB::instance();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(chooser));
        QTreeWidget *list = chooser->lstDatabases;
        int row = -1;
        for (int r = 0; r < list->topLevelItemCount(); ++r)
            if (list->topLevelItem(r)->text(2) == name)
                row = r;
        ASSERT_GE(row, 0) << name.toStdString();
        const QRect cell = list->visualRect(list->model()->index(row, 2));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseClick(chooser->btnSelect, Qt::LeftButton, {}, chooser->btnSelect->rect().center());
        settle();
    }
};

TEST_F(LibrarySwitch, TheChosenLibraryIsShownAndItsNewsReachTheWindow)
{
    addCache(QStringLiteral("GC100"), QStringLiteral("Bridge"), 45.1, 9.0);
    ASSERT_TRUE(tvDatabase::saveChanges());
    show(QStringLiteral("All"));
    ASSERT_EQ(codes(), QStringList{"GC100"});
    makeOther(QStringLiteral("other"), QStringLiteral("GC900"));
    Library *before = shownLibrary();

    choose(QStringLiteral("other"));
    ASSERT_NE(shownLibrary(), before);
    EXPECT_EQ(shownLibrary()->settings().name, "other");
    EXPECT_EQ(Preferences::settings().prefCurrentDatabase, "other");
    EXPECT_EQ(codes(), QStringList{"GC900"});

    // A list made in the chosen library shows in the pane: the window listens to it now.
    LibraryManager::AddNewPlaylist(*shownLibrary());
    settle();
    EXPECT_TRUE(paneNames().contains("New Cachelist")) << paneNames().join(", ").toStdString();
    // A cache it stores shows in the list.
    tvDatabase::db->execute("insert into waypoints (waypointid,gcid,name) values (2,'GC901','more')");
    emit shownLibrary()->cachesWritten({{}, true, QStringLiteral("All")});
    settle();
    EXPECT_EQ(codes(), QStringList({"GC900", "GC901"}));
}

} // namespace

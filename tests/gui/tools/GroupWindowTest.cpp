// The group's roads as a user walks them: File > Import Finds Of... asks whose
// finds they are and for the file, the statistics window shows the people side
// by side, and File > Back Up Library... writes a copy of the library shown.
#include "ToolsFixture.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "core/Library.h"
#include "core/library/ThreadParseGPX.h"
#include "core/platform/SqlDatabase.h"
#include "gui/app/MenuBar1.h"
#include "gui/shown/Shown.h"
#include "gui/tools/frmStatistics.h"

namespace {

struct GroupWindowTest : ToolsTest {
    // Answers "Whose My Finds file is it?" with `name`, typed, and OK.
    static void answerWhose(const QString &name)
    {
        ModalScript::queueScript(QStringLiteral("dlgFindsOf"), [name](QWidget *window) {
            auto *ask = qobject_cast<QInputDialog *>(window);
            ASSERT_NE(ask, nullptr);
            // The line it shows: its own, or its list's once it offers the people kept.
            QLineEdit *typed = nullptr;
            for (QLineEdit *line : ask->findChildren<QLineEdit *>())
                if (line->isVisible())
                    typed = line;
            ASSERT_NE(typed, nullptr);
            typed->clear();
            QTest::keyClicks(typed, name);
            QDialogButtonBox *buttons = ask->findChild<QDialogButtonBox *>();
            ASSERT_NE(buttons, nullptr);
            QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
    }
};

TEST_F(GroupWindowTest, TwoPeoplesFindsImportedFromTheFileMenuShowSideBySideAndTheLibraryIsBackedUp)
{
    LibraryManager::importFile(*shownLibrary(), home.copyFixture("group/area.gpx", "area.gpx"));
    ThreadParseGPX::of(*shownLibrary())->runQueueToEnd();
    show();
    for (const auto &[person, file] : {std::pair{"Ann", "ann.gpx"}, std::pair{"Bob", "bob.gpx"}}) {
        answerWhose(person);
        ModalScript::queueFile(home.copyFixture(QStringLiteral("group/") + file, file));
        ASSERT_TRUE(MenuBar1::dispatch(QStringLiteral("FileImportFindsOf")));
        EXPECT_TRUE(ModalScript::shownWindows().endsWith("dlgFindsOf"));
        EXPECT_TRUE(ModalScript::lastShown().startsWith(QStringLiteral("3 finds of %1 (logged as").arg(person)))
            << ModalScript::lastShown().toStdString();
    }

    ASSERT_TRUE(MenuBar1::dispatch(QStringLiteral("ToolsStatistics")));
    frmStatistics *f = WindowAccessor::existing<frmStatistics>();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
    ASSERT_TRUE(f->tblPeople->isVisible());
    ASSERT_EQ(f->tblPeople->columnCount(), 2);
    EXPECT_EQ(f->tblPeople->horizontalHeaderItem(0)->text(), "Ann");
    EXPECT_EQ(f->tblPeople->horizontalHeaderItem(1)->text(), "Bob");
    EXPECT_EQ(f->tblPeople->verticalHeaderItem(2)->text(), "First find");
    EXPECT_EQ(f->tblPeople->item(2, 0)->text(), "2022-12-24");
    EXPECT_EQ(f->tblPeople->item(2, 1)->text(), "2024-03-03");
    f->close();

    // The backup dialog offers "<library> backup <day>.rsd"; the copy holds the people's finds.
    const QString copy = home.path() + "/group backup.rsd";
    ModalScript::queueFile(copy);
    ASSERT_TRUE(MenuBar1::dispatch(QStringLiteral("FileBackUpLibrary")));
    EXPECT_TRUE(ModalScript::lastShown().startsWith("The library was backed up to " + copy))
        << ModalScript::lastShown().toStdString();
    SqlDatabase conn;
    conn.setDatabaseFile(copy);
    ASSERT_TRUE(conn.connect(true, SqlDatabase::Journal::AsItIs));
    auto rs = conn.select("select (select count(*) from waypoints), (select count(*) from peoplefinds), "
                          "(select integrity_check from pragma_integrity_check)");
    ASSERT_FALSE(rs->eof());
    EXPECT_EQ(rs->idxField(1), "5");
    EXPECT_EQ(rs->idxField(2), "6");
    EXPECT_EQ(rs->idxField(3), "ok");
}

} // namespace

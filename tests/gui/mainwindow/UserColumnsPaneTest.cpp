// The user's own columns in the details pane: their values shown under the
// cache, the form from the pane's menu run in its real modal loop (a computed
// column read-only, a value refused keeps the form open), the values saved as
// one step that Edit > Undo takes back. In the list, a user column chosen in
// View > View Options... shows its values and sorts by its type.
#include "MainWindowFixture.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTreeWidget>
#include <QPushButton>
#include <QTest>

#include "core/database/Columns.h"
#include "core/database/UserColumns.h"
#include "gui/app/MenuBar1.h"
#include "gui/app/Pellow1.h"
#include "gui/mainwindow/ColumnSelect.h"
#include "gui/mainwindow/DetailsWaypointMenu.h"
#include "gui/tools/frmUserColumns.h"

namespace {

struct UserColumnsPaneTest : MainWindowTest {
    void SetUp() override
    {
        MainWindowTest::SetUp();
        addCache(QStringLiteral("GC1AB2"), QStringLiteral("Mill"), 45.0, 9.0);
        SqlDatabase &db = *tvDatabase::db;
        QString error;
        using UserColumns::Column;
        using UserColumns::Type;
        for (const Column &c : {Column{0, "Parking", Type::Text, 0, QString(), false},
                                Column{0, "Finds", Type::Number, 0, QString(), false},
                                Column{0, "Sum", Type::Number, 0, "GCFinds+1", true}})
            ASSERT_NE(UserColumns::ensure(db, c, &error), 0) << error.toStdString();
        ASSERT_TRUE(UserColumns::putValue(db, UserColumns::find(db, "Parking")->id, "GC1AB2", "north lot", &error));
        ASSERT_TRUE(UserColumns::putValue(db, UserColumns::find(db, "Sum")->id, "GC1AB2", "21", &error));
        ASSERT_TRUE(db.commit());
        ModalScript::clearWindows();
        w->show();
        show(QStringLiteral("All"));
        const QRect cell = w->CoordList->visualRect(w->CoordList->model()->index(0, 0));
        QTest::mouseClick(w->CoordList->viewport(), Qt::LeftButton, {}, cell.center());
    }
    void TearDown() override
    {
        delete WindowAccessor::existing<ColumnSelect>();
        ModalScript::clearWindows();
    }

    QString pane() const { return w->txtDescription->toPlainText(); }
    QMenu *menu() const { return w->waypointMenu->WaypointContext; }
};

} // namespace

TEST_F(UserColumnsPaneTest, TheValuesAreShownEditedInTheirFormAndTheEditUndone)
{
    EXPECT_TRUE(pane().contains("User Columns:\nParking: north lot\nSum: 21 (computed)")) << pane().toStdString();

    int shown = 0;
    ModalScript::queueScript(QStringLiteral("frmUserColumns"), [&](QWidget *window) {
        auto *form = qobject_cast<frmUserColumns *>(window);
        ASSERT_NE(form, nullptr);
        ++shown;
        ASSERT_EQ(form->txtValue.size(), 3u);
        EXPECT_EQ(form->txtValue[0]->text(), "north lot");
        EXPECT_TRUE(form->txtValue[2]->isReadOnly()) << "a computed column is not edited";
        EXPECT_EQ(form->txtValue[2]->toolTip(), "Computed: GCFinds+1");
        form->txtValue[0]->selectAll();
        QTest::keyClicks(form->txtValue[0], "it's the \"church\" lot");
        QTest::keyClicks(form->txtValue[1], "many");
        QTest::mouseClick(form->btnOK, Qt::LeftButton);
        // A number column given no number: said, and the form keeps what was typed.
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(ModalScript::shownTexts().size(), 1);
        EXPECT_TRUE(ModalScript::shownTexts().join(" ").contains("The column Finds takes a number."))
            << ModalScript::shownTexts().join(" / ").toStdString();
        form->txtValue[1]->clear();
        QTest::keyClicks(form->txtValue[1], "12");
        QTest::mouseClick(form->btnOK, Qt::LeftButton);
        EXPECT_FALSE(form->isVisible());
    });
    contextClickInPane(QStringLiteral("Parking"));
    QAction *edit = entry(menu(), QStringLiteral("Edit User Columns..."));
    ASSERT_NE(edit, nullptr);
    edit->trigger();
    settle();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(pane().contains("Parking: it's the \"church\" lot\nFinds: 12\nSum: 21 (computed)")) << pane().toStdString();
    QAction *undo = MenuBar1::item(QStringLiteral("EditUndo"));
    EXPECT_EQ(undo->text().remove(QLatin1Char('&')), "Undo User Columns");
    undo->trigger();
    settle();
    EXPECT_TRUE(pane().contains("User Columns:\nParking: north lot\nSum: 21 (computed)")) << pane().toStdString();
    EXPECT_EQ(count("select count(*) from usercolumnvalues"), 2);
}

// A user column is hidden in the list until chosen in the chooser, which
// names a computed one; chosen, each row shows its value, a click on its
// heading sorts by the number (-1, 9, 10, 100; none first), and the choice
// is there again at the next start.
TEST_F(UserColumnsPaneTest, AColumnChosenShowsItsValuesSortsByItsNumberAndIsKeptForTheNextStart)
{
    SqlDatabase &db = *tvDatabase::db;
    QString error;
    const qint64 finds = UserColumns::find(db, "Finds")->id;
    for (const auto &[code, value] : {std::pair<QString, QString>{"GC2", "9"}, {"GC3", "10"}, {"GC4", "100"}, {"GC5", "-1"}}) {
        addCache(code, "Cache " + code, 45.1, 9.1);
        ASSERT_TRUE(UserColumns::putValue(db, finds, code, value, &error)) << error.toStdString();
    }
    ASSERT_TRUE(db.commit());
    show(QStringLiteral("All"));
    CacheListBox *list = w->CoordList;
    const int column = Columns::AllListCount + 1;   // Parking, Finds, Sum
    ASSERT_EQ(list->columnCount(), Columns::AllListCount + 3);
    ASSERT_EQ(list->heading(column), "Finds");
    EXPECT_EQ(list->columnWidthActual(column), 0) << "hidden until chosen";

    ASSERT_TRUE(MenuBar1::dispatch(QStringLiteral("ViewViewOptions")));
    ColumnSelect *chooser = ColumnSelect::instance();
    ASSERT_TRUE(chooser->isVisible());
    ASSERT_EQ(chooser->rowCount(), Columns::AllListCount + 3);
    EXPECT_EQ(chooser->rowHeading(column), "Finds");
    EXPECT_FALSE(chooser->rowChecked(column));
    EXPECT_EQ(chooser->CoList->topLevelItem(column + 1)->toolTip(1), "User column, computed: GCFinds+1");
    chooser->setRowChecked(column, true);
    QTest::mouseClick(chooser->btnOk, Qt::LeftButton);
    settle();
    ASSERT_GT(list->columnWidthActual(column), 0);
    const auto rows = [list, column] {
        QStringList out;
        for (int r = 0; r < list->rowCount(); ++r)
            out << list->cell(r, 0) + "=" + list->cell(r, column);
        return out;
    };
    QStringList shown = rows();
    shown.sort();
    EXPECT_EQ(shown, QStringList({"GC1AB2=", "GC2=9", "GC3=10", "GC4=100", "GC5=-1"}));

    QHeaderView *h = list->header();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                      QPoint(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2));
    settle();
    EXPECT_EQ(rows(), QStringList({"GC1AB2=", "GC5=-1", "GC2=9", "GC3=10", "GC4=100"}));

    // The next start shows the column chosen.
    startAgain();
    ASSERT_EQ(list->heading(column), "Finds");
    EXPECT_GT(list->columnWidthActual(column), 0);
    EXPECT_EQ(list->columnWidthActual(column - 1), 0) << "Parking stays hidden";
}

// The user's own columns in the details pane: their values shown under the
// cache, the form from the pane's menu run in its real modal loop (a computed
// column read-only, a value refused keeps the form open), the values saved as
// one step that Edit > Undo takes back.
#include "MainWindowFixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/database/UserColumns.h"
#include "gui/app/MenuBar1.h"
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
    void TearDown() override { ModalScript::clearWindows(); }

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

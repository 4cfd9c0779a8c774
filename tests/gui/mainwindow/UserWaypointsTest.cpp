// The user's own waypoints from the details pane: its menu over the waypoint
// table, the waypoint form run in its real modal loop (a projection from a
// companion), the stored row, the pane showing it, and a delete undone from
// the Edit menu.
#include "MainWindowFixture.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include "core/tools/Projection.h"
#include "gui/app/MenuBar1.h"
#include "gui/mainwindow/DetailsWaypointMenu.h"
#include "gui/tools/CoordinateFields.h"
#include "gui/tools/frmWaypoint.h"

namespace {

// GC1AB2 "Mill" with the parking PK1AB2 from its file, and GC1AB3; the
// window shows "All" with GC1AB2 selected.
struct UserWaypointsTest : MainWindowTest {
    // Two caches are added and GC1AB2 gets a waypoint stored as the file's (usermade 0). Only
    // after that is committed does the window show "All" and get a click on the first row, so the
    // details pane is built from data already in the database.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        addCache(QStringLiteral("GC1AB2"), QStringLiteral("Mill"), 45.0, 9.0);
        addCache(QStringLiteral("GC1AB3"), QStringLiteral("Plain"), 46.0, 10.0);
        // usermade=0 keeps PK1AB2 out of usersWaypoints() until an edit makes it the user's, as
        // the second test expects.
        tvDatabase::db->execute(
            "insert into childwaypoints (code, parent, name, type, symbol, latitude, longitude, comment, usermade) "
            "values ('PK1AB2', 'GC1AB2', 'Car park', 'Waypoint|Parking Area', 'Parking Area', 45.1, 9.1, 'Free', 0)");
        ASSERT_TRUE(tvDatabase::db->commit());
        // Clears the windows and texts recorded by ModalScript, so a test's checks of
        // shownWindows() and shownTexts() see only what that test opened.
        ModalScript::clearWindows();
        w->show();
        show(QStringLiteral("All"));
        // The click below hits row 0, so that row must be GC1AB2 for the pane to show the right
        // cache.
        ASSERT_EQ(codes().value(0), "GC1AB2");
        const QRect cell = w->CoordList->visualRect(w->CoordList->model()->index(0, 0));
        QTest::mouseClick(w->CoordList->viewport(), Qt::LeftButton, {}, cell.center());
        // contextClickOn() looks for text in the pane, so the file's waypoint table must already
        // be there.
        ASSERT_TRUE(w->txtDescription->toPlainText().contains("PK1AB2"));
    }
    // Clears ModalScript again, so a script queued but never run does not carry over into the next
    // test.
    void TearDown() override { ModalScript::clearWindows(); }

    QMenu *menu() const { return w->waypointMenu->WaypointContext; }
    // A contextual click on the pane over the text, scrolled into view first.
    void contextClickOn(const QString &text)
    {
        // Fails early when the text is not in the pane, rather than clicking somewhere else.
        const QTextCursor found = w->txtDescription->document()->find(text);
        ASSERT_FALSE(found.isNull()) << text.toStdString();
        // The cursor goes to the middle of the match, so its rectangle lies inside the word and
        // not on a boundary with the next cell.
        QTextCursor middle(w->txtDescription->document());
        middle.setPosition(found.selectionStart() + int(text.size()) / 2);
        w->txtDescription->setTextCursor(middle);
        w->txtDescription->ensureCursorVisible();
        const QPoint at = w->txtDescription->cursorRect(middle).center();
        // The event carries both the viewport position and the screen position, as a real right
        // click would, and goes straight to the viewport.
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, w->txtDescription->viewport()->mapToGlobal(at));
        QApplication::sendEvent(w->txtDescription->viewport(), &click);
        // The menu is only hidden again after it was shown. The tests then read the entries and
        // enabled states set up for this position.
        ASSERT_TRUE(menu()->isVisible());
        menu()->hide();
    }
    void choose(const QString &caption)
    {
        // Checks that the entry exists and is enabled before triggering it, so a disabled entry
        // fails the test instead of doing nothing unnoticed.
        QAction *a = entry(menu(), caption);
        ASSERT_NE(a, nullptr) << caption.toStdString();
        ASSERT_TRUE(a->isEnabled()) << caption.toStdString();
        a->trigger();
    }
    // Drops the '&' mnemonic markers, so the caption compares as plain text such as "Undo Add
    // Waypoint".
    static QString undoCaption() { return MenuBar1::item(QStringLiteral("EditUndo"))->text().remove(QLatin1Char('&')); }
    QString value(const QString &sql)
    {
        auto rs = tvDatabase::db->select(sql);
        // Gives an empty string when the query fails or returns no row.
        return rs && !rs->eof() ? rs->idxField(1) : QString();
    }
    QStringList usersWaypoints()
    {
        QStringList out;
        // Lists only usermade rows of GC1AB2, oldest first, joined with '|'. The stored type
        // itself holds a '|' ("Waypoint|Physical Stage"), so each row has six parts.
        auto rs = tvDatabase::db->select("select code || '|' || name || '|' || type || '|' || symbol || '|' || comment "
                                         "from childwaypoints where parent='GC1AB2' and usermade=1 order by rowid");
        for (; rs && !rs->eof(); rs->moveNext())
            out << rs->idxField(1);
        return out;
    }
};

} // namespace

TEST_F(UserWaypointsTest, AWaypointProjectedFromACompanionIsStoredShownAndItsDeleteUndone)
{
    // Over the cache's name: a new waypoint only.
    contextClickOn(QStringLiteral("Mill"));
    // Over the cache's name there is no waypoint row, so only adding is offered; editing and
    // deleting stay disabled.
    EXPECT_EQ(captions(menu()),
              QStringList({"Add Waypoint...", "Edit Waypoint...", "Delete Waypoint", "-", "Copy", "Select All", "-",
                           "Decode in Solver"}));
    EXPECT_FALSE(entry(menu(), "Edit Waypoint...")->isEnabled());
    EXPECT_FALSE(entry(menu(), "Delete Waypoint")->isEnabled());

    // A stage 1.5 km east of the parking (typed with a decimal comma), projected, then OK.
    QString projected;
    // The script runs once frmWaypoint is up in its modal loop. It ends with OK, so the loop
    // returns and the test goes on.
    ModalScript::queueScript(QStringLiteral("frmWaypoint"), [&](QWidget *window) {
        auto *form = qobject_cast<frmWaypoint *>(window);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), "Add Waypoint");
        // A new waypoint starts at its cache.
        EXPECT_EQ(form->txtLatitude->text(), tvDatabase::convertStrFormat("45", "latitude", Preferences::settings().prefCoordFormat));
        form->cboType->setCurrentIndex(form->cboType->findText("Stage"));
        QTest::keyClicks(form->txtName, "Bridge count");
        form->cboFrom->setCurrentIndex(form->cboFrom->findText("PK1AB2 Car park"));
        QTest::keyClicks(form->txtBearing, "90");
        QTest::keyClicks(form->txtDistance, "1,5");
        form->cboUnit->setCurrentIndex(form->cboUnit->findText("km"));
        QTest::keyClicks(form->txtComment, "count the arches");
        // Projects from the chosen companion PK1AB2 (45.1, 9.1) by 90° and 1.5 km into the
        // coordinate fields. They are read before OK closes the form.
        QTest::mouseClick(form->btnProject, Qt::LeftButton);
        projected = form->txtLatitude->text() + " " + form->txtLongitude->text();
        QTest::mouseClick(form->btnOK, Qt::LeftButton);
    });
    choose(QStringLiteral("Add Waypoint..."));
    // Exactly one window and no message box: the decimal comma was accepted.
    EXPECT_EQ(ModalScript::shownWindows(), QStringList{"frmWaypoint"});
    EXPECT_TRUE(ModalScript::shownTexts().isEmpty()) << ModalScript::shownTexts().join(" / ").toStdString();

    // The same projection is computed on its own, then formatted like the fields, so the form's
    // arithmetic and its formatting are both checked.
    const GeoShapes::Point expected = Projection::project({45.1, 9.1}, 90, 1.5, Projection::Unit::Kilometres);
    EXPECT_EQ(projected, CoordinateFields::inUserFormat(expected.lat, true) + " "
                             + CoordinateFields::inUserFormat(expected.lon, false));
    ASSERT_EQ(usersWaypoints(), QStringList{"S11AB2|Bridge count|Waypoint|Physical Stage|Physical Stage|count the arches"});
    // A tolerance of 2e-5 degrees, about two metres, allows for the rounding of the formatted
    // fields.
    EXPECT_NEAR(value("select latitude from childwaypoints where code='S11AB2'").toDouble(), expected.lat, 2e-5);
    EXPECT_NEAR(value("select longitude from childwaypoints where code='S11AB2'").toDouble(), expected.lon, 2e-5);
    EXPECT_EQ(undoCaption(), "Undo Add Waypoint");
    // The pane lists it at once, after the file's parking.
    const QString text = w->txtDescription->toPlainText();
    EXPECT_TRUE(text.contains("Bridge count")) << text.toStdString();
    // The parking stays listed before the new waypoint.
    EXPECT_LT(text.indexOf("PK1AB2"), text.indexOf("S11AB2"));

    // Over its row in the table: it can be edited and deleted.
    contextClickOn(QStringLiteral("Bridge count"));
    EXPECT_TRUE(entry(menu(), "Edit Waypoint...")->isEnabled());
    choose(QStringLiteral("Delete Waypoint"));
    EXPECT_TRUE(usersWaypoints().isEmpty());
    EXPECT_FALSE(w->txtDescription->toPlainText().contains("S11AB2"));
    // Deleting removes only the user's row; the file's waypoint under the same cache remains.
    EXPECT_EQ(count("select count(*) from childwaypoints where code='PK1AB2'"), 1) << "the parking stays";
    EXPECT_EQ(undoCaption(), "Undo Delete Waypoint");

    // Undoing the delete brings the row back, and the add becomes the next step that Undo would
    // take back.
    MenuBar1::item(QStringLiteral("EditUndo"))->trigger();
    settle();
    EXPECT_EQ(usersWaypoints().size(), 1);
    EXPECT_TRUE(w->txtDescription->toPlainText().contains("S11AB2")) << w->txtDescription->toPlainText().toStdString();
    EXPECT_EQ(undoCaption(), "Undo Add Waypoint");
}

TEST_F(UserWaypointsTest, EditingTheFilesWaypointMakesItTheUsersAndAnUnreadableOneKeepsTheFormOpen)
{
    int shown = 0;
    ModalScript::queueScript(QStringLiteral("frmWaypoint"), [&](QWidget *window) {
        auto *form = qobject_cast<frmWaypoint *>(window);
        ASSERT_NE(form, nullptr);
        ++shown;
        EXPECT_EQ(form->windowTitle(), "Edit Waypoint");
        EXPECT_EQ(form->cboType->currentText(), "Parking Area");
        EXPECT_EQ(form->txtName->text(), "Car park");
        EXPECT_EQ(form->txtComment->toPlainText(), "Free");
        // Not a coordinate: told, and the form stays.
        form->txtLatitude->setText("N 95 00.000");
        QTest::mouseClick(form->btnOK, Qt::LeftButton);
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(ModalScript::shownTexts().size(), 1);
        form->txtName->clear();
        QTest::keyClicks(form->txtName, "Lot by the church");
        // A whole position pasted into one field fills both; Return saves.
        form->txtLatitude->selectAll();
        // A whole position typed into the latitude field fills both fields. For example, 06.100
        // minutes is 6.1/60 = 0.101667, giving 45.101667, and 06.200 gives 9.103333.
        QTest::keyClicks(form->txtLatitude, "N 45° 06.100 E 009° 06.200");
        // Return acts as OK, so the form closes and saves without btnOK.
        QTest::keyClick(form->txtLatitude, Qt::Key_Return);
        EXPECT_EQ(form->txtLongitude->text(), tvDatabase::convertStrFormat("9.103333333333333", "longitude",
                                                                           Preferences::settings().prefCoordFormat));
        EXPECT_FALSE(form->isVisible());
    });
    contextClickOn(QStringLiteral("Car park"));
    choose(QStringLiteral("Edit Waypoint..."));
    EXPECT_EQ(shown, 1);
    // After the edit the file's waypoint counts as the user's (usermade 1) and keeps its code,
    // type, symbol and comment.
    EXPECT_EQ(usersWaypoints(), QStringList{"PK1AB2|Lot by the church|Waypoint|Parking Area|Parking Area|Free"});
    EXPECT_EQ(value("select latitude || ' ' || longitude from childwaypoints where code='PK1AB2'"), "45.101667 9.103333");
    // Still one row in total: the edit rewrote the row rather than adding a copy.
    EXPECT_EQ(count("select count(*) from childwaypoints"), 1);
    EXPECT_TRUE(w->txtDescription->toPlainText().contains("Lot by the church"));
    EXPECT_EQ(undoCaption(), "Undo Edit Waypoint");
}

// Text selected in the details pane's description goes to the Solver's
// Decode field through the pane's contextual menu.
#include "MainWindowFixture.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include "gui/mainwindow/DetailsWaypointMenu.h"
#include "gui/tools/frmSolver.h"

namespace {

struct DecodeInSolverTest : MainWindowTest {
    void SetUp() override
    {
        MainWindowTest::SetUp();
        addCache(QStringLiteral("GC1AB2"), QStringLiteral("MCMXII"), 45.0, 9.0);
        ASSERT_TRUE(tvDatabase::db->commit());
        w->show();
        show(QStringLiteral("All"));
        const QRect cell = w->CoordList->visualRect(w->CoordList->model()->index(0, 0));
        QTest::mouseClick(w->CoordList->viewport(), Qt::LeftButton, {}, cell.center());
    }
    void TearDown() override { delete WindowAccessor::existing<frmSolver>(); }

    QMenu *menu() const { return w->waypointMenu->WaypointContext; }
    // A contextual click over the middle of the text's cursor, as the pane holds it.
    void contextClick(const QTextCursor &cursor)
    {
        QTextCursor middle(w->txtDescription->document());
        middle.setPosition((cursor.selectionStart() + cursor.selectionEnd()) / 2);
        const QPoint at = w->txtDescription->cursorRect(middle).center();
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, w->txtDescription->viewport()->mapToGlobal(at));
        QApplication::sendEvent(w->txtDescription->viewport(), &click);
        ASSERT_TRUE(menu()->isVisible());
        menu()->hide();
    }
};

} // namespace

TEST_F(DecodeInSolverTest, TheSelectedTextOfTheListingIsDecodedInTheSolver)
{
    const QTextCursor found = w->txtDescription->document()->find(QStringLiteral("long MCMXII"));
    ASSERT_FALSE(found.isNull()) << w->txtDescription->toPlainText().toStdString();

    // Nothing selected: the entry is there but cannot be chosen.
    QTextCursor none(found);
    none.clearSelection();
    w->txtDescription->setTextCursor(none);
    contextClick(found);
    QAction *decode = entry(menu(), QStringLiteral("Decode in Solver"));
    ASSERT_NE(decode, nullptr);
    EXPECT_FALSE(decode->isEnabled());

    // "MCMXII" of the description selected.
    QTextCursor word(found);
    word.setPosition(found.selectionStart() + 5);
    word.setPosition(found.selectionEnd(), QTextCursor::KeepAnchor);
    w->txtDescription->setTextCursor(word);
    contextClick(word);
    decode = entry(menu(), QStringLiteral("Decode in Solver"));
    ASSERT_NE(decode, nullptr);
    ASSERT_TRUE(decode->isEnabled());
    decode->trigger();

    frmSolver *s = WindowAccessor::existing<frmSolver>();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->isVisible());
    EXPECT_EQ(s->code(), "GC1AB2");
    EXPECT_EQ(s->txtDecode->text(), "MCMXII");
    EXPECT_EQ(s->lstDecodings->findItems(QStringLiteral("Roman numeral: 1912"), Qt::MatchExactly).size(), 1);

    // A second selection goes to the same sheet, which keeps what was typed in it.
    s->txtVariables->setPlainText(QStringLiteral("A = 3"));
    word.setPosition(found.selectionStart());
    word.setPosition(found.selectionStart() + 4, QTextCursor::KeepAnchor);
    w->txtDescription->setTextCursor(word);
    contextClick(word);
    entry(menu(), QStringLiteral("Decode in Solver"))->trigger();
    EXPECT_EQ(WindowAccessor::existing<frmSolver>(), s);
    EXPECT_EQ(s->txtDecode->text(), "long");
    EXPECT_EQ(s->txtVariables->toPlainText(), "A = 3");
}

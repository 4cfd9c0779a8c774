#include "ToolsFixture.h"

#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

#include "core/Library.h"
#include "gui/app/MenuBar1.h"
#include "gui/shown/Shown.h"
#include "gui/tools/frmStatistics.h"

namespace {

// Where the link to `href` shows in the browser's viewport (scrolled into view); an invalid point when it is not there.
QPoint linkPoint(QTextBrowser *browser, const QString &href)
{
    QTextDocument *doc = browser->document();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().anchorHref() == href) {
                QTextCursor c(doc);
                c.setPosition(it.fragment().position());
                browser->setTextCursor(c);
                browser->ensureCursorVisible();
                const QRect r = browser->cursorRect(c);
                return QPoint(r.left() + 3, r.center().y());
            }
    return QPoint();
}

} // namespace

struct StatisticsTest : ToolsTest {};

TEST_F(StatisticsTest, AnEmptyCellClickedMakesTheListOfTheCachesThatFillItAndShowsIt)
{
    LibrarySettings s = shownLibrary()->settings();
    s.owner = QStringLiteral("Tester");
    s.home = GeoShapes::Point{47.0, 8.0};
    shownLibrary()->setSettings(s);
    addCache("GC1", "Found one", "47.1", "8.0", {"difficulty=1", "terrain=1", "foundstatus=Found", "lastfound=2024-05-01 10:00:00"});
    addLog("GC1", "Found it", "Tester", "2024-05-01 10:00:00", "tftc");
    addCache("GC2", "Far", "47.5", "8.0", {"difficulty=5", "terrain=5", "foundstatus=Not Found"});
    addCache("GC3", "Near", "47.2", "8.0", {"difficulty=5", "terrain=5", "foundstatus=Not Found"});
    addCache("GC4", "Mine", "47.05", "8.0", {"difficulty=5", "terrain=5", "foundstatus=Owner"});
    show();

    ASSERT_TRUE(MenuBar1::dispatch(QStringLiteral("ToolsStatistics")));
    frmStatistics *f = WindowAccessor::existing<frmStatistics>();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
    const QString text = f->txtPage->toPlainText();
    EXPECT_TRUE(text.contains("Finds")) << text.left(300).toStdString();
    EXPECT_TRUE(text.contains("2024-05-01 GC1 Found one"));

    const QPoint at = linkPoint(f->txtPage, "trovella-gap:dt:5:5");
    ASSERT_FALSE(at.isNull());
    QTest::mouseClick(f->txtPage->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(f->lastGapList(), "Gap dt:5:5");
    w->finishRefresh();
    QCoreApplication::processEvents();
    EXPECT_EQ(w->listShown(), "Gap dt:5:5");
    QStringList shown = codes();
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"GC2", "GC3"}));   // not the found one, not the user's own
    // The list holds the nearest first.
    auto first = tvDatabase::db->select("select gcid from cacheinlists where cachekeyid=(select cachekeyid from "
                                        "cachelistkeys where cachelistname='Gap dt:5:5') order by cachelistid limit 1");
    ASSERT_FALSE(first->eof());
    EXPECT_EQ(first->idxField(1), "GC3");
}

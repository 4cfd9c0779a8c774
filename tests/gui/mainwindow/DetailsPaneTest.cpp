// The details pane: the personal note, the companion waypoints and the
// description formatted from the HTML the import kept, with nothing loaded
// and only web links handed to the browser.
#include "MainWindowFixture.h"
#include "OpenedUrls.h"
#include "UserInput.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTimer>
#include <QToolTip>

#include "core/database/Attributes.h"
#include "gui/controls/AttributeIcons.h"
#include "gui/mainwindow/DetailsBrowser.h"
#include "gui/mainwindow/DetailsPane.h"

namespace {

struct DetailsPaneTest : MainWindowTest {
    QString picture;

    void SetUp() override
    {
        MainWindowTest::SetUp();
        addCache(QStringLiteral("GC1"), QStringLiteral("Mill"), 45.0, 9.0);
        addCache(QStringLiteral("GC2"), QStringLiteral("Plain"), 46.0, 10.0);
        // A picture on this computer that the description names: it must not be read.
        picture = home.path() + "/secret.png";
        QImage(8, 8, QImage::Format_RGB32).save(picture);
        const QString longHtml =
            "<ul><li>first step</li><li>second step</li></ul><table><tr><td>cell one</td><td>cell two</td></tr></table>"
            "<p><a href=\"https://example.org/cache\">the page</a> and <a href=\"javascript:alert(1)\">a script</a>"
            "<img src=\"" + QUrl::fromLocalFile(picture).toString() + "\"><img src=\"" + picture + "\"></p>";
        auto update = tvDatabase::db->prepare(
            "update waypoints set shortdesc='Short', longdesc='Long', shortdeschtml=?, shorthtml='True', "
            "longdeschtml=?, longhtml='True', usernote=? where gcid='GC1'");
        update->bindText(1, "<p>Park at the <b>church</b>.</p>");
        update->bindText(2, longHtml);
        update->bindText(3, "Solved: N 45 07.407\nBring a torch.");
        ASSERT_TRUE(update->exec());
        update.reset();
        tvDatabase::db->execute(
            "insert into childwaypoints (code, parent, name, type, symbol, latitude, longitude, comment, usermade) "
            "values ('PK0001', 'GC1', 'Car park', 'Waypoint|Parking Area', 'Parking Area', 45.1, 9.1, "
            "'Free on Sundays', 0)");
        ASSERT_TRUE(tvDatabase::db->commit());
        w->show();
        show(QStringLiteral("All"));
        OpenedUrls::clear();
    }

    void showCache(const QString &code)
    {
        const int row = int(codes().indexOf(code));
        ASSERT_GE(row, 0);
        const QRect cell = w->CoordList->visualRect(w->CoordList->model()->index(row, 0));
        QTest::mouseClick(w->CoordList->viewport(), Qt::LeftButton, {}, cell.center());
    }
    QTextCursor find(const QString &text) const { return w->txtDescription->document()->find(text); }
    // Clicks the middle of a word of the description, scrolled into view first.
    void clickOn(const QString &text)
    {
        QTextCursor c = find(text);
        ASSERT_FALSE(c.isNull()) << text.toStdString();
        QTextCursor middle(w->txtDescription->document());
        middle.setPosition(c.selectionStart() + int(text.size()) / 2);
        w->txtDescription->setTextCursor(middle);
        w->txtDescription->ensureCursorVisible();
        const QPoint at = w->txtDescription->cursorRect(middle).center();
        QTest::mouseClick(w->txtDescription->viewport(), Qt::LeftButton, {}, at);
    }
};

struct ShownPicture {
    QString name, toolTip;
    int position = 0;
};

// The pictures the details pane lays out of a scheme (the attributes' by default), in order.
std::vector<ShownPicture> shownPictures(QTextDocument *doc, const QString &scheme = QStringLiteral("tvattribute:"))
{
    std::vector<ShownPicture> out;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().isImageFormat() && fragment.charFormat().toImageFormat().name().startsWith(scheme))
                out.push_back({fragment.charFormat().toImageFormat().name(), fragment.charFormat().toolTip(),
                               fragment.position()});
        }
    return out;
}

} // namespace

TEST_F(DetailsPaneTest, TheNoteTheWaypointsAndTheDescriptionAsWrittenAreShown)
{
    showCache(QStringLiteral("GC1"));
    const QString text = w->txtDescription->toPlainText();
    EXPECT_TRUE(text.startsWith("Mill\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("Personal Note:\nSolved: N 45 07.407\nBring a torch.")) << text.toStdString();
    for (const char *part : {"Parking Area", "PK0001", "Car park", "Free on Sundays", "Park at the church.", "first step",
                             "cell two"})
        EXPECT_TRUE(text.contains(QLatin1String(part))) << part;
    EXPECT_LT(text.indexOf("PK0001"), text.indexOf("Park at the church.")) << "the waypoints under the note";
    EXPECT_TRUE(text.contains(tvDatabase::convertStrFormat("45.1", "latitude", Preferences::settings().prefCoordFormat))) << "the waypoint's coordinates";

    // Formatted: emphasis, a list, tables.
    EXPECT_EQ(find("church").charFormat().fontWeight(), QFont::Bold);
    EXPECT_NE(find("second step").block().textList(), nullptr);
    EXPECT_NE(find("cell one").currentTable(), nullptr);
    EXPECT_NE(find("PK0001").currentTable(), nullptr);

    // Nothing of this computer (or the network) is loaded for it.
    QTextDocument *doc = w->txtDescription->document();
    for (const QUrl &url : {QUrl::fromLocalFile(picture), QUrl(picture)}) {
        const QVariant got = doc->resource(QTextDocument::ImageResource, url);
        EXPECT_LE(got.value<QImage>().width(), 1) << url.toString().toStdString() << ": the 8-pixel picture was read";
    }

    // A web link opens in the browser; a script link opens nothing.
    clickOn(QStringLiteral("the page"));
    EXPECT_EQ(OpenedUrls::list(), QStringList{"https://example.org/cache"});
    clickOn(QStringLiteral("a script"));
    EXPECT_EQ(OpenedUrls::list(), QStringList{"https://example.org/cache"});
}

// A locked cache says so at the head of its details, and the images the
// library keeps of it (a GSAK database's CacheImages) are shown: a web image
// as a picture captioned by its name, a link of another kind (a script, a
// file this computer does not have) as its text, each with its description
// below when the row has one. None opens in the browser.
TEST_F(DetailsPaneTest, ALockedCacheIsMarkedAndItsImagesAreListedByName)
{
    auto update = tvDatabase::db->prepare("update waypoints set locked='1', cacheimages=? where gcid='GC2'");
    update->bindText(1, "https://img.example.com/a.jpg the <b>view</b>\tfrom the <i>bridge</i>\njavascript:alert(1) a script\tnot run\n"
                        "file:///home/ann/spoiler.jpg");
    ASSERT_TRUE(update->exec());
    update.reset();
    ASSERT_TRUE(tvDatabase::db->commit());
    showCache(QStringLiteral("GC2"));
    const QString text = w->txtDescription->toPlainText();
    EXPECT_TRUE(text.startsWith("Plain\nLocked: a refresh leaves this cache as it is.\n")) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Images:\n\uFFFC\nthe <b>view</b>\nfrom the <i>bridge</i>\n"
                                             "a script (javascript:alert(1))\nnot run\nfile:///home/ann/spoiler.jpg")))
        << text.toStdString();
    const std::vector<ShownPicture> pictures = shownPictures(w->txtDescription->document(), "tvpicture:");
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].toolTip, "the <b>view</b>: from the <i>bridge</i>");
    clickOn(QStringLiteral("view"));
    clickOn(QStringLiteral("a script"));
    clickOn(QStringLiteral("spoiler"));
    EXPECT_EQ(OpenedUrls::list(), QStringList());

    // Neither, once unlocked and without images: the pane shows what it always did.
    tvDatabase::db->execute("update waypoints set locked='0', cacheimages=null where gcid='GC2'");
    ASSERT_TRUE(tvDatabase::db->commit());
    showCache(QStringLiteral("GC1"));
    showCache(QStringLiteral("GC2"));
    EXPECT_FALSE(w->txtDescription->toPlainText().contains("Locked")) << w->txtDescription->toPlainText().toStdString();
}

TEST_F(DetailsPaneTest, ACacheWithoutAnyOfItShowsTheStrippedTextsAsBefore)
{
    tvDatabase::db->execute("update waypoints set shortdesc='short plain', longdesc='long plain' where gcid='GC2'");
    ASSERT_TRUE(tvDatabase::db->commit());
    showCache(QStringLiteral("GC2"));
    EXPECT_EQ(w->txtDescription->toPlainText(), "Plain\nshort plain\nlong plain");
    showCache(QStringLiteral("GC1"));
    showCache(QStringLiteral("GC2"));
    EXPECT_EQ(find("short plain").charFormat().fontWeight(), QFont::Normal) << "no formatting left over";
}

// Listings made to crash or freeze Qt's text layout (thousands of nested
// tables, a hundred thousand nested blocks) show at once: the click returns,
// the pane is laid out to its end and the window answers a zero-timer, each
// well within a bound that only keeps a regression from hanging the run.
TEST_F(DetailsPaneTest, HostileListingsShowAtOnceWithTheirText)
{
    const auto nested = [](const char *open, const char *close, int levels) {
        return QString::fromLatin1(open).repeated(levels) + "deep" + QString::fromLatin1(close).repeated(levels) + " after";
    };
    const std::pair<const char *, QString> listings[] = {
        {"3,000 nested tables", nested("<table><tr><td>", "</td></tr></table>", 3000)},
        {"22 nested tables", nested("<table><tr><td>", "</td></tr></table>", 22)},
        {"100,000 nested div", nested("<div>", "</div>", 100000)},
        {"50,000 nested lists", nested("<ul><li>", "</li></ul>", 50000)},
        {"200,000 nested b", nested("<b>", "</b>", 200000)},
        {"20,000 nested blockquote", nested("<blockquote>", "</blockquote>", 20000)},
        {"a style sheet linked the HTML way and a picture",
         "<p>Start at the gate.</p><link rel=\"stylesheet\" href=\"x.css\"><p>Walk to the deep pond"
         "<img src=\"http://example.org/pond.jpg\" width=\"2000\" height=\"1500\" alt=\"The pond\"> after</p>"},
    };
    for (const auto &[what, html] : listings) {
        SCOPED_TRACE(what);
        auto update = tvDatabase::db->prepare("update waypoints set longdeschtml=?, longhtml='True' where gcid='GC2'");
        update->bindText(1, html);
        ASSERT_TRUE(update->exec());
        update.reset();
        ASSERT_TRUE(tvDatabase::db->commit());
        showCache(QStringLiteral("GC1"));

        QElapsedTimer clock;
        clock.start();
        showCache(QStringLiteral("GC2"));
        QTextCursor end(w->txtDescription->document());
        end.movePosition(QTextCursor::End);
        w->txtDescription->setTextCursor(end);
        w->txtDescription->ensureCursorVisible();
        bool answered = false;
        QTimer::singleShot(0, w, [&answered] { answered = true; });
        EXPECT_TRUE(QTest::qWaitFor([&answered] { return answered; }, 20000));
        EXPECT_LT(clock.elapsed(), 20000);

        const QString text = w->txtDescription->toPlainText();
        EXPECT_TRUE(text.startsWith("Plain\n")) << text.left(200).toStdString();
        EXPECT_GT(text.indexOf("after"), text.indexOf("deep")) << "the deepest text and the text after it";
        EXPECT_GE(text.indexOf("deep"), 0);
    }
    // The text after the style sheet's link is shown; the picture is its placeholder captioned by its alternative
    // text, nothing the size the listing gave it.
    const QString text = w->txtDescription->toPlainText();
    EXPECT_TRUE(text.contains("Start at the gate.")) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Walk to the deep pond\uFFFC\nThe pond\nafter"))) << text.toStdString();
    EXPECT_LT(w->txtDescription->document()->size().width(), 1500);
}

namespace {

QImage asImage(const QVariant &resource)
{
    return resource.value<QImage>().convertToFormat(QImage::Format_ARGB32);
}

void addAttributesAndTrackables()
{
    tvDatabase::db->execute("insert into cacheattributes (gcid, attrid, inc) values ('GC1', 1, 0), ('GC1', 24, 1), "
                            "('GC1', 200, 1)");
    tvDatabase::db->execute("insert into travelbugs (gcid, tbid, ref, name) values "
                            "('GC1', '4711', 'TB1A2B3', 'Rusty & <the> Robot'), ('GC1', '815', 'TB9XYZ', 'Duck'), "
                            "('GC2', '12', 'TB0012', 'Lonely coin')");
    ASSERT_TRUE(tvDatabase::db->commit());
}

} // namespace

TEST_F(DetailsPaneTest, AttributesShowAsTheProgramsPicturesNamedInTheirTooltips)
{
    addAttributesAndTrackables();
    showCache(QStringLiteral("GC1"));
    QTextDocument *doc = w->txtDescription->document();
    const std::vector<ShownPicture> pictures = shownPictures(doc);
    // The attributes in the file's order (the description's pictures are the listing's, of a scheme of their own).
    ASSERT_EQ(pictures.size(), 3u);
    const struct {
        int id;
        bool has;
        const char *tip;
    } expected[] = {{1, false, "Dogs: no"}, {24, true, "Wheelchair accessible"}, {200, true, "Attribute 200"}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].tip);
        EXPECT_EQ(pictures[i].toolTip, QLatin1String(expected[i].tip));
        const QImage shown = asImage(doc->resource(QTextDocument::ImageResource, QUrl(pictures[i].name)));
        EXPECT_EQ(shown, asImage(AttributeIcons::pixmap(expected[i].id, expected[i].has,
                                                       qRound(DetailsBrowser::kAttributeSize * w->txtDescription->devicePixelRatioF()))
                                     .toImage()));
    }

    // Under the name, over the note; the note, waypoints and description are all still there.
    const QString text = w->txtDescription->toPlainText();
    EXPECT_TRUE(text.startsWith("Mill\nAttributes:\n")) << text.toStdString();
    for (const char *shown : {"Personal Note:", "PK0001", "Park at the church.", "first step"})
        EXPECT_TRUE(text.contains(QLatin1String(shown))) << shown;

    // Resting the mouse on a picture names it.
    QTextCursor at(doc);
    at.setPosition(pictures[0].position);
    w->txtDescription->setTextCursor(at);
    w->txtDescription->ensureCursorVisible();
    const QRect left = w->txtDescription->cursorRect(at);
    const QPoint onFirst(left.left() + DetailsBrowser::kAttributeSize / 2, left.bottom() - DetailsBrowser::kAttributeSize / 2);
    QWidget *viewport = w->txtDescription->viewport();
    QTest::mouseMove(viewport, onFirst);
    QTRY_COMPARE(QToolTip::text(), QStringLiteral("Dogs: no"));
    QTest::mouseMove(viewport, onFirst + QPoint(DetailsBrowser::kAttributeSize + 4, 0));
    QTRY_COMPARE(QToolTip::text(), QStringLiteral("Wheelchair accessible"));
}

TEST_F(DetailsPaneTest, TrackablesShowByNameAndReference)
{
    addAttributesAndTrackables();
    showCache(QStringLiteral("GC1"));
    const QString text = w->txtDescription->toPlainText();
    for (const char *shown : {"Trackables:", "Rusty & <the> Robot", "TB1A2B3", "Duck", "TB9XYZ"})
        EXPECT_TRUE(text.contains(QLatin1String(shown))) << shown << "\n" << text.toStdString();
    EXPECT_NE(find("TB1A2B3").currentTable(), nullptr);
    EXPECT_LT(text.indexOf("PK0001"), text.indexOf("Trackables:"));
    EXPECT_LT(text.indexOf("TB9XYZ"), text.indexOf("Park at the church."));
    EXPECT_FALSE(text.contains("Lonely coin"));

    // A cache with nothing but a trackable shows it too, and no attributes.
    showCache(QStringLiteral("GC2"));
    EXPECT_EQ(w->txtDescription->toPlainText().toStdString(),
              "Plain\nTrackables:\nName\nReference\nLonely coin\nTB0012\n\nshort Plain\nlong Plain");
    EXPECT_TRUE(shownPictures(w->txtDescription->document()).empty());
}

TEST_F(DetailsPaneTest, ACacheWithoutAttributesOrTrackablesShowsNoneOfThem)
{
    addAttributesAndTrackables();
    tvDatabase::db->execute("delete from travelbugs where gcid='GC2'");
    ASSERT_TRUE(tvDatabase::db->commit());
    showCache(QStringLiteral("GC1"));
    showCache(QStringLiteral("GC2"));
    const QString text = w->txtDescription->toPlainText();
    EXPECT_FALSE(text.contains("Attributes:")) << text.toStdString();
    EXPECT_FALSE(text.contains("Trackables:")) << text.toStdString();
    EXPECT_TRUE(shownPictures(w->txtDescription->document()).empty());
}

// A file may give a cache a hundred thousand attributes or trackables (and a
// library may hold them already): the pane shows each attribute once, at most
// kMostUnknownAttributes the catalogue does not know, and the first rows of a
// long table under a heading with the count of all, "and N more" after them.
// (How soon the click answers is timed by bench/run-details.sh.)
TEST_F(DetailsPaneTest, ACacheOfVeryManyAttributesTrackablesOrWaypointsShowsABoundedPart)
{
    const std::vector<int> &catalogue = Attributes::ids();
    ASSERT_GE(catalogue.size(), 10u);
    QString knownId = QStringLiteral("case i % 10");
    for (int i = 0; i < 10; ++i)
        knownId += QStringLiteral(" when %1 then %2").arg(i).arg(catalogue[size_t(i)]);
    knownId += QStringLiteral(" end");
    // GC1: ten known attributes over and over (the first time each one it has not), then 30 unknown ones once each.
    tvDatabase::db->execute(QStringLiteral("with recursive n(i) as (select 0 union all select i+1 from n where i<99999) "
                                           "insert into cacheattributes (gcid, attrid, inc) select 'GC1', "
                                           "case when i < 99970 then %1 else 5000 + i end, i >= 10 from n")
                                .arg(knownId));
    ASSERT_FALSE(tvDatabase::db->error()) << tvDatabase::db->errorMessage().toStdString();
    // GC2: 100,000 trackables and 400 additional waypoints.
    tvDatabase::db->execute("with recursive n(i) as (select 0 union all select i+1 from n where i<99999) "
                            "insert into travelbugs (gcid, tbid, ref, name) select 'GC2', i, 'TB' || i, 'Bug ' || i from n");
    tvDatabase::db->execute("with recursive n(i) as (select 0 union all select i+1 from n where i<399) "
                            "insert into childwaypoints (code, parent, name, type, latitude, longitude, usermade) "
                            "select 'ST' || i, 'GC2', 'Stage ' || i, 'Waypoint|Stage', 46.0, 10.0, 0 from n");
    ASSERT_TRUE(tvDatabase::db->commit());

    showCache(QStringLiteral("GC1"));
    const std::vector<ShownPicture> pictures = shownPictures(w->txtDescription->document());
    ASSERT_EQ(pictures.size(), 30u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(pictures[size_t(i)].toolTip, Attributes::label(catalogue[size_t(i)], false)) << i;
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(pictures[size_t(10 + i)].toolTip, Attributes::label(5000 + 99970 + i, true)) << i;
    QString text = w->txtDescription->toPlainText();
    EXPECT_TRUE(text.startsWith("Mill\nAttributes:\n")) << text.left(200).toStdString();
    EXPECT_TRUE(text.contains("\nand 10 more\n")) << text.left(400).toStdString();
    EXPECT_TRUE(text.contains("Personal Note:")) << "the rest follows";

    showCache(QStringLiteral("GC2"));
    text = w->txtDescription->toPlainText();
    for (const char *shown : {"Additional Waypoints (400):", "ST0\n", "Stage 299", "and 100 more", "Trackables (100000):",
                              "Bug 0\nTB0", "Bug 299\nTB299", "and 99700 more", "long Plain"})
        EXPECT_TRUE(text.contains(QLatin1String(shown))) << shown;
    for (const char *left : {"Stage 300", "Bug 300\n"})
        EXPECT_FALSE(text.contains(QLatin1String(left))) << left;
    EXPECT_LT(text.indexOf("and 100 more"), text.indexOf("Trackables (100000):"));
    EXPECT_LT(text.indexOf("and 99700 more"), text.indexOf("long Plain"));
}

// ---------------------------------------------------------------- the cache's page at the head of the pane

namespace {

struct CachePageTest : DetailsPaneTest {
    void SetUp() override
    {
        DetailsPaneTest::SetUp();
        tvDatabase::db->execute(
            "update waypoints set type='Geocache|Multi-cache', size='Small', owner='Mill Keeper', "
            "date='2004-08-01T07:00:00Z', foundstatus='Found', lastfound='2026-12-10', lastdnf='2026-11-02', "
            "favpoints=12, hint='Under the [big] stone' where gcid='GC1'");
        tvDatabase::db->execute("update waypoints set hint='', available='False' where gcid='GC2'");
        ASSERT_TRUE(tvDatabase::db->commit());
    }
};

} // namespace

TEST_F(CachePageTest, TheHeadShowsTheCachesFactsHistoryAndWayFromHome)
{
    Preferences::settings().prefHomeLat = 45.0;
    Preferences::settings().prefHomeLong = 8.0;
    Preferences::settings().prefDisplayUnits = 1.609344;   // kilometres
    showCache(QStringLiteral("GC1"));
    EXPECT_TRUE(w->lblCacheTitle->isVisible());
    EXPECT_EQ(w->lblCacheTitle->text(), "GC1 \u00b7 Mill");
    EXPECT_EQ(w->lblCacheFacts->text(),
              "Multi-cache \u00b7 D 1.5 \u00b7 T 2 \u00b7 Small \u00b7 by Mill Keeper \u00b7 placed 2004-08-01");
    // One degree of longitude east of home at 45 degrees north: about 78.6 km, due east.
    EXPECT_EQ(w->lblFoundState->text(),
              "Found by me on 2026-12-10 \u00b7 DNF on 2026-11-02 \u00b7 12 favourites \u00b7 78.6 km E \u2192 from home");
    const QPixmap icon = w->imgCacheType->pixmap();
    EXPECT_FALSE(icon.isNull());
    EXPECT_EQ(w->imgCacheType->toolTip(), "Multi-cache");

    // The head sits between the caption and the pane's texts, each line within the pane.
    const QRect pane = w->winRect(w->detailsArea);
    for (QWidget *part : std::initializer_list<QWidget *>{w->imgCacheType, w->lblCacheTitle, w->lblCacheFacts,
                                                          w->lblFoundState, w->lblHint, w->btnDecodeHint})
        EXPECT_TRUE(pane.contains(w->winRect(part))) << part->objectName().toStdString();
    EXPECT_LE(w->winRect(w->btnDecodeHint).bottom(), w->winRect(w->lblDesc).top());

    // A disabled cache without a hint, not found.
    showCache(QStringLiteral("GC2"));
    EXPECT_EQ(w->lblCacheTitle->text(), "GC2 \u00b7 Plain (disabled)");
    EXPECT_TRUE(w->lblFoundState->text().startsWith("Not found by me \u00b7 ")) << w->lblFoundState->text().toStdString();
    EXPECT_EQ(w->lblHint->text(), "No hint");
    EXPECT_FALSE(w->btnDecodeHint->isEnabled());
}

TEST_F(CachePageTest, DecodeShowsTheHintInPlainTextAndTheBracketsStayAsWritten)
{
    showCache(QStringLiteral("GC1"));
    EXPECT_EQ(w->lblHint->text(), "Hint: Haqre gur [big] fgbar");
    ASSERT_TRUE(w->btnDecodeHint->isEnabled());
    EXPECT_TRUE(UserInput::click(w->btnDecodeHint));
    EXPECT_EQ(w->lblHint->text(), "Hint: Under the [big] stone");
    EXPECT_EQ(w->btnDecodeHint->text(), "Encode");
    EXPECT_TRUE(UserInput::click(w->btnDecodeHint));
    EXPECT_EQ(w->lblHint->text(), "Hint: Haqre gur [big] fgbar");

    // Another cache and back: the hint is ciphered again.
    EXPECT_TRUE(UserInput::click(w->btnDecodeHint));
    showCache(QStringLiteral("GC2"));
    showCache(QStringLiteral("GC1"));
    EXPECT_EQ(w->lblHint->text(), "Hint: Haqre gur [big] fgbar");
    EXPECT_EQ(w->btnDecodeHint->text(), "Decode");
}

TEST_F(CachePageTest, LogsShowTheTimeTheyWereWrittenAndDateOnlyLogsTheirDay)
{
    addLog(QStringLiteral("GC1"), QStringLiteral("Found it"), QStringLiteral("Anna"), QStringLiteral("2026-12-10 00:00:00"),
           QStringLiteral("Quick find."));
    addLog(QStringLiteral("GC1"), QStringLiteral("Didn't find it"), QStringLiteral("Ben"),
           QStringLiteral("2026-12-09 00:00:00"), QStringLiteral("Muggles."));
    tvDatabase::db->execute("update logs set FoundDateTime='2026-12-10T09:42:00Z' where FoundBy='Anna'");
    tvDatabase::db->execute("update logs set FoundDateTime='2026-12-09T00:00:00Z' where FoundBy='Ben'");
    ASSERT_TRUE(tvDatabase::db->commit());
    showCache(QStringLiteral("GC2"));
    showCache(QStringLiteral("GC1"));
    EXPECT_EQ(w->txtLogs->toPlainText(),
              "Found it on 2026-12-10 09:42 by Anna\nQuick find.\n\nDidn't find it on 2026-12-09 by Ben\nMuggles.\n\n");
}

TEST_F(CachePageTest, TheUsersOwnWaypointsAreMarked)
{
    tvDatabase::db->execute(
        "insert into childwaypoints (code, parent, name, type, symbol, latitude, longitude, comment, usermade) "
        "values ('S10001', 'GC1', 'My final', 'Waypoint|Final Location', 'Final Location', 45.2, 9.2, 'Solved', 1)");
    ASSERT_TRUE(tvDatabase::db->commit());
    showCache(QStringLiteral("GC2"));
    showCache(QStringLiteral("GC1"));
    const QString text = w->txtDescription->toPlainText();
    EXPECT_TRUE(text.contains("Final Location (mine)\nS10001")) << text.toStdString();
    EXPECT_TRUE(text.contains("Parking Area\nPK0001")) << "a waypoint of the file is not marked";
    EXPECT_EQ(text.count("(mine)"), 1);
}

TEST_F(CachePageTest, AThousandLogsAreAllShownNewestFirstWhileTheWindowAnswers)
{
    // GC1's logs: "Log 0" the newest, one a day back to "Log 999"; GC2 a few of its own.
    tvDatabase::db->execute(
        "with recursive n(i) as (select 0 union all select i+1 from n where i<999) "
        "insert into logs (logid,gcid,foundType,FoundBy,FoundDate,FoundNote) "
        "select 5000+i, 'GC1', 'Found it', 'Finder '||i, date('2026-12-10', '-'||i||' days'), 'Log '||i||'.' from n");
    for (int i = 0; i < 3; ++i)
        addLog(QStringLiteral("GC2"), QStringLiteral("Write note"), QStringLiteral("Plain"),
               QStringLiteral("2026-12-0%1").arg(i + 1), QStringLiteral("Plain log %1.").arg(i));
    ASSERT_TRUE(tvDatabase::db->commit());
    QString expected;
    for (int i = 0; i < 1000; ++i)
        expected += QStringLiteral("Found it on %1 by Finder %2\nLog %2.\n\n")
                        .arg(QDate(2026, 12, 10).addDays(-i).toString(Qt::ISODate))
                        .arg(i);

    // The cache is shown at once with its newest logs; the rest follow while the window's loop turns.
    int turns = 0;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&turns] { ++turns; });
    probe.start(0);
    showCache(QStringLiteral("GC1"));
    EXPECT_EQ(w->lblCacheTitle->text(), "GC1 \u00b7 Mill");
    const QString first = w->txtLogs->toPlainText();
    EXPECT_TRUE(first.startsWith("Found it on 2026-12-10 by Finder 0\nLog 0.\n\n")) << first.left(80).toStdString();
    EXPECT_TRUE(expected.startsWith(first));
    EXPECT_LT(first.size(), expected.size());
    QElapsedTimer waited;
    waited.start();
    while (!w->detailsPane().logsComplete() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(w->detailsPane().logsComplete());
    EXPECT_GT(turns, 5);
    EXPECT_EQ(w->txtLogs->toPlainText(), expected);

    // Another cache chosen while the logs are being laid out: only its own logs are shown, then and later.
    showCache(QStringLiteral("GC2"));
    showCache(QStringLiteral("GC1"));
    showCache(QStringLiteral("GC2"));
    const QString plain = "Write note on 2026-12-03 by Plain\nPlain log 2.\n\nWrite note on 2026-12-02 by Plain\nPlain log 1.\n\n"
                          "Write note on 2026-12-01 by Plain\nPlain log 0.\n\n";
    EXPECT_EQ(w->txtLogs->toPlainText(), plain);
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(w->detailsPane().logsComplete());
    EXPECT_EQ(w->txtLogs->toPlainText(), plain);
}

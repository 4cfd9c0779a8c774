// An area drawn on the map of the list: the corners the page sends, checked,
// and the smart list of the caches inside it.
#include "TestLibrary.h"
#include <QStringList>

#include "CoreTest.h"
#include "core/database/SpatialIndex.h"
#include "core/database/tvDatabase.h"
#include "core/library/LibraryManager.h"
#include "core/smartlists/DrawnArea.h"
#include "core/smartlists/SmartListManager.h"

namespace {

using GeoShapes::Point;

QString corners(int count, const QString &points) { return QString::number(count) + ':' + points; }

// Only a whole area within the globe and the bound of points is taken.
TEST(DrawnArea, ReadsOnlyAWholeAreaWithinBounds)
{
    const auto read = DrawnArea::readCorners(corners(4, "46.001,7.002 46.001,7.02 46.02,7.02 46.02,-7.5"));
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->size(), 4u);
    EXPECT_DOUBLE_EQ((*read)[0].lat, 46.001);
    EXPECT_DOUBLE_EQ((*read)[3].lon, -7.5);
    EXPECT_TRUE(DrawnArea::readCorners(corners(3, "-90,-180 90,180 0,0")).has_value());

    QString many, tooMany;
    for (int i = 0; i < SmartListManager::kMaxShapePoints; ++i)
        many += QStringLiteral("%1,%2 ").arg(-80 + 160.0 * i / SmartListManager::kMaxShapePoints).arg(i % 2 ? 10 : 20);
    tooMany = many + "1,1";
    const auto bound = DrawnArea::readCorners(corners(SmartListManager::kMaxShapePoints, many));
    ASSERT_TRUE(bound.has_value());
    EXPECT_EQ(int(bound->size()), SmartListManager::kMaxShapePoints);

    const struct {
        const char *what;
        QString text;
    } refused[] = {
        {"two points", corners(2, "1,1 2,2")},
        {"more points than the bound", corners(SmartListManager::kMaxShapePoints + 1, tooMany)},
        {"fewer points than counted", corners(4, "1,1 2,2 3,1")},
        {"more points than counted", corners(3, "1,1 2,2 3,1 0,0")},
        {"a latitude beyond the pole", corners(3, "1,1 90.5,2 3,1")},
        {"a longitude beyond the antimeridian", corners(3, "1,1 2,-180.01 3,1")},
        {"no number", corners(3, "1,1 2,x 3,1")},
        {"not a number", corners(3, "1,1 nan,2 3,1")},
        {"infinity", corners(3, "1,1 2,inf 3,1")},
        {"a point of three numbers", corners(3, "1,1 2,2,2 3,1")},
        {"no count", "1,1 2,2 3,1"},
        {"a count that is no number", "three:1,1 2,2 3,1"},
        {"a negative count", "-3:1,1 2,2 3,1"},
        {"nothing", ""},
    };
    for (const auto &r : refused)
        EXPECT_FALSE(DrawnArea::readCorners(r.text).has_value()) << r.what;
}

// Caches on a grid; an area around four of them.
struct DrawnAreaList : CoreLibraryTest {
    void SetUp() override
    {
        CoreLibraryTest::SetUp();
        auto insert = lib().connection().prepare(
            "insert into waypoints (waypointid, gcid, latitude, longitude, type) values (?,?,?,?,?)");
        for (int i = 0; i < 25; ++i) {
            const QVariant values[] = {i + 1, QStringLiteral("GCG%1").arg(i, 2, 10, QLatin1Char('0')),
                                       QString::number(46.0 + 0.01 * (i / 5), 'f', 4),
                                       QString::number(7.0 + 0.01 * (i % 5), 'f', 4), "Traditional Cache"};
            for (int k = 0; k < 5; ++k)
                insert->bind(k + 1, values[k]);
            ASSERT_TRUE(insert->exec()) << lib().connection().errorMessage().toStdString();
        }
        ASSERT_TRUE(lib().connection().commit());
    }
    static QStringList listed(const QString &name)
    {
        const QString sql = SmartListManager::CreateSmartSQL(lib(), SmartListManager::GetXMLDesc(lib().connection(), name));
        QStringList out;
        for (auto rs = lib().connection().select(sql); !rs->eof(); rs->moveNext())
            out << rs->field("gcid");
        out.sort();
        return out;
    }
};

// The list holds exactly the caches inside the area, as the index finds them;
// its rule reads back as the polygon drawn.
TEST_F(DrawnAreaList, MakesASmartListOfTheCachesInside)
{
    // A box around GCG06, GCG07, GCG11 and GCG12; then a slanted one that takes GCG08 and leaves GCG13 out.
    const QString text = corners(4, "46.005,7.005 46.005,7.025 46.025,7.025 46.025,7.005");
    const QString skew = corners(4, "46.005,7.005 46.005,7.035 46.025,7.025 46.025,7.005");
    const QStringList before = lists();

    const QString name = DrawnArea::createList(lib(), text);
    EXPECT_EQ(name, "New Smart Cachelist");
    EXPECT_EQ(lists(), before + QStringList{name});
    EXPECT_EQ(listed(name), QStringList({"GCG06", "GCG07", "GCG11", "GCG12"}));

    const auto rules = SmartListManager::readSmartXML(SmartListManager::GetXMLDesc(lib().connection(), name));
    ASSERT_TRUE(rules.has_value());
    ASSERT_EQ(rules->rules.size(), 1u);
    EXPECT_EQ(rules->rules[0].noun, "Inside the polygon");
    ASSERT_EQ(rules->rules[0].shape.size(), 1u);
    EXPECT_EQ(rules->rules[0].shape[0].size(), 4u);

    const QString second = DrawnArea::createList(lib(), skew);
    EXPECT_EQ(second, "New Smart Cachelist-1");
    const auto corners = DrawnArea::readCorners(skew);
    ASSERT_TRUE(corners.has_value());
    const SpatialIndex::Answer inside = SpatialIndex::inPolygon(lib().connection(), {*corners});
    ASSERT_TRUE(inside.ok());
    QStringList expected;
    for (const SpatialIndex::Hit &h : inside.hits)
        expected << h.code;
    expected.sort();
    EXPECT_EQ(expected, QStringList({"GCG06", "GCG07", "GCG08", "GCG11", "GCG12"}));
    EXPECT_EQ(listed(second), expected);
}

// Named as the user names it: the first free name offered (another letter
// case counts as taken), a name another list has, "All" or none refused with
// what the user is told, and nothing made then.
TEST_F(DrawnAreaList, TheNameOfferedAndTheNamesRefused)
{
    const QString text = corners(4, "46.005,7.005 46.005,7.025 46.025,7.025 46.025,7.005");
    EXPECT_EQ(SmartListManager::freeSmartListName(lib()), "New Smart Cachelist");
    ASSERT_TRUE(LibraryManager::createPlaylist(lib(), "new smart cachelist"));
    ASSERT_TRUE(LibraryManager::createPlaylist(lib(), "New Smart Cachelist-1"));
    EXPECT_EQ(SmartListManager::freeSmartListName(lib()), "New Smart Cachelist-2");

    const QStringList before = lists();
    const struct {
        QString name, refusal;
    } refused[] = {
        {"NEW SMART CACHELIST", "There is already a cache list named \"NEW SMART CACHELIST\". Please choose another name."},
        {" all ", "The name \"All\" stands for the whole library. Please choose another name."},
        {"   ", "A cache list needs a name."},
    };
    for (const auto &r : refused) {
        EXPECT_EQ(SmartListManager::listNameRefusal(lib(), r.name), r.refusal);
        EXPECT_TRUE(DrawnArea::createList(lib(), text, r.name).isEmpty()) << r.name.toStdString();
    }
    EXPECT_EQ(lists(), before);
    // A list keeps its own name when edited.
    EXPECT_EQ(SmartListManager::listNameRefusal(lib(), "New Smart Cachelist-1", "New Smart Cachelist-1"), QString());

    EXPECT_EQ(DrawnArea::createList(lib(), text, "  Old town "), "Old town");
    EXPECT_EQ(listed("Old town"), QStringList({"GCG06", "GCG07", "GCG11", "GCG12"}));
}

// An area that cannot be read makes no list.
TEST_F(DrawnAreaList, AnAreaThatCannotBeReadMakesNoList)
{
    const QStringList before = lists();
    EXPECT_TRUE(DrawnArea::createList(lib(), corners(3, "46,7 46,7.1 95,7")).isEmpty());
    EXPECT_TRUE(DrawnArea::createList(lib(), corners(2, "46,7 46,7.1")).isEmpty());
    EXPECT_EQ(lists(), before);
    EXPECT_TRUE(recorder.texts().isEmpty());
}

} // namespace

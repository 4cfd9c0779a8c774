/*
 * Checks the attribute catalogue through its static queries. `known` tells whether a number is
 * listed, and `name` gives the site's name for a listed number or "Attribute N" otherwise. `ids`
 * lists the catalogue in strictly ascending order, and `label` adds ": no" when the cache lacks
 * the attribute. Tables of numbers drive loops, and each loop traces the number under test so that
 * a failure names it.
 */
#include <QString>
#include <gtest/gtest.h>

#include "core/database/Attributes.h"

namespace {

// Pairs an attribute number with the exact text `Attributes::name` must return, compared after
// UTF-8 decoding.
struct NameCase {
    int id;
    const char *name;
};

// Names as pocket queries write them, from either end of the numbers and the
// gap the site left.
const NameCase kNames[] = {
    {1, "Dogs"},
    {2, "Access or parking fee"},
    {6, "Recommended for kids"},
    {17, "Poison plants"},
    {21, "Cliff / falling rocks"},
    {45, "Lost And Found Tour"},
    {53, "Park and Grab"},
    {57, "Long Hike (+10km)"},
    {67, "GeoTour"},
    {69, "Bonus cache"},
    {72, "Geocaching.com solution checker"},
};

TEST(AttributesTest, KnownNumbersGiveTheSiteNames)
{
    for (const NameCase &c : kNames) {
        SCOPED_TRACE(c.id);
        EXPECT_TRUE(Attributes::known(c.id));
        EXPECT_EQ(Attributes::name(c.id), QString::fromUtf8(c.name));
    }
}

TEST(AttributesTest, UnknownNumbersAreNamedByTheirNumber)
{
    // 0 and -3 lie below the catalogue, 68 sits in the gap between 67 and 69, 73 is one past 72,
    // and 1000 is far beyond; each must fall back to the numbered form, so 68 gives "Attribute
    // 68".
    for (int id : {0, -3, 68, 73, 1000}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(Attributes::known(id));
        EXPECT_EQ(Attributes::name(id), QStringLiteral("Attribute %1").arg(id));
    }
}

TEST(AttributesTest, EveryListedNumberIsKnownAndNamedOnce)
{
    // A strictly ascending list starting at 1 also rules out duplicates, and no listed number may
    // fall back to the numbered name, so the list and the name table must stay in step.
    const std::vector<int> &ids = Attributes::ids();
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids.front(), 1);
    for (size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(ids[i]);
        if (i > 0) {
            EXPECT_LT(ids[i - 1], ids[i]);
        }
        EXPECT_TRUE(Attributes::known(ids[i]));
        EXPECT_FALSE(Attributes::name(ids[i]).startsWith(QStringLiteral("Attribute ")));
    }
}

TEST(AttributesTest, ALabelSaysWhenTheCacheHasNot)
{
    // Only a false "has" adds ": no", and the fallback name takes it too: 99 without the attribute
    // gives "Attribute 99: no".
    EXPECT_EQ(Attributes::label(1, true), QStringLiteral("Dogs"));
    EXPECT_EQ(Attributes::label(1, false), QStringLiteral("Dogs: no"));
    EXPECT_EQ(Attributes::label(99, false), QStringLiteral("Attribute 99: no"));
}

} // namespace

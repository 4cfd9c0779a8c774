/*
 * Checks CacheKinds, which reads type texts from pocket queries, GSAK, LOC and opencaching files
 * into a CacheKind. The text may come as a byte view or a QString, with or without a "Geocache|"
 * prefix, surrounding blanks or a different case. Texts that name no kind give Other. The other
 * tests check that each kind's name is distinct and non-empty, that the status texts mean found or
 * own, and how flagText reads flag words and falls back when a text is empty or blank. Each table
 * drives a loop that reports the failing text.
 */
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include "core/database/CacheKind.h"

namespace {

struct TypeCase {
    const char *text;
    CacheKind kind;
};

// Every type text the files bring: geocaching.com's pocket queries and
// downloads, GSAK and the program's own GPX, LOC files, opencaching.
const TypeCase kTypes[] = {
    {"Traditional Cache", CacheKind::Traditional},
    {"Geocache|Traditional Cache", CacheKind::Traditional},
    {"Multi-cache", CacheKind::Multi},
    {"Geocache|Multi-cache", CacheKind::Multi},
    {"Unknown Cache", CacheKind::Mystery},
    {"Mystery Cache", CacheKind::Mystery},
    {"Geocache|Mystery Cache", CacheKind::Mystery},
    {"Letterbox Hybrid", CacheKind::Letterbox},
    {"Wherigo Cache", CacheKind::Wherigo},
    {"Event Cache", CacheKind::Event},
    {"Geocache|Event Cache", CacheKind::Event},
    {"Lost and Found Event Cache", CacheKind::Event},
    {"Community Celebration Event", CacheKind::Event},
    {"Geocaching HQ Celebration", CacheKind::Event},
    {"Geocaching HQ Block Party", CacheKind::Event},
    {"Groundspeak Block Party", CacheKind::Event},
    {"Mega-Event Cache", CacheKind::MegaEvent},
    {"Giga-Event Cache", CacheKind::GigaEvent},
    {"Cache In Trash Out Event", CacheKind::Cito},
    {"CITO", CacheKind::Cito},
    {"Earthcache", CacheKind::EarthCache},
    {"EarthCache", CacheKind::EarthCache},
    {"Virtual Cache", CacheKind::Virtual},
    {"Geocache|Virtual Cache", CacheKind::Virtual},
    {"Webcam Cache", CacheKind::Webcam},
    {"Lab Cache", CacheKind::Lab},
    {"Adventure Lab", CacheKind::Lab},
    {"GPS Adventures Exhibit", CacheKind::Lab},
    {"Geocaching HQ", CacheKind::Traditional},
    {"Project APE Cache", CacheKind::Traditional},
    {"Locationless (Reverse) Cache", CacheKind::Locationless},
    {"Geocache|Locationless (Reverse) Cache", CacheKind::Locationless},
    // opencaching's own names
    {"Traditional", CacheKind::Traditional},
    {"Multi", CacheKind::Multi},
    {"Quiz", CacheKind::Mystery},
    {"Math/Physics", CacheKind::Mystery},
    {"Virtual", CacheKind::Virtual},
    {"Event", CacheKind::Event},
    {"Webcam", CacheKind::Webcam},
    {"Moving", CacheKind::Traditional},
    {"Drive-In", CacheKind::Traditional},
    {"Podcast", CacheKind::Multi},
    // case and blanks around the text do not count
    {"  traditional cache\n", CacheKind::Traditional},
    {"MULTI-CACHE", CacheKind::Multi},
    // what says no kind
    {"", CacheKind::Other},
    {"Geocache", CacheKind::Other},
    {"geocache", CacheKind::Other},
    {"Geocache|", CacheKind::Other},
    {"Benchmark", CacheKind::Other},
    {"Parking Area", CacheKind::Other},
};

TEST(CacheKind, EachTypeTextIsReadAsItsKind)
{
    for (const TypeCase &c : kTypes) {
        // Both overloads get the same text, so the byte and string readers must agree; qstrlen
        // keeps the terminator out of the view.
        EXPECT_EQ(CacheKinds::fromType(QByteArrayView(c.text, qsizetype(qstrlen(c.text)))), c.kind) << c.text;
        EXPECT_EQ(CacheKinds::fromType(QString::fromUtf8(c.text)), c.kind) << c.text;
    }
}

TEST(CacheKind, EveryKindHasItsOwnName)
{
    QStringList names;
    // Each index below kCount is cast to a kind, so the test relies on kinds being numbered from 0
    // without gaps.
    for (int k = 0; k < CacheKinds::kCount; ++k) {
        const QString n = CacheKinds::name(CacheKind(k));
        EXPECT_FALSE(n.isEmpty());
        // A name given to two kinds fails here and prints the repeated name.
        EXPECT_FALSE(names.contains(n)) << n.toStdString();
        names << n;
    }
    EXPECT_EQ(CacheKinds::name(CacheKind::Other), QStringLiteral("other"));
}

TEST(CacheKind, StatusAndFlagTexts)
{
    EXPECT_TRUE(CacheKinds::isFound("Found"));
    // A trailing blank is ignored, while "Not Found" does not count as found.
    EXPECT_TRUE(CacheKinds::isFound("found "));
    EXPECT_FALSE(CacheKinds::isFound("Not Found"));
    EXPECT_FALSE(CacheKinds::isFound("Owner"));
    EXPECT_TRUE(CacheKinds::isOwn("Owner"));
    EXPECT_FALSE(CacheKinds::isOwn("Found"));
    EXPECT_FALSE(CacheKinds::isOwn(""));

    // A flag text, the value passed as absent, and the result expected.
    struct Flag {
        const char *text;
        bool absent;
        bool set;
    };
    // True, true and 1 read as set, and False, FALSE and 0 as not set. An empty or blank text
    // returns the absent argument: "" with absent true gives true and with absent false gives
    // false.
    const Flag flags[] = {{"True", false, true}, {"true", false, true}, {"False", true, false},
                          {"FALSE", true, false}, {"1", false, true},   {"0", true, false},
                          {"", true, true},       {"", false, false},   {" ", true, true}};
    for (const Flag &f : flags)
        EXPECT_EQ(CacheKinds::flagText(QByteArrayView(f.text, qsizetype(qstrlen(f.text))), f.absent), f.set)
            << '"' << f.text << "\" absent " << f.absent;
}

} // namespace

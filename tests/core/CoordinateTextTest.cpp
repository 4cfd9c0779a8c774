// Coordinates as users type and paste them: every form read, every refusal
// with what was read and an example that is itself read.
#include <QStringList>

#include <cmath>

#include "CoreTest.h"
#include "core/tools/CoordinateText.h"

namespace {

using CoordinateText::Field;

// Reads each test text as UTF-8, so the degree sign, the typographic primes and the minus sign
// U+2212 in the tables reach the parser as single characters rather than as byte sequences.
QString u(const char *text) { return QString::fromUtf8(text); }

// Gives a label for failure output only. Field::Position breaks out of the switch and takes the
// return after it, so every path yields a string.
const char *name(Field f)
{
    switch (f) {
    case Field::Latitude: return "latitude";
    case Field::Longitude: return "longitude";
    case Field::Either: return "either";
    case Field::Position: break;
    }
    return "position";
}

// Zurich, as the forms below write it.
constexpr double kLat = 47 + 23.5 / 60;   // N 47° 23.500'
// kLat works out to 47.391666…, and kLon to exactly 8.565 because 33.9 / 60 = 0.565. The
// decimal-degree cases below write these same values.
constexpr double kLon = 8 + 33.9 / 60;    // E 8° 33.900'

using CoordinateTextTest = CoreTest;

// Every form in the table must read as one coordinate, with the expected signed degrees, in the
// field it names.
TEST_F(CoordinateTextTest, OneCoordinateInEveryForm)
{
    // Each case gives the field, the typed text and the expected degrees. South and west come out
    // negative, e.g. "S 33° 51.5" gives -(33 + 51.5 / 60) = -33.858333….
    const struct { Field field; const char *text; double value; } cases[] = {
        {Field::Latitude, "N 47° 23.500", kLat},
        {Field::Latitude, "N 47º 23.500'", kLat},
        {Field::Latitude, "n 47d 23.500", kLat},
        {Field::Latitude, "N 47D23.5'", kLat},
        {Field::Latitude, "N47 23.500", kLat},
        {Field::Latitude, "47 23.500 N", kLat},
        {Field::Latitude, "47°23'30\"N", kLat},
        {Field::Latitude, "47°23'30''n", kLat},          // two minute marks for the second mark
        {Field::Latitude, u8"47° 23′ 30″ N", kLat},       // the typographic marks
        {Field::Latitude, "N 47 23 30", kLat},
        {Field::Latitude, "47 23 30", kLat},              // blanks for every mark
        {Field::Latitude, "47 23.5", kLat},
        {Field::Latitude, "47.3916666667", 47.3916666667},
        {Field::Latitude, "47,3916666667", 47.3916666667}, // a decimal comma
        {Field::Latitude, "N 47° 23,500", kLat},
        {Field::Latitude, "+47.5", 47.5},
        {Field::Latitude, "-33.85", -33.85},
        {Field::Latitude, u8"\u221233.85", -33.85},       // the typographic minus
        {Field::Latitude, "S 33° 51.5", -(33 + 51.5 / 60)},
        {Field::Latitude, "-0 30", -0.5},                 // south of the equator by half a degree
        {Field::Latitude, "N 34º .500'", 34 + 0.5 / 60},
        {Field::Latitude, "N 34º 12' 54.232\"", 34 + 12 / 60.0 + 54.232 / 3600}, // as the program writes it
        {Field::Latitude, "0", 0},
        {Field::Latitude, "S 90", -90},
        {Field::Longitude, "E 8° 33.900", kLon},
        {Field::Longitude, "008 33.9 e", kLon},
        {Field::Longitude, "W 104d 30", -104.5},
        {Field::Longitude, "-180", -180},
        {Field::Longitude, "151,25", 151.25},
        {Field::Either, "W 151 12.7", -(151 + 12.7 / 60)},
        {Field::Either, "N 47 23.5", kLat},
        {Field::Either, "170", 170},
    };
    for (const auto &k : cases) {
        // The last argument is the display format. Going by the examples pinned further down, 2 is
        // degrees with decimal minutes. The refusal test shows that the message's example line
        // follows it, while every form here must still read under it.
        const CoordinateText::Reading r = CoordinateText::read(u(k.text), k.field, 2);
        EXPECT_TRUE(r.ok) << name(k.field) << " " << k.text << ": " << r.message.toStdString();
        // A single coordinate never counts as a pair, not even when read in an Either field.
        EXPECT_FALSE(r.pair) << k.text;
        EXPECT_NEAR(r.value, k.value, 1e-9) << k.text;
        // Only Latitude and Longitude fields say which member must mirror the value. For Either,
        // the test leaves open where the value lands.
        if (k.field == Field::Latitude) {
            EXPECT_EQ(r.latitude, r.value) << k.text;
        }
        if (k.field == Field::Longitude) {
            EXPECT_EQ(r.longitude, r.value) << k.text;
        }
        // An accepted reading carries no message at all.
        EXPECT_TRUE(r.message.isEmpty()) << k.text;
    }
    // What was read, written out; and how many numbers it had.
    const CoordinateText::Reading r = CoordinateText::read(u("47°23'30\"N"), Field::Latitude, 2);
    // The read text is rewritten in one style: the hemisphere letter first, º as the degree mark,
    // and a mark after every number. The parts count 3 here for degrees, minutes and seconds.
    EXPECT_EQ(r.read, u("N 47º 23' 30\""));
    EXPECT_EQ(r.parts, 3);
    // A signed decimal keeps its sign, gets only the degree mark and counts as one part.
    EXPECT_EQ(CoordinateText::read(u("-33.85"), Field::Latitude, 2).read, u("-33.85º"));
    EXPECT_EQ(CoordinateText::read(u("-33.85"), Field::Latitude, 2).parts, 1);
}

// Every form here must read as a whole position, with latitude and longitude in the right members
// whatever order the text gives them in.
TEST_F(CoordinateTextTest, AWholePositionInEveryForm)
{
    // The last two texts are pairs only in a Position field. Elsewhere they also read as one
    // coordinate, for example "47,5" as 47.5 with a decimal comma.
    const struct { const char *text; double lat, lon; } cases[] = {
        {"N 47° 23.500 E 008° 33.900", kLat, kLon},
        {"N47 23.500 E8 33.900", kLat, kLon},
        {"n 47d 23.5 e 8d 33.9", kLat, kLon},
        {"47.3916666667, 8.565", 47.3916666667, 8.565},
        {"47.3916666667,8.565", 47.3916666667, 8.565},
        {"47.3916666667 8.565", 47.3916666667, 8.565},
        {"47.3916666667; 8.565", 47.3916666667, 8.565},
        {"47,3916666667 8,565", 47.3916666667, 8.565},     // decimal commas, a blank between
        {"47,3916666667; 8,565", 47.3916666667, 8.565},
        {"47,3916666667, 8,565", 47.3916666667, 8.565},
        {"47,3916666667,8,565", 47.3916666667, 8.565},     // only one way reads
        {"47,5 8", 47.5, 8},                               // the blank separates
        {"47°23'30\"N 8°33'54\"E", kLat, kLon},
        {"47°23'30\"N8°33'54\"E", kLat, kLon},
        {"47 23.500 N 8 33.900 E", kLat, kLon},
        {"E 8° 33.900 N 47° 23.500", kLat, kLon},          // the letters say which is which
        {"S 33° 51.5 W 151° 12.7", -(33 + 51.5 / 60), -(151 + 12.7 / 60)},
        {"-33.85,151.2", -33.85, 151.2},
        {"47 23 30 8 33 54", kLat, kLon},
        {"47 23.5 8 33.9", kLat, kLon},
        {"47 23 8 33", 47 + 23 / 60.0, 8 + 33 / 60.0},     // both with as many numbers
        {"47,5", 47, 5},                                   // a comma alone separates
        {"47 8", 47, 8},
    };
    for (const auto &k : cases) {
        // A whole position is accepted even in a latitude or longitude field and is reported there
        // as a pair.
        for (Field f : {Field::Position, Field::Latitude, Field::Longitude}) {
            const CoordinateText::Reading r = CoordinateText::read(u(k.text), f, 2);
            // In a latitude or longitude field, a text that is one coordinate is that one.
            const bool one = f != Field::Position
                && (std::string(k.text) == "47,5" || std::string(k.text) == "47 8");
            if (one) {
                EXPECT_TRUE(r.ok && !r.pair) << name(f) << " " << k.text;
                continue;
            }
            EXPECT_TRUE(r.ok) << name(f) << " " << k.text << ": " << r.message.toStdString();
            EXPECT_TRUE(r.pair) << name(f) << " " << k.text;
            EXPECT_NEAR(r.latitude, k.lat, 1e-9) << name(f) << " " << k.text;
            EXPECT_NEAR(r.longitude, k.lon, 1e-9) << name(f) << " " << k.text;
        }
    }
    // A pair's read text joins the two rewritten coordinates with ", ", latitude first, each led
    // by its hemisphere letter.
    EXPECT_EQ(CoordinateText::read(u("47°23'30\"N 8°33'54\"E"), Field::Position, 2).read,
              u("N 47º 23' 30\", E 8º 33' 54\""));
}

// Every refusal must state its reason, show what was read up to that point, and end with an
// example that the same field then accepts.
TEST_F(CoordinateTextTest, RefusalsSayWhatWasReadAndGiveAnExampleThatIsRead)
{
    // Each case gives the field, the text, the first two message lines and the read text. When the
    // text holds a whole position, the heading says Position even in a latitude or longitude
    // field, as in "N 47 N 8".
    const struct { Field field; const char *text; const char *message; const char *read; } cases[] = {
        {Field::Latitude, "", "Latitude not a valid format.\nNothing was entered.", ""},
        {Field::Latitude, "   ", "Latitude not a valid format.\nNothing was entered.", ""},
        {Field::Latitude, "north", "Latitude not a valid format.\n\"north\" is not part of a coordinate.", ""},
        {Field::Latitude, "12abc", "Latitude not a valid format.\n\"abc\" is not part of a coordinate.", "12"},
        {Field::Latitude, "47.5.3", "Latitude not a valid format.\n\".\" is not part of a coordinate.", "47.5"},
        {Field::Latitude, "N 47 # 23", "Latitude not a valid format.\n\"#\" is not part of a coordinate.", "N 47"},
        {Field::Latitude, "N 95 30", "Latitude not a valid format.\nA latitude is 90º at most (read 95.5º).", "N 95º 30'"},
        {Field::Latitude, "90.000001", "Latitude not a valid format.\nA latitude is 90º at most (read 90.000001º).",
         "90.000001º"},
        {Field::Latitude, "N 47 75", "Latitude not a valid format.\nMinutes are below 60 (read 75).", "N 47º 75'"},
        {Field::Latitude, "N 47 60", "Latitude not a valid format.\nMinutes are below 60 (read 60).", "N 47º 60'"},
        {Field::Latitude, "N 47 23 60", "Latitude not a valid format.\nSeconds are below 60 (read 60).",
         "N 47º 23' 60\""},
        {Field::Latitude, "N 47.5 30",
         "Latitude not a valid format.\nDegrees with decimals (47.5) cannot have minutes after them.", "N 47.5º"},
        {Field::Latitude, "N 47 23.5 10",
         "Latitude not a valid format.\nMinutes with decimals (23.5) cannot have seconds after them.", "N 47º 23.5'"},
        {Field::Latitude, "N 47 23 30 10",
         "Latitude not a valid format.\nA coordinate has degrees, minutes and seconds at most.", "N 47º 23' 30\""},
        {Field::Latitude, "47'", "Latitude not a valid format.\n\"'\" stands after the degrees.", "47º"},
        {Field::Latitude, "47° 23\"", "Latitude not a valid format.\n\"\"\" stands after the minutes.", "47º 23'"},
        {Field::Latitude, "N", "Latitude not a valid format.\nThe degrees are missing.", "N"},
        {Field::Latitude, "° 47", "Latitude not a valid format.\n\"°\" stands where the degrees belong.", ""},
        {Field::Latitude, "N 47 -23", "Latitude not a valid format.\nOnly the degrees can have a sign.", "N 47º"},
        {Field::Latitude, "S -33 51", "Latitude not a valid format.\nA sign and a hemisphere letter cannot go together.",
         "S -33º 51'"},
        {Field::Latitude, "E 8 33.9", "Latitude not a valid format.\nE and W mark a longitude, and this is the latitude.",
         "E 8º 33.9'"},
        {Field::Longitude, "N 47", "Longitude not a valid format.\nN and S mark a latitude, and this is the longitude.",
         "N 47º"},
        {Field::Longitude, "W 190", "Longitude not a valid format.\nA longitude is 180º at most (read 190º).", "W 190º"},
        {Field::Either, "W 180 1", "Coordinate not a valid format.\nA longitude is 180º at most (read 180.016667º).",
         "W 180º 1'"},
        {Field::Either, "N 47 23.5 E 8 33.9",
         "Coordinate not a valid format.\nThis is a whole position, and one coordinate is read here.",
         "N 47º 23.5', E 8º 33.9'"},
        // A whole position, refused.
        {Field::Latitude, "N 47 N 8", "Position not a valid format.\nBoth coordinates are latitudes (N or S).",
         "N 47º, N 8º"},
        {Field::Longitude, "8 E, 9 W", "Position not a valid format.\nBoth coordinates are longitudes (E or W).",
         "E 8º, W 9º"},
        {Field::Latitude, "N 47, 8",
         "Position not a valid format.\nOnly one of the two coordinates has a hemisphere letter.", "N 47º, 8º"},
        {Field::Latitude, "47, 8, 9",
         "Position not a valid format.\nA position is two coordinates with one separator between them.", ""},
        {Field::Latitude, "47.5,", "Position not a valid format.\n\",\" is out of place.", ""},
        {Field::Latitude, "N 47 23.5 E 8 75", "Position not a valid format.\nMinutes are below 60 (read 75).",
         "N 47º 23.5', E 8º 75'"},
        {Field::Latitude, "47.39166, 195",
         "Position not a valid format.\nA longitude is 180º at most (read 195º).", "47.39166º, 195º"},
        {Field::Position, "47.5", "Position not a valid format.\nA position needs a latitude and a longitude.", "47.5º"},
        {Field::Position, "N 47 23.5", "Position not a valid format.\nA position needs a latitude and a longitude.",
         "N 47º 23.5'"},
        {Field::Position, "", "Position not a valid format.\nNothing was entered.", ""},
        // Texts that read more than one way.
        {Field::Position, "47,5,8",
         "Position not a valid format.\nIt reads as 47.5º, 8º or as 47º, 5.8º; marks or hemisphere letters tell which.",
         "47.5º, 8º"},
        {Field::Latitude, "47 23 30 8 33",
         "Position not a valid format.\nIt reads as 47º 23', 30º 8' 33\" or as 47º 23' 30\", 8º 33'; marks or "
         "hemisphere letters tell which.",
         "47º 23', 30º 8' 33\""},
    };
    // The same cases run under formats 0, 1 and 2. The heading, reason and read text must not
    // change with the format; only the example line may.
    for (int format : {0, 1, 2}) {
        for (const auto &k : cases) {
            const CoordinateText::Reading r = CoordinateText::read(u(k.text), k.field, format);
            EXPECT_FALSE(r.ok) << name(k.field) << " " << k.text;
            EXPECT_EQ(r.read, u(k.read)) << k.text;
            // The message is a heading, a reason, a "Read: …" line when something was read, and an
            // "Example: …" line last. That layout is why at least three lines are required.
            const QStringList lines = r.message.split(QLatin1Char('\n'));
            ASSERT_GE(lines.size(), 3) << k.text;
            EXPECT_EQ(lines.mid(0, 2).join(QLatin1Char('\n')), u(k.message)) << k.text;
            // The Read line appears exactly when the read text is non-empty. "north" reads
            // nothing, so its message has three lines; "12abc" reads "12" and has four.
            EXPECT_EQ(lines.contains("Read: " + u(k.read)), !r.read.isEmpty()) << r.message.toStdString();
            // The example is in the user's format, and the field reads it.
            ASSERT_TRUE(lines.last().startsWith("Example: ")) << r.message.toStdString();
            // This drops the nine characters of "Example: ".
            const QString example = lines.last().mid(9);
            // A refusal headed Position shows a position example even when the field was a
            // latitude or longitude. Otherwise the example is for the field that was asked.
            EXPECT_EQ(example, CoordinateText::example(
                                   lines.first().startsWith("Position") ? Field::Position : k.field, format));
            // The example is read back in the field that refused. A position example in a latitude
            // field is therefore accepted as a pair, as the whole-position test allows.
            const CoordinateText::Reading again = CoordinateText::read(example, k.field, format);
            ASSERT_TRUE(again.ok) << example.toStdString() << " in " << name(k.field);
            if (again.pair) {
                // The latitude tolerance is 1e-6 because examples round. Format 0 writes
                // 47.391667, which is about 3.3e-7 away from kLat. The longitude 8.565 is exact in
                // every format, so it keeps 1e-9.
                EXPECT_NEAR(again.latitude, kLat, 1e-6) << example.toStdString();
                EXPECT_NEAR(again.longitude, kLon, 1e-9) << example.toStdString();
            } else {
                EXPECT_NEAR(again.value, k.field == Field::Longitude ? kLon : kLat, 1e-6) << example.toStdString();
            }
        }
    }
}

// Each format's latitude, longitude and position examples must read back to the same Zurich place.
TEST_F(CoordinateTextTest, TheExamplesAreOnePlaceInEachFormat)
{
    for (int format : {0, 1, 2}) {
        const auto lat = CoordinateText::read(CoordinateText::example(Field::Latitude, format), Field::Latitude, format);
        const auto lon = CoordinateText::read(CoordinateText::example(Field::Longitude, format), Field::Longitude, format);
        const auto both = CoordinateText::read(CoordinateText::example(Field::Position, format), Field::Position, format);
        ASSERT_TRUE(lat.ok && lon.ok && both.ok && both.pair) << format;
        EXPECT_NEAR(lat.value, kLat, 1e-6) << format;
        EXPECT_NEAR(lon.value, kLon, 1e-9) << format;
        EXPECT_NEAR(both.latitude, kLat, 1e-6) << format;
        EXPECT_NEAR(both.longitude, kLon, 1e-9) << format;
    }
    // These pin the exact texts: format 2 shows minutes to three decimals, and format 0 shows the
    // position as 47.391667 and 8.565.
    EXPECT_EQ(CoordinateText::example(Field::Latitude, 2), u("N 47º 23.500'"));
    EXPECT_EQ(CoordinateText::example(Field::Position, 0), u("47.391667, 8.565"));
    // A longitude refused in format 1 ends with a degrees-minutes-seconds example: 33.9' becomes
    // 33' 54" because 0.9 × 60 = 54.
    EXPECT_TRUE(CoordinateText::read("nowhere", Field::Longitude, 1).message.endsWith(u("\nExample: E 8º 33' 54.000\"")));
}

// readFields reads the latitude and longitude fields together and gives back a single reading for
// both.
TEST_F(CoordinateTextTest, TwoFieldsReadTogetherAndAWholePositionInEitherGivesBoth)
{
    // If either field holds a whole position, that position wins and the other field is not held
    // against it, even when it is nonsense or misplaced, like "N 1". The latitude field is looked
    // at first, so "47.39… 8.565" wins over "W 1".
    const struct { const char *lat, *lon; double latitude, longitude; bool pair; } accepted[] = {
        {"N 47° 23.500", "E 8° 33.900", kLat, kLon, false},
        {"47.3916666667", "-8.565", 47.3916666667, -8.565, false},
        {"47.3916666667, 8.565", "", 47.3916666667, 8.565, true},
        {"47.3916666667 8.565", "W 1", 47.3916666667, 8.565, true},      // the latitude field's first
        {"", "N 47 23.5 E 8 33.9", kLat, kLon, true},
        {"N 1", "N 47 23.5 E 8 33.9", kLat, kLon, true},
        {"nowhere", "N 47 23.5 E 8 33.9", kLat, kLon, true},
    };
    for (const auto &k : accepted) {
        const CoordinateText::Reading r = CoordinateText::readFields(u(k.lat), u(k.lon), 2);
        EXPECT_TRUE(r.ok) << k.lat << " | " << k.lon << ": " << r.message.toStdString();
        EXPECT_EQ(r.pair, k.pair) << k.lat;
        EXPECT_NEAR(r.latitude, k.latitude, 1e-9) << k.lat;
        EXPECT_NEAR(r.longitude, k.longitude, 1e-9) << k.lat;
    }
    // The message comes from the first field that fails, latitude before longitude. An empty
    // longitude is refused even after a good latitude.
    const struct { const char *lat, *lon, *first; } refused[] = {
        {"", "", "Latitude not a valid format.\nNothing was entered."},
        {"N 47", "nowhere", "Longitude not a valid format.\n\"nowhere\" is not part of a coordinate."},
        {"N 47", "", "Longitude not a valid format.\nNothing was entered."},
        {"W 47", "E 8", "Latitude not a valid format.\nE and W mark a longitude, and this is the latitude."},
    };
    for (const auto &k : refused) {
        const CoordinateText::Reading r = CoordinateText::readFields(u(k.lat), u(k.lon), 2);
        EXPECT_FALSE(r.ok) << k.lat;
        // The first two lines, heading and reason, are compared. The Read and Example lines are
        // left out because they depend on the text and on the format.
        EXPECT_EQ(r.message.section(QLatin1Char('\n'), 0, 1), u(k.first)) << k.lat;
    }
}

} // namespace

// The coordinate module: reading and checking coordinate text, the
// conversions between the formats, and the distance between two places.
#include <QStringList>

#include <cmath>

#include "CoreTest.h"
#include "core/tools/GPSConvert.h"

namespace {

// The degree mark written in the tables below is U+00BA; the cases that test U+00B0, the sign
// keyboards type, spell it with an escape instead.
const QString DEG(QChar(0x00BA));

// Builds coordinate text: "º" stands for the degree mark.
QString c(const char *text)
{
    // fromUtf8 decodes the literal first, so each multi-byte mark in the tables becomes a single
    // character before the replace runs.
    return QString::fromUtf8(text).replace(QStringLiteral("º"), DEG);
}

using GPSConvertTest = CoreTest;

TEST_F(GPSConvertTest, ProcessCoordReadsDegreesAndDecimalMinutes)
{
    // Format 2 is degrees and decimal minutes. "N 34º 12.345'" gives 34 + 12.345/60 = 34.20575. A
    // W or S hemisphere negates the sum, so "W 104º 87.324'" gives -(104 + 1.4554). Text of any
    // other shape reads as 0.
    const int format = 2;
    // In "S -34º 30'" the minutes are added to the signed degrees before the hemisphere applies:
    // -34 + 0.5 = -33.5, and S turns that into 33.5. Minutes past 60 and degrees past 90 are read
    // as they stand.
    const struct { const char *text; double value; } cases[] = {
        {"N 34º 12.345'", 34.20575},
        {"n 34d 12.345'", 34.20575},
        {"N34º12.345'", 34.20575},
        {"  N 34D 12.345'  ", 34.20575},
        {"W 104º 87.324'", -105.4554},
        {"S -34º 30'", 33.5},              // the field's sign, then the hemisphere's
        {"N 95º 75.5'", 96.2583333333333}, // no range test
        {"E 34º 30'", 34.5},
        {"W 34º 30'", -34.5},
        {"N 34º 12.904'", 34.2150666666667},
        {"W 104º 30.000'", -104.5},
        {"N 34º .500'", 34.0083333333333},
        {"N 34º 12.345 '", 34.20575},      // a blank before the minute mark
        {"N 34\u00B0 12.345'", 34.20575},  // the degree sign keyboards type
        {"W104\u00B012.345'", -104.20575},
        {"N 34º 12' 54.232\"", 34.2},      // seconds are not read in this format
        {"N 34d 12.5", 0},                 // no minute mark
        {"34º 12.5'", 0},                  // no hemisphere letter
        {"X 34º 12.5'", 0},
        {"N 34 12.5'", 0},                 // no degree mark
        {"", 0},
    };
    // Each reading must match to within 1e-9; on a mismatch the input text is printed with it.
    for (const auto &k : cases)
        EXPECT_NEAR(GPSConvert::processCoord(c(k.text), format), k.value, 1e-9) << k.text;
    // Even the texts that read as 0 leave no message, because processCoord reports nothing;
    // validateCoord below is the call that tells the user.
    EXPECT_TRUE(recorder.texts().isEmpty());
}

TEST_F(GPSConvertTest, ProcessCoordReadsDegreesMinutesAndSeconds)
{
    // Format 1 is degrees, minutes and seconds. "N 34º 12' 54.232\"" gives 34 + 12/60 +
    // 54.232/3600 = 34.2150644. Minutes are taken as a whole number, so in "S 34d 12.5' 30\"" only
    // the 12 counts: -(34 + 0.2 + 0.0083333). A minute field of ".000" reads as 0, and text
    // without the seconds mark reads as 0.
    const int format = 1;
    const struct { const char *text; double value; } cases[] = {
        {"N 34º 12' 54.232\"", 34.2150644444444},
        {"S 34d 12.5' 30\"", -34.2083333333333}, // the half minute is dropped
        {"N 34º 12'5\"", 34.2013888888889},
        {"w 104º 30' 0\"", -104.5},
        {"S 34\u00B0 12' 30\"", -34.2083333333333},
        {"N 34º 12' 54.230\"", 34.2150638888889},
        {"N 34º .000' 30.000\"", 34.0083333333333},
        {"N 34º 12' 54.232", 0},                 // no seconds mark
        {"N 34º 12.345'", 0},
        {"", 0},
    };
    for (const auto &k : cases)
        EXPECT_NEAR(GPSConvert::processCoord(c(k.text), format), k.value, 1e-9) << k.text;
}

// Format 0 takes a plain signed decimal and allows blanks around it. Unreadable text gives 0.
// Format 3 gives 0 whatever the text is.
TEST_F(GPSConvertTest, ProcessCoordReadsDecimalDegreesAndNothingInOtherFormats)
{
    EXPECT_DOUBLE_EQ(GPSConvert::processCoord("-104.2342", 0), -104.2342);
    EXPECT_DOUBLE_EQ(GPSConvert::processCoord(" 34.5 ", 0), 34.5);
    EXPECT_DOUBLE_EQ(GPSConvert::processCoord("abc", 0), 0);
    EXPECT_DOUBLE_EQ(GPSConvert::processCoord(c("N 34º 12.345'"), 3), 0);
    EXPECT_DOUBLE_EQ(GPSConvert::processCoord("34.5", 3), 0);
}

// Both checks test shape only. Each needs a hemisphere letter in either case, then a degree mark
// (º, °, d or D) before the minute mark. The DMS check also needs a seconds mark. Every text that
// passes the DMS check also passes the GPS check.
TEST_F(GPSConvertTest, ShapeTests)
{
    const struct { const char *text; bool gps; bool dms; } cases[] = {
        {"N 34º 12.345'", true, false},
        {"s34d12'", true, false},
        {"N 34º 12' 54.232\"", true, true},
        {"e 1D 2' 3\"", true, true},
        {"N 34d 12.5", false, false},
        {"N 34' 12º", false, false},       // marks out of order
        {"Q 34º 12'", false, false},
        {" W º'\" ", true, true},          // no number is tested
        {"N 34\u00B0 12.345'", true, false}, // the degree sign keyboards type
        {"e 1\u00B0 2' 3\"", true, true},
        {"", false, false},
    };
    for (const auto &k : cases) {
        EXPECT_EQ(GPSConvert::validateGPSFormat(c(k.text)), k.gps) << k.text;
        EXPECT_EQ(GPSConvert::validateDMSFormat(c(k.text)), k.dms) << k.text;
    }
}

// validateCoord returns true exactly when no message is expected. On a refusal it records exactly
// one message, which names the latitude when both values fail and shows the example for the format
// asked. No range is checked, so "200" and "N 95º 75.5'" pass. A latitude that reads as 0 is
// refused like unreadable text. Format 3 accepts anything without a message.
TEST_F(GPSConvertTest, ValidateCoordAcceptsAndRefusesWithTheFormatsMessage)
{
    const QString lat0 = "Latitude not a valid format.\nEnter coordinate as:  xx.xxxx\nExample: 34.2342";
    const QString lon0 = "Longitude not a valid format.\nEnter coordinate as:  xx.xxxx\nExample: -104.2342";
    const QString lat1 = c("Latitude not a valid format.\nEnter coordinate as:   N ccº mm' ss.ssss\"   or  "
                           "N ccd mm' ss.ssss\"\nExample:  N 34º 12' 54.232\"");
    const QString lon1 = c("Longitude not a valid format.\nEnter coordinate as:   W ccº mm' ss.ssss\"   or  "
                           "W ccd mm' ss.ssss\"\nExample:  w 34º 12' 54.232\"");
    const QString lat2 = c("Latitude not a valid format.\nEnter coordinate as:  N ccº mm.mmmm'  or  "
                           "N ccd mm.mmmm\nExample:  N 23º 87.324'");
    const QString lon2 = c("Longitude not a valid format.\nEnter coordinate as:  W ccº mm.mmmm'  or  "
                           "W ccd mm.mmmm\nExample:  W 104º 87.324'");
    const struct { int format; const char *lat; const char *lon; QString message; } cases[] = {
        {0, "34.2342", "-104.2342", QString()},
        {0, "200", "1", QString()},
        {0, "0", "-104", lat0},
        {0, "0.0", "0", lat0},        // only the latitude is reported
        {0, "", "-104", lat0},
        {0, "34", "abc", lon0},
        {1, "N 34º 12' 54.232\"", "W 104d 30' 0\"", QString()},
        {1, "N 34º 12' 54.232", "W 104º 30' 0\"", lat1},
        {1, "N 34º 12' 54.232\"", "W 104º 30.5'", lon1},
        {1, "", "", lat1},
        {2, "N 34º 12.345'", "W 104d 30.5'", QString()},
        {2, "N 95º 75.5'", "W 104º 30.5'", QString()},
        {2, "N 34d 12.5", "W 104º 30.5'", lat2},
        {2, "N 34º 12.5'", "", lon2},
        {2, "", "", lat2},
        {3, "", "nonsense", QString()},
    };
    // Clearing the recorder before each case means only that case's message is compared.
    for (const auto &k : cases) {
        recorder.clear();
        EXPECT_EQ(GPSConvert::validateCoord(c(k.lat), c(k.lon), k.format), k.message.isEmpty()) << k.lat << " " << k.lon;
        if (k.message.isEmpty()) {
            EXPECT_TRUE(recorder.texts().isEmpty()) << k.lat;
        } else {
            EXPECT_EQ(recorder.texts(), QStringList{k.message}) << k.lat << " " << k.lon;
        }
    }
}

// The converters to decimal accept the ends of their ranges, and the sum may go past them: 34º 60'
// 60" is 34 + 1 + 0.016667, and 180º 60' is 181. Results come out rounded to six decimals, which
// is why the exact comparison with a six-decimal literal holds.
TEST_F(GPSConvertTest, ConversionsToDecimalTestTheirRanges)
{
    double dec = -1;
    EXPECT_TRUE(GPSConvert::cvtDDtoDEC(34, 60, 60, dec));
    EXPECT_EQ(dec, 35.016667);   // to the six decimals shown
    EXPECT_TRUE(GPSConvert::cvtDDtoDEC(0, 0, 0, dec));
    EXPECT_EQ(dec, 0);
    EXPECT_TRUE(GPSConvert::cvtGPStoDEC(180, 60, dec));
    EXPECT_EQ(dec, 181);
    EXPECT_TRUE(recorder.texts().isEmpty());

    // Degrees are checked first and only the first failure is told. In {-1, 61, 61} all three
    // fields are out of range, but only the degrees message is recorded.
    const struct { int d, m, s; const char *message; } dd[] = {
        {181, 0, 0, "cvtDDtoDEC: Expected Degrees between 0 and 180"},
        {-1, 61, 61, "cvtDDtoDEC: Expected Degrees between 0 and 180"},
        {34, 61, 0, "cvtDDtoDEC:  Expected Minutes between 0 to 60"},
        {34, 30, 61, "cvtDDtoDEC:  Expected Seconds between 0 and 60"},
    };
    for (const auto &k : dd) {
        recorder.clear();
        // Presetting dec to 7 shows that a refused conversion leaves its output untouched.
        dec = 7;
        EXPECT_FALSE(GPSConvert::cvtDDtoDEC(k.d, k.m, k.s, dec));
        EXPECT_EQ(dec, 7);
        EXPECT_EQ(recorder.texts(), QStringList{k.message});
    }
    // cvtGPStoDEC takes fractional degrees and minutes. It refuses 180.5 just as it refuses -87,
    // and it refuses -0.1 minutes just as it refuses 60.5.
    const struct { double d, m; const char *message; } gps[] = {
        {-87, 30, "cvtGPStoDEC: Expected Degrees Between 0 and 180"},
        {180.5, 0, "cvtGPStoDEC: Expected Degrees Between 0 and 180"},
        {34, 60.5, "cvtGPStoDEC: Expected minutes Between 0 and 60"},
        {34, -0.1, "cvtGPStoDEC: Expected minutes Between 0 and 60"},
    };
    for (const auto &k : gps) {
        recorder.clear();
        dec = 7;
        EXPECT_FALSE(GPSConvert::cvtGPStoDEC(k.d, k.m, dec));
        EXPECT_EQ(dec, 7);
        EXPECT_EQ(recorder.texts(), QStringList{k.message});
    }
}

// cvtDECtoDD cuts each part toward zero. A negative value gets negative minutes and seconds as
// well, so -104.5 becomes -104º -30' 0".
TEST_F(GPSConvertTest, TruncatingConversions)
{
    const struct { double dec; int d, m, s; } toDD[] = {
        {34.5, 34, 30, 0}, {-104.5, -104, -30, 0}, {0, 0, 0, 0}, {34.2150644444444, 34, 12, 54},
        // Binary fractions do not lose a unit: 10.2 is 10 12' 0", 34.51 is 34 30' 36".
        {10.2, 10, 12, 0}, {34.51, 34, 30, 36}, {-87.861667, -87, -51, -42},
        // Cut, never rounded up: a hair below a whole minute stays below it.
        {34.99999, 34, 59, 59},
    };
    for (const auto &k : toDD) {
        // Presetting each field to 99 makes a field left unwritten fail the comparison.
        int d = 99, m = 99, s = 99;
        EXPECT_TRUE(GPSConvert::cvtDECtoDD(k.dec, d, m, s));
        EXPECT_EQ(d, k.d) << k.dec;
        EXPECT_EQ(m, k.m) << k.dec;
        EXPECT_EQ(s, k.s) << k.dec;
    }
    // cvtDECtoGPS keeps the sign on both parts and rounds the minutes to five decimals: 0.861667 ×
    // 60 = 51.70002.
    double deg = 0, min = 0;
    EXPECT_TRUE(GPSConvert::cvtDECtoGPS(34.5, deg, min));
    EXPECT_EQ(deg, 34);
    EXPECT_EQ(min, 30);
    EXPECT_TRUE(GPSConvert::cvtDECtoGPS(-104.25, deg, min));
    EXPECT_EQ(deg, -104);
    EXPECT_EQ(min, -15);
    // Minutes to the five decimals shown, not "-51.7000200000002".
    EXPECT_TRUE(GPSConvert::cvtDECtoGPS(-87.861667, deg, min));
    EXPECT_EQ(deg, -87);
    EXPECT_EQ(min, -51.70002);

    int d = 0, m = 0, s = 0;
    // cvtGPStoDD splits the fractional minutes into whole seconds by cutting. 12.5' is 12' 30".
    // 12.999' is 12' 59.94", cut to 59. 7.05' is 7' 3".
    const struct { double deg, min; int d, m, s; } toWhole[] = {
        {34.5, 12.5, 34, 12, 30},
        {34, 55.3, 34, 55, 18},    // not 17: 0.3' is 18" exactly
        {34, 12.999, 34, 12, 59},  // cut, never carried up to 60
        {34, 59.9999999, 34, 59, 59},
        {34, 7.05, 34, 7, 3},
    };
    for (const auto &k : toWhole) {
        EXPECT_TRUE(GPSConvert::cvtGPStoDD(k.deg, k.min, d, m, s));
        EXPECT_EQ(QList<int>({d, m, s}), QList<int>({k.d, k.m, k.s})) << k.deg << " " << k.min;
    }
    // cvtDDtoGPS accepts 61 seconds and folds them into the minutes: 30 + 61/60 = 31.016667,
    // rounded to five decimals as 31.01667.
    EXPECT_TRUE(GPSConvert::cvtDDtoGPS(34, 30, 61, deg, min));
    EXPECT_EQ(deg, 34);
    EXPECT_EQ(min, 31.01667);
    double dec = 0;
    // 1/3600 is 0.000277..., which rounds up to 0.000278 at six decimals; in the same way 55.3/60
    // = 0.921666... becomes 0.921667.
    EXPECT_TRUE(GPSConvert::cvtDDtoDEC(34, 0, 1, dec));
    EXPECT_EQ(dec, 34.000278);
    EXPECT_TRUE(GPSConvert::cvtGPStoDEC(34, 55.3, dec));
    EXPECT_EQ(dec, 34.921667);

    // Whole parts beyond a 32-bit integer are refused and nothing is written.
    d = m = s = 5;
    EXPECT_FALSE(GPSConvert::cvtDECtoDD(1e12, d, m, s));
    EXPECT_FALSE(GPSConvert::cvtDECtoDD(std::nan(""), d, m, s));
    EXPECT_FALSE(GPSConvert::cvtGPStoDD(34, -3e10, d, m, s));
    // 5 + 5 + 5: none of the three refusals wrote to d, m or s.
    EXPECT_EQ(d + m + s, 15);
    // These refusals record no message, unlike the range refusals of the decimal converters above.
    EXPECT_TRUE(recorder.texts().isEmpty());
}

TEST_F(GPSConvertTest, DistanceBetween)
{
    // Distances are in miles and scale as on a sphere. One degree of arc is 69.0924956369983
    // miles, so two degrees along the equator is 138.18499 and half the equator is 180 times that,
    // 12436.649. At 51.5º latitude, 0.2º of longitude shrinks to about 8.6 miles.
    const struct { double lat1, lon1, lat2, lon2, miles; } cases[] = {
        {34, -104, 34, -104, 0},
        {34.2150644, -104.5, 34.2150644, -104.5, 0},
        {-89.999, 179.999, -89.999, 179.999, 0},
        {34, -104, 35, -104, 69.0924956369983},
        {0, 0, 0, 180, 12436.6492146597},
        {0, -1, 0, 1, 138.184991273997},     // across the prime meridian
        {0, 179, 0, -179, 138.184991273997}, // across the date line
        {51.5, -0.1, 51.5, 0.1, 8.60293124473},     // Greenwich
        {34, 104, 34, -104, 7400.88572134690},      // the short way round, over the date line
    };
    for (const auto &k : cases) {
        const double d = GPSConvert::DistanceBetween(k.lat1, k.lon1, k.lat2, k.lon2);
        // Identical points must give exactly a number, 0, never NaN.
        EXPECT_FALSE(std::isnan(d));
        EXPECT_NEAR(d, k.miles, 1e-6)
            << k.lat1 << "," << k.lon1 << " " << k.lat2 << "," << k.lon2;
        // Swapping the two points may change the result by no more than 1e-9.
        EXPECT_NEAR(GPSConvert::DistanceBetween(k.lat2, k.lon2, k.lat1, k.lon1), d, 1e-9);
    }
}

} // namespace

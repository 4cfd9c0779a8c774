/*
 * Reads coordinates typed or pasted as text into signed decimal degrees, or refuses them with a
 * message giving the reason, what was read and an accepted example. `read` lists the commas that
 * stand between digits and tries the ways of taking each one as a decimal comma or as a separator.
 * `split` turns each try into tokens, and a character that fits no token refuses the text at once.
 * The first usable try is read as one coordinate through `readSingle` and `readAxis` when the
 * field takes one. Otherwise every usable try is cut into two coordinates by `readPairs` and
 * `readPair`: one distinct position is accepted, several are refused as ambiguous, and when none
 * reads, the failure that got furthest supplies the reason.
 */
#include "core/tools/CoordinateText.h"

#include <QList>

#include <algorithm>
#include <cmath>

#include "core/platform/NumberText.h"
#include "core/tools/GPSConvert.h"

namespace CoordinateText {

namespace {

// Takes GPSConvert's mark, so text written out here carries the same degree mark as that
// converter's.
const QChar kDegree(GPSConvert::kDegreeMark);

// ---------------------------------------------------------------- the text's parts

enum class Kind { Number, Letter, Degree, Minute, Second, Separator };

// One part of the text. `amount` matters only for a Number and `letter` only for a Letter; `text`
// is what a refusal quotes.
struct Token {
    Kind kind = Kind::Number;
    double amount = 0;       // a number, without its sign
    // `sign` is set for both + and a minus, and `negative` only for a minus. readAxis uses `sign`
    // to refuse signs on minutes and a sign used together with a letter.
    bool sign = false;       // written with a sign
    bool negative = false;
    bool decimals = false;   // written with decimals
    QChar letter;            // N, S, E or W
    QString text;            // as written
};

// The outcome of one split. A try whose `usable` is false is dropped, while a non-null `stranger`
// refuses the whole text.
struct Parts {
    QList<Token> tokens;
    bool usable = true;   // false: a comma taken as a decimal comma where a number had its decimals
    QString stranger;     // the first text that is no part of a coordinate
    QString before;       // what came before it
};

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isMinus(QChar c) { return c == u'-' || c == u'\u2212'; }
// Each mark test accepts several look-alike characters, so text pasted from editors and web pages
// reads the same as typed text.
bool isDegreeMark(QChar c) { return c == u'\u00B0' || c == u'\u00BA' || c == u'\u02DA'; }
bool isMinuteMark(QChar c) { return c == u'\'' || c == u'\u2032' || c == u'\u2019' || c == u'\u00B4'; }
bool isSecondMark(QChar c) { return c == u'"' || c == u'\u2033' || c == u'\u201D'; }
bool isSeparator(QChar c) { return c == u',' || c == u';' || c == u'/'; }

// Commas between two digits: each may be a decimal comma or a separator.
QList<qsizetype> digitCommas(const QString &text)
{
    QList<qsizetype> out;
    // Starts at 1 and stops before the last character so that both neighbours exist. For example,
    // "47,5" gives {2}, and "47, 8" gives nothing because a blank follows the comma.
    for (qsizetype i = 1; i + 1 < text.size(); ++i)
        if (text.at(i) == u',' && isDigit(text.at(i - 1)) && isDigit(text.at(i + 1)))
            out << i;
    return out;
}

// The text's parts, with the given commas read as decimal commas.
Parts split(const QString &text, const QList<qsizetype> &decimalCommas)
{
    Parts out;
    const qsizetype n = text.size();
    // Records the text that fits no token and the trimmed text before it, then returns the tokens
    // found so far for `read` to refuse.
    auto stranger = [&](qsizetype from, qsizetype to) {
        out.stranger = text.mid(from, to - from);
        out.before = text.left(from).trimmed();
        return out;
    };
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        Token t;
        qsizetype j = i;
        const auto digitAt = [&](qsizetype k) { return k < n && isDigit(text.at(k)); };
        // A number may start with a point, as in ".5", but only when a digit follows that point.
        const auto numberAt = [&](qsizetype k) {
            return digitAt(k) || (k < n && text.at(k) == u'.' && digitAt(k + 1));
        };
        // A sign counts only when a number follows it. A lone "-" or "+" falls through to the
        // stranger branch.
        if ((isMinus(c) || c == u'+') && numberAt(i + 1)) {
            t.sign = true;
            t.negative = isMinus(c);
            ++j;
        }
        if (numberAt(j)) {
            QString digits;
            // Collects digits and at most one decimal mark. In "47.3.5" the second point is a
            // stranger. In "47,3,5", with both commas taken as decimal, the try is only marked
            // unusable, so the other tries still count.
            for (;;) {
                while (digitAt(j))
                    digits += text.at(j++);
                const bool point = j < n && text.at(j) == u'.';
                // A comma is decimal only in the tries that list it. Otherwise the loop stops here
                // and the comma becomes a Separator token on the next pass.
                const bool comma = j < n && text.at(j) == u',' && decimalCommas.contains(j);
                if ((point || comma) && digitAt(j + 1)) {
                    if (t.decimals) {
                        if (comma) {
                            out.usable = false;
                            return out;
                        }
                        return stranger(j, j + 1);
                    }
                    t.decimals = true;
                    digits += u'.';
                    ++j;
                    continue;
                }
                break;
            }
            t.kind = Kind::Number;
            t.amount = digits.toDouble();
        } else if (isDegreeMark(c)) {
            t.kind = Kind::Degree;
            ++j;
        } else if (isMinuteMark(c)) {
            // A single minute mark, unless a second one follows directly. Two of them together
            // read as a second mark.
            ++j;
            t.kind = Kind::Minute;
            if (j < n && isMinuteMark(text.at(j))) {   // '' for "
                t.kind = Kind::Second;
                ++j;
            }
        } else if (isSecondMark(c)) {
            t.kind = Kind::Second;
            ++j;
        } else if (isSeparator(c)) {
            t.kind = Kind::Separator;
            ++j;
        } else if (c.isLetter()) {
            // Collects a run of letters, but stops at the degree marks because Qt counts º as a
            // letter. Without this, "Nº" would become one unknown word.
            while (j < n && text.at(j).isLetter() && !isDegreeMark(text.at(j)))
                ++j;
            // Only whole words are accepted: "d" is a degree mark and N, S, E and W are
            // hemispheres, in either case. "47d23" splits into 47, d and 23, while "NE" or "North"
            // is refused as a stranger.
            const QString word = text.mid(i, j - i).toUpper();
            if (word == QLatin1String("D")) {
                t.kind = Kind::Degree;
            } else if (word == QLatin1String("N") || word == QLatin1String("S") || word == QLatin1String("E")
                       || word == QLatin1String("W")) {
                t.kind = Kind::Letter;
                t.letter = word.at(0);
            } else {
                return stranger(i, j);
            }
        } else {
            return stranger(i, i + 1);
        }
        // Keeps the sign and the marks exactly as typed, so refusals quote the user's own text.
        t.text = text.mid(start, j - start);
        out.tokens << t;
        i = j;
    }
    return out;
}

// ---------------------------------------------------------------- one coordinate

struct Axis {
    QChar letter;
    bool negative = false;
    double parts[3] = {0, 0, 0};
    int count = 0;
    QString problem;        // empty: read
    bool inValue = false;   // the problem is in the numbers' values, not in the shape
};

// Rounds to six decimals before formatting, so binary noise does not show: 47.39166666… prints as
// 47.391667.
QString number(double v) { return NumberText::str(std::round(v * 1e6) / 1e6); }

QString quoted(const QString &s) { return QLatin1Char('"') + s + QLatin1Char('"'); }

bool isLatitudeLetter(QChar c) { return c == u'N' || c == u'S'; }

// Always positive; the sign comes from valueOf. For 47° 23' 30" the sum is 47 + 0.383333 +
// 0.008333 = 47.391667.
double amountOf(const Axis &a) { return a.parts[0] + a.parts[1] / 60 + a.parts[2] / 3600; }

double valueOf(const Axis &a)
{
    // A minus sign, S or W makes the value negative. readAxis refuses a sign together with a
    // letter, so both never apply to an accepted axis.
    const bool south = a.negative || a.letter == u'S' || a.letter == u'W';
    return south ? -amountOf(a) : amountOf(a);
}

// The coordinate as read, written out (as far as it was read).
QString written(const Axis &a)
{
    // For example, letter N with count 2 and parts 47 and 23.5 gives "N 47° 23.5'". The parts
    // beyond `count` are left out.
    QString s;
    if (!a.letter.isNull())
        s += a.letter;
    if (a.count > 0) {
        if (!s.isEmpty())
            s += QLatin1Char(' ');
        if (a.negative)
            s += QLatin1Char('-');
        s += number(a.parts[0]) + kDegree;
    }
    if (a.count > 1)
        s += QLatin1Char(' ') + number(a.parts[1]) + QLatin1Char('\'');
    if (a.count > 2)
        s += QLatin1Char(' ') + number(a.parts[2]) + QLatin1Char('"');
    return s;
}

// The mark that may follow the count-th number: 1 takes a degree mark, 2 a minute mark and 3 a
// second mark.
Kind markOf(int count) { return count == 1 ? Kind::Degree : count == 2 ? Kind::Minute : Kind::Second; }

// Tokens from..to as one coordinate: [letter] degrees [minutes [seconds]] [letter],
// each number with its mark or none.
Axis readAxis(const QList<Token> &t, qsizetype from, qsizetype to)
{
    Axis a;
    // Records the reason and returns a copy of the axis as read so far, so `written` can show the
    // user how far the reading got.
    const auto refuse = [&a](const QString &why, bool inValue = false) {
        a.problem = why;
        a.inValue = inValue;
        return a;
    };
    qsizetype i = from;
    if (i < to && t[i].kind == Kind::Letter)
        a.letter = t[i++].letter;
    bool signed_ = false, lastHadDecimals = false;
    while (i < to && t[i].kind == Kind::Number) {
        const Token &n = t[i];
        // A fourth number is refused before it is stored, which keeps `parts` within its three
        // slots.
        if (a.count == 3)
            return refuse(QStringLiteral("a coordinate has degrees, minutes and seconds at most"));
        if (a.count > 0 && n.sign)
            return refuse(QStringLiteral("only the degrees can have a sign"));
        // Only the last number may have decimals. "47.5 30" is refused with "degrees with decimals
        // (47.5) cannot have minutes after them".
        if (lastHadDecimals)
            return refuse(a.count == 1 ? QStringLiteral("degrees with decimals (%1) cannot have minutes after them")
                                             .arg(number(a.parts[0]))
                                       : QStringLiteral("minutes with decimals (%1) cannot have seconds after them")
                                             .arg(number(a.parts[1])));
        a.parts[a.count++] = n.amount;
        lastHadDecimals = n.decimals;
        if (n.sign) {
            signed_ = true;
            a.negative = n.negative;
        }
        ++i;
        // A mark is optional, but if one is given it must fit the number's place. In "47' 30" the
        // minute mark follows the degrees and is refused.
        if (i < to && (t[i].kind == Kind::Degree || t[i].kind == Kind::Minute || t[i].kind == Kind::Second)) {
            if (t[i].kind != markOf(a.count)) {
                static const char *const places[] = {"the degrees", "the minutes", "the seconds"};
                return refuse(QStringLiteral("%1 stands after %2").arg(quoted(t[i].text), QLatin1String(places[a.count - 1])));
            }
            ++i;
        }
    }
    // No number was read. A mark or separator in the degrees' place is quoted, while a bare letter
    // or an empty range only reports missing degrees.
    if (a.count == 0) {
        if (i < to && t[i].kind != Kind::Letter)
            return refuse(QStringLiteral("%1 stands where the degrees belong").arg(quoted(t[i].text)));
        return refuse(QStringLiteral("the degrees are missing"));
    }
    if (i < to && t[i].kind == Kind::Letter) {
        if (!a.letter.isNull())
            return refuse(QStringLiteral("one coordinate has two hemisphere letters"));
        a.letter = t[i++].letter;
    }
    if (i < to)
        return refuse(QStringLiteral("%1 is out of place").arg(quoted(t[i].text)));
    if (signed_ && !a.letter.isNull())
        return refuse(QStringLiteral("a sign and a hemisphere letter cannot go together"));
    // Minutes and seconds are checked here with `inValue` set, so a pair reading that fails here
    // ranks as deepest. Degrees are checked by outOfRange, because their limit depends on latitude
    // versus longitude.
    if (a.count > 1 && a.parts[1] >= 60)
        return refuse(QStringLiteral("minutes are below 60 (read %1)").arg(number(a.parts[1])), true);
    if (a.count > 2 && a.parts[2] >= 60)
        return refuse(QStringLiteral("seconds are below 60 (read %1)").arg(number(a.parts[2])), true);
    return a;
}

// The range of a latitude or longitude; empty when within it.
QString outOfRange(const Axis &a, bool latitude)
{
    // Compares the unsigned amount, so both -91 and 91 fail as a latitude. Exactly 90 or 180 is
    // accepted.
    const double amount = amountOf(a);
    if (latitude && amount > 90)
        return QStringLiteral("a latitude is 90%1 at most (read %2%1)").arg(kDegree).arg(number(amount));
    if (!latitude && amount > 180)
        return QStringLiteral("a longitude is 180%1 at most (read %2%1)").arg(kDegree).arg(number(amount));
    return QString();
}

// The result of reading the whole token list as one coordinate. `ok` is set only when both its
// shape and its value pass.
struct Single {
    bool ok = false;
    Axis axis;
    QString problem;
    bool inValue = false;
};

Single readSingle(const QList<Token> &t, Field field)
{
    Single s;
    // A separator never belongs in one coordinate. Texts that hold one are left to the pair
    // reading.
    for (const Token &k : t)
        if (k.kind == Kind::Separator) {
            s.problem = QStringLiteral("%1 is out of place").arg(quoted(k.text));
            return s;
        }
    s.axis = readAxis(t, 0, t.size());
    s.problem = s.axis.problem;
    s.inValue = s.axis.inValue;
    if (!s.problem.isEmpty())
        return s;
    const QChar letter = s.axis.letter;
    if (field == Field::Latitude && (letter == u'E' || letter == u'W'))
        s.problem = QStringLiteral("E and W mark a longitude, and this is the latitude");
    else if (field == Field::Longitude && isLatitudeLetter(letter))
        s.problem = QStringLiteral("N and S mark a latitude, and this is the longitude");
    else
        s.problem = outOfRange(s.axis, letter.isNull() ? field == Field::Latitude : isLatitudeLetter(letter));
    // Once the shape has been read, any problem from here on is about the values.
    s.inValue = true;
    s.ok = s.problem.isEmpty();
    return s;
}

// ---------------------------------------------------------------- a whole position

struct PairTry {
    bool ok = false;
    double latitude = 0, longitude = 0;
    bool even = false;   // both coordinates have as many numbers
    QString read;
    QString problem;
    int depth = 0;       // how far the reading got: 0 the first coordinate's shape, 1 the second's,
                         // 2 the letters, 3 the values
};

// `firstEnd` is the exclusive end of the first coordinate and `secondStart` the start of the
// second. They are equal when no separator lies between them.
PairTry readPair(const QList<Token> &t, qsizetype firstEnd, qsizetype secondStart)
{
    PairTry p;
    const Axis a = readAxis(t, 0, firstEnd);
    if (!a.problem.isEmpty()) {
        p.read = written(a);
        p.problem = a.problem;
        p.depth = a.inValue ? 3 : 0;
        return p;
    }
    const Axis b = readAxis(t, secondStart, t.size());
    p.read = written(a) + QStringLiteral(", ") + written(b);
    if (!b.problem.isEmpty()) {
        p.problem = b.problem;
        p.depth = b.inValue ? 3 : 1;
        return p;
    }
    const Axis *lat = &a, *lon = &b;
    // Letters must be on both coordinates or on neither, so "N 47 8" is refused.
    if (a.letter.isNull() != b.letter.isNull()) {
        p.problem = QStringLiteral("only one of the two coordinates has a hemisphere letter");
        p.depth = 2;
        return p;
    }
    if (!a.letter.isNull()) {
        if (isLatitudeLetter(a.letter) == isLatitudeLetter(b.letter)) {
            p.problem = isLatitudeLetter(a.letter) ? QStringLiteral("both coordinates are latitudes (N or S)")
                                                   : QStringLiteral("both coordinates are longitudes (E or W)");
            p.depth = 2;
            return p;
        }
        // With letters, order is free: "E 8 N 47" is read as latitude 47 and longitude 8. Without
        // letters, the first coordinate is always the latitude.
        if (!isLatitudeLetter(a.letter))
            std::swap(lat, lon);
    }
    p.problem = outOfRange(*lat, true);
    if (p.problem.isEmpty())
        p.problem = outOfRange(*lon, false);
    if (!p.problem.isEmpty()) {
        p.depth = 3;
        return p;
    }
    p.ok = true;
    p.latitude = valueOf(*lat);
    p.longitude = valueOf(*lon);
    p.even = a.count == b.count;
    return p;
}

// Every way of cutting the parts into two coordinates: at the one separator,
// or without one between any two parts.
QList<PairTry> readPairs(const QList<Token> &t)
{
    QList<qsizetype> separators;
    for (qsizetype i = 0; i < t.size(); ++i)
        if (t[i].kind == Kind::Separator)
            separators << i;
    QList<PairTry> out;
    if (separators.size() > 1) {
        PairTry p;
        p.problem = QStringLiteral("a position is two coordinates with one separator between them");
        out << p;
    } else if (separators.size() == 1) {
        const qsizetype s = separators.first();
        if (s == 0 || s == t.size() - 1) {
            PairTry p;
            p.problem = QStringLiteral("%1 is out of place").arg(quoted(t[s].text));
            out << p;
        } else {
            out << readPair(t, s, s + 1);
        }
    } else {
        // The tokens 47 23 8 33 give three cuts: 47 | 23° 8' 33"; 47° 23' | 8° 33'; and 47° 23' 8"
        // | 33. All three read, and read() then keeps only the even one.
        for (qsizetype k = 1; k < t.size(); ++k)
            out << readPair(t, k, k);
    }
    return out;
}

// ---------------------------------------------------------------- answers

QString subjectOf(Field field)
{
    switch (field) {
    case Field::Latitude: return QStringLiteral("Latitude");
    case Field::Longitude: return QStringLiteral("Longitude");
    case Field::Either: return QStringLiteral("Coordinate");
    case Field::Position: break;
    }
    return QStringLiteral("Position");
}

// The message has a first line naming the subject, the reason capitalised with a full stop, the
// "Read:" line when anything was read, and an example in the user's format.
Reading refused(Field subject, const QString &why, const QString &read, int format)
{
    Reading r;
    r.read = read;
    // The first line is the one the program has always said of a coordinate it cannot read.
    QString reason = why;
    if (!reason.isEmpty())
        reason[0] = reason[0].toUpper();
    r.message = subjectOf(subject) + QStringLiteral(" not a valid format.\n") + reason + QLatin1Char('.');
    if (!read.isEmpty())
        r.message += QStringLiteral("\nRead: ") + read;
    r.message += QStringLiteral("\nExample: ") + example(subject, format);
    return r;
}

// Positions closer than 1e-9 degrees count as the same reading.
bool sameValue(double a, double b) { return std::fabs(a - b) < 1e-9; }

} // namespace

// Format 0 is decimal degrees, 1 is degrees, minutes and seconds, and any other value is degrees
// with decimal minutes. The Either field shows the latitude.
QString example(Field field, int format)
{
    const QString d(kDegree);
    QString latitude, longitude;
    switch (format) {
    case 0:
        latitude = QStringLiteral("47.391667");
        longitude = QStringLiteral("8.565");
        break;
    case 1:
        latitude = QStringLiteral("N 47") + d + QStringLiteral(" 23' 30.000\"");
        longitude = QStringLiteral("E 8") + d + QStringLiteral(" 33' 54.000\"");
        break;
    default:
        latitude = QStringLiteral("N 47") + d + QStringLiteral(" 23.500'");
        longitude = QStringLiteral("E 8") + d + QStringLiteral(" 33.900'");
        break;
    }
    switch (field) {
    case Field::Latitude:
    case Field::Either: return latitude;
    case Field::Longitude: return longitude;
    case Field::Position: break;
    }
    return latitude + (format == 0 ? QStringLiteral(", ") : QStringLiteral(" ")) + longitude;
}


Reading read(const QString &text, Field field, int format)
{
    // Blank text is refused without a "Read:" line.
    if (text.trimmed().isEmpty())
        return refused(field, QStringLiteral("nothing was entered"), QString(), format);

    // Each comma between digits is read both ways (decimal comma, separator);
    // the readings that make sense are the text's meanings. The first way
    // tried takes every such comma as a decimal comma, the next ones take
    // separators from the right.
    const QList<qsizetype> commas = digitCommas(text);
    // With n commas there are 2^n tries. Beyond eight commas, only two are tried: every comma as
    // decimal, then every comma as a separator.
    const int ways = commas.size() > 8 ? 2 : 1 << commas.size();
    QList<Parts> readings;
    for (int w = 0; w < ways; ++w) {
        QList<qsizetype> decimal;
        for (qsizetype c = 0; c < commas.size(); ++c)
            if (ways == 2 ? w == 0 : !(w & (1 << (commas.size() - 1 - c))))
                decimal << commas[c];
        Parts parts = split(text, decimal);
        // The first try that meets a stranger refuses the text, even if another try would have
        // read it.
        if (!parts.stranger.isNull())
            return refused(field, QStringLiteral("%1 is not part of a coordinate").arg(quoted(parts.stranger)),
                           parts.before, format);
        if (parts.usable)
            readings << parts;
    }

    // One coordinate, where the field takes one.
    Single single;
    // Only the first usable try is read as a single coordinate, which is the one with the most
    // decimal commas. `readings` is empty when every try was unusable.
    if (field != Field::Position && !readings.isEmpty()) {
        single = readSingle(readings.first().tokens, field);
        if (single.ok) {
            Reading r;
            r.ok = true;
            r.value = valueOf(single.axis);
            r.parts = single.axis.count;
            r.read = written(single.axis);
            if (field == Field::Latitude)
                r.latitude = r.value;
            if (field == Field::Longitude)
                r.longitude = r.value;
            return r;
        }
    }

    // A whole position. A text that reads several ways is refused, unless only
    // one way gives both coordinates as many numbers.
    QList<PairTry> found, failed;
    for (const Parts &parts : readings)
        for (const PairTry &p : readPairs(parts.tokens))
            (p.ok ? found : failed) << p;
    // When any reading gives both coordinates the same number of parts, the others are dropped.
    // This is how 47 23 8 33 settles on 47° 23' and 8° 33'.
    if (std::any_of(found.begin(), found.end(), [](const PairTry &p) { return p.even; }))
        found.removeIf([](const PairTry &p) { return !p.even; });
    // Different tries or cuts that give the same position are counted once, so only real
    // disagreement is refused.
    QList<PairTry> distinct;
    for (const PairTry &p : found)
        if (std::none_of(distinct.begin(), distinct.end(), [&p](const PairTry &q) {
                return sameValue(p.latitude, q.latitude) && sameValue(p.longitude, q.longitude);
            }))
            distinct << p;
    // Two different positions make the text ambiguous. The message names the first two, and
    // "47,5,8" is refused this way.
    if (distinct.size() > 1)
        return refused(Field::Position, QStringLiteral("it reads as %1 or as %2; marks or hemisphere letters tell which")
                                            .arg(distinct[0].read, distinct[1].read),
                       distinct[0].read, format);
    if (distinct.size() == 1) {
        // The Either field takes a single coordinate only, so a position found there is refused.
        if (field == Field::Either)
            return refused(field, QStringLiteral("this is a whole position, and one coordinate is read here"),
                           distinct[0].read, format);
        Reading r;
        r.ok = true;
        r.pair = true;
        r.latitude = distinct[0].latitude;
        r.longitude = distinct[0].longitude;
        r.read = distinct[0].read;
        return r;
    }

    // Refused: the reason of the reading that got furthest.
    const PairTry *best = nullptr;
    // Keeps the failure with the greatest depth. On a tie, the earliest one stays.
    for (const PairTry &p : failed)
        if (!best || p.depth > best->depth)
            best = &p;
    const QList<Token> tokens = readings.isEmpty() ? QList<Token>() : readings.first().tokens;
    // A Position field holding one valid coordinate is told that a longitude or latitude is
    // missing. If no pair reading failed either, the single coordinate's own reason is given.
    if (field == Field::Position) {
        // One coordinate alone says so; else why the position could not be read.
        const Single one = readSingle(tokens, field);
        if (one.ok || !best)
            return refused(field, one.ok ? QStringLiteral("a position needs a latitude and a longitude") : one.problem,
                           written(one.axis), format);
        return refused(field, best->problem, best->read, format);
    }
    // A separator or two hemisphere letters suggest that the user meant a whole position.
    const bool looksLikeTwo = std::count_if(tokens.begin(), tokens.end(), [](const Token &k) {
                                  return k.kind == Kind::Separator;
                              }) > 0
        || std::count_if(tokens.begin(), tokens.end(), [](const Token &k) { return k.kind == Kind::Letter; }) > 1;
    // The pair's reason wins, as a Position refusal, only when the single coordinate failed in
    // shape and either the text looks like two coordinates or the pair got as far as its values.
    // Otherwise the single coordinate's reason stands.
    if (best && !single.inValue && (looksLikeTwo || best->depth >= 3))
        return refused(Field::Position, best->problem, best->read, format);
    return refused(field, single.problem, written(single.axis), format);
}

// The latitude field is read first, and a whole position in it wins. Otherwise a position in the
// longitude field wins, and after that the latitude field's refusal comes before the longitude
// field's.
Reading readFields(const QString &latitude, const QString &longitude, int format)
{
    const Reading lat = read(latitude, Field::Latitude, format);
    if (lat.ok && lat.pair)
        return lat;
    const Reading lon = read(longitude, Field::Longitude, format);
    if (lon.ok && lon.pair)
        return lon;
    if (!lat.ok)
        return lat;
    if (!lon.ok)
        return lon;
    Reading r;
    r.ok = true;
    r.latitude = lat.value;
    r.longitude = lon.value;
    r.read = lat.read + QStringLiteral(", ") + lon.read;
    return r;
}

} // namespace CoordinateText

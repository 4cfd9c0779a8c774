// The solver's formula language: every function and operator, the order of
// operations, errors that name their place, numbers beyond 64 bits and the
// decimals that binary floating point gets wrong.
#include <QHash>

#include "CoreTest.h"
#include "core/solver/Decodings.h"
#include "core/solver/ExactNumber.h"
#include "core/solver/Formula.h"

namespace {

using SolverFormulaTest = CoreTest;

QString u(const char *text) { return QString::fromUtf8(text); }

struct Vars {
    QHash<QString, SolverValue> values;
    Formula::Lookup lookup() const
    {
        return [this](const QString &name) -> const SolverValue * {
            auto it = values.constFind(name);
            return it == values.constEnd() ? nullptr : &*it;
        };
    }
};

// The value written out, or the error's message.
QString run(const QString &text, const Vars &vars = Vars())
{
    const Formula f = Formula::parse(text);
    SolverError error;
    const auto v = f.evaluate(vars.lookup(), error);
    return v ? v->toString() : QStringLiteral("error: ") + error.message;
}

TEST_F(SolverFormulaTest, EveryOperatorAndFunctionGivesItsValue)
{
    Vars vars;
    vars.values[QStringLiteral("A")] = SolverValue::of(3);
    vars.values[QStringLiteral("B")] = SolverValue::of(4);
    vars.values[QStringLiteral("Word")] = SolverValue::ofText(QStringLiteral("Hello"));
    const struct { const char *text; const char *want; } cases[] = {
        // operators, each spelling
        {"2+3", "5"}, {"2-3", "-1"}, {"2*3", "6"}, {"2x3", "6"}, {"A x B", "12"}, {"2×3", "6"}, {"2·3", "6"},
        {"7/2", "3.5"}, {"7:2", "3.5"}, {"7÷2", "3.5"}, {"7−2", "5"}, {"17%5", "2"}, {"-17%5", "-2"},
        {"2^10", "1024"}, {"2**3", "8"}, {"2^-2", "0.25"}, {"4^0.5", "2"},
        // the order of operations
        {"2+3*4", "14"}, {"(2+3)*4", "20"}, {"[2+3]*4", "20"}, {"2^3^2", "512"}, {"-2^2", "-4"}, {"(-2)^2", "4"},
        {"10-4-3", "3"}, {"100/10/5", "2"}, {"2*-3", "-6"}, {"1+2=3", "1"}, {"1+2<3", "0"},
        {"B > A", "1"}, {"A >= 4", "0"}, {"A <> B", "1"}, {"A != 3", "0"}, {"A == 3", "1"}, {"A <= 3 and B > 3", "1"},
        {"A > 3 or B > 3", "1"}, {"A > 3 && B > 3", "0"}, {"A < 3 || 0", "0"},
        // numbers
        {"sqrt(2)", "1.4142135623731"}, {"sqrt(144)", "12"}, {"sqrt(2.25)", "1.5"}, {"abs(-4.5)", "4.5"},
        {"round(2.5)", "3"}, {"round(-2.5)", "-3"}, {"round(3.14159, 2)", "3.14"}, {"floor(-2.5)", "-3"},
        {"floor(2.7)", "2"}, {"ceil(2.1)", "3"}, {"ceil(-2.1)", "-2"}, {"trunc(-2.7)", "-2"}, {"min(4, 2, 8)", "2"},
        {"max(4, 2, 8)", "8"},
        // degrees
        {"sin(30)", "0.5"}, {"cos(60)", "0.5"}, {"cos(90)", "0"}, {"tan(45)", "1"}, {"asin(0.5)", "30"},
        {"acos(0)", "90"}, {"atan(1)", "45"}, {"round(pi, 5)", "3.14159"}, {"round(pi(), 3)", "3.142"},
        // letters and digits
        {"cs(12345)", "15"}, {"cs(987654321)", "45"}, {"ics(987654321)", "9"}, {"ics(5)", "5"}, {"lv(\"ABC\")", "6"},
        {"lv('Geocache')", "47"}, {"lv(Word)", "52"}, {"lv(\"Äß\")", "44"}, {"lv(\"é\")", "5"}, {"len(Word)", "5"},
        {"len(\"Zürich\")", "6"}, {"rev(1230)", "321"}, {"rev(\"abc\")", "cba"}, {"rot13(\"Hello\")", "Uryyb"},
        {"rom(1994)", "MCMXCIV"}, {"rom(\"MMXXIV\")", "2024"}, {"if(A > B, 1, 2)", "2"}, {"if(1, \"yes\", 1/0)", "yes"},
        {"\"12\" + 1", "13"}, {"Word = \"Hello\"", "1"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(run(u(c.text), vars), u(c.want)) << c.text;
}

TEST_F(SolverFormulaTest, ErrorsNameTheirCauseAndColumn)
{
    Vars vars;
    vars.values[QStringLiteral("A")] = SolverValue::of(1);
    const struct { const char *text; const char *message; int column; } cases[] = {
        {"A + C", "C is not set", 5},
        {"(A + 2) * 3 / (A - 1)", "division by zero at column 13", 13},
        {"A + 5 % 0", "division by zero at column 7", 7},
        {"0^-1", "division by zero at column 2", 2},
        {"foo(2)", "unknown function foo at column 1", 1},
        {"(2 + 3", "missing ) at column 7", 7},
        {"2 +", "a value is missing at column 4", 4},
        {"2 $ 3", "unexpected $ at column 3", 3},
        {"2 3", "unexpected 3 at column 3", 3},
        {"sqrt(-1)", "the root of a negative number at column 1", 1},
        {"sqrt(1, 2)", "sqrt takes 1 value at column 1", 1},
        {"rom(0)", "rom takes a whole number from 1 to 3999 at column 1", 1},
        {"rom(\"IIII\")", "\"IIII\" is no Roman numeral at column 1", 1},
        {"\"abc\" * 2", "\"abc\" is not a number at column 7", 7},
        {"\"abc", "a word without its closing quote at column 1", 1},
        {"tan(90)", "tan of 90 has no value at column 1", 1},
        {"2^1000000", "the power is too large at column 2", 2},
        {"2^3400", "the power is too large at column 2", 2},
        {"(10^900) * (10^900)", "a number of more than 1000 digits at column 10", 10},
    };
    for (const auto &c : cases) {
        const Formula f = Formula::parse(u(c.text));
        SolverError error;
        EXPECT_FALSE(f.evaluate(vars.lookup(), error)) << c.text;
        EXPECT_EQ(error.message, u(c.message)) << c.text;
        EXPECT_EQ(error.column, c.column) << c.text;
    }
    // Nesting beyond reason is refused, not followed down.
    const QString deep = QString(5000, u'(') + QStringLiteral("1") + QString(5000, u')');
    EXPECT_EQ(Formula::parse(deep).error().message, QStringLiteral("the formula nests too deeply at column 101"));
    EXPECT_EQ(Formula::parse(QString(5000, u'-') + QStringLiteral("1")).error().message,
              QStringLiteral("the formula nests too deeply at column 201"));
    EXPECT_TRUE(Formula::parse(QString(50, u'(') + QStringLiteral("1") + QString(50, u')')).isValid());
    // A formula inside a longer text counts its columns from the text's start.
    const Formula inner = Formula::parse(QStringLiteral("1/0"), 20);
    SolverError error;
    EXPECT_FALSE(inner.evaluate(vars.lookup(), error));
    EXPECT_EQ(error.message, QStringLiteral("division by zero at column 22"));
}

// `count` terms joined by `op`, each `term`.
QString chain(int count, const QString &term, const QString &op)
{
    QStringList terms;
    for (int i = 0; i < count; ++i)
        terms << term;
    return terms.join(op);
}

TEST_F(SolverFormulaTest, ChainsOfAnyLengthAreWorkedOutOrRefusedWithAMessage)
{
    // Operators read left to right, each chain of 10,000 terms: its value.
    const struct { QString text; const char *want; } flat[] = {
        {chain(10000, "1", "+"), "10000"},
        {chain(10000, "1", "-"), "-9998"},
        {chain(10000, "1", "*"), "1"},
        {chain(10000, "2", "/"), "0"},   // 2 / 2^9999: far below the quotient's decimals
        {chain(10000, "7", "%"), "0"},
        {chain(10000, "1", " and "), "1"},
        {chain(10000, "0", " or ") + " or 1", "1"},
        {chain(10000, "1", "="), "1"},
        {chain(10000, "1+2*3", "-"), "50002"},
        {chain(10000, "A", "+"), "30000"},
        {chain(40000, "1", "+"), "40000"},   // near the longest formula read
    };
    Vars vars;
    vars.values[QStringLiteral("A")] = SolverValue::of(3);
    for (const auto &c : flat)
        EXPECT_EQ(run(c.text, vars), u(c.want)) << c.text.left(20).toStdString() << " ...";

    // Chains that nest (a right-to-left power, signs, calls, parentheses) meet the depth's limit;
    // 1,000,000 terms of any kind meet the length's.
    const QString tooDeep = QStringLiteral("error: the formula nests too deeply at column ");
    const QString tooLong = QStringLiteral("error: a formula of more than 100000 characters");
    const struct { QString text; QString message; } refused[] = {
        {chain(10000, "2", "^"), tooDeep + "399"},
        {QString(10000, u'-') + "1", tooDeep + "201"},
        {chain(10000, "abs(", "") + "1" + QString(10000, u')'), tooDeep + "401"},
        {QString(10000, u'(') + chain(10000, "1", ")+"), tooDeep + "101"},
        {chain(1000000, "1", "+"), tooLong},
        {chain(1000000, "1", "*"), tooLong},
        {chain(1000000, "2", "^"), tooLong},
        {QString(1000000, u'-') + "1", tooLong},
        {chain(1000000, "abs(", "") + "1" + QString(1000000, u')'), tooLong},
    };
    for (const auto &c : refused)
        EXPECT_EQ(run(c.text), c.message) << c.text.left(20).toStdString() << " ...";
}

TEST_F(SolverFormulaTest, MessagesQuoteALongWordByItsBeginning)
{
    const QString word(90000, u'M');   // within the longest formula read
    const QString cut = QString(40, u'M') + QChar(u'\u2026');
    const struct { QString text; QString message; } cases[] = {
        {"rom(\"" + word + "\")", "\"" + cut + "\" is no Roman numeral at column 1"},
        {"\"" + word + "\" * 2", "\"" + cut + "\" is not a number at column 90004"},
        {word + " + 1", cut + " is not set: no variable has that name (a word goes in quotes: \"" + cut + "\")"},
        {"x" + word + "(1)", "unknown function x" + QString(39, u'm') + QChar(u'\u2026') + " at column 1"},
        {"1 " + word, "unexpected " + cut + " at column 3"},
        {"rom(\"MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM\")",
         "\"MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM\" is no Roman numeral at column 1"},   // 40: whole
    };
    for (const auto &c : cases)
        EXPECT_EQ(run(c.text), u("error: ") + c.message) << c.message.left(30).toStdString();
}

TEST_F(SolverFormulaTest, WholeNumbersOfAnySizeAreExact)
{
    const struct { const char *text; const char *want; } cases[] = {
        {"2^64", "18446744073709551616"},
        {"2^64 - 1", "18446744073709551615"},
        {"99999999999999999999 * 99999999999999999999", "9999999999999999999800000000000000000001"},
        {"(10^30 + 7) % 13", "8"},
        {"10^30 / 10^28", "100"},
        {"123456789012345678901234567890 / 3", "41152263004115226300411522630"},
        {"cs(2^100)", "115"},
        {"len(2^3000)", "904"},
        {"rev(12345678901234567890)", "9876543210987654321"},
        {"-(2^70) + 2^70", "0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(run(u(c.text)), u(c.want)) << c.text;
}

TEST_F(SolverFormulaTest, DecimalsComeOutAsWritten)
{
    // Each of these is off in the last place in binary floating point.
    const struct { const char *text; const char *want; } cases[] = {
        {"0.1 + 0.2", "0.3"}, {"1.1 * 3", "3.3"}, {"4.35 * 100", "435"}, {"0.3 - 0.1", "0.2"},
        {"1.015 * 1000", "1015"}, {"round(1.005, 2)", "1.01"}, {"round(2.675, 2)", "2.68"},
        {"8.565 - 0.001", "8.564"}, {"47.123 + 0.0005", "47.1235"}, {"1/3", "0.33333333333333333333"},
        {"1/3*3", "1"}, {"2/3", "0.66666666666666666667"}, {"1/8", "0.125"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(run(u(c.text)), u(c.want)) << c.text;
    EXPECT_NE(0.1 + 0.2, 0.3);   // what the cases above guard against
}

TEST_F(SolverFormulaTest, FormulasNameTheVariablesTheyRead)
{
    const Formula f = Formula::parse(QStringLiteral("A*10 + lv(Word) - A + Bx"));
    ASSERT_TRUE(f.isValid());
    EXPECT_EQ(f.names(), (QStringList{QStringLiteral("A"), QStringLiteral("Word"), QStringLiteral("Bx")}));
    EXPECT_TRUE(Formula::parse(QStringLiteral("-12.5")).isConstant());
    EXPECT_TRUE(Formula::parse(QStringLiteral("\"word\"")).isConstant());
    EXPECT_FALSE(Formula::parse(QStringLiteral("1+2")).isConstant());
}

TEST_F(SolverFormulaTest, AListingsTextIsDecodedTheUsualWays)
{
    const auto text = [](const QList<Decodings::Decoding> &list) {
        QStringList out;
        for (const Decodings::Decoding &d : list)
            out << d.name + ": " + d.value;
        return out;
    };
    EXPECT_EQ(text(Decodings::of("Brücke")),
              (QStringList{"Letter value: 65", "A=1 numbering: 2 18 26 3 11 5", "ROT13: Oeüpxr", "Reversed: ekcürB",
                           "Length: 6"}));
    EXPECT_EQ(text(Decodings::of(" MCMXII ")),
              (QStringList{"Letter value: 71", "A=1 numbering: 13 3 13 24 9 9", "ROT13: ZPZKVV", "Roman numeral: 1912",
                           "Reversed: IIXMCM", "Length: 6"}));
    EXPECT_EQ(text(Decodings::of("1894")), (QStringList{"Roman numeral: MDCCCXCIV", "Reversed: 4981", "Digit sum: 22",
                                                         "Iterated digit sum: 4", "Length: 4"}));
    EXPECT_TRUE(Decodings::of("  ").isEmpty());
}

} // namespace

// Names compared ignoring case: the same answers as QString's comparison,
// the letters that fold from outside ASCII included.
#include <gtest/gtest.h>

#include "core/platform/CaseBlind.h"

TEST(CaseBlind, AnswersAsQStringComparesIgnoringCase)
{
    const std::pair<QString, QString> pairs[] = {
        {"gcid", "GCID"},      {"GROUNDSPEAKname", "groundspeakNAME"}, {"name", "names"}, {"", ""},
        {"a", ""},             {"a1_", "A1_"},       {"_", "\x7f"},        {"@", "`"},
        {"[", "{"},            {"]", "}"},           {"k", QString(QChar(0x212A))},   // KELVIN SIGN
        {"s", QString(QChar(0x017F))},                                             // LONG S
        {"Zürich", "ZÜRICH"},  {"straße", "STRASSE"}, {"ß", "ss"},         {QString(QChar(0xFB00)), "ff"},
        {QString::fromUtf8("\xF0\x90\x90\xA8"), QString::fromUtf8("\xF0\x90\x90\x80")},   // a Deseret pair
        {"longhtml", "longHtml"}, {"longhtml", "shorthtml"},
    };
    for (const auto &[a, b] : pairs) {
        SCOPED_TRACE(a.toStdString() + " / " + b.toStdString());
        EXPECT_EQ(CaseBlind::equal(a, b), a.compare(b, Qt::CaseInsensitive) == 0);
        EXPECT_EQ(CaseBlind::equal(b, a), b.compare(a, Qt::CaseInsensitive) == 0);
    }
}

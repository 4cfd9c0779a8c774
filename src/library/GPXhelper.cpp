/*
 * Checks whether an XML namespace URI is the cache namespace in one of its accepted spellings, and
 * applies ROT13 to text, turning Latin letters 13 places and leaving every other character
 * unchanged.
 */
#include "library/GPXhelper.h"

#include <QIODevice>
#include <QXmlStreamWriter>

#include "platform/SqlDatabase.h"

namespace GPXhelper {

const QString GroundspeakNamespace = QStringLiteral("http://www.groundspeak.com/cache/1/0");

bool isGroundspeakNamespace(QStringView uri)
{
    if (uri.isEmpty())
        return false;
    // One trailing slash is ignored, so ".../cache/1/0/" and ".../cache/1/0" are treated as the
    // same URI.
    if (uri.endsWith(QLatin1Char('/')))
        uri.chop(1);
    QStringView rest;
    // The prefix is matched case-insensitively over either scheme; 36 and 37 are the lengths of
    // the two prefixes, so rest holds whatever follows "/1/0".
    if (uri.startsWith(QLatin1String("http://www.groundspeak.com/cache/1/0"), Qt::CaseInsensitive))
        rest = uri.mid(36);
    else if (uri.startsWith(QLatin1String("https://www.groundspeak.com/cache/1/0"), Qt::CaseInsensitive))
        rest = uri.mid(37);
    else
        return false;
    // Only the bare namespace and a suffix of "/1" or "/2" are accepted; for example,
    // ".../cache/1/0/1/" becomes ".../cache/1/0/1", and its rest is "/1".
    return rest.isEmpty() || rest == QLatin1String("/1") || rest == QLatin1String("/2");
}

QString Rot13(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        // Example: 'N' is 78, and 78 + 13 = 91 passes 'Z' (90), so it becomes 78 − 13 = 65, 'A'.
        // Because 13 is half the alphabet, applying the function twice returns the original text.
        if (u >= 'A' && u <= 'Z')
            c = QChar(u + 13 > 'Z' ? u - 13 : u + 13);
        else if (u >= 'a' && u <= 'z')
            c = QChar(u + 13 > 'z' ? u - 13 : u + 13);
    }
    return out;
}

// ---- first version of the import helpers and the writer
QString ConvertLOCFile(const QString &loc) { return loc; }
void ImportGPXFile(const QString &) {}
bool isGPXFile(const QString &) { return false; }
bool isZIPfile(const QString &) { return false; }
QDomDocument GenerateGPX(const QString &, int, bool, bool, bool) { return QDomDocument(); }
bool WriteGPX(QIODevice *, const QString &, int, bool, bool, bool) { return false; }
void MakeWPT(QXmlStreamWriter &, const RecordSet &) {}
void MakeGPXFields(QXmlStreamWriter &, const RecordSet &, bool, bool) {}
void MakeGSFields(QXmlStreamWriter &, const RecordSet &, bool) {}
void MakeGPXLogs(QXmlStreamWriter &, const QString &) {}

} // namespace GPXhelper

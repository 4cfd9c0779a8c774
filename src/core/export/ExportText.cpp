#include "core/export/ExportText.h"

#include <QRegularExpression>
#include <QStringList>
#include <vector>

namespace ExportText {

QString stripHtml(const QString &text)
{
    static const std::vector<QRegularExpression> patterns = [] {
        std::vector<QRegularExpression> p;
        const QStringList names = QStringLiteral("p,hr,br,u,b,i,table,tr,td,th,a,div,img,em,strong,font,center,ul,li,ol,"
                                                 "h1,h2,h3,h4,h5,h6,head,body,form,input,span,col")
                                      .split(QLatin1Char(','));
        for (const QString &n : names) {
            p.emplace_back(QLatin1Char('<') + n + QStringLiteral("\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
            p.emplace_back(QStringLiteral("</") + n + QLatin1Char('>'), QRegularExpression::CaseInsensitiveOption);
        }
        return p;
    }();
    QString out = text;
    if (!out.contains(QLatin1Char('<')) && !out.contains(QLatin1Char('&')))
        return out;
    for (const QRegularExpression &re : patterns)
        out.remove(re);
    out.remove(QStringLiteral("&nbsp;"), Qt::CaseInsensitive);
    return out;
}

QString stripSymbols(const QString &text)
{
    static const QString symbols = QStringLiteral("!@#$%^&*()+=[]{}\\|';:/?.,<>`~\"");
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (!symbols.contains(c))
            out += c;
    return out;
}

QString safeFileName(const QString &name, const QString &fallback)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7F)
            continue;
        out += c;
    }
    while (out.contains(QLatin1String("..")))
        out.replace(QLatin1String(".."), QLatin1String("."));
    // Room for an extension within the 255 bytes a file name may have.
    while (out.toUtf8().size() > 240)
        out.chop(1);
    if (out.isEmpty() || out == QLatin1String("."))
        return fallback;
    return out;
}

QString fileNameWithExtension(const QString &name, const QString &extension, const QString &fallback)
{
    const QString safe = safeFileName(name, fallback);
    if (safe.size() > extension.size() && safe.endsWith(extension, Qt::CaseInsensitive))
        return safe;
    return safe + extension;
}

QString vCardEscape(const QString &value)
{
    QString out;
    out.reserve(value.size() + 8);
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case ',': out += QLatin1String("\\,"); break;
        case ';': out += QLatin1String("\\;"); break;
        case '\r':
            // CR LF, a lone CR and a lone LF are each one line break.
            if (i + 1 < value.size() && value.at(i + 1) == QLatin1Char('\n'))
                ++i;
            out += QLatin1String("\\n");
            break;
        case '\n': out += QLatin1String("\\n"); break;
        default: out += c;
        }
    }
    return out;
}

QString vCardFold(const QString &card)
{
    QStringList out;
    for (const QString &line : card.split(QLatin1Char('\n'))) {
        QString rest = line;
        int limit = 75;   // octets of a line; the blank that begins a continuation line is one of them
        QString folded;
        while (rest.toUtf8().size() > limit) {
            int cut = 0, octets = 0;
            while (cut < rest.size()) {
                const int step = rest.at(cut).isHighSurrogate() && cut + 1 < rest.size() ? 2 : 1;
                const int size = int(rest.mid(cut, step).toUtf8().size());
                if (octets + size > limit)
                    break;
                octets += size;
                cut += step;
            }
            // An escape (a backslash and its character) stays on one line.
            int backslashes = 0;
            while (backslashes < cut && rest.at(cut - 1 - backslashes) == QLatin1Char('\\'))
                ++backslashes;
            if (backslashes % 2 == 1 && cut > 1)
                --cut;
            folded += rest.left(cut) + QStringLiteral("\n ");
            rest.remove(0, cut);
            limit = 74;
        }
        out << folded + rest;
    }
    return out.join(QLatin1Char('\n'));
}

bool isSafeAddress(const QString &address)
{
    static const QRegularExpression allowed(QStringLiteral("^(https?://|mailto:)"),
                                            QRegularExpression::CaseInsensitiveOption);
    return allowed.match(address.trimmed()).hasMatch();
}

QString vCardAddress(const QString &value)
{
    return isSafeAddress(value) ? value : QString();
}

} // namespace ExportText

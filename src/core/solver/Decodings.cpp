#include "core/solver/Decodings.h"

#include <QCoreApplication>
#include <QStringList>

#include "core/solver/Formula.h"

namespace Decodings {

QList<Decoding> of(const QString &text)
{
    QList<Decoding> out;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return out;
    QStringList numbers;
    long long digitSum = 0;
    bool letters = false, digits = false;
    for (const QChar c : t) {
        if (c.isLetter()) {
            letters = true;
            if (const long long v = letterValue(QString(c)))
                numbers << QString::number(v);
        } else if (c.isDigit()) {
            digits = true;
            digitSum += c.digitValue();
        }
    }
    if (letters) {
        out.append({QCoreApplication::translate("Decodings", "Letter value"), QString::number(letterValue(t))});
        out.append({QCoreApplication::translate("Decodings", "A=1 numbering"), numbers.join(QLatin1Char(' '))});
        out.append({QCoreApplication::translate("Decodings", "ROT13"), rot13(t)});
        if (const auto roman = fromRoman(t))
            out.append({QCoreApplication::translate("Decodings", "Roman numeral"), QString::number(*roman)});
    }
    bool whole = false;
    const long long number = t.toLongLong(&whole);
    if (whole && number >= 1 && number <= 3999)
        out.append({QCoreApplication::translate("Decodings", "Roman numeral"), toRoman(number)});
    QString reversed;
    for (auto it = t.crbegin(); it != t.crend(); ++it)
        reversed += *it;
    out.append({QCoreApplication::translate("Decodings", "Reversed"), reversed});
    if (digits) {
        long long iterated = digitSum;
        while (iterated > 9) {
            long long next = 0;
            for (long long k = iterated; k > 0; k /= 10)
                next += k % 10;
            iterated = next;
        }
        out.append({QCoreApplication::translate("Decodings", "Digit sum"), QString::number(digitSum)});
        out.append({QCoreApplication::translate("Decodings", "Iterated digit sum"), QString::number(iterated)});
    }
    out.append({QCoreApplication::translate("Decodings", "Length"), QString::number(t.size())});
    return out;
}

} // namespace Decodings

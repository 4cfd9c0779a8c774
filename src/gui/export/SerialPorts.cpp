/*
 * Builds the list of serial device paths in deviceFolder. It takes the kinds in the order ttyUSB,
 * ttyACM, ttyS, and within each kind sorts the devices by their number.
 */
#include "gui/export/SerialPorts.h"

#include <QDir>
#include <algorithm>

namespace SerialPorts {

QString deviceFolder = QStringLiteral("/dev");

QStringList scan()
{
    static const QStringList kinds{QStringLiteral("ttyUSB"), QStringLiteral("ttyACM"), QStringLiteral("ttyS")};
    const QStringList entries =
        QDir(deviceFolder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    QStringList out;
    for (const QString &kind : kinds) {
        QList<std::pair<qlonglong, QString>> found;
        for (const QString &name : entries) {
            if (!name.startsWith(kind))
                continue;
            bool numbered = false;
            // Only a whole-number rest counts: "ttyS10" gives 10, while "ttyUSB" or "ttySAC0" are
            // skipped. This numeric value puts ttyS2 before ttyS10, which the name order would
            // not.
            const qlonglong n = name.mid(kind.size()).toLongLong(&numbered);
            if (numbered)
                found.append({n, name});
        }
        // Pairs sort by number first, so the device name never decides the order.
        std::sort(found.begin(), found.end());
        for (const auto &f : found)
            out << deviceFolder + QLatin1Char('/') + f.second;
    }
    return out;
}

} // namespace SerialPorts

#include "core/smartlists/DrawnArea.h"

#include <QStringList>
#include <cmath>

#include "core/Library.h"
#include "core/smartlists/SmartListManager.h"

namespace DrawnArea {

std::optional<std::vector<GeoShapes::Point>> readCorners(const QString &text)
{
    const int colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return std::nullopt;
    bool ok = false;
    const int count = text.left(colon).toInt(&ok);
    if (!ok || count < 3 || count > SmartListManager::kMaxShapePoints)
        return std::nullopt;
    const QStringList pairs = text.mid(colon + 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (pairs.size() != count)
        return std::nullopt;
    std::vector<GeoShapes::Point> corners;
    corners.reserve(std::size_t(count));
    for (const QString &pair : pairs) {
        const QStringList f = pair.split(QLatin1Char(','));
        if (f.size() != 2)
            return std::nullopt;
        bool okLat = false, okLon = false;
        const double lat = f[0].toDouble(&okLat);
        const double lon = f[1].toDouble(&okLon);
        if (!okLat || !okLon || !std::isfinite(lat) || !std::isfinite(lon) || std::fabs(lat) > 90 ||
            std::fabs(lon) > 180)
            return std::nullopt;
        corners.push_back(GeoShapes::Point{lat, lon});
    }
    return corners;
}

SmartListManager::SmartListRules rulesFor(const std::vector<GeoShapes::Point> &corners)
{
    SmartListManager::SmartListRules rules;
    SmartListManager::SmartListRules::Rule rule;
    rule.noun = QStringLiteral("Inside the polygon");
    rule.operation = SmartListManager::placeOperation(rule.noun);
    rule.adj = QLatin1String(kPlaceName);
    rule.place = QLatin1String(kPlaceName);
    rule.shape = {corners};
    rules.rules.push_back(std::move(rule));
    return rules;
}

QString createList(Library &library, const QString &text)
{
    const std::optional<std::vector<GeoShapes::Point>> corners = readCorners(text);
    if (!corners)
        return QString();
    const SmartListManager::SmartListRules rules = rulesFor(*corners);
    return SmartListManager::createSmartList(library, SmartListManager::CreateSmartXML(rules), rules.liveUpdate);
}

QString createList(Library &library, const QString &text, const QString &name)
{
    const std::optional<std::vector<GeoShapes::Point>> corners = readCorners(text);
    if (!corners)
        return QString();
    const SmartListManager::SmartListRules rules = rulesFor(*corners);
    return SmartListManager::createNamedSmartList(library, name, SmartListManager::CreateSmartXML(rules),
                                                  rules.liveUpdate);
}
} // namespace DrawnArea

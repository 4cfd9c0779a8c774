/*
 * Builds the addresses the map window asks the map page for and reads the page's replies from its
 * document title, as plain string work over the working list. pageUrl and listPageUrl share the
 * rule that the page draws kDetailsOverlap pixels less than the view is tall, and ownPage decides
 * whether the program's own scheme or another host serves the page.
 */
#include "gui/maps/MapRequest.h"

#include <QUrl>

#include "core/platform/MakerSite.h"
#include "gui/maps/MapPage.h"
#include "gui/maps/SortList.h"
#include "core/platform/NumberText.h"

namespace MapRequest {

QString queryValue(const QString &text)
{
    // The percent-encoded bytes are plain ASCII, so reading them as Latin-1 keeps every character.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString closestCaches(int count, const SortList &list)
{
    // A count of 5 with 3 rows gives 3 items; a count of 0 or below leaves k at or under 0, so the
    // loop never runs.
    const int k = qMin(count, list.rowCount());
    QStringList items;
    for (int row = 0; row < k; ++row) {
        items << queryValue(list.cell(row, 0)) << queryValue(list.cell(row, 1)) << queryValue(list.cell(row, 2));
    }
    return items.join(QLatin1Char(','));
}

QString pageUrl(const QString &coords, int viewWidth, int viewHeight)
{
    // A 360 by 260 view asks for x=360&y=220.
    const QString path = QString::fromLatin1(kMapPagePath) + QStringLiteral("?coords=") + coords
                         + QStringLiteral("&x=") + QString::number(viewWidth) + QStringLiteral("&y=")
                         + QString::number(viewHeight - kDetailsOverlap);
    if (ownPage())
        return MapPage::origin() + path;
    return MakerSite::webUrl(path);
}

bool ownPage()
{
    // A value of only blanks counts as unset, so the program serves its own page.
    return qEnvironmentVariable("TROVELLA_WEB_HOST").trimmed().isEmpty();
}

QString listPageUrl(const QString &code, int viewWidth, int viewHeight)
{
    return MapPage::origin() + QString::fromLatin1(MapPage::kListPagePath) + QStringLiteral("?x=")
           + QString::number(viewWidth) + QStringLiteral("&y=") + QString::number(viewHeight - kDetailsOverlap)
           + (code.isEmpty() ? QString() : QStringLiteral("&code=") + queryValue(code));
}

QString distanceText(double miles)
{
    return NumberText::str(miles);
}

bool TitleCommand::isShow() const
{
    return isCommand && verb.compare(QLatin1String("show"), Qt::CaseInsensitive) == 0;
}

TitleCommand parseTitle(const QString &title)
{
    // "tvshow:GC1" gives verb "show" and code "GC1"; a bare "tv" is a command with an empty verb,
    // and the verb keeps its case.
    TitleCommand c;
    if (!title.startsWith(QLatin1String("tv"), Qt::CaseInsensitive))
        return c;
    c.isCommand = true;
    const QStringList fields = title.split(QLatin1Char(':'));
    c.verb = fields.value(0).mid(2);
    c.code = fields.value(1);
    return c;
}

} // namespace MapRequest

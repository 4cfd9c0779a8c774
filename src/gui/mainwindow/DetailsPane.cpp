#include "gui/mainwindow/DetailsPane.h"

#include "core/Library.h"
#include "core/database/CacheQueries.h"
#include "core/database/DetailsRows.h"
#include "core/database/tvDatabase.h"
#include "core/library/ListingHtml.h"
#include "gui/mainwindow/CacheListBox.h"
#include "gui/mainwindow/DetailsBrowser.h"
#include "gui/mainwindow/DetailsWaypointMenu.h"
#include "gui/mainwindow/MainWindow.h"
#include "gui/mainwindow/MainWindowLayout.h"
#include "gui/maps/MapView.h"
#include "settings/Preferences.h"

#include <QFrame>
#include <QScrollBar>
#include <QTextEdit>
#include <QToolButton>
#include "gui/shown/ShownForms.h"

namespace {

// Plain text as HTML: escaped, its line ends kept.
QString plainHtml(const QString &text)
{
    QString out = text.toHtmlEscaped();
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
    return out;
}

// A description as the file wrote it: its HTML when the file said so (in the
// bounded form the pane lays out at once, whatever the file held), else its
// text; the stripped text when nothing was kept.
QString descriptionHtml(const QString &written, bool isHtml, const QString &stripped)
{
    if (written.trimmed().isEmpty())
        return stripped.trimmed().isEmpty() ? QString() : QStringLiteral("<p>") + plainHtml(stripped) + QStringLiteral("</p>");
    return isHtml ? QStringLiteral("<div>") + ListingHtml::bounded(written) + QStringLiteral("</div>")
                  : QStringLiteral("<p>") + plainHtml(written) + QStringLiteral("</p>");
}

} // namespace

DetailsPane::DetailsPane(MainWindow &window) : QObject(&window), m_w(window) {}

void DetailsPane::connectControls()
{
    connect(m_w.popUpDetails, &QToolButton::clicked, this, [this](bool open) {
        m_w.popUpDetails->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        popUpDetails_Action();
    });
}

void DetailsPane::loadDetails()
{
    loadDetails(0);
}

void DetailsPane::loadDetails(int row)
{
    int codeColumn = 0;
    for (int c = 0; c < m_w.CoordList->columnCount(); ++c) {
        if (m_w.CoordList->heading(c) == QLatin1String("GC Code")) {
            codeColumn = c;
            break;
        }
    }
    if (m_w.CoordList->rowCount() == 0) {
        // The details show what the list shows: nothing for an empty list.
        m_detailsCode.clear();
        m_w.waypointMenu->showing(QString());
        m_w.txtDescription->clear();
        m_w.txtLogs->clear();
        return;
    }
    if (row < 0 || row >= m_w.CoordList->rowCount())
        return;
    const QString code = m_w.CoordList->cell(row, codeColumn);
    m_detailsCode = code;
    showDescription(code);
    m_w.txtLogs->setPlainText(loadLogs(code));
    if (Preferences::settings().prefShowMap)
        MapView::instance()->LoadCache(code);
}

QString DetailsPane::loadDescriptions(const QString &code)
{
    const std::optional<CacheQueries::Descriptions> d = CacheQueries::descriptions(code);
    if (!d)
        return QString();
    return d->name + QStringLiteral("\n") + d->shortdesc + QStringLiteral("\n") + d->longdesc;
}

QString DetailsPane::detailsHtml(const QString &code)
{
    const std::optional<Cache> d = CacheQueries::details(code);
    if (!d || !shownLibrary())
        return QString();
    // A file may give a cache thousands of each: the pane shows a bounded part.
    SqlDatabase &db = shownLibrary()->connection();
    const auto children = DetailsRows::childWaypoints(db, code);
    const bool hasChildren = children && !children->rows.empty();
    const auto shownAttributes = DetailsRows::attributes(db, code).value_or(DetailsRows::Bounded<CacheQueries::CacheAttribute>());
    const QString attributes = DetailsBrowser::attributesHtml(shownAttributes.rows, shownAttributes.more);
    const auto bugs = DetailsRows::travelBugs(db, code).value_or(DetailsRows::Bounded<CacheQueries::TravelBug>());
    const QString trackables = DetailsBrowser::trackablesHtml(bugs.rows, bugs.more);
    const bool written = !d->shortDescriptionHtml.trimmed().isEmpty() || !d->longDescriptionHtml.trimmed().isEmpty();
    if (!written && d->userNote.trimmed().isEmpty() && !hasChildren && attributes.isEmpty() && trackables.isEmpty())
        return QString();

    QString html = QStringLiteral("<p><b>") + d->name.toHtmlEscaped() + QStringLiteral("</b></p>");
    html += attributes;
    if (!d->userNote.trimmed().isEmpty())
        html += QStringLiteral("<p><b>Personal Note:</b><br/>") + plainHtml(d->userNote) + QStringLiteral("</p>");
    if (hasChildren) {
        html += QStringLiteral("<p><b>")
                + DetailsBrowser::heading(QStringLiteral("Additional Waypoints"), qint64(children->rows.size()), children->more)
                + QStringLiteral("</b></p><table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">"
                               "<tr><th>Type</th><th>Code</th><th>Name</th><th>Coordinates</th><th>Comment</th></tr>");
        for (const CacheQueries::ChildWaypoint &c : children->rows) {
            // "Waypoint|Parking Area" reads as its last part.
            const QString type = c.type.section(QLatin1Char('|'), -1);
            const QString place = c.latitude.isEmpty() && c.longitude.isEmpty()
                                      ? QString()
                                      : tvDatabase::convertStrFormat(c.latitude, QStringLiteral("latitude"), Preferences::settings().prefCoordFormat) + QLatin1Char(' ')
                                            + tvDatabase::convertStrFormat(c.longitude, QStringLiteral("longitude"), Preferences::settings().prefCoordFormat);
            html += QStringLiteral("<tr><td>") + type.toHtmlEscaped() + QStringLiteral("</td><td>")
                    + c.code.toHtmlEscaped() + QStringLiteral("</td><td>") + c.name.toHtmlEscaped()
                    + QStringLiteral("</td><td>") + place.toHtmlEscaped() + QStringLiteral("</td><td>")
                    + plainHtml(c.comment) + QStringLiteral("</td></tr>");
        }
        html += QStringLiteral("</table>") + DetailsBrowser::moreHtml(children->more);
    }
    html += trackables;
    html += descriptionHtml(d->shortDescriptionHtml, d->shortDescriptionIsHtml(), d->shortDescription);
    html += descriptionHtml(d->longDescriptionHtml, d->longDescriptionIsHtml(), d->longDescription);
    return html;
}

void DetailsPane::waypointsChanged(const QString &code)
{
    if (code.isEmpty() || m_w.waypointMenu->code().compare(code, Qt::CaseInsensitive) != 0)
        return;
    const int scrolled = m_w.txtDescription->verticalScrollBar()->value();
    showDescription(code);
    m_w.txtDescription->verticalScrollBar()->setValue(scrolled);
}

void DetailsPane::showDescription(const QString &code)
{
    m_w.waypointMenu->showing(code);
    const QString html = detailsHtml(code);
    if (html.isEmpty())
        m_w.txtDescription->setPlainText(loadDescriptions(code));
    else
        m_w.txtDescription->setHtml(html);
}

QString DetailsPane::loadLogs(const QString &code)
{
    const std::optional<std::vector<CacheQueries::Log>> logs = CacheQueries::detailLogs(code);
    if (!logs)
        return QString();
    QString text;
    for (const CacheQueries::Log &l : *logs)
        text += l.type + QStringLiteral(" on ") + l.date + QStringLiteral(" by ") + l.finder + QStringLiteral("\n")
                + l.text + QStringLiteral("\n\n");
    return text;
}

void DetailsPane::popUpDetails_Action()
{
    m_w.detailsArea->setVisible(m_w.popUpDetails->isChecked());
    m_w.windowLayout().PlaceControls();
}

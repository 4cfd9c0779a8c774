#include "workspace/TourSheet.h"

#include <QCoreApplication>

#include "core/database/CachePage.h"
#include "core/database/ListColumns.h"
#include "core/platform/CheckedFile.h"

namespace TourSheet {

namespace {

QString esc(const QString &text) { return text.toHtmlEscaped(); }

QString cell(const char *kind, const QString &escaped)
{
    return QStringLiteral("<td class=\"%1\">%2</td>").arg(QLatin1String(kind), escaped);
}

QString rowOf(int number, const TourCommands::Stop &s)
{
    const QString dt = esc(s.difficulty) + QLatin1Char('/') + esc(s.terrain);
    return QStringLiteral("<tr>") + cell("number", QString::number(number))
           + cell("arrival", TourCommands::clockText(s.arrival))
           + cell("leg", QString::number(s.legKm, 'f', 2) + QStringLiteral(" km"))
           + cell("bearing", QString::number(qRound(s.bearing)) + QStringLiteral("° ")
                                 + ListColumns::compassPoint(s.bearing))
           + cell("dt", dt) + cell("code", esc(s.code)) + cell("name", esc(s.name))
           + cell("hint", esc(CachePage::hintRot13(s.hint))) + QStringLiteral("<td class=\"done\">☐</td></tr>\n");
}

} // namespace

QByteArray page(const TourCommands::Plan &p)
{
    const QString title = QCoreApplication::translate("TourSheet", "Tour of %1").arg(p.list);
    const QString end = p.end.isEmpty() ? QCoreApplication::translate("TourSheet", "the last cache") : p.end;
    QString html = QStringLiteral(
                       "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n<style>\n"
                       "body { font-family: sans-serif; font-size: 10pt; }\n"
                       "table { border-collapse: collapse; width: 100%; }\n"
                       "th, td { border: 1px solid #888; padding: 2px 4px; text-align: left; vertical-align: top; }\n"
                       "td.number, td.arrival, td.leg, td.bearing, td.dt { white-space: nowrap; }\n"
                       "@media print { body { font-size: 9pt; } tr { page-break-inside: avoid; } }\n"
                       "</style>\n</head>\n<body>\n<h1>%1</h1>\n")
                       .arg(esc(title));
    html += QStringLiteral("<p class=\"summary\">")
            + esc(QCoreApplication::translate("TourSheet", "From %1 to %2: %3, %4 km, %5 walking, %6 in all.")
                      .arg(p.start, end, Commands::cachesCounted(int(p.stops.size())), QString::number(p.km, 'f', 1),
                           TourCommands::clockText(p.walkMinutes), TourCommands::clockText(p.finishMinutes)))
            + QStringLiteral("</p>\n<table>\n<thead><tr>");
    for (const char *heading : {QT_TRANSLATE_NOOP("TourSheet", "No."), QT_TRANSLATE_NOOP("TourSheet", "Arrival"),
                                QT_TRANSLATE_NOOP("TourSheet", "Leg"), QT_TRANSLATE_NOOP("TourSheet", "Bearing"),
                                QT_TRANSLATE_NOOP("TourSheet", "D/T"), QT_TRANSLATE_NOOP("TourSheet", "Code"),
                                QT_TRANSLATE_NOOP("TourSheet", "Name"), QT_TRANSLATE_NOOP("TourSheet", "Hint (ROT13)"),
                                QT_TRANSLATE_NOOP("TourSheet", "Done")})
        html += QStringLiteral("<th>") + esc(QCoreApplication::translate("TourSheet", heading)) + QStringLiteral("</th>");
    html += QStringLiteral("</tr></thead>\n<tbody>\n");
    int number = 0;
    for (const TourCommands::Stop &s : p.stops)
        html += rowOf(++number, s);
    html += QStringLiteral("</tbody>\n</table>\n");
    if (!p.end.isEmpty() && p.backKm > 0)
        html += QStringLiteral("<p class=\"back\">")
                + esc(QCoreApplication::translate("TourSheet", "To %1: %2 km, at %3.")
                          .arg(p.end, QString::number(p.backKm, 'f', 2), TourCommands::clockText(p.finishMinutes)))
                + QStringLiteral("</p>\n");
    for (const TourCommands::Out &o : p.leftOut)
        html += QStringLiteral("<p class=\"left-out\">")
                + esc(QCoreApplication::translate("TourSheet", "Left out: %1 %2 (%3)").arg(o.code, o.name, o.reason)) + QStringLiteral("</p>\n");
    html += QStringLiteral("</body>\n</html>\n");
    return html.toUtf8();
}

Outcome save(const TourCommands::Plan &plan, const QString &file)
{
    QString reason;
    if (!CheckedFile::save(file, page(plan), &reason))
        return Outcome::failure(QCoreApplication::translate("TourSheet", "The day sheet could not be written to %1: %2").arg(file, reason));
    return Outcome::doneWith(QCoreApplication::translate("TourSheet", "The day sheet of %1 is in %2.").arg(Commands::cachesCounted(int(plan.stops.size())), file));
}

Outcome planned(Library &library, const TourCommands::Request &request, const QString &file)
{
    QString problem;
    const auto p = TourCommands::plan(library, request, &problem);
    if (!p)
        return Outcome::failure(problem);
    return save(*p, file);
}

} // namespace TourSheet

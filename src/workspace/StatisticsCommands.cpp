#include "workspace/StatisticsCommands.h"

#include <QCoreApplication>

#include "core/Library.h"
#include "core/library/LibraryManager.h"
#include "core/platform/CheckedFile.h"

namespace StatisticsCommands {

namespace {

QString day(const QDate &d) { return d.isValid() ? d.toString(Qt::ISODate) : QStringLiteral("-"); }

QString findText(const std::optional<FindStats::Find> &find)
{
    return find ? day(find->date) + QLatin1Char(' ') + find->code : QStringLiteral("-");
}

} // namespace

std::optional<FindStats::Stats> figures(Library &library, const QString &listName, const QDate &today,
                                        QString *problem)
{
    FindStats::Options options;
    options.list = listName;
    options.today = today;
    options.home = library.settings().home;
    std::optional<FindStats::Stats> stats = FindStats::compute(library, options);
    if (!stats && problem)
        *problem = listName.isEmpty() || LibraryManager::isAll(listName)
                       ? QCoreApplication::translate("StatisticsCommands", "The statistics could not be read.")
                       : QCoreApplication::translate("StatisticsCommands", "There is no list named \"%1\".").arg(listName);
    return stats;
}

QString title(const QString &listName)
{
    return listName.isEmpty() || LibraryManager::isAll(listName) ? QStringLiteral("My finds")
                                                                 : QStringLiteral("My finds: ") + listName;
}

QByteArray page(const FindStats::Stats &stats, const QString &title, bool links, FindStats::Words words)
{
    return FindStats::html(stats, title, links, words);
}

QByteArray json(const FindStats::Stats &stats) { return FindStats::json(stats); }

QString summary(const FindStats::Stats &s)
{
    int dt = 0, calendar = 0, placed = 0;
    for (const auto &row : s.dt)
        for (int n : row)
            dt += n > 0;
    for (int n : s.calendar)
        calendar += n > 0;
    for (const QString &k : s.placedMonthKeys)
        placed += s.placedMonths.count(k) ? 1 : 0;
    const std::pair<const char *, QString> lines[] = {
        {"Finds", QString::number(s.finds)},
        {"Caches found", QString::number(s.caches)},
        {"Didn't find it", QString::number(s.dnfs)},
        {"First find", findText(s.first)},
        {"Last find", findText(s.last)},
        {"Best day", day(s.bestDay) + QStringLiteral(" (") + QString::number(s.bestDayFinds) + QLatin1Char(')')},
        {"Longest streak", QString::number(s.longestStreak) + QStringLiteral(" days")},
        {"Longest gap", QString::number(s.longestGap) + QStringLiteral(" days")},
        {"Difficulty/terrain", QString::number(dt) + QStringLiteral(" of 81")},
        {"Calendar", QString::number(calendar) + QStringLiteral(" of 366")},
        {"Months placed", QString::number(placed) + QStringLiteral(" of ") + QString::number(s.placedMonthKeys.size())},
        {"Countries", QString::number(s.countries.size())},
        {"Owners", QString::number(s.owners)},
    };
    QStringList out;
    for (const auto &[name, value] : lines)
        out << QLatin1String(name) + QLatin1Char('\t') + value;
    // What the figures leave out is said only when there is some, after the finds.
    QStringList outside;
    const QString gameDays = s.firstDay.toString(QStringLiteral("yyyy-MM")) + QStringLiteral(" to ") + QString::number(s.lastDay.year());
    if (s.undated > 0)
        outside << QStringLiteral("Finds without a readable date (not counted)\t") + QString::number(s.undated);
    if (s.findsOutOfRange > 0)
        outside << QStringLiteral("Finds dated outside ") + gameDays + QLatin1Char('\t') + QString::number(s.findsOutOfRange);
    if (s.placedOutOfRange > 0)
        outside << QStringLiteral("Caches placed outside ") + gameDays + QLatin1Char('\t') + QString::number(s.placedOutOfRange);
    for (int i = 0; i < outside.size(); ++i)
        out.insert(1 + i, outside[i]);
    return out.join(QLatin1Char('\n'));
}

Outcome savePage(Library &library, const QString &listName, const QDate &today, const QString &file)
{
    QString problem;
    const std::optional<FindStats::Stats> stats = figures(library, listName, today, &problem);
    if (!stats)
        return Outcome::failure(problem);
    QString reason;
    // The page kept links nowhere: it is meant to be kept or pasted elsewhere.
    if (!CheckedFile::save(file, page(*stats, title(listName), false), &reason))
        return Outcome::failure(
            QCoreApplication::translate("StatisticsCommands", "The page could not be written to %1: %2").arg(file, reason));
    return Outcome::doneWith(QCoreApplication::translate("StatisticsCommands", "The statistics of %1 finds are in %2.")
                                 .arg(stats->finds)
                                 .arg(file));
}

Outcome stats(Library &library, const QString &listName, const QDate &today, bool asJson)
{
    QString problem;
    const std::optional<FindStats::Stats> stats = figures(library, listName, today, &problem);
    if (!stats)
        return Outcome::failure(problem);
    return Outcome::doneWith(asJson ? QString::fromUtf8(StatisticsCommands::json(*stats)).trimmed() : summary(*stats));
}

std::optional<Gap> gap(Library &library, const QString &cellText)
{
    const std::optional<FindStats::Cell> cell = FindStats::gapCell(cellText);
    if (!cell)
        return std::nullopt;
    std::optional<std::vector<FindStats::GapCache>> caches = FindStats::gapList(library, *cell, library.settings().home);
    if (!caches)
        return std::nullopt;
    return Gap{FindStats::cellText(*cell), std::move(*caches)};
}

} // namespace StatisticsCommands

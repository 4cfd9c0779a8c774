#include "workspace/ExchangeCommands.h"

#include <QCoreApplication>
#include <QSysInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "core/exchange/LayerFile.h"
#include "settings/Preferences.h"

namespace ExchangeCommands {

namespace {

// "2 finds", "1 note": the fields of a kind that came in.
QString counted(const QString &kind, int n)
{
    static const struct {
        const char *kind, *one, *many;
    } names[] = {
        {"found", QT_TRANSLATE_NOOP("ExchangeCommands", "1 find"), QT_TRANSLATE_NOOP("ExchangeCommands", "%1 finds")},
        {"dnf", QT_TRANSLATE_NOOP("ExchangeCommands", "1 DNF"), QT_TRANSLATE_NOOP("ExchangeCommands", "%1 DNFs")},
        {"correction", QT_TRANSLATE_NOOP("ExchangeCommands", "1 correction"),
         QT_TRANSLATE_NOOP("ExchangeCommands", "%1 corrections")},
        {"note", QT_TRANSLATE_NOOP("ExchangeCommands", "1 note"), QT_TRANSLATE_NOOP("ExchangeCommands", "%1 notes")},
        {"flag", QT_TRANSLATE_NOOP("ExchangeCommands", "1 flag"), QT_TRANSLATE_NOOP("ExchangeCommands", "%1 flags")},
        {"listname", QT_TRANSLATE_NOOP("ExchangeCommands", "1 list name"),
         QT_TRANSLATE_NOOP("ExchangeCommands", "%1 list names")},
        {"list", QT_TRANSLATE_NOOP("ExchangeCommands", "1 list membership"),
         QT_TRANSLATE_NOOP("ExchangeCommands", "%1 list memberships")},
        {"waypoint", QT_TRANSLATE_NOOP("ExchangeCommands", "1 own waypoint"),
         QT_TRANSLATE_NOOP("ExchangeCommands", "%1 own waypoints")},
        {"solver", QT_TRANSLATE_NOOP("ExchangeCommands", "1 solver sheet"),
         QT_TRANSLATE_NOOP("ExchangeCommands", "%1 solver sheets")},
        {"challenge", QT_TRANSLATE_NOOP("ExchangeCommands", "1 challenge rule"),
         QT_TRANSLATE_NOOP("ExchangeCommands", "%1 challenge rules")},
        {"ignore", QT_TRANSLATE_NOOP("ExchangeCommands", "1 change of the ignore list"),
         QT_TRANSLATE_NOOP("ExchangeCommands", "%1 changes of the ignore list")},
        {"column", QT_TRANSLATE_NOOP("ExchangeCommands", "1 value of a user column"),
         QT_TRANSLATE_NOOP("ExchangeCommands", "%1 values of user columns")},
    };
    for (const auto &name : names)
        if (kind == QLatin1String(name.kind))
            return n == 1 ? QCoreApplication::translate("ExchangeCommands", name.one) : QCoreApplication::translate("ExchangeCommands", name.many).arg(n);
    return QStringLiteral("%1 %2").arg(n).arg(kind);
}

QString chosen(const QString &given, const QString &preferred) { return !given.isEmpty() ? given : preferred; }

} // namespace

QString hostMachineName()
{
    QString name = QSysInfo::machineHostName().section(QLatin1Char('.'), 0, 0);
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]")), QStringLiteral("-"));
    return LayerFile::isMachineName(name) ? name.left(64) : QStringLiteral("trovella");
}

Place place()
{
    if (!Preferences::isInstalled())
        return {};
    return {Preferences::settings().prefExchangeFolder, Preferences::settings().prefMachineName};
}

Outcome keepPlace(const Place &p)
{
    if (!p.machine.isEmpty() && !LayerFile::isMachineName(p.machine))
        return Outcome::failure(LayerFile::machineNameRefused(p.machine));
    Preferences::Settings &s = Preferences::settings();
    const Place before = place();
    s.prefExchangeFolder = p.folder;
    s.prefMachineName = p.machine;
    if (!Preferences::SavePreferences()) {
        s.prefExchangeFolder = before.folder;
        s.prefMachineName = before.machine;
        return Outcome::failure(QCoreApplication::translate("ExchangeCommands", "The exchange folder could not be kept."));
    }
    return Outcome::doneWith(QString());
}

bool hasFolder() { return !place().folder.isEmpty(); }

Place orKept(const Place &given)
{
    const Place kept = place();
    return {chosen(given.folder, kept.folder), chosen(given.machine, kept.machine)};
}

Exchange::Options options(const Place &p)
{
    Exchange::Options o;
    o.folder = p.folder;
    o.machine = p.machine.isEmpty() ? hostMachineName() : p.machine;
    return o;
}

Exchange::Result exchange(Library &library, const Exchange::Options &o) { return Exchange::exchange(library, o); }
Exchange::Result mergeOnly(Library &library, const Exchange::Options &o) { return Exchange::merge(library, o); }
Exchange::Result writeOnly(Library &library, const Exchange::Options &o) { return Exchange::write(library, o); }
Exchange::Result writeAfter(Library &library, const Exchange::Options &o, Exchange::Result merged)
{
    return Exchange::writeAfter(library, o, std::move(merged));
}

QString summary(const Exchange::Result &r)
{
    QStringList lines;
    QStringList came;
    for (const auto &[kind, n] : r.cameIn)
        came << counted(kind, n);
    if (!r.machines.isEmpty())
        lines << (came.isEmpty() ? QCoreApplication::translate("ExchangeCommands", "Nothing new from %1.").arg(r.machines.join(QStringLiteral(", ")))
                                 : QCoreApplication::translate("ExchangeCommands", "From %1: %2.").arg(r.machines.join(QStringLiteral(", ")), came.join(QStringLiteral(", "))));
    else if (r.done && r.written.isEmpty())
        lines << QCoreApplication::translate("ExchangeCommands", "No other machine's layer is in the folder.");
    if (!r.conflictCopies.isEmpty())
        lines << QCoreApplication::translate("ExchangeCommands", "Read as further records of their machines: %1.").arg(r.conflictCopies.join(QStringLiteral(", ")));
    if (r.waitingForCaches)
        lines << (r.waitingForCaches == 1
                      ? QCoreApplication::translate("ExchangeCommands", "1 change waits for a cache this library does not hold yet; it is applied at the next exchange once the cache is imported.")
                      : QCoreApplication::translate("ExchangeCommands", "%1 changes wait for caches this library does not hold yet; each is applied at the next exchange once its cache is imported.").arg(r.waitingForCaches));
    if (!r.written.isEmpty())
        lines << QCoreApplication::translate("ExchangeCommands", "Wrote %1 (%2 records).").arg(r.written).arg(r.recordsWritten);
    else if (r.writeFailed)
        lines << QCoreApplication::translate("ExchangeCommands", "This machine's file was NOT written: the other machines miss its edits.");
    if (r.waiting)
        lines << (r.waiting == 1 ? QCoreApplication::translate("ExchangeCommands", "1 conflict waits to be settled.")
                                 : QCoreApplication::translate("ExchangeCommands", "%1 conflicts wait to be settled.").arg(r.waiting));
    return lines.join(QLatin1Char('\n'));
}

QString quitWord(const Exchange::Result &r)
{
    return (QStringList{QCoreApplication::translate("ExchangeCommands", "This machine's layer could not be written to the exchange folder: the other machines miss its edits until it is. The next start says so again.")}
            + r.problems)
        .join(QLatin1Char('\n'));
}

Outcome printed(const Exchange::Result &r, bool json)
{
    Outcome o;
    o.done = r.done;
    o.messages = r.problems;
    if (!json) {
        o.summary = summary(r);
        return o;
    }
    QJsonObject came;
    for (const auto &[kind, n] : r.cameIn)
        came.insert(kind, n);
    const QJsonObject doc{{QStringLiteral("machines"), QJsonArray::fromStringList(r.machines)},
                          {QStringLiteral("came_in"), came},
                          {QStringLiteral("new_conflicts"), r.conflicts},
                          {QStringLiteral("conflicts_waiting"), r.waiting},
                          {QStringLiteral("waiting_for_caches"), r.waitingForCaches},
                          {QStringLiteral("conflict_copies"), QJsonArray::fromStringList(r.conflictCopies)},
                          {QStringLiteral("unfinished"), QJsonArray::fromStringList(r.unfinished)},
                          {QStringLiteral("became_copy"), r.becameCopy},
                          {QStringLiteral("write_failed"), r.writeFailed},
                          {QStringLiteral("written"), r.written},
                          {QStringLiteral("records_written"), r.recordsWritten},
                          {QStringLiteral("problems"), QJsonArray::fromStringList(r.problems)}};
    o.summary = QString::fromUtf8(QJsonDocument(doc).toJson(QJsonDocument::Indented)).trimmed();
    return o;
}

std::vector<Exchange::Conflict> conflicts(Library &library) { return Exchange::conflicts(library); }

Outcome printedConflicts(Library &library, bool json)
{
    const std::vector<Exchange::Conflict> all = conflicts(library);
    const auto shown = [](const QString &v) { return v.isNull() ? QCoreApplication::translate("ExchangeCommands", "posted") : v; };
    QStringList lines;
    QJsonArray rows;
    for (const Exchange::Conflict &c : all) {
        lines << QCoreApplication::translate("ExchangeCommands", "%1 %2: mine %3 (%4), %5's %6 (%7)")
                     .arg(c.code, c.field, shown(c.mine), c.mineAt, c.machine, shown(c.theirs), c.theirsAt);
        rows.append(QJsonObject{{QStringLiteral("code"), c.code},
                                {QStringLiteral("field"), c.field},
                                {QStringLiteral("mine"), c.mine.isNull() ? QJsonValue() : QJsonValue(c.mine)},
                                {QStringLiteral("mine_at"), c.mineAt},
                                {QStringLiteral("theirs"), c.theirs.isNull() ? QJsonValue() : QJsonValue(c.theirs)},
                                {QStringLiteral("theirs_at"), c.theirsAt},
                                {QStringLiteral("machine"), c.machine}});
    }
    if (json)
        return Outcome::doneWith(QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Indented)).trimmed());
    return Outcome::doneWith(lines.isEmpty() ? QCoreApplication::translate("ExchangeCommands", "No conflicts wait.") : lines.join(QLatin1Char('\n')));
}

Outcome settle(Library &library, const Exchange::Conflict &conflict, bool keepMine)
{
    QString error;
    if (!Exchange::settle(library, conflict, keepMine, &error))
        return Outcome::failure(QCoreApplication::translate("ExchangeCommands", "The conflict of %1 could not be settled: %2").arg(conflict.code, error));
    return Outcome::doneWith(keepMine ? QCoreApplication::translate("ExchangeCommands", "%1 keeps this machine's correction.").arg(conflict.code)
                                      : QCoreApplication::translate("ExchangeCommands", "%1 takes the correction of %2.").arg(conflict.code, conflict.machine));
}

} // namespace ExchangeCommands

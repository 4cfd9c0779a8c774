/*
 * Builds the challenge commands on ChallengeStore and Challenges. challenges merges the library's
 * challenge caches with the stored rules into one list sorted by code, and setRule tests a rule
 * before storing it. checkAll reads the finds, checks the stored rules (only those of a list's
 * caches when a list is named) and counts the verdicts. printed formats those checks as
 * tab-separated lines or JSON, and check wraps them in an Outcome that is not done when the
 * library is read only. closingCaches looks up one stored rule and asks Challenges which caches
 * would close its gap.
 */
#include "workspace/ChallengeCommands.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <map>

#include "core/Library.h"
#include "core/database/CacheQueries.h"
#include "core/database/Columns.h"
#include "core/library/LibraryManager.h"

namespace ChallengeCommands {

namespace {

// The codes of the list's caches; nothing, the reason in `problem`, when the list cannot be read.
std::optional<QStringList> codesOf(Library &library, const QString &listName, QString *problem)
{
    // Commands::listRows fills problem itself when the list is missing or cannot be read, so a
    // null here only passes that failure on.
    std::unique_ptr<CacheQueries::CacheRows> rows = Commands::listRows(library, listName, problem);
    if (!rows)
        return std::nullopt;
    QStringList codes;
    for (; !rows->atEnd(); rows->next())
        codes << rows->text(Columns::Id::Code);
    return codes;
}

QJsonObject jsonOf(const ChallengeStore::Checked &c)
{
    QJsonArray evidence;
    // Each find that counts becomes one object, its date written as ISO text.
    for (const FindStats::Find &f : c.result.evidence)
        evidence.append(QJsonObject{{QStringLiteral("number"), f.number},
                                    {QStringLiteral("code"), f.code},
                                    {QStringLiteral("name"), f.name},
                                    {QStringLiteral("date"), f.date.toString(Qt::ISODate)}});
    return QJsonObject{{QStringLiteral("code"), c.code},
                       {QStringLiteral("name"), c.name},
                       {QStringLiteral("family"), Challenges::familyKey(c.rule.family)},
                       {QStringLiteral("parameters"),
                        QJsonDocument::fromJson(Challenges::parametersText(c.rule).toUtf8()).object()},
                       {QStringLiteral("rule"), Challenges::describe(c.rule)},
                       {QStringLiteral("verdict"), Challenges::verdictKey(c.result.verdict)},
                       {QStringLiteral("have"), c.result.have},
                       {QStringLiteral("need"), c.result.need},
                       {QStringLiteral("missing"), QJsonArray::fromStringList(c.result.missing)},
                       {QStringLiteral("missingText"), c.result.missingText},
                       {QStringLiteral("evidence"), evidence}};
}

} // namespace

std::optional<std::vector<Challenge>> challenges(Library &library, QString *problem)
{
    const auto caches = Challenges::challengeCaches(library);
    QString error;
    const auto stored = ChallengeStore::load(library.connection(), &error);
    // Either read failing stops the call. When only the caches fail, problem is set to an empty
    // string. When the store fails, its error text follows the message on a new line.
    if (!caches || !stored) {
        *problem = stored ? QString()
                          : QCoreApplication::translate("ChallengeCommands", "The challenges could not be read.")
                                + QLatin1Char('\n') + error;
        return std::nullopt;
    }
    std::vector<Challenge> rows;
    // at maps each code to its index in rows, so a stored rule finds its cache's row; a code
    // without a challenge cache gets a new row appended and indexed.
    std::map<QString, std::size_t> at;
    const QDate today = library.now().date();
    for (const Challenges::ChallengeCache &c : *caches) {
        at[c.code] = rows.size();
        // Each challenge cache starts Unchecked, with a rule proposed from its name and
        // description as of today; the loop over stored rules fills in the kept rule, verdict and
        // missing text.
        rows.push_back({c.code, c.name, std::nullopt, Challenges::propose(c.name, c.description, today),
                        Challenges::Verdict::Unchecked, QString(), c.listingCut});
    }
    // A cache given a rule is listed whatever its type.
    for (const auto &[code, s] : *stored) {
        auto it = at.find(code);
        if (it == at.end()) {
            Challenge r;
            r.code = code;
            // The name is looked up as a waypoint; when none is found the row keeps an empty name.
            if (const auto found = LibraryManager::FindWayPoint(library, code))
                r.name = found->name;
            it = at.emplace(code, rows.size()).first;
            rows.push_back(r);
        }
        Challenge &r = rows[it->second];
        r.kept = s.rule;
        r.verdict = s.verdict;
        r.missing = s.missing;
    }
    // Codes compare as QString, character by character, so "GC10" sorts before "GC9".
    std::sort(rows.begin(), rows.end(), [](const Challenge &a, const Challenge &b) { return a.code < b.code; });
    return rows;
}

Outcome setRule(Library &library, const QString &code, const std::optional<Challenges::Rule> &rule)
{
    // A rule is accepted only if readRule can rebuild it from its family key and parameters text;
    // taking a rule away (no rule) skips this test.
    if (rule && !Challenges::readRule(Challenges::familyKey(rule->family), Challenges::parametersText(*rule)))
        return Outcome::failure(QCoreApplication::translate("ChallengeCommands", "This rule is not complete."));
    if (!ChallengeStore::setRule(library, code, rule))
        return {};   // told
    return Outcome::doneWith((rule ? QCoreApplication::translate("ChallengeCommands", "The rule of %1 is kept.")
                                   : QCoreApplication::translate("ChallengeCommands", "%1 has no rule now."))
                                 .arg(code));
}

std::optional<Checks> checkAll(Library &library, const QString &listName, const QDateTime &now, QString *problem)
{
    std::optional<QStringList> among;
    // An empty name or the All list means every rule. Any other name limits the check to the codes
    // of that list's caches, and a list that cannot be read stops here with codesOf's problem.
    if (!listName.isEmpty() && !LibraryManager::isAll(listName)) {
        among = codesOf(library, listName, problem);
        if (!among)
            return std::nullopt;
    }
    const std::optional<Challenges::Finds> finds = Challenges::readFinds(library, now.date());
    if (!finds) {
        *problem = QCoreApplication::translate("ChallengeCommands", "The finds could not be read.");
        return std::nullopt;
    }
    // among is passed as a pointer only when a list was named, and the check is dated with now as
    // "yyyy-MM-dd HH:mm:ss" text.
    auto checked = ChallengeStore::checkAll(library, *finds, among ? &*among : nullptr,
                                            now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    if (!checked) {
        *problem = QCoreApplication::translate("ChallengeCommands", "The challenges could not be checked.");
        return std::nullopt;
    }
    Checks checks;
    checks.checked = std::move(*checked);
    for (const ChallengeStore::Checked &c : checks.checked) {
        // Each comparison adds 0 or 1, so a check lands in at most one count; a verdict other than
        // these three adds to none but is still listed in checked.
        checks.qualify += c.result.verdict == Challenges::Verdict::Qualifies;
        checks.close += c.result.verdict == Challenges::Verdict::Close;
        checks.notYet += c.result.verdict == Challenges::Verdict::Not;
    }
    return checks;
}

QString printed(const Checks &checks, bool json)
{
    if (json) {
        QJsonArray list;
        for (const ChallengeStore::Checked &c : checks.checked)
            list.append(jsonOf(c));
        // trimmed drops the newline that indented JSON ends with.
        return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Indented)).trimmed();
    }
    QStringList lines;
    for (const ChallengeStore::Checked &c : checks.checked)
        lines << QStringList{c.code, c.name, Challenges::verdictKey(c.result.verdict),
                             c.result.missingText.isEmpty() ? QStringLiteral("-") : c.result.missingText,
                             QString::number(c.result.evidence.size())}
                     .join(QLatin1Char('\t'));
    // For three checks, one in each count: "3 challenges checked: 1 qualify, 1 close, 1 not".
    lines << QStringLiteral("%1 challenges checked: %2 qualify, %3 close, %4 not")
                 .arg(checks.checked.size())
                 .arg(checks.qualify)
                 .arg(checks.close)
                 .arg(checks.notYet);
    return lines.join(QLatin1Char('\n'));
}

Outcome check(Library &library, const QString &listName, bool json, const QDateTime &now)
{
    QString problem;
    const std::optional<Checks> checks = checkAll(library, listName, now, &problem);
    if (!checks)
        return Outcome::failure(problem);
    Outcome out = Outcome::doneWith(printed(*checks, json));
    // Read only (another Trovella has it open): the verdicts are printed, not kept.
    if (library.isReadOnly() && !checks->checked.empty()) {
        // The summary keeps the printed checks while the outcome is marked not done; the notKept
        // text goes to the messages. With nothing checked there is nothing to lose, and the
        // outcome stays done.
        out.done = false;
        out.messages << notKept();
    }
    return out;
}

QString notKept()
{
    return QCoreApplication::translate("ChallengeCommands",
                                       "The verdicts were not kept: the library is open for reading only (another "
                                       "Trovella has it open). Close it there and check again.");
}

QString noRuleKept()
{
    return QCoreApplication::translate("ChallengeCommands",
                                       "No challenge has a kept rule yet, so there is nothing to check. Choose a "
                                       "challenge, confirm its rule with Keep Rule, then Check All.");
}

std::optional<std::vector<FindStats::GapCache>> closingCaches(Library &library, const QString &code)
{
    // The store is read without an error text. A read failure, a code with no stored rule or finds
    // that cannot be read all give nothing.
    const std::optional<std::map<QString, ChallengeStore::Stored>> stored = ChallengeStore::load(library.connection());
    if (!stored)
        return std::nullopt;
    const auto it = stored->find(code);
    if (it == stored->end())
        return std::nullopt;
    const std::optional<Challenges::Finds> finds = Challenges::readFinds(library, library.now().date());
    if (!finds)
        return std::nullopt;
    // The finds are read up to today, and the library's home is handed on for ordering the caches.
    return Challenges::closingCaches(library, it->second.rule, *finds, library.settings().home);
}

} // namespace ChallengeCommands

#include "core/compose/LogComposer.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <algorithm>

#include "core/Library.h"
#include "core/challenges/ChallengeStore.h"
#include "core/challenges/Challenges.h"
#include "core/compose/LogNumbers.h"
#include "core/database/Cache.h"
#include "core/library/LibraryManager.h"
#include "core/stats/OwnLogs.h"

namespace LogComposer {

namespace {

const QRegularExpression &bracketed()
{
    static const QRegularExpression word(QStringLiteral("\\[([A-Z][A-Z0-9]*)\\]"));
    return word;
}

// The cache of a visit's code; a unit that shows codes without "GC" logs them so.
std::optional<Cache> cacheOf(Library &library, const QString &code)
{
    std::optional<Cache> cache = LibraryManager::FindWayPoint(library, code);
    if (!cache && !code.startsWith(QLatin1String("GC"), Qt::CaseInsensitive))
        cache = LibraryManager::FindWayPoint(library, QStringLiteral("GC") + code);
    return cache;
}

QString verdictWords(const Challenges::Result &r)
{
    switch (r.verdict) {
    case Challenges::Verdict::Qualifies: return QStringLiteral("qualifies (%1 of %2)").arg(r.have).arg(r.need);
    case Challenges::Verdict::Close: return QStringLiteral("is close (%1 of %2)").arg(r.have).arg(r.need);
    case Challenges::Verdict::Not: return QStringLiteral("does not qualify (%1 of %2)").arg(r.have).arg(r.need);
    case Challenges::Verdict::Unchecked: break;
    }
    return QStringLiteral("is not checked");
}

// [PROOF]: the checker's verdict of the challenge and the finds that count, a line each.
QString proofOf(const Challenges::Rule &rule, const Challenges::Finds &finds)
{
    const Challenges::Result r = Challenges::check(rule, finds);
    QString text = QStringLiteral("Challenge: ") + Challenges::describe(rule) + QStringLiteral(". My finds ")
                   + verdictWords(r) + QLatin1Char('.');
    if (!r.evidence.empty())
        text += QStringLiteral("\nThe finds that count:");
    for (const FindStats::Find &f : r.evidence)
        text += QLatin1Char('\n') + f.date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + f.code
                + QLatin1Char(' ') + f.name;
    return text;
}

// What the library knows for the drafts: the user's finds, the challenges' rules, the user's name.
struct Known {
    Challenges::Finds finds;
    std::vector<LogNumbers::RecordFind> record;
    std::map<QString, ChallengeStore::Stored> rules;
    QString user;
};

std::optional<Known> readKnown(Library &library, const Options &options)
{
    std::optional<Challenges::Finds> finds = Challenges::readFinds(library, options.today);
    if (!finds)
        return std::nullopt;
    Known k;
    k.finds = std::move(*finds);
    for (const FindStats::FoundCache &f : k.finds.found)
        k.record.push_back({f.find.code, OwnLogs::momentText(f.find.moment)});
    if (auto rules = ChallengeStore::load(library.connection()))
        k.rules = std::move(*rules);
    const QString owner = library.settings().owner.trimmed();
    if (owner.compare(QLatin1String("Not Set"), Qt::CaseInsensitive) != 0)
        k.user = owner;
    return k;
}

// The values of a visit's cache (all empty for a cache the library does not hold).
void cacheValues(const std::optional<Cache> &cache, const Known &known, Values &v)
{
    if (!cache)
        return;
    const Cache &c = *cache;
    v[QStringLiteral("NAME")] = c.name;
    v[QStringLiteral("CODE")] = c.code;
    v[QStringLiteral("OWNER")] = c.owner.trimmed().isEmpty() ? c.placedBy.trimmed() : c.owner.trimmed();
    v[QStringLiteral("TYPE")] = c.type.trimmed();
    v[QStringLiteral("DIFFICULTY")] = c.difficulty.trimmed();
    v[QStringLiteral("TERRAIN")] = c.terrain.trimmed();
    v[QStringLiteral("SIZE")] = c.size.trimmed();
    QStringList where;
    for (const QString &part : {c.state.trimmed(), c.country.trimmed()})
        if (!part.isEmpty())
            where << part;
    v[QStringLiteral("LOCATION")] = where.join(QStringLiteral(", "));
    v[QStringLiteral("PERSONALNOTE")] = c.userNote;
    const auto rule = known.rules.find(c.code);
    if (rule != known.rules.end())
        v[QStringLiteral("PROOF")] = proofOf(rule->second.rule, known.finds);
}

Draft draftOf(const FieldNotes::Note &visit, int number, const std::optional<Cache> &cache, const Known &known,
              const LogTemplates::Templates &templates, const Options &options)
{
    Values v;
    for (const QString &p : placeholders())
        v[p] = QString();
    for (const auto &[name, value] : visitValues(visit, options))
        v[name] = value;
    v[QStringLiteral("NUMBER")] = QString::number(number);
    v[QStringLiteral("USER")] = known.user;
    cacheValues(cache, known, v);
    // The story may hold placeholders of its own, filled for each cache.
    v[QStringLiteral("STORY")] = fill(options.story, v);
    Draft d;
    d.visit = visit;
    d.inLibrary = cache.has_value();
    d.name = cache ? cache->name : QString();
    d.number = number;
    d.text = fillTemplate(LogTemplates::templateFor(templates, visit.type), v);
    recheck(d);
    return d;
}

} // namespace

const QStringList &placeholders()
{
    static const QStringList all{
        QStringLiteral("DATE"),  QStringLiteral("TIME"),       QStringLiteral("DAYOFWEEK"), QStringLiteral("NUMBER"),
        QStringLiteral("NAME"),  QStringLiteral("CODE"),       QStringLiteral("OWNER"),     QStringLiteral("TYPE"),
        QStringLiteral("DIFFICULTY"), QStringLiteral("TERRAIN"), QStringLiteral("SIZE"),    QStringLiteral("USER"),
        QStringLiteral("LOCATION"), QStringLiteral("NOTE"),    QStringLiteral("STORY"),     QStringLiteral("PERSONALNOTE"),
        QStringLiteral("PROOF")};
    return all;
}

QString fill(const QString &text, const Values &values, QStringList *unknown)
{
    QString out;
    qsizetype at = 0;
    QRegularExpressionMatchIterator it = bracketed().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).sliced(at, m.capturedStart() - at);
        const auto value = values.find(m.captured(1));
        if (value != values.end()) {
            out += value->second;
        } else {
            out += m.captured(0);
            if (unknown && !unknown->contains(m.captured(0)))
                *unknown << m.captured(0);
        }
        at = m.capturedEnd();
    }
    out += QStringView(text).sliced(at);
    return out;
}

QString fillTemplate(const QString &text, const Values &values)
{
    QStringList out;
    const auto blank = [](const QString &line) { return line.trimmed().isEmpty(); };
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QString filled = fill(line, values);
        const bool placeholdersOnly = !blank(line) && blank(QString(line).remove(bracketed()));
        if (placeholdersOnly && blank(filled))
            continue;
        if (blank(filled) && (out.isEmpty() || blank(out.last())))
            continue;
        out << filled;
    }
    while (!out.isEmpty() && blank(out.last()))
        out.removeLast();
    return out.join(QLatin1Char('\n'));
}

std::vector<Mark> check(const QString &text)
{
    std::vector<Mark> marks;
    if (text.size() > kMaxLength)
        marks.push_back({Mark::Kind::TooLong, int(text.size()), 0, QString()});
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size();) {
        int run = 0;
        while (i + run < lines.size() && lines[i + run].trimmed().isEmpty())
            ++run;
        if (run >= 2)
            marks.push_back({Mark::Kind::BlankLines, run, i + 1, QString()});
        i += std::max(run, 1);
    }
    for (int i = 1; i < lines.size(); ++i)
        if (FieldNotes::startsAsNote(lines[i]))
            marks.push_back({Mark::Kind::SplitsNote, 0, i + 1, QString()});
    QStringList seen;
    QRegularExpressionMatchIterator it = bracketed().globalMatch(text);
    while (it.hasNext()) {
        const QString word = it.next().captured(0);
        if (!seen.contains(word)) {
            seen << word;
            marks.push_back({Mark::Kind::Unknown, 0, 0, word});
        }
    }
    return marks;
}

QString markText(const Mark &mark)
{
    switch (mark.kind) {
    case Mark::Kind::TooLong:
        return QCoreApplication::translate("LogComposer", "%1 characters: the site takes at most %2.")
            .arg(mark.count)
            .arg(kMaxLength);
    case Mark::Kind::BlankLines:
        return QCoreApplication::translate("LogComposer", "%1 blank lines from line %2: the upload keeps one.")
            .arg(mark.count)
            .arg(mark.line);
    case Mark::Kind::Unknown:
        return QCoreApplication::translate("LogComposer", "%1 is no placeholder: it is left as typed.").arg(mark.text);
    case Mark::Kind::SplitsNote:
        return QCoreApplication::translate("LogComposer",
                                           "Line %1 starts like a field note: read back, the draft would end there.")
            .arg(mark.line);
    case Mark::Kind::NotInLibrary:
        return QCoreApplication::translate("LogComposer", "The cache is not in the library: its placeholders are empty.");
    }
    return QString();
}

Values visitValues(const FieldNotes::Note &visit, const Options &options)
{
    const QDateTime local = visit.when.toTimeZone(options.zone);
    return {{QStringLiteral("DATE"), local.toString(QStringLiteral("yyyy-MM-dd"))},
            {QStringLiteral("TIME"), local.toString(QStringLiteral("HH:mm"))},
            {QStringLiteral("DAYOFWEEK"), options.locale.dayName(local.date().dayOfWeek(), QLocale::LongFormat)},
            {QStringLiteral("CODE"), visit.code},
            {QStringLiteral("NOTE"), visit.text}};
}

QList<FieldNotes::Note> chronological(QList<FieldNotes::Note> visits)
{
    std::stable_sort(visits.begin(), visits.end(),
                     [](const FieldNotes::Note &a, const FieldNotes::Note &b) { return a.when < b.when; });
    return visits;
}

std::optional<std::vector<Draft>> compose(Library &library, const QList<FieldNotes::Note> &visits,
                                          const LogTemplates::Templates &templates, const Options &options)
{
    const std::optional<Known> known = readKnown(library, options);
    if (!known)
        return std::nullopt;
    const QList<FieldNotes::Note> ordered = chronological(visits);
    const std::vector<int> numbers = LogNumbers::numbers(known->record, ordered, options.zone);
    std::vector<Draft> drafts;
    drafts.reserve(std::size_t(ordered.size()));
    for (qsizetype i = 0; i < ordered.size(); ++i)
        drafts.push_back(draftOf(ordered[i], numbers[std::size_t(i)], cacheOf(library, ordered[i].code), *known,
                                 templates, options));
    return drafts;
}

void recheck(Draft &draft)
{
    draft.marks = check(draft.text);
    if (!draft.inLibrary)
        draft.marks.insert(draft.marks.begin(), Mark{Mark::Kind::NotInLibrary, 0, 0, QString()});
}

QList<FieldNotes::Note> asNotes(const std::vector<Draft> &drafts)
{
    QList<FieldNotes::Note> notes;
    for (const Draft &d : drafts) {
        FieldNotes::Note n = d.visit;
        n.text = d.text;
        notes << n;
    }
    return notes;
}

} // namespace LogComposer

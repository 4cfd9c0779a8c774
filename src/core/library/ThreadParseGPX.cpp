#include "core/library/ThreadParseGPX.h"
#include "core/platform/EndingSignals.h"

#include <QCoreApplication>
#include "core/stats/OwnLogs.h"
#include "core/solver/SolverStore.h"

#include <QDir>
#include <QDirIterator>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QVarLengthArray>
#include <sqlite3.h>
#include <limits>
#include <algorithm>
#include <array>
#include <unordered_set>

#include "core/platform/DebugInfo.h"
#include "core/platform/MakerSite.h"
#include "core/database/tvDatabase.h"
#include "core/gsak/GsakReader.h"
#include "core/library/GPXhelper.h"
#include "core/library/IgnoreList.h"
#include "core/edits/ImportError.h"
#include "core/library/LibraryManager.h"
#include "core/library/PocketQuery.h"
#include "core/database/Attributes.h"
#include "core/database/Columns.h"
#include "core/database/PreparedStatements.h"
#include "core/Library.h"
#include "core/platform/Notice.h"
#include "core/platform/SpecialFolders.h"
#include "core/edits/EditHistory.h"

namespace {

// The HTML elements whose tags the import removes, in the order they are removed.
const char *const kTagNames[] = {"p",     "hr", "br", "u",  "b",  "i",  "table", "tr",     "td",   "th",   "a",
                                 "div",   "img", "em", "strong", "font", "center", "ul", "li", "ol",   "h1",   "h2",
                                 "h3",    "h4", "h5", "h6", "head", "body", "form", "input", "span", "col"};
constexpr int kTagCount = int(sizeof(kTagNames) / sizeof(kTagNames[0]));

bool isWordChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
}

// Letters outside ASCII that a case-blind match takes for "s" or "k".
bool foldsToAscii(QChar c) { return c.unicode() == 0x017F || c.unicode() == 0x212A; }

bool isTagName(QStringView word)
{
    if (word.isEmpty() || word.size() > 6)
        return false;
    for (const char *name : kTagNames)
        if (word.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The end of the tag name after position `at` (just past "<" or "</").
int wordEnd(const QString &text, int at)
{
    int k = at;
    while (k < text.size() && isWordChar(text[k]))
        ++k;
    return k;
}

// The removal as the rules state it: for each element name in turn, every
// opening tag (with any attributes) and then every closing tag.
void stripByPatterns(QString &text)
{
    static thread_local const auto patterns = [] {
        std::vector<std::pair<QRegularExpression, QRegularExpression>> p;
        for (const char *name : kTagNames) {
            const QString n = QString::fromLatin1(name);
            p.emplace_back(QRegularExpression(QStringLiteral("<") + n + QStringLiteral("\\b[^>]*>"),
                                              QRegularExpression::CaseInsensitiveOption),
                           QRegularExpression(QStringLiteral("</") + n + QStringLiteral(">"),
                                              QRegularExpression::CaseInsensitiveOption));
        }
        return p;
    }();
    for (const auto &[open, close] : patterns) {
        text.remove(open);
        text.remove(close);
    }
}

// One pass over the text that removes the same tags. It gives the result of
// the name-by-name removal unless a tag holds another "<" or a removal leaves
// a new tag behind; those texts return false and take the long way.
bool stripInOnePass(const QString &text, QString &out)
{
    const int n = int(text.size());
    out.clear();
    out.reserve(n);
    int i = 0;
    while (i < n) {
        const int lt = int(text.indexOf(QLatin1Char('<'), i));
        if (lt < 0) {
            out += QStringView(text).mid(i);
            break;
        }
        out += QStringView(text).mid(i, lt - i);
        int j = lt + 1;
        const bool closing = j < n && text[j] == QLatin1Char('/');
        if (closing)
            ++j;
        const int k = wordEnd(text, j);
        if (k < n && foldsToAscii(text[k]))
            return false;
        const bool named = isTagName(QStringView(text).mid(j, k - j));
        if (named && closing && k < n && text[k] == QLatin1Char('>')) {
            i = k + 1;
            continue;
        }
        if (named && !closing) {
            const int gt = int(text.indexOf(QLatin1Char('>'), k));
            if (gt >= 0) {
                if (QStringView(text).mid(k, gt - k).contains(QLatin1Char('<')))
                    return false;
                i = gt + 1;
                continue;
            }
        }
        out += QLatin1Char('<');
        i = lt + 1;
    }
    // A tag that the removals have joined together would be removed by the
    // name-by-name rule: leave such texts to it.
    for (int p = int(out.indexOf(QLatin1Char('<'))); p >= 0; p = int(out.indexOf(QLatin1Char('<'), p + 1))) {
        int j = p + 1;
        if (j < out.size() && out[j] == QLatin1Char('/'))
            ++j;
        const int k = wordEnd(out, j);
        if ((k < out.size() && foldsToAscii(out[k])) || isTagName(QStringView(out).mid(j, k - j)))
            return false;
    }
    return true;
}

// Whether the text holds "&nbsp;" in any case: found by its "&" first, for
// the search that ignores case is slow on a long text.
bool hasNbsp(const QString &text)
{
    static const QString nbsp = QStringLiteral("nbsp;");
    const QStringView all(text);
    for (qsizetype at = all.indexOf(QLatin1Char('&')); at >= 0; at = all.indexOf(QLatin1Char('&'), at + 1))
        if (all.mid(at + 1, nbsp.size()).compare(nbsp, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// True when a log's id is a plain number the logs table can hold as it is:
// digits only (blanks around them allowed), at most 18 of them, with a minus
// sign for the ids this program gives logs without one (its own GPX writes
// them, and a re-import keeps them). GUIDs, longer numbers, "1e3" or "77.9"
// are not, and get ids of their own.
bool isPlainLogId(const QString &text)
{
    QStringView id = QStringView(text).trimmed();
    if (id.startsWith(QLatin1Char('-')))
        id = id.mid(1);
    if (id.isEmpty() || id.size() > 18)
        return false;
    for (const QChar c : id)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// The time of the import as text changes once a second; it is formatted once a second.
QString nowTextThisSecond()
{
    static qint64 second = -1;
    static QString text;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    if (now != second) {
        text = tvDatabase::nowText();
        second = now;
    }
    return text;
}

// The value of a log's date column, as tvDatabase::descLog makes it from the
// text (null when it is no date); the texts met are remembered, for many logs
// carry the same dates.
QVariant logDate(const QString &value)
{
    // The form nearly every file writes, yyyy-MM-dd alone or before a 'T' and
    // the time, gives its day as written, without a parse and a format.
    const auto digits = [&value](qsizetype from, qsizetype count) {
        for (qsizetype i = from; i < from + count; ++i)
            if (value[i] < QLatin1Char('0') || value[i] > QLatin1Char('9'))
                return false;
        return true;
    };
    if ((value.size() == 10 || (value.size() > 10 && value[10] == QLatin1Char('T'))) && digits(0, 4)
        && value[4] == QLatin1Char('-') && digits(5, 2) && value[7] == QLatin1Char('-') && digits(8, 2)) {
        const auto number = [&value](qsizetype from, qsizetype count) {
            int n = 0;
            for (qsizetype i = from; i < from + count; ++i)
                n = n * 10 + (value[i].unicode() - '0');
            return n;
        };
        if (!QDate::isValid(number(0, 4), number(5, 2), number(8, 2)))
            return QVariant();
        return QVariant(value.left(10) + QLatin1String(" 00:00:00"));
    }
    static QHash<QString, QVariant> known;
    auto it = known.constFind(value);
    if (it == known.constEnd()) {
        if (known.size() >= 8192)
            known.clear();
        DatabaseRecord made;
        tvDatabase::descLog(QStringLiteral("groundspeak:date"), value, made);
        it = known.insert(value, made.values().isEmpty() ? QVariant() : made.values().first());
    }
    return *it;
}

// The waypoints column a GPX element fills (Columns::gpxColumn), found once for
// each element the import fills from; empty for an element without one.
QString mappedColumn(const char *element)
{
    const std::optional<Columns::Id> id = Columns::gpxColumn(QLatin1String(element));
    return id ? Columns::sql(*id) : QString();
}

// A number of the site (a cache's, its owner's, a finder's; favourite points)
// as the library holds it: an integer, or null when the text is no plain number.
QVariant siteNumber(const QString &text)
{
    bool ok = false;
    const qint64 n = QStringView(text).trimmed().toLongLong(&ok);
    return ok ? QVariant(n) : QVariant();
}

// A log's "encoded" flag as the library holds it: 1, 0, or null when the file gives neither.
QVariant encodedFlag(const QString &text)
{
    const QStringView flag = QStringView(text).trimmed();
    if (flag.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || flag == QLatin1String("1"))
        return 1;
    if (flag.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || flag == QLatin1String("0"))
        return 0;
    return QVariant();
}

// The same log twice: the same finder, kind, text and day.
bool sameLog(const GPXLog &a, const GPXLog &b)
{
    return a.finder == b.finder && a.type == b.type && a.text == b.text
           && QStringView(a.date).trimmed() == QStringView(b.date).trimmed();
}

// Binds a log's type, finder, text and date as written (parameters 4 to 7), as
// texts or as their UTF-8 made ahead, its finder's number (8) and encoded flag (9).
void bindLogTexts(SqlStatement *stmt, const GPXLog &l, const QString values[4], const QString &dateTime)
{
    stmt->bind(8, l.finderId.isEmpty() ? QVariant() : siteNumber(l.finderId));
    stmt->bind(9, l.encoded.isEmpty() ? QVariant() : encodedFlag(l.encoded));
    for (int i = 1; i < 4; ++i) {
        if (l.utf8Made)
            stmt->bindUtf8(i + 3, l.utf8[size_t(i - 1)]);
        else
            stmt->bindText(i + 3, values[i]);
    }
    if (l.utf8Made)
        stmt->bindUtf8(7, l.utf8[3]);
    else
        stmt->bindText(7, dateTime);
}

void setMapped(const QString &column, const QString &value, DatabaseRecord &rec)
{
    if (!column.isEmpty())
        rec.setColumn(column, value);
}

// The cache-extension fields of a waypoint's row.
void fillCacheFields(const GPXWaypoint &w, DatabaseRecord &rec)
{
    // The columns of the twelve fields, in the reader's order (GPXReader::cacheFields).
    static const QString columns[GPXWaypoint::FieldCount] = {
        mappedColumn("GROUNDSPEAKname"),       mappedColumn("GROUNDSPEAKplaced_by"),
        mappedColumn("GROUNDSPEAKowner"),      mappedColumn("GROUNDSPEAKtype"),
        mappedColumn("GROUNDSPEAKcontainer"),  mappedColumn("GROUNDSPEAKdifficulty"),
        mappedColumn("GROUNDSPEAKterrain"),    mappedColumn("GROUNDSPEAKcountry"),
        mappedColumn("GROUNDSPEAKstate"),      mappedColumn("GROUNDSPEAKshort_description"),
        mappedColumn("GROUNDSPEAKlong_description"), mappedColumn("GROUNDSPEAKencoded_hints")};
    for (int i = 0; i < GPXWaypoint::FieldCount; ++i) {
        QString value = w.cache[size_t(i)];
        if (!w.htmlStripped)
            ThreadParseGPX::stripHtml(value);
        // difficulty (5) and terrain (6): an empty rating is 0.0, as the clean-up
        // would make it (the import's end spares the library that pass).
        if ((i == 5 || i == 6) && value.isEmpty())
            rec.setColumn(columns[i], 0.0);
        else
            setMapped(columns[i], value, rec);
    }
    // The descriptions as the file wrote them, beside the stripped texts above.
    rec.setColumn(QStringLiteral("shortdeschtml"), w.htmlStripped ? w.shortDescHtml : w.cache[9]);
    rec.setColumn(QStringLiteral("longdeschtml"), w.htmlStripped ? w.longDescHtml : w.cache[10]);
}

// A cache of the user's own: placed_by (1) or owner (2) holds the owner's name. An empty name marks nothing.
bool ownedBy(const GPXWaypoint &w, const QString &owner)
{
    if (!w.hasCache || owner.isEmpty())
        return false;
    for (const int i : {1, 2}) {
        QString value = w.cache[size_t(i)];
        if (!w.htmlStripped)
            ThreadParseGPX::stripHtml(value);
        if (value.toLower().contains(owner))
            return true;
    }
    return false;
}

// A cache's row as the file gives it, in the order of its columns: all but the
// values of the store (its number and the time of the import, left empty in
// their places) and the owner's mark. Made on the reader's worker.
void fillFromFile(const GPXWaypoint &w, const QString &code, DatabaseRecord &rec)
{
    static const QString desc = mappedColumn("desc"), url = mappedColumn("url"), sym = mappedColumn("sym"),
                         ele = mappedColumn("ele");
    rec.clear();
    rec.setColumn(QStringLiteral("waypointid"), QVariant());
    rec.setColumn(QStringLiteral("gcid"), code);
    rec.setColumn(QStringLiteral("latitude"), w.lat);
    rec.setColumn(QStringLiteral("longitude"), w.lon);
    setMapped(desc, w.desc, rec);
    setMapped(url, w.url, rec);
    setMapped(sym, w.sym, rec);
    if (!w.ele.isEmpty())
        setMapped(ele, w.ele, rec);
    // The status and the descriptions' HTML flags as the file gives them, for the exports (nothing when missing).
    const std::pair<const char *, const QString *> flags[] = {
        {"available", &w.available}, {"archived", &w.archived}, {"shorthtml", &w.shortHtml}, {"longhtml", &w.longHtml}};
    for (const auto &[column, value] : flags)
        if (!value->isEmpty())
            rec.setColumn(QLatin1String(column), *value);
    rec.setColumn(QStringLiteral("foundstatus"), w.sym.contains(QLatin1String("found"), Qt::CaseInsensitive)
                                                     ? QStringLiteral("Found")
                                                     : QStringLiteral("Not Found"));
    rec.setColumn(QStringLiteral("lastupdate"), QVariant());
    rec.setColumn(QStringLiteral("lastsaw"), QVariant());
    // When the cache first came into this library (a refresh keeps the first time).
    rec.setColumn(QStringLiteral("addedon"), QVariant());
    // The placed date as the file writes it.
    if (!w.time.trimmed().isEmpty())
        rec.setColumn(QStringLiteral("date"), w.time.trimmed());
    // A cache the GSAK extension marks as corrected: the wpt holds the corrected
    // coordinates, the extension the posted ones.
    if (!w.latBeforeCorrect.trimmed().isEmpty() && !w.lonBeforeCorrect.trimmed().isEmpty()) {
        rec.setColumn(QStringLiteral("corrected"), 1);
        rec.setColumn(QStringLiteral("oldlatitude"), w.latBeforeCorrect.trimmed());
        rec.setColumn(QStringLiteral("oldlongitude"), w.lonBeforeCorrect.trimmed());
    }
    if (!w.userNote.isEmpty())
        rec.setColumn(QStringLiteral("usernote"), w.userNote);
    else if (!w.gcNote.isEmpty())
        rec.setColumn(QStringLiteral("usernote"), w.gcNote);
    // The user's flag and lock where the file sets them ("false", as most files write, leaves them as they were).
    for (const auto &[column, value] : {std::pair{"userflag", &w.userFlag}, std::pair{"locked", &w.lock}})
        if (value->trimmed() == QLatin1String("1") || value->trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            rec.setColumn(QLatin1String(column), value->trimmed());
    // The site's numbers and the favourite points (nothing when the file has none: a refresh keeps what was there).
    const std::pair<const char *, const QString *> numbers[] = {
        {"cacheid", &w.cacheId}, {"ownerid", &w.ownerId}, {"favpoints", &w.favPoints}};
    for (const auto &[column, value] : numbers) {
        const QVariant n = value->isEmpty() ? QVariant() : siteNumber(*value);
        if (!n.isNull())
            rec.setColumn(QLatin1String(column), n);
    }
    if (w.hasCache)
        fillCacheFields(w, rec);
    for (const auto &[column, value] : w.ownColumns)
        rec.setColumn(column, value);
}

// The user's own newest find and search without a find, from the file's GSAK
// fields and from the user's own logs among the cache's: a find marks the
// cache found (with the found symbol).
void noteOwnHistory(const GPXWaypoint &w, const LibrarySettings &settings, DatabaseRecord &rec)
{
    QString found = OwnLogs::momentText(w.userFound);
    QString dnf = OwnLogs::momentText(w.dnfDate);
    if (w.hasLogs) {
        for (const GPXLog &l : w.logs.logs) {
            const OwnLogs::Kind kind = OwnLogs::kindOf(l.type);
            if (kind == OwnLogs::Kind::Other || !OwnLogs::isOwn(settings, l.finder, l.finderId))
                continue;
            QString &newest = kind == OwnLogs::Kind::Find ? found : dnf;
            const QString moment = OwnLogs::momentText(l.date);
            if (moment > newest)
                newest = moment;
        }
    }
    if (!found.isEmpty()) {
        rec.setColumn(QStringLiteral("lastfound"), found);
        rec.setColumn(QStringLiteral("foundstatus"), QStringLiteral("Found"));
        rec.setColumn(QStringLiteral("symbol"), GPXhelper::FoundSymbol);
    }
    if (!dnf.isEmpty())
        rec.setColumn(QStringLiteral("lastdnf"), dnf);
}

QString supportLine() { return QCoreApplication::translate("ThreadParseGPX", "Please send this file to ") + MakerSite::supportEmail(); }

void showLoadFailure(const QString &fileName, const QString &detail)
{
    Notice::Message m;
    m.message = QCoreApplication::translate("ThreadParseGPX", "Unable to load: ") + fileName + QLatin1Char('\n') + supportLine() + QLatin1Char('\n');
    m.explanation = detail;
    Notice::tell(m);
}

// The name a document's list is made from. "All" is the whole library, never
// a list of its own: a pocket query of that name keeps it with its number
// beside it ("All (12345678)"), another file takes the number a taken name
// takes ("All-1").
QString ownListName(const QString &wanted, const QString &queryNumber)
{
    if (!LibraryManager::isAll(wanted))
        return wanted;
    return queryNumber.isEmpty() ? wanted + QStringLiteral("-1") : QStringLiteral("%1 (%2)").arg(wanted, queryNumber);
}

void removeTemporary(const QString &path)
{
    const QString temp = SpecialFolders::temporary();
    if (path.isEmpty() || temp.isEmpty() || !QFileInfo(path).absoluteFilePath().startsWith(temp + QLatin1Char('/')))
        return;
    const QFileInfo fi(path);
    if (fi.isDir() && !fi.isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

} // namespace

ThreadParseGPX::ThreadParseGPX(Library *library) : CooperativeJob(library), m_library(library), m_undo(*library)
{
    connect(this, &CooperativeJob::finished, this, &ThreadParseGPX::runEnded, Qt::QueuedConnection);
}

void ThreadParseGPX::cancel()
{
    const bool wasRunning = isRunning();
    kill();
    duplicateAnswer = DuplicateQuestion::NotAsked;
    if (!wasRunning)
        return;
    // Undone at once, not when the run's end comes round: a quit right after
    // a cancel must not save half an import.
    holdDocument(false);
    if (m_undoOnKill && m_library->inFirstImport()) {
        // The run's own file goes: the library is as it was.
        m_undo.end();
        m_laterIndexes.rolledBack();
        endFirstImport(false);
    } else if (m_undoOnKill) {
        m_undo.undoFrom(0);
        m_undo.end();
        tvDatabase::saveChangesQuietly(*m_library);
    }
    emit runStopped();
}

ThreadParseGPX::~ThreadParseGPX() = default;

ThreadParseGPX *ThreadParseGPX::of(Library &library)
{
    if (ThreadParseGPX *job = existing(library))
        return job;
    auto *job = new ThreadParseGPX(&library);
    library.holdImportJob(job);
    return job;
}

ThreadParseGPX *ThreadParseGPX::existing(const Library &library)
{
    return static_cast<ThreadParseGPX *>(library.heldImportJob());
}

// ---------------------------------------------------------------- the queue

void ThreadParseGPX::queue(const ImportRequest &request)
{
    if (m_library->isReadOnly()) {
        Notice::tell(QCoreApplication::translate("ThreadParseGPX", "The library \"%1\" is open for reading only, so nothing can be imported into it.")
                         .arg(m_library->settings().name));
        for (const QString &p : request.removeAfter)
            removeTemporary(p);
        return;
    }
    m_queue.push_back(request);
    if (!isRunning() && !m_haveCurrent)
        startNext();
}

bool ThreadParseGPX::isBusy() const { return isRunning() || m_haveCurrent || !m_queue.empty(); }

void ThreadParseGPX::startNext()
{
    if (isRunning() || m_queue.empty())
        return;
    m_current = m_queue.front();
    m_queue.pop_front();
    m_haveCurrent = true;
    m_summary = ImportSummary();
    m_summary.source = !m_current.source.isEmpty()     ? m_current.source
                       : !m_current.document.isEmpty() ? QFileInfo(m_current.document).fileName()
                                                       : QFileInfo(m_current.folder).fileName();
    m_beforeDocument = m_summary;
    f = m_current.folder;
    m_items.clear();
    if (!f.isEmpty() && m_current.recursive) {
        // Every visible file of the folder and its sub-folders, by path.
        QDirIterator it(f, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        QStringList relative;
        while (it.hasNext())
            relative << QDir(f).relativeFilePath(it.next());
        relative.sort();
        for (const QString &r : relative)
            if (!r.startsWith(QLatin1Char('.')) && !r.contains(QLatin1String("/.")))   // nothing hidden
                m_items << QDir(f).absoluteFilePath(r);
    } else if (!f.isEmpty()) {
        const QFileInfoList entries =
            QDir(f).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo &fi : entries)
            m_items << fi.absoluteFilePath();
        // Each in its place by name among the others.
        for (const QString &link : m_current.linkedFiles) {
            const QString name = QFileInfo(link).fileName();
            const auto at = std::find_if(m_items.begin(), m_items.end(), [&name](const QString &item) {
                return QFileInfo(item).fileName().compare(name) > 0;
            });
            m_items.insert(at, link);
        }
    }
    // A pocket query's companion file after the caches: a cache the run skips
    // keeps its waypoints, and they find the caches they belong to.
    std::stable_partition(m_items.begin(), m_items.end(),
                          [](const QString &item) { return !GPXhelper::isWaypointsFile(item); });
    m_singleStarted = false;
    m_phase = Phase::NextItem;
    run();
}

void ThreadParseGPX::runEnded()
{
    if (isRunning() || !m_haveCurrent)
        return;

    const bool killed = wasKilled();
    holdDocument(false);
    // A cancel leaves the library as it was before the request (another
    // program's lock leaves the undoing pending for the next save).
    const bool undo = killed && m_undoOnKill;
    const bool firstImport = m_library->inFirstImport();
    if (undo && firstImport) {
        m_laterIndexes.rolledBack();   // they go with the run's file
    } else if (undo) {
        m_undo.undoFrom(0);
        m_laterIndexes.rolledBack();
    } else if (!m_laterIndexes.makeAgain(m_library->connection())) {
        Notice::tell(QCoreApplication::translate("ThreadParseGPX", "Error: ") + m_library->connection().errorMessage());
    }
    m_undo.end();
    // A run that ends otherwise than at finish() (a cancel, a stop that keeps what it stored).
    if (firstImport)
        endFirstImport(!undo);
    else if (undo)
        tvDatabase::saveChangesQuietly(*m_library);
    if (!m_cacheSize.isEmpty())
        m_library->connection().execute(QStringLiteral("pragma cache_size=") + QString::number(m_cacheSize.toLongLong()));
    m_cacheSize.clear();
    if (m_reader)
        m_reader->close();
    m_reader.reset();
    for (const QString &p : m_current.removeAfter)
        removeTemporary(p);
    m_current = ImportRequest();
    m_haveCurrent = false;
    if (killed) {
        // A cancel ends the waiting imports too.
        for (const ImportRequest &r : m_queue)
            for (const QString &p : r.removeAfter)
                removeTemporary(p);
        m_queue.clear();
        m_phase = Phase::Done;
        duplicateAnswer = DuplicateQuestion::NotAsked;
        emit runStopped();
        // The list shows what the library holds now.
        emit m_library->listsChanged();
        emit m_library->cachesWritten({{}, true, QStringLiteral("All")});
        summarize(undo ? ImportSummary::Ending::Cancelled : ImportSummary::Ending::Stopped);
        return;
    }
    startNext();
}

void ThreadParseGPX::summarize(ImportSummary::Ending ending)
{
    m_summary.ending = ending;
    m_lastSummary = m_summary;
    emit runSummarized(m_lastSummary);
}

void ThreadParseGPX::runQueueToEnd()
{
    for (;;) {
        if (!isRunning() && !m_haveCurrent)
            startNext();
        if (!isRunning() && !m_haveCurrent)
            return;
        runToEnd();
        runEnded();
    }
}

// ---------------------------------------------------------------- the run

void ThreadParseGPX::begin()
{
    DebugInfo::ad(QStringLiteral("Import started"));
    // A larger page cache while the run lasts (given back at its end, on the library's connection).
    m_cacheSize = m_library->connection().select(QStringLiteral("pragma cache_size"))->idxField(1);
    beginFirstImport();
    m_library->connection().execute(QStringLiteral("pragma cache_size=-") + QString::number(RunCacheKiB));

    m_lastProgress = -1;
    m_skipped.clear();
    m_changeRun = 0;
    m_undoOnKill = true;
    m_undo.begin();
    emit runStarted();
}

bool ThreadParseGPX::step()
{
    struct InStep {
        bool &flag;
        explicit InStep(bool &f) : flag(f) { flag = true; }
        ~InStep() { flag = false; }
    } inStep(m_inStep);
    // The program is asked to end (SIGTERM, SIGHUP): the run stops here, and
    // its end undoes it as a Cancel's end does.
    if (EndingSignals::arrived() && m_undoOnKill) {
        kill();
        return true;
    }
    try {
        return stepOnce();
    } catch (const ImportError &e) {
        // An error inside the walk ends it; the end steps still run.
        Notice::tell(e.message());
        if (m_reader)
            m_reader->close();
        m_phase = Phase::Done;
        return false;
    }
}

bool ThreadParseGPX::stepOnce()
{
    SqlDatabase *db = &m_library->connection();
    if (!db->isConnected())
        throw ImportError(QCoreApplication::translate("ThreadParseGPX", "Error: The database is not connected."));

    switch (m_phase) {
    case Phase::Done:
        return false;
    case Phase::NextItem:
        if (f.isEmpty()) {
            if (m_singleStarted) {
                m_phase = Phase::Done;
                return false;
            }
            m_singleStarted = true;
            startParsing(m_current.document, m_current.listBase);
            return true;
        }
        if (m_items.isEmpty()) {
            m_phase = Phase::Done;
            return false;
        }
        {
            const QString item = m_items.takeFirst();
            startParsing(item, QFileInfo(item).fileName());
        }
        return true;
    case Phase::Reading:
        break;
    }

    if (!m_havePending && !m_reader->next(m_wpt)) {
        if (m_reader->hasError())
            failDocument();
        else
            endDocument();
        return true;
    }
    m_havePending = false;
    const int progress = m_wpt.percent / 20 * 20;
    if (progress != m_lastProgress) {
        m_lastProgress = progress;
        emit this->progress(progress);
    }
    if (passIgnored(m_wpt)) {
        // On the ignore list: passed by.
    } else if (m_wpt.recordMade && !isCompanion(m_wpt)) {
        // The row the worker made is taken over whole, not copied; the one it
        // replaces goes back with the waypoint, to be freed by the worker.
        std::swap(rec, m_wpt.record);
        m_wpt.recordMade = false;
        storeCache(m_wpt);
    } else {
        ParseWPT(m_wpt);
    }
    if (wasKilled() || !isRunning())
        return false;
    return true;
}

void ThreadParseGPX::startParsing(const QString &member, const QString &memberListBase)
{
    doc = member;
    const QString fileName = QFileInfo(member).fileName();
    // A LOC file from a zip or a folder is converted as a LOC file opened alone
    // is, and its list is named after the converted file the same way.
    QString path = member;
    QString listBase = memberListBase;
    if (QFileInfo(member).isFile() && QFileInfo(member).suffix().compare(QLatin1String("loc"), Qt::CaseInsensitive) == 0) {
        const QString converted = GPXhelper::ConvertLOCFile(member);
        if (converted == member) {
            m_phase = Phase::NextItem;   // not converted, and told so once
            return;
        }
        m_current.removeAfter << QFileInfo(converted).absolutePath();
        path = converted;
        listBase = QFileInfo(converted).fileName().toLower();
    }
    if (!m_reader)
        m_reader = std::make_unique<GPXReadAhead>();
    // The HTML clean-up of the fields and a cache's row as the file gives it
    // are made by the reader's worker, beside the storing.
    const bool companion = GPXhelper::isWaypointsFile(member);
    const auto strip = [companion](GPXWaypoint &w) {
        for (QString &field : w.cache)
            stripHtml(field);
        w.htmlStripped = true;
        for (GPXLog &l : w.logs.logs)
            for (QString *field : {&l.date, &l.type, &l.finder, &l.text})
                stripHtml(*field);
        w.logs.htmlStripped = true;
        const QString code = w.name.trimmed();
        if (!companion && !code.isEmpty()) {
            fillFromFile(w, code, w.record);
            w.record.makeUtf8();
            w.recordMade = true;
            for (GPXLog &l : w.logs.logs) {
                l.utf8 = {l.type.toUtf8(), l.finder.toUtf8(), l.text.toUtf8(), l.date.trimmed().toUtf8()};
                l.utf8Made = true;
            }
        }
    };
    if (QFileInfo(path).isDir() || !m_reader->open(path, strip)) {
        showLoadFailure(fileName, m_reader->errorString());
        m_phase = Phase::NextItem;
        return;
    }
    // A file that is no readable XML up to its first waypoint makes no list.
    m_havePending = m_reader->next(m_wpt);
    if (!m_havePending && m_reader->hasError()) {
        showLoadFailure(fileName, m_reader->errorString());
        m_reader->close();
        m_phase = Phase::NextItem;
        return;
    }

    // Each document starts on a saved library; one that cannot be saved ends the run here.
    holdDocument(false);
    if (!tvDatabase::saveChanges(*m_library, QCoreApplication::translate("ThreadParseGPX", "The import of %1 was stopped.").arg(fileName),
                                 QCoreApplication::translate("ThreadParseGPX", "Stop the Import"))) {
        m_reader->close();
        m_havePending = false;
        m_undoOnKill = false;   // what the run stored stays pending, for a later save
        kill();
        return;
    }
    holdDocument(true);
    m_undo.startDocument(nextWaypointId());
    // Into a library without caches the rows go without the indexes nothing reads meanwhile.
    if (!companion && !m_laterIndexes.setAside(m_library->connection()))
        throw ImportError(QCoreApplication::translate("ThreadParseGPX", "Error: ") + m_library->connection().errorMessage());
    m_userColumnIds.clear();
    m_userColumnByName.clear();
    m_beforeDocument = m_summary;
    // A companion file of additional waypoints makes no list of its own.
    m_companion = companion;
    m_parentsSeen.clear();
    m_childrenBefore.clear();
    m_queryRefresh = false;
    m_membersBefore.clear();
    m_undo.changesFrom(ChangeRecord::nextRowId(*m_library));
    takeIgnoreList(path);
    if (m_companion) {
        listname = QStringLiteral("All");
        cachekeyid = 0;
    } else {
        openDocumentList(path, listBase, fileName);
    }
    m_nextOwnLogId = 0;
    DebugInfo::ad(QStringLiteral("Importing ") + fileName + QStringLiteral(" into ") + listname);
    m_phase = Phase::Reading;
}

void ThreadParseGPX::takeIgnoreList(const QString &path)
{
    SqlDatabase &db = m_library->connection();
    if (!GsakReader::databaseOf(path).isEmpty()) {
        // What the GSAK user ignored stays ignored here, as part of the import.
        std::vector<IgnoreList::Entry> listed;
        const QString now = nowTextThisSecond();
        for (const auto &[code, name] : GsakReader::ignoredOf(path))
            listed.push_back({code, name, now});
        m_undo.ignoredFrom(IgnoreList::firstRow(db));
        QString error;
        if (!IgnoreList::addImported(db, listed, nullptr, &error))
            throw ImportError(QCoreApplication::translate("ThreadParseGPX", "Error: ")
                              + QStringLiteral("insert into ignorelist\n") + error);
    }
    m_ignored = IgnoreList::codes(db);
}

// Whether the import passes the waypoint by: a cache on the ignore list, or a
// waypoint of one (a pocket query's companion: the cache's code with another
// two letters in front), which has no cache to belong to.
bool ThreadParseGPX::isIgnored(const GPXWaypoint &w) const
{
    if (m_ignored.isEmpty())
        return false;
    const QString code = w.name.trimmed();
    if (m_ignored.contains(LibraryManager::storedCode(code)))
        return true;
    return !w.hasCache && code.size() > 2 && w.type.trimmed().startsWith(QLatin1String("Waypoint|"), Qt::CaseInsensitive)
           && m_ignored.contains(QStringLiteral("GC") + code.mid(2));
}

void ThreadParseGPX::openDocumentList(const QString &path, const QString &listBase, const QString &fileName)
{
    SqlDatabase *db = &m_library->connection();
    const QString number = PocketQuery::numberOf(fileName);
    // What finds the list an earlier import of the same source made: a pocket query's number, or
    // the request's own key (a GSAK database's path), so that importing it again refreshes it.
    const QString key = !number.isEmpty() ? number : m_current.refreshKey;
    if (!key.isEmpty()) {
        // The list an earlier week's file of the same query made, under whatever name the user gave it.
        const QString sql = QStringLiteral("select cachekeyid,cachelistname from cachelistkeys where pocketquery=?1 "
                                           "and not ifnull(smart,0) order by cachekeyid limit 1");
        SqlStatement *known = m_library->statements().get(sql);
        if (!known)
            throw ImportError(QCoreApplication::translate("ThreadParseGPX", "Error: ") + sql + QLatin1Char('\n') + db->errorMessage());
        known->bindText(1, key);
        const bool found = known->next();
        if (found) {
            cachekeyid = known->integer(0);
            listname = known->text(1);
        }
        known->reset();
        if (found) {
            m_queryRefresh = true;
            m_undo.listRefreshed(cachekeyid);
            SqlStatement *members =
                m_library->statements().get(QStringLiteral("select gcid,ifnull(notinrefresh,0) from cacheinlists where cachekeyid=?1"));
            if (members) {
                members->bindInt(1, cachekeyid);
                while (members->next())
                    m_membersBefore.insert(members->text(0), members->integer(1) != 0);
                members->reset();
            }
            // Every member is marked until the file brings it again.
            SqlStatement *mark = m_library->statements().get(
                QStringLiteral("update cacheinlists set notinrefresh=1 where cachekeyid=?1"));
            if (mark)
                mark->bindInt(1, cachekeyid);
            if (!mark || !mark->exec())
                throw ImportError(QStringLiteral("Error: update cacheinlists\n") + db->errorMessage());
            return;
        }
    }
    // Made without a save of its own: a cancel takes it away with the rest.
    const QString wanted = number.isEmpty()
                               ? listBase
                               : PocketQuery::listName(number, m_current.source, PocketQuery::header(path));
    const QString base = ownListName(wanted, number);
    listname = LibraryManager::AutoAddList(*m_library, base);
    if (base != wanted && !listname.isEmpty())
        m_summary.renamedLists.emplace_back(wanted, listname);
    if (listname.isEmpty())
        throw ImportError(QCoreApplication::translate("ThreadParseGPX", "Error: the cache list for %1 could not be made.").arg(fileName));
    const QString sql = QStringLiteral("select cachekeyid from cachelistkeys where cachelistname='")
                        + tvDatabase::escapeSQL(listname) + QLatin1Char('\'');
    auto rs = db->select(sql);
    if (db->error())
        throw ImportError(QCoreApplication::translate("ThreadParseGPX", "Error: ") + sql + QLatin1Char('\n') + db->errorMessage());
    cachekeyid = rs->idxField(1).toLongLong();
    rs.reset();
    m_undo.listMade(cachekeyid);
    if (!key.isEmpty()) {
        SqlStatement *name = m_library->statements().get(
            QStringLiteral("update cachelistkeys set pocketquery=?1 where cachekeyid=?2"));
        if (name) {
            name->bindText(1, key);
            name->bindInt(2, cachekeyid);
        }
        if (!name || !name->exec())
            throw ImportError(QStringLiteral("Error: update cachelistkeys\n") + db->errorMessage());
    }
}

void ThreadParseGPX::recordChange(const ChangeRecord::Change &change)
{
    if (m_changeRun == 0)
        m_changeRun = ChangeRecord::nextRun(*m_library);
    ChangeRecord::add(*m_library, m_changeRun, m_summary.source, change);
    m_summary.changeRun = m_changeRun;
}

void ThreadParseGPX::recordQueryChanges()
{
    if (!m_queryRefresh)
        return;
    m_queryRefresh = false;
    const QString sql = QStringLiteral("select c.gcid,ifnull(c.notinrefresh,0),ifnull(w.name,'') from cacheinlists c "
                                       "left join waypoints w on w.gcid=c.gcid where c.cachekeyid=?1 order by c.cachelistid");
    SqlStatement *members = m_library->statements().get(sql);
    if (!members)
        throw ImportError(QCoreApplication::translate("ThreadParseGPX", "Error: ") + sql + QLatin1Char('\n') + m_library->connection().errorMessage());
    members->bindInt(1, cachekeyid);
    std::vector<ChangeRecord::Change> found;
    while (members->next()) {
        ChangeRecord::Change c;
        c.code = members->text(0);
        c.name = members->text(2);
        const bool marked = members->integer(1) != 0;
        const auto before = m_membersBefore.constFind(c.code);
        if (before == m_membersBefore.constEnd())
            c.what = ChangeRecord::What::NewInQuery;
        else if (marked && !*before)
            c.what = ChangeRecord::What::GoneFromQuery;
        else
            continue;
        found.push_back(c);
    }
    members->reset();
    m_membersBefore.clear();
    std::stable_partition(found.begin(), found.end(),
                          [](const ChangeRecord::Change &c) { return c.what == ChangeRecord::What::NewInQuery; });
    for (const ChangeRecord::Change &c : found)
        recordChange(c);
}

void ThreadParseGPX::makeLaterIndexes()
{
    if (!m_laterIndexes.makeAgain(m_library->connection()))
        throw ImportError(QCoreApplication::translate("ThreadParseGPX", "Error: ") + m_library->connection().errorMessage());
}

void ThreadParseGPX::metHeldCache() { makeLaterIndexes(); }

void ThreadParseGPX::beginFirstImport()
{
    SqlDatabase &db = m_library->connection();
    const QString holds = db.select(QStringLiteral("select exists (select 1 from waypoints)"))->idxField(1);
    if (db.error() || holds != QLatin1String("0"))
        return;
    QString reason;
    if (!m_library->beginFirstImport(&reason))
        DebugInfo::ad(QStringLiteral("Import into the library itself: ") + reason);
}

bool ThreadParseGPX::endFirstImport(bool keep)
{
    QString reason;
    if (m_library->endFirstImport(keep, &reason))
        return true;
    Notice::tell(QCoreApplication::translate("ThreadParseGPX", "The import could not be put into the library \"%1\": %2")
                     .arg(m_library->settings().name, reason));
    return false;
}

void ThreadParseGPX::endDocument()
{
    makeLaterIndexes();
    m_undo.settle();
    recordQueryChanges();
    m_summary.notRead += m_reader->notRead();
    m_reader->close();
    m_phase = Phase::NextItem;
}

void ThreadParseGPX::failDocument()
{
    // Nothing of a document that turns out not to be well formed stays.
    const QString fileName = QFileInfo(doc).fileName();
    const QString detail = m_reader->errorString();
    m_reader->close();
    m_undo.undoFrom(m_undo.documentCount() - 1);
    m_laterIndexes.rolledBack();
    holdDocument(false);
    tvDatabase::saveChangesQuietly(*m_library);
    m_summary = m_beforeDocument;
    showLoadFailure(fileName, detail);
    m_phase = Phase::NextItem;
}

void ThreadParseGPX::finish()
{
    duplicateAnswer = DuplicateQuestion::NotAsked;
    // A run stopped by a failure keeps what it stored, with its indexes.
    if (!m_laterIndexes.makeAgain(m_library->connection()))
        Notice::tell(QCoreApplication::translate("ThreadParseGPX", "Error: ") + m_library->connection().errorMessage());
    // What the run recorded stays, as the undo of the import.
    std::shared_ptr<ImportUndo> kept = m_undo.keep();
    m_undo.end();
    holdDocument(false);
    // A failed save is said with the reason; the list below shows what the library holds.
    const bool saved = tvDatabase::saveChanges(*m_library, QCoreApplication::translate("ThreadParseGPX", "The import of %1 could not be finished.")
                                    .arg(QFileInfo(doc).fileName()));
    // A first import's file takes the library's place now (else it is thrown away).
    const bool placed = !m_library->inFirstImport() || endFirstImport(saved);
    if (saved && placed) {
        tvDatabase::DatabaseCleanup(*m_library, false, false);   // the import stored its ratings whole
        EditHistory::of(m_library)->importDone(kept);
    }
    emit runStopped();
    DebugInfo::ad(QStringLiteral("Import ended"));
    emit m_library->listsChanged();
    emit m_library->cachesWritten({{}, true, QStringLiteral("All")});
    summarize(ImportSummary::Ending::Finished);
}

// ---------------------------------------------------------------- one waypoint

void ThreadParseGPX::holdDocument(bool held)
{
    if (held != m_holding)
        m_library->connection().holdSaves(held);
    m_holding = held;
}

qint64 ThreadParseGPX::nextWaypointId()
{
    SqlDatabase *db = &m_library->connection();
    SqlStatement *max = m_library->statements().get(QStringLiteral("select max(waypointid) from waypoints"));
    qint64 id = 0;
    bool row = false;
    if (max) {
        row = max->next();
        if (row)
            id = max->integer(0);
        max->reset();
    }
    if (!row)   // max() always gives a row
        throw ImportError(QStringLiteral("Error: select max(waypointid) from waypoints\n") + db->errorMessage());
    return id + 1;
}

bool ThreadParseGPX::isCompanion(const GPXWaypoint &w)
{
    if (m_companion)
        return true;
    if (w.hasCache)
        return false;
    if (!w.gsakParent.trimmed().isEmpty())
        return true;
    if (!w.type.trimmed().startsWith(QLatin1String("Waypoint|"), Qt::CaseInsensitive))
        return false;
    // A pocket query's rule: the cache's code with another two letters in front.
    const QString code = w.name.trimmed();
    if (code.size() < 3 || code.startsWith(QLatin1String("GC"), Qt::CaseInsensitive))
        return false;
    SqlStatement *known = m_library->statements().get(QStringLiteral("select 1 from waypoints where gcid=?1 limit 1"));
    if (!known)
        throw ImportError(QStringLiteral("Error: select 1 from waypoints\n") + m_library->connection().errorMessage());
    known->bindText(1, QStringLiteral("GC") + code.mid(2));
    const bool found = known->next();
    known->reset();
    return found;
}

bool ThreadParseGPX::passIgnored(const GPXWaypoint &w)
{
    if (!isIgnored(w))
        return false;
    // Neither added nor refreshed; its additional waypoints are passed by with it. One
    // the library holds stays in the file's list, as a duplicate left as it was does.
    if (w.hasCache) {
        const QString code = LibraryManager::storedCode(w.name.trimmed());
        ++m_summary.ignored;
        m_skipped.insert(code);
        if (LibraryManager::FindWayPoint(*m_library, code))
            joinDocumentList(code);
    }
    return true;
}

void ThreadParseGPX::ParseWPT(const GPXWaypoint &w)
{
    if (isCompanion(w)) {
        ParseChild(w);
        return;
    }
    const QString code = w.name.trimmed();
    if (code.isEmpty())
        return;
    // The row as the file gives it (made by the reader's worker, or here).
    if (w.recordMade)
        rec = w.record;
    else
        fillFromFile(w, code, rec);
    storeCache(w);
}

void ThreadParseGPX::storeCache(const GPXWaypoint &w)
{
    // What the store adds to the row as the file gives it.
    rec.setColumn(QStringLiteral("waypointid"), nextWaypointId());
    const QString now = nowTextThisSecond();
    rec.setColumn(QStringLiteral("lastupdate"), now);
    rec.setColumn(QStringLiteral("addedon"), now);
    noteOwnHistory(w, m_library->settings(), rec);
    if (ownedBy(w, m_library->settings().owner.toLower()))
        rec.setColumn(QStringLiteral("foundstatus"), QStringLiteral("Owner"));
    const LibraryManager::Added added = LibraryManager::AddWaypointToLibrary(*this, rec, w.hasLogs ? &w.logs : nullptr);
    switch (added) {
    case LibraryManager::Added::Stored: ++m_summary.added; break;
    case LibraryManager::Added::Refreshed: ++m_summary.refreshed; break;
    case LibraryManager::Added::Skipped: ++m_summary.skipped; break;
    case LibraryManager::Added::Locked: ++m_summary.locked; break;
    case LibraryManager::Added::Failed: ++m_summary.failed; break;
    case LibraryManager::Added::Cancelled: break;
    }
    if (wasKilled() || !isRunning() || added == LibraryManager::Added::Cancelled)
        return;
    if (added == LibraryManager::Added::Skipped || added == LibraryManager::Added::Locked)
        m_skipped.insert(rec.column(QStringLiteral("gcid")).toString());
    if (added == LibraryManager::Added::Stored || added == LibraryManager::Added::Refreshed)
        storeAttributes(w, rec.column(QStringLiteral("gcid")).toString(), added == LibraryManager::Added::Refreshed);
    // Nothing of a cache that was not stored is stored.
    if (added != LibraryManager::Added::Failed)
        joinDocumentList(rec.column(QStringLiteral("gcid")).toString());
    if (added == LibraryManager::Added::Stored)
        m_undo.newRowStored(SpatialIndex::Of::Caches, rec.column(QStringLiteral("waypointid")).toLongLong());
}

void ThreadParseGPX::storeUserColumns(const GPXWaypoint &w, const QString &code)
{
    // The user's columns the file names are made when the library lacks them
    // (a name that cannot name one is passed over); a value the file gives
    // takes the place of the library's, an empty one leaves the library's.
    SqlDatabase &db = m_library->connection();
    std::vector<std::pair<qint64, QString>> values;
    QString error;
    for (const UserColumns::Entry &e : w.userColumns) {
        // Each name is judged and looked up once a document (0: refused).
        auto known = m_userColumnByName.constFind(e.column.name);
        if (known == m_userColumnByName.constEnd()) {
            qint64 id = 0;
            if (UserColumns::refusal(e.column.name).isEmpty()) {
                qint64 &same = m_userColumnIds[e.column.name.toLower()];
                if (!same && !(same = UserColumns::ensure(db, e.column, &error)))
                    throw ImportError(QStringLiteral("Error: insert into usercolumns\n") + error);
                id = same;
            }
            known = m_userColumnByName.insert(e.column.name, id);
        }
        if (*known && !e.value.isEmpty())
            values.emplace_back(*known, e.value);
    }
    if (!values.empty() && !UserColumns::putValues(db, code, values, &error, &m_library->statements()))
        throw ImportError(QStringLiteral("Error: insert into usercolumnvalues\n") + error);
}

void ThreadParseGPX::joinDocumentList(const QString &code)
{
    if (LibraryManager::isAll(listname))
        return;
    LibraryManager::AddWaypointToPlaylist(*m_library, code, listname);
    if (!m_queryRefresh)
        return;
    // The query brings it again: no longer marked.
    const QString sql = QStringLiteral("update cacheinlists set notinrefresh=0 where cachekeyid=?1 and gcid=?2");
    SqlStatement *clear = m_library->statements().get(sql);
    if (clear) {
        clear->bindInt(1, cachekeyid);
        clear->bindText(2, code);
    }
    if (!clear || !clear->exec())
        throw ImportError(QCoreApplication::translate("ThreadParseGPX", "Error: ") + sql + QLatin1Char('\n') + m_library->connection().errorMessage());
}

void ThreadParseGPX::storeAttributes(const GPXWaypoint &w, const QString &code, bool replace)
{
    SqlDatabase *db = &m_library->connection();
    const auto statement = [this, db](const QString &sql) {
        SqlStatement *stmt = m_library->statements().get(sql);
        if (!stmt)
            throw ImportError(QCoreApplication::translate("ThreadParseGPX", "Error: ") + sql + QLatin1Char('\n') + db->errorMessage());
        return stmt;
    };
    const auto exec = [db](SqlStatement *stmt, const QString &sql) {
        if (!stmt->exec())
            throw ImportError(QCoreApplication::translate("ThreadParseGPX", "Error: ") + sql + QLatin1Char('\n') + db->errorMessage());
    };
    // A file that does not carry the element says nothing of them: what the library holds stays.
    if (w.hasAttributes) {
        if (replace) {
            // What the cache had, for the change record.
            QSet<QPair<int, int>> had;
            const QString was = QStringLiteral("select attrid,inc from cacheattributes where gcid=?1");
            SqlStatement *old = statement(was);
            old->bindText(1, code);
            while (old->next())
                had.insert({int(old->integer(0)), int(old->integer(1))});
            old->reset();
            QSet<QPair<int, int>> has;
            QSet<int> ids;
            for (const GPXAttribute &a : w.attributes)
                if (!ids.contains(a.id)) {
                    ids.insert(a.id);
                    has.insert({a.id, a.inc});
                }
            if (had != has) {
                const auto labels = [](const QSet<QPair<int, int>> &pairs) {
                    QList<QPair<int, int>> sorted(pairs.begin(), pairs.end());
                    std::sort(sorted.begin(), sorted.end());
                    QStringList out;
                    for (const auto &[id, inc] : sorted)
                        out << Attributes::label(id, inc != 0);
                    return out.join(QStringLiteral(", "));
                };
                ChangeRecord::Change c;
                c.code = code;
                c.name = rec.column(QStringLiteral("name")).toString();
                c.what = ChangeRecord::What::Attributes;
                c.before = labels(had - has);
                c.after = labels(has - had);
                recordChange(c);
            }
            const QString sql = QStringLiteral("delete from cacheattributes where gcid=?1");
            SqlStatement *clear = statement(sql);
            clear->bindText(1, code);
            exec(clear, sql);
        }
        // Several rows a statement: a pocket query gives a cache ten attributes and more.
        constexpr int kRowsPerInsert = 16;
        static const std::array<QString, kRowsPerInsert + 1> inserts = [] {
            std::array<QString, kRowsPerInsert + 1> sql;
            for (int rows = 1; rows <= kRowsPerInsert; ++rows) {
                sql[std::size_t(rows)] = QStringLiteral("insert into cacheattributes (gcid,attrid,inc) values ");
                for (int r = 0; r < rows; ++r)
                    sql[std::size_t(rows)] += QStringLiteral("%1(?1,?%2,?%3)").arg(r ? QStringLiteral(",") : QString())
                                                  .arg(2 + 2 * r).arg(3 + 2 * r);
            }
            return sql;
        }();
        // A number the file repeats for the cache is stored once, as its first row said.
        std::vector<GPXAttribute> all;
        all.reserve(w.attributes.size());
        std::unordered_set<int> seen;
        for (const GPXAttribute &a : w.attributes)
            if (seen.insert(a.id).second)
                all.push_back(a);
        for (std::size_t at = 0; at < all.size(); at += kRowsPerInsert) {
            const int rows = int(std::min<std::size_t>(kRowsPerInsert, all.size() - at));
            const QString &sql = inserts[std::size_t(rows)];
            SqlStatement *insert = statement(sql);
            insert->bindText(1, code);
            for (int r = 0; r < rows; ++r) {
                insert->bindInt(2 + 2 * r, all[at + std::size_t(r)].id);
                insert->bindInt(3 + 2 * r, all[at + std::size_t(r)].inc);
            }
            exec(insert, sql);
        }
    }
    // The program's own files carry the solver's sheet: it takes the place of the library's.
    if (w.hasSolver) {
        SolverSheet sheet;
        for (qsizetype i = 0; i < w.solverNames.size(); ++i)
            if (!w.solverNames[i].trimmed().isEmpty())
                sheet.set(w.solverNames[i].trimmed(), w.solverValues.value(i));
        sheet.coordinates = w.solverCoordinates;
        sheet.conditions = w.solverConditions;
        sheet.area.centre = w.solverCentre;
        sheet.area.radius = w.solverRadius;
        for (const QString &text : w.solverPolygon)
            if (auto ring = SolverArea::readRing(text)) {
                sheet.area.polygon.push_back(std::move(*ring));
                sheet.area.polygonName = w.solverPolygonName;
            }
        QString error;
        if (!SolverStore::put(*db, code, sheet, &error))
            throw ImportError(QStringLiteral("Error: insert into solver\n") + error);
    }
    storeUserColumns(w, code);
    if (w.hasTravelBugs) {
        if (replace) {
            const QString sql = QStringLiteral("delete from travelbugs where gcid=?1");
            SqlStatement *clear = statement(sql);
            clear->bindText(1, code);
            exec(clear, sql);
        }
        const QString sql = QStringLiteral("insert into travelbugs (gcid,tbid,ref,name) values (?1,?2,?3,?4)");
        SqlStatement *insert = statement(sql);
        for (const GPXTravelBug &bug : w.travelBugs) {
            insert->bindText(1, code);
            insert->bindText(2, bug.id);
            insert->bindText(3, bug.ref);
            insert->bindText(4, bug.name);
            exec(insert, sql);
        }
    }
}

void ThreadParseGPX::ParseChild(const GPXWaypoint &w)
{
    const QString code = w.name.trimmed();
    if (code.isEmpty())
        return;
    QString parent = w.gsakParent.trimmed();
    if (parent.isEmpty())
        parent = QStringLiteral("GC") + code.mid(2);
    // A cache that this run left as it was keeps its waypoints as they were.
    if (m_skipped.contains(parent))
        return;
    SqlDatabase *db = &m_library->connection();
    if (!m_parentsSeen.contains(parent)) {
        m_undo.keepChildren(parent);
        noteChildrenBefore(parent);
        // What an earlier import brought goes; the user's own waypoints stay.
        const QString sql = QStringLiteral("delete from childwaypoints where parent=?1 and usermade=0");
        SqlStatement *clear = m_library->statements().get(sql);
        if (clear)
            clear->bindText(1, parent);
        if (!clear || !clear->exec())
            throw ImportError(QCoreApplication::translate("ThreadParseGPX", "Error: ") + sql + QLatin1Char('\n') + db->errorMessage());
        m_parentsSeen.insert(parent);
    }
    // A waypoint the user edited is the user's now: the file's older form of it is not stored beside it.
    const QString ownSql = QStringLiteral("select 1 from childwaypoints where parent=?1 and code=?2 and usermade<>0");
    if (SqlStatement *own = m_library->statements().get(ownSql)) {
        own->bindText(1, parent);
        own->bindText(2, code);
        const bool users = own->next();
        own->reset();
        if (users)
            return;
    }
    const QString sql = QStringLiteral("insert into childwaypoints (code,parent,name,type,symbol,latitude,longitude,"
                                       "comment,usermade) values (?1,?2,?3,?4,?5,?6,?7,?8,?9)");
    SqlStatement *insert = m_library->statements().get(sql);
    if (insert) {
        const QString name = w.desc.isEmpty() ? w.urlname : w.desc;
        const QString *values[] = {&code, &parent, &name, &w.type, &w.sym, &w.lat, &w.lon, &w.cmt};
        for (int i = 0; i < 8; ++i)
            insert->bindText(i + 1, *values[i]);
        // A waypoint the file says the user made stays the user's.
        const QString made = w.userMade.trimmed();
        insert->bindInt(9, made.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || made == QLatin1String("1"));
    }
    if (!insert || !insert->exec())
        throw ImportError(QCoreApplication::translate("ThreadParseGPX", "Error: ") + sql + QLatin1Char('\n') + db->errorMessage());
    ++m_summary.waypoints;
    m_undo.newRowStored(SpatialIndex::Of::Companions, db->lastInsertRowId());
    recordChildMoved(parent, code, w.lat, w.lon);
}

void ThreadParseGPX::noteChildrenBefore(const QString &parent)
{
    const QString sql = QStringLiteral("select code,latitude,longitude from childwaypoints where parent=?1 and usermade=0");
    SqlStatement *before = m_library->statements().get(sql);
    if (!before)
        throw ImportError(QCoreApplication::translate("ThreadParseGPX", "Error: ") + sql + QLatin1Char('\n')
                          + m_library->connection().errorMessage());
    before->bindText(1, parent);
    while (before->next())
        m_childrenBefore.insert(parent + QLatin1Char('\n') + before->text(0).trimmed(),
                                before->text(1) + QLatin1Char(' ') + before->text(2));
    before->reset();
}

void ThreadParseGPX::recordChildMoved(const QString &parent, const QString &code, const QString &lat, const QString &lon)
{
    const auto was = m_childrenBefore.constFind(parent + QLatin1Char('\n') + code);
    if (was == m_childrenBefore.constEnd())
        return;
    bool numbers = true;
    const double la1 = was->section(QLatin1Char(' '), 0, 0).toDouble(&numbers);
    const double lo1 = numbers ? was->section(QLatin1Char(' '), 1, 1).toDouble(&numbers) : 0;
    const double la2 = numbers ? lat.toDouble(&numbers) : 0, lo2 = numbers ? lon.toDouble(&numbers) : 0;
    const double metres = numbers ? ChangeRecord::metresBetween(la1, lo1, la2, lo2) : 0;
    if (metres < 0.5)
        return;
    ChangeRecord::Change c;
    c.code = parent;
    if (SqlStatement *name = m_library->statements().get(QStringLiteral("select name from waypoints where gcid=?1 limit 1"))) {
        name->bindText(1, parent);
        if (name->next())
            c.name = name->text(0);
        name->reset();
    }
    c.what = ChangeRecord::What::WaypointMoved;
    c.before = code + QLatin1Char(' ') + *was;
    c.after = lat.trimmed() + QLatin1Char(' ') + lon.trimmed();
    c.amount = metres;
    recordChange(c);
}

void ThreadParseGPX::ParseGS(const GPXWaypoint &w)
{
    if (!w.hasCache)
        return;
    fillCacheFields(w, rec);
    if (ownedBy(w, m_library->settings().owner.toLower()))
        rec.setColumn(QStringLiteral("foundstatus"), QStringLiteral("Owner"));
}

qint64 ThreadParseGPX::nextOwnLogId()
{
    if (m_nextOwnLogId == 0) {
        qint64 lowest = 0;
        if (SqlStatement *min = m_library->statements().get(QStringLiteral("select min(logid) from logs"))) {
            if (min->next())
                lowest = min->integer(0);
            min->reset();
        }
        m_nextOwnLogId = std::min<qint64>(lowest, 0) - 1;
    }
    return m_nextOwnLogId--;
}

void ThreadParseGPX::makeLogStatements()
{
    static const QString names[4] = {Columns::logSql(Columns::LogId::Date), Columns::logSql(Columns::LogId::Type),
                                     Columns::logSql(Columns::LogId::Finder), Columns::logSql(Columns::LogId::Text)};
    // The statements' texts, made again only when the columns are others.
    if (m_logUpsertSql.isEmpty() || !std::equal(std::begin(names), std::end(names), std::begin(m_logColumns))) {
        std::copy(std::begin(names), std::end(names), std::begin(m_logColumns));
        const QString columns = QStringList(std::begin(names), std::end(names)).join(QLatin1Char(','));
        // A log of the same id and cache takes the file's version; one whose id
        // another cache holds is not this cache's to change.
        QString updates;
        for (const QString &c : QStringList(std::begin(names), std::end(names))
                                    + QStringList{QStringLiteral("FoundDateTime"), QStringLiteral("finderid"),
                                                  QStringLiteral("encoded")})
            updates += c + QStringLiteral("=excluded.") + c + QLatin1Char(',');
        updates.chop(1);
        m_logUpsertSql = QStringLiteral("insert into logs (logid,gcid,") + columns
                         + QStringLiteral(",FoundDateTime,finderid,encoded) values (?1,?2,?3,?4,?5,?6,?7,?8,?9) "
                                          "on conflict(logid) do update set ")
                         + updates + QStringLiteral(" where logs.gcid=excluded.gcid");
        m_logInsertSql = QStringLiteral("insert into logs (logid,gcid,") + columns
                         + QStringLiteral(",FoundDateTime,finderid,encoded) values (?1,?2,?3,?4,?5,?6,?7,?8,?9) "
                                          "on conflict(logid) do nothing");
        // A log without an id of its own that the library already holds for the cache (same day, kind, finder and text).
        m_logSameSql = QStringLiteral("select logid from logs where gcid=?1 and logid<0 and %1 is ?2 and %2 is ?3 "
                                      "and %3 is ?4 and %4 is ?5 limit 1")
                           .arg(names[0], names[1], names[2], names[3]);
    }
}

void ThreadParseGPX::ParseLogs(const GPXLogs &logs, const QString &code, LogMerge merge)
{
    SqlDatabase *db = &m_library->connection();
    makeLogStatements();
    const QString &upsertSql = m_logUpsertSql;
    const QString &sameSql = m_logSameSql;
    SqlStatement *upsert = m_library->statements().get(upsertSql);
    if (!upsert)
        throw ImportError(QCoreApplication::translate("ThreadParseGPX", "Error: ") + upsertSql + QLatin1Char('\n') + db->errorMessage());

    // The ids this cache's logs have taken so far, with every different log
    // the file gave under that id: tools give several different logs one id,
    // and each of them is a log of its own (an exact repeat of any of them is
    // one log).
    QHash<qint64, QVarLengthArray<const GPXLog *, 1>> taken;
    bool wrote = false;   // a log stored or changed
    // The lowest row number of the logs added as new rows; -1 once a log the library held changed.
    qint64 firstAdded = std::numeric_limits<qint64>::max();
    const auto added = [&firstAdded, db] {
        const qint64 row = db->lastInsertRowId();
        if (row == 0)
            firstAdded = -1;   // the upsert changed the row the library held
        else if (firstAdded >= 0)
            firstAdded = std::min(firstAdded, row);
    };
    for (const GPXLog &l : logs.logs) {
        QString values[4] = {l.date, l.type, l.finder, l.text};
        if (!logs.htmlStripped)
            for (QString &v : values)
                stripHtml(v);
        const QVariant date = logDate(values[0]);
        const QString dateTime = l.utf8Made ? QString() : l.date.trimmed();

        // A log whose id is no plain number gets one of its own below all
        // others, so that it is not taken for another log and dropped; so
        // does one whose id another cache holds or an earlier, different log
        // of this cache took, and every log of a copy.
        bool ownId = merge == LogMerge::Copy || !isPlainLogId(l.id);
        const qint64 fileId = ownId ? 0 : l.id.trimmed().toLongLong();
        if (!ownId) {
            const auto earlier = taken.find(fileId);
            if (earlier != taken.end()) {
                if (std::any_of(earlier->cbegin(), earlier->cend(),
                                [&](const GPXLog *e) { return e && sameLog(*e, l); }))
                    continue;   // the same log twice
                earlier->append(&l);
                ownId = true;
            }
        }
        if (!ownId) {
            taken[fileId].append(&l);
            upsert->bindInt(1, fileId);
            upsert->bindText(2, code);
            upsert->bind(3, date);
            bindLogTexts(upsert, l, values, dateTime);
            // No row of the logs gets 0 unless given it: still 0 after the upsert, it inserted none.
            sqlite3_set_last_insert_rowid(db->handle(), 0);
            if (!upsert->exec())
                throw ImportError(QCoreApplication::translate("ThreadParseGPX", "Error: ") + upsertSql + QLatin1Char('\n') + db->errorMessage());
            if (db->changes() > 0) {
                added();
                wrote = true;
                continue;
            }
        }
        if (merge == LogMerge::Merge) {
            SqlStatement *same = m_library->statements().get(sameSql);
            if (!same)
                throw ImportError(QCoreApplication::translate("ThreadParseGPX", "Error: ") + sameSql + QLatin1Char('\n') + db->errorMessage());
            same->bindText(1, code);
            same->bind(2, date);
            for (int i = 1; i < 4; ++i)
                same->bindText(i + 2, values[i]);
            const bool known = same->next();
            same->reset();
            if (known)
                continue;
        }
        // An id of its own is one no log holds yet (a file may have brought
        // such ids with its logs).
        SqlStatement *insert = m_library->statements().get(m_logInsertSql);
        if (!insert)
            throw ImportError(QCoreApplication::translate("ThreadParseGPX", "Error: ") + m_logInsertSql + QLatin1Char('\n') + db->errorMessage());
        do {
            const qint64 id = nextOwnLogId();
            taken[id].append(nullptr);
            insert->bindInt(1, id);
            insert->bindText(2, code);
            insert->bind(3, date);
            bindLogTexts(insert, l, values, dateTime);
            if (!insert->exec())
                throw ImportError(QCoreApplication::translate("ThreadParseGPX", "Error: ") + m_logInsertSql + QLatin1Char('\n') + db->errorMessage());
        } while (db->changes() == 0);
        added();
        wrote = true;
    }
    if (wrote)
        m_undo.logsStored(code, merge == LogMerge::Merge ? -1 : firstAdded);
}

void ThreadParseGPX::stripHtml(QString &text)
{
    if (text.isEmpty())
        return;
    if (text.contains(QLatin1Char('<'))) {
        QString out;
        if (stripInOnePass(text, out))
            text = out;
        else
            stripByPatterns(text);
    }
    if (hasNbsp(text))
        text.remove(QStringLiteral("&nbsp;"), Qt::CaseInsensitive);
}

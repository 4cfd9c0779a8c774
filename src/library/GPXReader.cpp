/*
 * Reads waypoints one at a time from a GPX file as a pull parser, so a large file never has to be
 * held in memory at once. open binds the file to a namespace-aware QXmlStreamReader. Each call of
 * next moves to the following wpt element below the root and fills a GPXWaypoint through
 * readWaypoint, readCache, readLogs and readLog. Each of these consumes its own element up to its
 * end tag, so the caller is left just past it. Every value is stored as the raw text of the
 * element's first child node, taken by readFirstChildValue. Progress, the count and the error
 * state stay in the reader between calls; close resets them, and open calls close first.
 */
#include "library/GPXReader.h"

#include "library/GPXhelper.h"

namespace {

// Element names are matched case-insensitively, so "WPT" and "Wpt" count as "wpt".
bool sameName(QStringView a, QLatin1String b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Only space, tab, LF and CR count as blank; an empty string is blank.
bool isBlank(const QString &s)
{
    for (const QChar c : s)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            return false;
    return true;
}

// The order matches the targets array in readLog: index 0 fills date, 1 type, 2 finder and 3 text.
const QLatin1String kLogFields[4] = {QLatin1String("date"), QLatin1String("type"), QLatin1String("finder"),
                                     QLatin1String("text")};

} // namespace

// Leaves percent as it is; next sets it again only when the file size is known.
void GPXWaypoint::clear()
{
    lat.clear();
    lon.clear();
    name.clear();
    desc.clear();
    url.clear();
    sym.clear();
    hasCache = false;
    for (QString &s : cache)
        s.clear();
    hasLogs = false;
    logs.logs.clear();
    logs.htmlStripped = false;
    htmlStripped = false;
}

// Built once on first use. Position i names the element whose value goes into
// GPXWaypoint::cache[i], so this order and the cache array's order must agree.
const std::array<QString, GPXWaypoint::FieldCount> &GPXReader::cacheFields()
{
    static const std::array<QString, GPXWaypoint::FieldCount> fields = {
        QStringLiteral("name"),       QStringLiteral("placed_by"),         QStringLiteral("owner"),
        QStringLiteral("type"),       QStringLiteral("container"),         QStringLiteral("difficulty"),
        QStringLiteral("terrain"),    QStringLiteral("country"),           QStringLiteral("state"),
        QStringLiteral("short_description"), QStringLiteral("long_description"), QStringLiteral("encoded_hints")};
    return fields;
}

bool GPXReader::open(const QString &path)
{
    // Resets the parser, the counters and any earlier error, so a reader can be reused for another
    // file.
    close();
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly)) {
        m_openError = m_file.errorString();
        return false;
    }
    m_size = m_file.size();
    m_xml.setDevice(&m_file);
    // Needed so that namespaceUri() and the local name() can be told apart when matching the cache
    // elements.
    m_xml.setNamespaceProcessing(true);
    return true;
}

// Also clears the open error, so hasError is false afterwards until the next failure.
void GPXReader::close()
{
    m_xml.clear();
    m_file.close();
    m_openError.clear();
    m_size = 0;
    m_count = 0;
    m_inRoot = false;
    m_done = false;
}

bool GPXReader::hasError() const { return !m_openError.isEmpty() || m_xml.hasError(); }

QString GPXReader::errorString() const
{
    if (!m_openError.isEmpty())
        return m_openError;
    if (!m_xml.hasError())
        return QString();
    return QStringLiteral("line %1: %2").arg(m_xml.lineNumber()).arg(m_xml.errorString());
}

// Based on how far the file has been read. With 5,000 of 20,000 bytes read it gives 25; the value
// is clamped to 0..100, and it is 0 when the size is unknown or zero.
int GPXReader::percent() const
{
    if (m_size <= 0)
        return 0;
    return int(qBound(qint64(0), m_file.pos() * 100 / m_size, qint64(100)));
}

bool GPXReader::next(GPXWaypoint &w)
{
    // Once the end or an error has been reached, later calls return false at once without reading.
    if (m_done || !m_file.isOpen())
        return false;
    while (!m_xml.atEnd()) {
        const auto token = m_xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (!m_inRoot) {
                m_inRoot = true;   // the root element, whatever its name
                continue;
            }
            // Below the root only wpt elements are read; any other element is skipped together
            // with its whole subtree.
            if (sameName(m_xml.qualifiedName(), QLatin1String("wpt"))) {
                w.clear();
                // Capped at 99, so no waypoint reports completion before the end of the file has
                // been reached.
                if (m_size > 0)
                    w.percent = int(qBound(qint64(0), m_xml.characterOffset() * 100 / m_size, qint64(99)));
                readWaypoint(w);
                // A parse error inside the waypoint ends the run: the partly filled waypoint is
                // not returned or counted, and hasError then reports the failure.
                if (m_xml.hasError())
                    break;
                ++m_count;
                return true;
            }
            m_xml.skipCurrentElement();
        } else if (token == QXmlStreamReader::EndElement) {
            m_inRoot = false;   // the root has ended; what follows may only be comments
        }
    }
    m_done = true;
    return false;
}

void GPXReader::readWaypoint(GPXWaypoint &w)
{
    const QXmlStreamAttributes attrs = m_xml.attributes();
    w.lat = attrs.value(QLatin1String("lat")).toString();
    w.lon = attrs.value(QLatin1String("lon")).toString();
    // Only the first name, desc, url and sym are kept; later duplicates are skipped. A flag stays
    // false when its element had no child node at all, so a later element of the same name can
    // still fill the field.
    bool haveName = false, haveDesc = false, haveUrl = false, haveSym = false;
    while (!m_xml.atEnd()) {
        const auto token = m_xml.readNext();
        if (token == QXmlStreamReader::EndElement)
            return;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QStringView qn = m_xml.qualifiedName();
        // The cache element is recognised by its local name and its namespace, whatever prefix it
        // uses; only the first one is read.
        if (!haveName && sameName(qn, QLatin1String("name")))
            haveName = readFirstChildValue(w.name);
        else if (!haveDesc && sameName(qn, QLatin1String("desc")))
            haveDesc = readFirstChildValue(w.desc);
        else if (!haveUrl && sameName(qn, QLatin1String("url")))
            haveUrl = readFirstChildValue(w.url);
        else if (!haveSym && sameName(qn, QLatin1String("sym")))
            haveSym = readFirstChildValue(w.sym);
        else if (!w.hasCache && sameName(m_xml.name(), QLatin1String("cache"))
                 && GPXhelper::isGroundspeakNamespace(m_xml.namespaceUri()))
            readCache(w);
        else
            m_xml.skipCurrentElement();
    }
}

void GPXReader::readCache(GPXWaypoint &w)
{
    w.hasCache = true;
    const auto &fields = cacheFields();
    std::array<bool, GPXWaypoint::FieldCount> have{};
    while (!m_xml.atEnd()) {
        const auto token = m_xml.readNext();
        if (token == QXmlStreamReader::EndElement)
            return;
        if (token != QXmlStreamReader::StartElement)
            continue;
        // Children from any other namespace are skipped whole, even when their local names match a
        // field.
        if (!GPXhelper::isGroundspeakNamespace(m_xml.namespaceUri())) {
            m_xml.skipCurrentElement();
            continue;
        }
        const QStringView local = m_xml.name();
        // Only the first logs element is read; any later one falls through to the field loop,
        // matches nothing and is skipped.
        if (!w.hasLogs && sameName(local, QLatin1String("logs"))) {
            w.hasLogs = true;
            readLogs(w.logs);
            continue;
        }
        bool read = false;
        // Example: a local name "Encoded_Hints" matches the last entry of cacheFields
        // case-insensitively, so its value goes to cache[11]. A repeated field is skipped once its
        // first copy has produced a value.
        for (int i = 0; i < GPXWaypoint::FieldCount; ++i) {
            if (!have[i] && local.compare(fields[i], Qt::CaseInsensitive) == 0) {
                have[i] = readFirstChildValue(w.cache[i]);
                read = true;
                break;
            }
        }
        if (!read)
            m_xml.skipCurrentElement();
    }
}

void GPXReader::readLogs(GPXLogs &logs)
{
    while (!m_xml.atEnd()) {
        const auto token = m_xml.readNext();
        if (token == QXmlStreamReader::EndElement)
            return;
        if (token != QXmlStreamReader::StartElement)
            continue;
        // Each child element of logs becomes a log entry, whatever its name or namespace.
        logs.logs.emplace_back();
        readLog(logs.logs.back());
    }
}

void GPXReader::readLog(GPXLog &log)
{
    log.id = m_xml.attributes().value(QLatin1String("id")).toString();
    // Fields are matched only in the cache namespace; the first occurrence of each is kept.
    QString *targets[4] = {&log.date, &log.type, &log.finder, &log.text};
    bool have[4] = {false, false, false, false};
    while (!m_xml.atEnd()) {
        const auto token = m_xml.readNext();
        if (token == QXmlStreamReader::EndElement)
            return;
        if (token != QXmlStreamReader::StartElement)
            continue;
        bool read = false;
        if (GPXhelper::isGroundspeakNamespace(m_xml.namespaceUri())) {
            const QStringView local = m_xml.name();
            for (int i = 0; i < 4; ++i) {
                if (!have[i] && sameName(local, kLogFields[i])) {
                    have[i] = readFirstChildValue(*targets[i]);
                    read = true;
                    break;
                }
            }
        }
        if (!read)
            m_xml.skipCurrentElement();
    }
}

// Called while positioned on a start tag; it consumes everything up to the matching end tag. It
// returns true when the element has any child node, even one whose value is empty.
bool GPXReader::readFirstChildValue(QString &value)
{
    // The first child node: a run of text (entities decoded, blanks-only runs
    // are no node), a CDATA section, a comment, a processing instruction or an element.
    bool found = false;
    QString run;
    bool inRun = false;
    bool runIsCdata = false;
    // Adjacent Characters tokens of the same kind are joined into one run. A plain run of blanks
    // only is ignored, but a CDATA run is kept even when it is blank. Example: "<name>
    // <!--x-->abc</name>" gives "x", because the blank run is ignored and the comment becomes the
    // first child node.
    const auto closeRun = [&]() {
        if (!inRun)
            return;
        inRun = false;
        if (!found && (runIsCdata || !isBlank(run))) {
            value = run;
            found = true;
        }
        run.clear();
    };
    value.clear();
    while (!m_xml.atEnd()) {
        const auto token = m_xml.readNext();
        switch (token) {
        case QXmlStreamReader::Characters:
            if (found)
                break;
            // A switch between plain text and CDATA ends the current run. In "abc<![CDATA[def]]>"
            // the run "abc" closes when the CDATA starts and becomes the value.
            if (inRun && runIsCdata != m_xml.isCDATA())
                closeRun();
            // Closing the run just above may have set the value, in which case no new run may
            // begin.
            if (found)
                break;
            if (!inRun) {
                inRun = true;
                runIsCdata = m_xml.isCDATA();
                run = m_xml.text().toString();
            } else {
                run += m_xml.text();
            }
            break;
        case QXmlStreamReader::Comment:
            closeRun();
            if (!found) {
                value = m_xml.text().toString();
                found = true;
            }
            break;
        case QXmlStreamReader::ProcessingInstruction:
            closeRun();
            if (!found) {
                value = m_xml.processingInstructionData().toString();
                found = true;
            }
            break;
        // A child element counts as a first child with an empty value; it is skipped whole, so the
        // next EndElement seen is always this element's own.
        case QXmlStreamReader::StartElement:
            closeRun();
            if (!found) {
                value.clear();
                found = true;
            }
            m_xml.skipCurrentElement();
            break;
        // An entity reference that the parser reports as a separate token counts as a first child
        // with an empty value.
        case QXmlStreamReader::EntityReference:
            closeRun();
            if (!found) {
                value.clear();
                found = true;
            }
            break;
        case QXmlStreamReader::EndElement:
            closeRun();
            return found;
        default:
            break;
        }
    }
    // Reached only when the stream ends before the end tag; a run already collected still becomes
    // the value.
    closeRun();
    return found;
}

/*
 * Writes a GPX 1.0 file as a stream: begin writes the root and selects the caches, each step
 * writes one cache's wpt element (with its solver sheet when it has one) or, once the caches run
 * out, one companion waypoint of the same selection, and finish adds the list's tour as a route
 * before ending the document. The rows, the codes with sheets, the codes written and the
 * selection's SQL are shared across these calls, so begin must come first. A LostTally in each
 * call counts characters the XML could not carry, which lostCharactersText turns into one
 * sentence.
 */
#include "core/export/GpxWriter.h"

#include <QCoreApplication>
#include <QIODevice>

#include <algorithm>

#include "core/database/TourOrder.h"
#include "core/export/ExportQueries.h"
#include "core/library/LibraryManager.h"
#include "core/Library.h"
#include "core/database/PreparedStatements.h"
#include "core/platform/Notice.h"
#include "core/platform/SqlDatabase.h"
#include "core/solver/SolverStore.h"

GpxWriter::GpxWriter(Library &library, const Options &options) : m_library(&library), m_options(options) {}

void GpxWriter::startDocument(QXmlStreamWriter &xml)
{
    // One tag a line, none indented.
    xml.setAutoFormatting(true);
    // Auto formatting with an indent of 0 puts each element on its own line without leading
    // spaces.
    xml.setAutoFormattingIndent(0);
    xml.writeStartDocument();
    // What a GPX 1.0 reader needs on the root, and the cache extension declared once for the whole file.
    xml.writeDefaultNamespace(GPXhelper::Gpx10Namespace);
    xml.writeNamespace(GPXhelper::GroundspeakNamespace, QStringLiteral("groundspeak"));
    xml.writeNamespace(GPXhelper::GsakNamespace, QStringLiteral("gsak"));
    xml.writeStartElement(GPXhelper::Gpx10Namespace, QStringLiteral("gpx"));
    xml.writeAttribute(QStringLiteral("creator"), QStringLiteral("Trovella"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
}

void GpxWriter::writeCache(Library &library, QXmlStreamWriter &xml, const RecordSet &row, const Options &options,
                           const SolverSheet *sheet)
{
    // The reads use the library's own connection and statements; a failure they record is told to
    // the user here instead of being returned.
    GPXhelper::CacheReads reads{library.connection(), library.statements(), QString()};
    writeCache(reads, xml, row, options, sheet);
    if (!reads.failure.isEmpty())
        Notice::tell(reads.failure);
}

void GpxWriter::writeCache(GPXhelper::CacheReads &reads, QXmlStreamWriter &xml, const RecordSet &row,
                           const Options &options, const SolverSheet *sheet)
{
    // Each builder appends to the open wpt element, so their order here is the order of the
    // children in the file.
    xml.writeStartElement(GPXhelper::Gpx10Namespace, QStringLiteral("wpt"));
    GPXhelper::MakeWPT(xml, row);
    GPXhelper::MakeGPXFields(xml, row, options.stripGC, options.longName);
    GPXhelper::MakeGSFields(reads, xml, row, options.withLogs);
    GPXhelper::MakeGSAKFields(xml, row);
    GPXhelper::MakeUserColumnFields(reads, xml, row.field(QStringLiteral("gcid")));
    // A null or empty sheet writes no solver fields; names and values are parallel lists, entry i
    // of each from the same variable.
    if (sheet && !sheet->isEmpty()) {
        QStringList names, values;
        for (const SolverVariable &v : sheet->variables) {
            names << v.name;
            values << v.text;
        }
        QStringList rings;
        // Each polygon ring becomes one text for the solver fields.
        for (const auto &ring : sheet->area.polygon)
            rings << SolverArea::ringText(ring);
        GPXhelper::MakeSolverFields(xml, names, values, sheet->coordinates, sheet->conditions, sheet->area.centre,
                                    sheet->area.radius, rings, sheet->area.polygonName);
    }
    xml.writeEndElement();
}

GpxWriter::~GpxWriter() = default;

bool GpxWriter::begin(QIODevice *out)
{
    GPXhelper::LostTally tally(&m_lost);
    m_begun = true;
    m_xml.setDevice(out);
    startDocument(m_xml);

    QString sql;
    // m_ok is false with no library or a failed statement; the document's start is already
    // written, so finish can still close it.
    m_ok = m_library && selectCaches(*m_library, m_options, sql, m_cacheCount, m_rows);
    // Kept for step(), which asks for the companion waypoints of this same selection.
    m_selection = sql;
    // The few caches with a sheet, known at once: the others cost no question each.
    if (m_ok && m_rows) {
        SqlDatabase &db = m_library->connection();
        auto has = db.prepare(QStringLiteral("select 1 from sqlite_master where type='table' and name='solver'"));
        if (has && has->isValid() && has->next()) {
            auto codes = db.prepare(QStringLiteral("select distinct gcid from solver"));
            while (codes && codes->isValid() && codes->next())
                m_sheets.insert(codes->text(0));
        }
    }
    return m_ok;
}

bool GpxWriter::selectCaches(Library &library, const Options &options, QString &sql, int &count,
                             std::unique_ptr<RecordSet> &rows)
{
    SqlDatabase *db = &library.connection();
    if (!GPXhelper::ListStatement(library, options.listName, options.limit, sql))
        return false;
    // An empty statement means no caches: success with no rows, and step has nothing to write.
    if (sql.trimmed().isEmpty())
        return true;
    auto counted = db->select(QStringLiteral("select count(*) from (") + sql + QLatin1Char(')'));
    if (!db->error())
        count = counted->idxField(1).toInt();
    counted.reset();
    rows = db->select(sql);
    // A failed selection is told with the statement and the database's message, and the library is
    // asked to quit with code 1.
    if (db->error()) {
        rows.reset();
        Notice::tell(QCoreApplication::translate("GpxWriter", "Error: ") + sql + QLatin1Char('\n') + db->errorMessage());
        emit library.quitRequested(1);
        return false;
    }
    return true;
}

bool GpxWriter::step()
{
    GPXhelper::LostTally tally(&m_lost);
    // Each call writes at most one item: the selected rows one at a time, then the companions.
    if (m_rows && !m_rows->eof()) {
        RecordSet &row = *m_rows;
        std::optional<SolverSheet> sheet;
        const QString code = row.field(QStringLiteral("gcid"));
        if (m_sheets.contains(code))
            sheet = SolverStore::load(m_library->connection(), code);
        writeCache(*m_library, m_xml, row, m_options, sheet ? &*sheet : nullptr);
        // The id and code come from the row just written, before moveNext; m_codes later filters
        // the tour route.
        m_ids << row.field(QStringLiteral("waypointid")).toLongLong();
        m_codes.insert(code);
        ++m_written;
        row.moveNext();
        return true;
    }
    // After the caches, their companion waypoints, as a pocket query's second file holds them.
    if (!m_childrenAsked && !m_selection.isEmpty()) {
        m_childrenAsked = true;
        m_rows.reset();
        m_children = ExportQueries::companionWaypoints(m_library->connection(), m_selection);
        if (!m_children)
            m_ok = false;
    }
    if (!m_children || m_children->eof())
        return false;
    GPXhelper::MakeChildWPT(m_xml, *m_children);
    ++m_childrenWritten;
    m_children->moveNext();
    return true;
}

bool GpxWriter::finish()
{
    // Without begin no document was started to end.
    if (!m_begun)
        return false;
    GPXhelper::LostTally tally(&m_lost);
    m_rows.reset();
    m_children.reset();
    writeTourRoute();
    m_xml.writeEndDocument();
    return m_ok && !m_xml.hasError();
}

void GpxWriter::writeTourRoute()
{
    // The "All" list has no tour, and without a library there is nothing to read.
    if (!m_library || LibraryManager::isAll(m_options.listName))
        return;
    // The caches of the tour the file holds (a limit may have left some out), in the tour's order.
    std::vector<TourOrder::Stop> stops = TourOrder::stops(m_library->connection(), m_options.listName);
    // Stops whose caches were not written are dropped, so the route names only waypoints the file
    // holds.
    stops.erase(std::remove_if(stops.begin(), stops.end(),
                               [this](const TourOrder::Stop &s) { return !m_codes.contains(s.code); }),
                stops.end());
    if (stops.empty())
        return;
    using GPXhelper::Gpx10Namespace;
    m_xml.writeStartElement(Gpx10Namespace, QStringLiteral("rte"));
    GPXhelper::writeTextElement(m_xml, Gpx10Namespace, QStringLiteral("name"), m_options.listName);
    // Descriptions are numbered from 1 in tour order after filtering, e.g. "1. name", "2. name".
    int number = 0;
    for (const TourOrder::Stop &s : stops) {
        m_xml.writeStartElement(Gpx10Namespace, QStringLiteral("rtept"));
        m_xml.writeAttribute(QStringLiteral("lat"), QString::number(s.latitude, 'f', 6));
        m_xml.writeAttribute(QStringLiteral("lon"), QString::number(s.longitude, 'f', 6));
        GPXhelper::writeTextElement(m_xml, Gpx10Namespace, QStringLiteral("name"), s.code);
        GPXhelper::writeTextElement(m_xml, Gpx10Namespace, QStringLiteral("desc"),
                                    QString::number(++number) + QStringLiteral(". ") + s.name);
        m_xml.writeEndElement();
    }
    m_xml.writeEndElement();
}

QString GpxWriter::lostCharactersText(const GPXhelper::LostCharacters &lost)
{
    // No lost text gives an empty string, which callers take as nothing to tell.
    if (lost.texts == 0)
        return QString();
    QStringList shown;
    for (const char32_t c : lost.characters)
        shown << QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
    const int kShown = 12;
    QString list = QStringList(shown.mid(0, kShown)).join(QStringLiteral(", "));
    // With 15 characters the first 12 are listed, followed by " and 3 more".
    if (shown.size() > kShown)
        list += QStringLiteral(" and ") + QString::number(shown.size() - kShown) + QStringLiteral(" more");
    const QString texts = lost.texts == 1 ? QStringLiteral("1 text") : QString::number(lost.texts) + QStringLiteral(" texts");
    return texts + QStringLiteral(" held characters that a GPX file cannot carry (") + list
           + QStringLiteral("). They were left out of the file.");
}


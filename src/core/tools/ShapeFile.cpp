#include "core/tools/ShapeFile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <expat.h>
#include <utility>

namespace ShapeFile {

namespace {

// What a file holds, as far as polygons and routes go.
struct Found {
    std::vector<std::vector<Point>> trackSegments;   // of every track, in order
    std::vector<int> segmentTrack;                   // the track (from 0) of each segment
    std::vector<std::vector<Point>> routes;
    std::vector<Point> waypoints;
    std::vector<std::vector<Point>> kmlRings;        // of Polygons: outer and inner
    std::vector<std::vector<Point>> kmlLines;        // LineStrings
};

// The local name of an element ("kml:coordinates" -> "coordinates").
const char *localName(const char *name)
{
    const char *colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

bool is(const char *a, const char *b) { return std::strcmp(a, b) == 0; }

struct Reader {
    XML_Parser parser = nullptr;
    Found found;
    QString error;
    int depth = 0;
    int points = 0;
    int tracks = 0;
    bool kml = false, gpx = false;
    bool inTrack = false, inSegment = false, inRoute = false;
    bool inPolygon = false, inLineString = false;
    bool inCoordinates = false;
    QByteArray coordinates;

    void stop(const QString &why)
    {
        if (error.isEmpty())
            error = why;
        XML_StopParser(parser, XML_FALSE);
    }

    bool counted(std::size_t n = 1)
    {
        points += int(n);
        if (points > kMaxFilePoints) {
            stop(QStringLiteral("It holds more than %1 points.").arg(kMaxFilePoints));
            return false;
        }
        return true;
    }

    bool position(double lat, double lon, Point &out)
    {
        if (!std::isfinite(lat) || !std::isfinite(lon) || std::fabs(lat) > 90 || std::fabs(lon) > 180) {
            stop(QStringLiteral("It holds a point that is no place on the earth (line %1).")
                     .arg(XML_GetCurrentLineNumber(parser)));
            return false;
        }
        out = {lat, lon};
        return true;
    }

    // A GPX point from its lat and lon attributes.
    void gpxPoint(const char **atts, std::vector<Point> &into)
    {
        const char *lat = nullptr, *lon = nullptr;
        for (int i = 0; atts[i]; i += 2) {
            if (is(atts[i], "lat"))
                lat = atts[i + 1];
            else if (is(atts[i], "lon"))
                lon = atts[i + 1];
        }
        if (!lat || !lon) {
            stop(QStringLiteral("A point has no lat or lon (line %1).").arg(XML_GetCurrentLineNumber(parser)));
            return;
        }
        bool okLat = false, okLon = false;
        const double la = QByteArray(lat).trimmed().toDouble(&okLat), lo = QByteArray(lon).trimmed().toDouble(&okLon);
        Point p;
        if (!okLat || !okLon) {
            stop(QStringLiteral("A point's lat or lon is no number (line %1).").arg(XML_GetCurrentLineNumber(parser)));
            return;
        }
        if (position(la, lo, p) && counted())
            into.push_back(p);
    }

    // A KML coordinates text: "lon,lat[,alt]" tuples separated by white space.
    std::vector<Point> kmlPoints()
    {
        std::vector<Point> out;
        const QList<QByteArray> tuples = coordinates.simplified().split(' ');
        for (const QByteArray &t : tuples) {
            if (t.isEmpty())
                continue;
            const QList<QByteArray> parts = t.split(',');
            bool okLon = false, okLat = false;
            const double lon = parts.value(0).toDouble(&okLon), lat = parts.value(1).toDouble(&okLat);
            Point p;
            if (parts.size() < 2 || parts.size() > 3 || !okLon || !okLat) {
                stop(QStringLiteral("A coordinates text cannot be read (line %1).").arg(XML_GetCurrentLineNumber(parser)));
                return {};
            }
            if (!position(lat, lon, p) || !counted())
                return {};
            out.push_back(p);
        }
        return out;
    }

    void start(const char *qname, const char **atts)
    {
        if (++depth > kMaxDepth) {
            stop(QStringLiteral("Its elements are nested more than %1 deep.").arg(kMaxDepth));
            return;
        }
        const char *name = localName(qname);
        if (depth == 1) {
            gpx = is(name, "gpx");
            kml = is(name, "kml");
            if (!gpx && !kml)
                stop(QStringLiteral("It is neither a GPX nor a KML file."));
            return;
        }
        if (gpx) {
            if (is(name, "trk")) {
                inTrack = true;
            } else if (is(name, "trkseg") && inTrack) {
                inSegment = true;
                found.trackSegments.emplace_back();
                found.segmentTrack.push_back(tracks);
            } else if (is(name, "trkpt") && inSegment) {
                gpxPoint(atts, found.trackSegments.back());
            } else if (is(name, "rte")) {
                inRoute = true;
                found.routes.emplace_back();
            } else if (is(name, "rtept") && inRoute) {
                gpxPoint(atts, found.routes.back());
            } else if (is(name, "wpt") && depth == 2) {
                gpxPoint(atts, found.waypoints);
            }
        } else {
            if (is(name, "Polygon")) {
                inPolygon = true;
            } else if (is(name, "LineString")) {
                inLineString = true;
            } else if (is(name, "coordinates") && (inPolygon || inLineString)) {
                inCoordinates = true;
                coordinates.clear();
            }
        }
    }

    void end(const char *qname)
    {
        --depth;
        const char *name = localName(qname);
        if (gpx) {
            if (is(name, "trk")) {
                inTrack = false;
                ++tracks;
            } else if (is(name, "trkseg")) {
                inSegment = false;
            } else if (is(name, "rte")) {
                inRoute = false;
            }
        } else if (kml) {
            if (is(name, "coordinates") && inCoordinates) {
                inCoordinates = false;
                std::vector<Point> pts = kmlPoints();
                if (!error.isEmpty())
                    return;
                (inPolygon ? found.kmlRings : found.kmlLines).push_back(std::move(pts));
                coordinates.clear();
            } else if (is(name, "Polygon")) {
                inPolygon = false;
            } else if (is(name, "LineString")) {
                inLineString = false;
            }
        }
    }

    void text(const char *s, int len)
    {
        if (!inCoordinates)
            return;
        coordinates.append(s, len);
    }
};

void XMLCALL onStart(void *data, const XML_Char *name, const XML_Char **atts)
{
    static_cast<Reader *>(data)->start(name, atts);
}
void XMLCALL onEnd(void *data, const XML_Char *name) { static_cast<Reader *>(data)->end(name); }
void XMLCALL onText(void *data, const XML_Char *s, int len) { static_cast<Reader *>(data)->text(s, len); }
void XMLCALL onDoctype(void *data, const XML_Char *, const XML_Char *, const XML_Char *, int)
{
    static_cast<Reader *>(data)->stop(QStringLiteral("It holds a document type declaration, which is not read."));
}
int XMLCALL onExternalEntity(XML_Parser, const XML_Char *, const XML_Char *, const XML_Char *, const XML_Char *)
{
    return XML_STATUS_ERROR;
}

// Reads the file's bytes; false (the reason in `error`) when it is not a readable XML file.
bool read(const QByteArray &bytes, Found &found, QString &error)
{
    if (bytes.size() > kMaxFileBytes) {
        error = QStringLiteral("It is larger than %1 MB.").arg(kMaxFileBytes / (1024 * 1024));
        return false;
    }
    Reader r;
    r.parser = XML_ParserCreate(nullptr);
    if (!r.parser) {
        error = QStringLiteral("There is not enough memory to read it.");
        return false;
    }
    XML_SetUserData(r.parser, &r);
    XML_SetElementHandler(r.parser, onStart, onEnd);
    XML_SetCharacterDataHandler(r.parser, onText);
    XML_SetStartDoctypeDeclHandler(r.parser, onDoctype);
    XML_SetExternalEntityRefHandler(r.parser, onExternalEntity);
    XML_SetParamEntityParsing(r.parser, XML_PARAM_ENTITY_PARSING_NEVER);
    const XML_Status status = XML_Parse(r.parser, bytes.constData(), int(bytes.size()), XML_TRUE);
    if (r.error.isEmpty() && status != XML_STATUS_OK)
        r.error = QStringLiteral("It is not well-formed XML: %1 (line %2).")
                      .arg(QString::fromUtf8(XML_ErrorString(XML_GetErrorCode(r.parser))))
                      .arg(XML_GetCurrentLineNumber(r.parser));
    if (r.error.isEmpty() && !r.gpx && !r.kml)
        r.error = QStringLiteral("It is neither a GPX nor a KML file.");
    XML_ParserFree(r.parser);
    error = r.error;
    found = std::move(r.found);
    return error.isEmpty();
}

QString refusal(const QString &name, const QString &why)
{
    return QStringLiteral("The file \"") + name + QStringLiteral("\" cannot be used. ") + why;
}

// The ring without its closing point (the last equal to the first) and without
// repeated points; empty when fewer than three different points stay.
std::vector<Point> ringOf(std::vector<Point> pts)
{
    pts.erase(std::unique(pts.begin(), pts.end(),
                          [](Point a, Point b) { return a.lat == b.lat && a.lon == b.lon; }),
              pts.end());
    if (pts.size() > 1 && pts.front().lat == pts.back().lat && pts.front().lon == pts.back().lon)
        pts.pop_back();
    return pts.size() >= 3 ? pts : std::vector<Point>();
}

bool readFile(const QString &path, QByteArray &bytes, QString &error)
{
    QFile f(path);
    if (QFileInfo(path).size() > kMaxFileBytes) {
        error = QStringLiteral("It is larger than %1 MB.").arg(kMaxFileBytes / (1024 * 1024));
        return false;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("It cannot be read: ") + f.errorString();
        return false;
    }
    bytes = f.read(kMaxFileBytes + 1);
    return true;
}

} // namespace

Polygon polygonOf(const QByteArray &bytes, const QString &name)
{
    Polygon out;
    Found found;
    QString why;
    if (!read(bytes, found, why)) {
        out.error = refusal(name, why);
        return out;
    }
    std::vector<std::vector<Point>> candidates;
    if (!found.kmlRings.empty())
        candidates = found.kmlRings;
    else if (!found.kmlLines.empty())
        candidates = found.kmlLines;
    else if (!found.trackSegments.empty())
        candidates = found.trackSegments;
    else if (!found.routes.empty())
        candidates = found.routes;
    else if (!found.waypoints.empty())
        candidates.push_back(found.waypoints);
    for (auto &c : candidates)
        if (std::vector<Point> ring = ringOf(std::move(c)); !ring.empty())
            out.rings.push_back(std::move(ring));
    if (out.rings.empty())
        out.error = refusal(name, QStringLiteral("It holds no polygon: no track, route, set of waypoints or "
                                                 "polygon of at least three points."));
    return out;
}

Route routeOf(const QByteArray &bytes, const QString &name)
{
    Route out;
    Found found;
    QString why;
    if (!read(bytes, found, why)) {
        out.error = refusal(name, why);
        return out;
    }
    if (!found.trackSegments.empty()) {
        for (std::size_t i = 0; i < found.trackSegments.size(); ++i)
            if (found.segmentTrack[i] == found.segmentTrack.front())
                out.points.insert(out.points.end(), found.trackSegments[i].begin(), found.trackSegments[i].end());
    } else if (!found.routes.empty()) {
        out.points = found.routes.front();
    } else if (!found.kmlLines.empty()) {
        out.points = found.kmlLines.front();
    }
    out.points.erase(std::unique(out.points.begin(), out.points.end(),
                                 [](Point a, Point b) { return a.lat == b.lat && a.lon == b.lon; }),
                     out.points.end());
    if (out.points.empty())
        out.error = refusal(name, QStringLiteral("It holds no route: no track, route or line with points."));
    return out;
}

Polygon readPolygon(const QString &path)
{
    QByteArray bytes;
    QString why;
    if (!readFile(path, bytes, why))
        return {{}, refusal(QFileInfo(path).fileName(), why)};
    return polygonOf(bytes, QFileInfo(path).fileName());
}

Route readRoute(const QString &path)
{
    QByteArray bytes;
    QString why;
    if (!readFile(path, bytes, why))
        return {{}, refusal(QFileInfo(path).fileName(), why)};
    return routeOf(bytes, QFileInfo(path).fileName());
}

std::vector<Point> thinned(const std::vector<Point> &line, std::size_t maxPoints)
{
    const std::size_t n = line.size();
    if (n <= maxPoints || maxPoints < 2)
        return line;
    // Each point's weight: how far it strays from the line between the points
    // kept around it when the line is simplified from its ends inwards
    // (Douglas and Peucker), never more than the weight of the point that
    // split its stretch; the heaviest are kept.
    std::vector<double> weight(n, 0);
    weight.front() = weight.back() = HUGE_VAL;
    struct Stretch {
        std::size_t a, b;
        double cap;
    };
    std::vector<Stretch> todo{{0, n - 1, HUGE_VAL}};
    while (!todo.empty()) {
        const Stretch s = todo.back();
        todo.pop_back();
        if (s.b <= s.a + 1)
            continue;
        const Point pa = line[s.a], pb = line[s.b];
        const double k = std::cos((pa.lat + pb.lat) * M_PI / 360);
        const double dx = (pb.lon - pa.lon) * k, dy = pb.lat - pa.lat;
        const double len2 = dx * dx + dy * dy;
        double best = -1;
        std::size_t at = s.a + 1;
        for (std::size_t i = s.a + 1; i < s.b; ++i) {
            const double px = (line[i].lon - pa.lon) * k, py = line[i].lat - pa.lat;
            double d;
            if (len2 == 0) {
                d = px * px + py * py;
            } else {
                const double t = std::clamp((px * dx + py * dy) / len2, 0.0, 1.0);
                const double ex = px - t * dx, ey = py - t * dy;
                d = ex * ex + ey * ey;
            }
            if (d > best) {
                best = d;
                at = i;
            }
        }
        weight[at] = std::min(best, s.cap);
        todo.push_back({s.a, at, weight[at]});
        todo.push_back({at, s.b, weight[at]});
    }
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i)
        order[i] = i;
    std::nth_element(order.begin(), order.begin() + std::ptrdiff_t(maxPoints - 1), order.end(),
                     [&](std::size_t a, std::size_t b) { return weight[a] > weight[b]; });
    order.resize(maxPoints);
    std::sort(order.begin(), order.end());
    std::vector<Point> out;
    out.reserve(maxPoints);
    for (std::size_t i : order)
        out.push_back(line[i]);
    return out;
}

} // namespace ShapeFile

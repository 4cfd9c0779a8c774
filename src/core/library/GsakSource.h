#pragma once

#include <QString>
#include <QStringList>
#include <deque>

#include "core/gsak/GsakReader.h"
#include "core/library/GPXReader.h"

// A GSAK database read as the import reads a GPX document: each cache becomes
// the waypoint a GPX file with GSAK's extension would hold (the cache
// extension's fields, the logs, attributes and trackables, the user's find,
// search without a find, note, correction and favourite points), followed by
// its additional waypoints (with GSAK's parent), so that it is stored by the
// same rules as any import. What GSAK keeps beyond that (the user's flag, data
// fields, lock, dates ...) travels in the waypoint's own columns (GsakColumns).
class GsakSource {
public:
    bool open(const QString &path);
    bool next(GPXWaypoint &w);
    bool hasError() const { return m_reader.hasError(); }
    QString errorString() const { return m_reader.errorString(); }
    int percent() const { return m_reader.percent(); }
    QStringList notRead() const { return m_reader.notRead(); }
    void close() { m_reader.close(); }

    // The waypoint of a cache, as a GPX file would give it.
    static void toWaypoint(const GsakCache &cache, GPXWaypoint &w);
    // The user columns of the database with the cache's values, as the
    // program's own GPX extension carries them (GSAK's types as the nearest
    // of a user column; a computed column read-only, its expression as text).
    static void userColumns(const std::vector<GsakCustomColumn> &columns, const GsakCache &cache, GPXWaypoint &w);
    // The cache type a one-letter GSAK type stands for ("T": "Traditional Cache"); the letter itself when unknown.
    static QString typeName(const QString &letter);
    // The trackables of GSAK's text, one a line: "Name (id = N, ref = TB...)"; other lines are left out.
    static std::vector<GPXTravelBug> trackables(const QString &text);

private:
    GsakReader m_reader;
    GsakCache m_cache;
    std::deque<GPXWaypoint> m_children;   // the additional waypoints of the last cache, still to hand out
};

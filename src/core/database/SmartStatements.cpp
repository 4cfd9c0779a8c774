/*
 * Keeps statements made for smart lists, each tagged with a reading of the library. readingOf()
 * builds that reading from the file, the connection handle and ReadConnections::savesSeen().
 * find() returns a kept statement only when both the reading and the Key match. keepRead() keeps
 * one reading's statements alone, newest first.
 */
#include "core/database/SmartStatements.h"

#include "core/database/ReadConnections.h"
#include "core/platform/SqlDatabase.h"

#include <algorithm>

namespace {
// Statements kept at most: the lists one goes back and forth between.
const std::size_t kKeptAtMost = 4;
} // namespace

bool SmartStatements::Key::operator==(const Key &other) const
{
    // Homes match when both are absent, or both are present with equal lat and lon; the has_value
    // check comes first so an empty optional is never dereferenced.
    const bool sameHome = home.has_value() == other.home.has_value()
                          && (!home || (home->lat == other.home->lat && home->lon == other.home->lon));
    return sameHome && maxLimit == other.maxLimit && today == other.today && description == other.description;
}

QByteArray SmartStatements::readingOf(SqlDatabase &db)
{
    if (!db.handle())
        return QByteArray();
    const QByteArray seen = ReadConnections::savesSeen(db.handle());
    // An empty count cannot be told apart, so it is returned empty, and find() and keepRead()
    // treat it as matching nothing.
    if (seen.isEmpty())
        return seen;
    // The connection itself too: one opened anew starts counting again.
    return db.databaseFile().toUtf8() + '\n' + QByteArray::number(quintptr(db.handle())) + ' ' + seen;
}

std::optional<QString> SmartStatements::find(SqlDatabase &db, const Key &key) const
{
    if (m_kept.empty())
        return std::nullopt;
    const QByteArray reading = readingOf(db);
    if (reading.isEmpty())
        return std::nullopt;
    for (const Kept &kept : m_kept)
        if (kept.reading == reading && kept.key == key)
            return kept.sql;
    return std::nullopt;
}

void SmartStatements::keepRead(const QByteArray &reading, const Key &key, const QString &sql)
{
    if (reading.isEmpty())
        return;
    // Those of an older reading are of no more use.
    m_kept.erase(std::remove_if(m_kept.begin(), m_kept.end(),
                                [&](const Kept &k) { return k.reading != reading || k.key == key; }),
                 m_kept.end());
    // The erase also removed any entry with this same key, so each key appears once.
    m_kept.push_front({reading, key, sql});
    // With kKeptAtMost at 4, a fifth entry pushes the oldest off the back.
    if (m_kept.size() > kKeptAtMost)
        m_kept.pop_back();
}

#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <deque>
#include <optional>

#include "core/tools/GeoShapes.h"

class SqlDatabase;

// The statements of smart lists already made for a library, each kept while
// the library reads as it did when it was made: a statement whose place rules
// looked caches up in the index of positions (a long route, a large area)
// costs that look-up once, and one made on a thread of its own
// (SmartListEvaluation) is taken as it is by the list's fill. A change of the
// library by its own connection or a save by any other one leaves the kept
// statements unused; they are made again.
class SmartStatements {
public:
    // What a statement is made of besides the library.
    struct Key {
        QString description;                    // the list's rules (XML)
        std::optional<GeoShapes::Point> home;   // where "Distance from Home" measures from
        int maxLimit = 0;
        QDate today;                            // the day the rules on dates count from

        bool operator==(const Key &other) const;
    };

    // The library as `db` (the program's connection) reads it now; empty when
    // it cannot be told (never the same).
    static QByteArray readingOf(SqlDatabase &db);

    // The statement made for `key` when the library read as `db` reads it now.
    std::optional<QString> find(SqlDatabase &db, const Key &key) const;
    // Keeps `sql`, made for `key` with the library as `db` reads it now.
    void keep(SqlDatabase &db, const Key &key, const QString &sql) { keepRead(readingOf(db), key, sql); }
    // Keeps `sql`, made for `key` with the library as it read when
    // readingOf() gave `reading`.
    void keepRead(const QByteArray &reading, const Key &key, const QString &sql);

private:
    struct Kept {
        QByteArray reading;
        Key key;
        QString sql;
    };
    std::deque<Kept> m_kept;   // the newest first
};

#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include "CoreTest.h"
#include "LockHolder.h"
#include "TestLibrary.h"

// The tests of a library's safety (locks, read-only places, damage): files
// in the database folder by name, a library made with one cache, and waiting
// for a lock that takes no time.
struct LibrarySafetyFixture : CoreTest {
    CountedWaits waits;   // waiting for a lock takes no time here

    QString fileOf(const QString &name) const { return libraryFolder() + "/" + name + ".rsd"; }

    void openLibrary()
    {
        ASSERT_TRUE(TestLibrary::open());
        recorder.clear();
    }

    // A library with its tables and one committed cache.
    void makeLibrary(const QString &name, const QString &code)
    {
        testSettings().name = name;
        ASSERT_TRUE(TestLibrary::open());
        lib().connection().execute("insert into waypoints (waypointid, gcid) values (1, '" + code + "')");
        ASSERT_TRUE(lib().connection().commit());
        TestLibrary::release();
        recorder.clear();
    }

    static QByteArray bytesOf(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

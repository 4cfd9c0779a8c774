#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>
#include <ostream>

#include "ModalScript.h"
#include "TestHome.h"
#include "core/database/tvDatabase.h"
#include "core/library/LibraryManager.h"
#include "core/library/ThreadParseGPX.h"
#include "core/preferences/Preferences.h"

// A fresh home with an open, empty library, start-value
// settings and no scripted answers left over: the library's windows with the
// real application object. The library's data is tested on the core
// (tests/core, CoreLibraryTest).
struct LibraryTest : ::testing::Test {
    TestHome home;

    LibraryTest()
    {
        // A temporary folder of the test's own, so tests running side by side
        // never see each other's unpacking folders.
        m_oldTmp = qgetenv("TMPDIR");
        QDir(home.path()).mkpath("tmp");
        qputenv("TMPDIR", (home.path() + "/tmp").toUtf8());
        tvDatabase::db.reset();
        Preferences::resetToStartValues();
        Preferences::prefOwner = QStringLiteral("Trovella Tester");
        ModalScript::clearWindows();
        LibraryManager::importThread()->duplicateAnswer = DuplicateQuestion::NotAsked;
    }
    ~LibraryTest() override
    {
        ModalScript::clearWindows();
        tvDatabase::db.reset();
        if (m_oldTmp.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_oldTmp);
    }

    void SetUp() override
    {
        ASSERT_TRUE(tvDatabase::openDB(tvDatabase::db));
        ModalScript::clearScript();
    }

    // Imports the item and runs the import (and whatever it queued) to its end.
    static void import(const QString &item)
    {
        LibraryManager::importFile(item);
        LibraryManager::importThread()->runQueueToEnd();
    }

    static int count(const QString &sql)
    {
        auto rs = tvDatabase::db->select(sql);
        EXPECT_FALSE(tvDatabase::db->error()) << sql.toStdString() << ": " << tvDatabase::db->errorMessage().toStdString();
        return rs->idxField(1).toInt();
    }
    // A file of the given bytes in the test's home.
    QString writeFile(const QString &name, const QByteArray &bytes) const
    {
        const QString path = home.path() + QLatin1Char('/') + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        return path;
    }

private:
    QByteArray m_oldTmp;
};

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>
#include <ostream>

#include "ModalScript.h"
#include "gui/app/LibraryOpening.h"
#include "TestHome.h"
#include "core/database/tvDatabase.h"
#include "core/library/LibraryManager.h"
#include "core/library/ThreadParseGPX.h"
#include "settings/Preferences.h"
#include "gui/shown/ShownForms.h"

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
        shownWorkspace().show(nullptr);
        Preferences::resetToStartValues();
        Preferences::settings().prefOwner = QStringLiteral("Trovella Tester");
        ModalScript::clearWindows();
    }
    ~LibraryTest() override
    {
        ModalScript::clearWindows();
        shownWorkspace().show(nullptr);
        if (m_oldTmp.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_oldTmp);
    }

    void SetUp() override
    {
        ASSERT_TRUE(LibraryOpening::openFromPreferences());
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

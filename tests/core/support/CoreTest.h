#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

#include "CoreRecorder.h"
#include "core/database/LibrarySettings.h"
#include "LibraryRows.h"
#include "TestFiles.h"
#include "TestLibrary.h"

// The settings the tests' libraries open with: start values for every test,
// the owner "Trovella Tester".
LibrarySettings &testSettings();
struct CoreTest;
// Work that every core test does besides its own when it begins (after its
// home and recorder are made) and when it ends (before they go), added by a
// part of the test program before the tests run.
void addAroundEachTest(std::function<void(CoreTest &)> atStart, std::function<void(CoreTest &)> atEnd);

// A core test: a fresh home and temporary folder of its own, start-value
// settings and a recorder in place of the windows. The
// library is not open; CoreLibraryTest opens an empty one (lib()).
struct CoreTest : ::testing::Test {
    CoreTest();
    ~CoreTest() override;

    QString home() const { return m_home.path(); }
    QString libraryFolder() const { return home() + "/.local/share/Dovrik/Trovella"; }
    // A copy of a fixture (tests/data/<relative>) in the home; returns its path.
    QString copyFixture(const QString &relative, const QString &asName = QString()) const
    {
        return TestFiles::copyFixture(home(), relative, asName);
    }
    // A file of the given bytes in the home; returns its path.
    QString writeFile(const QString &name, const QByteArray &bytes) const;

    CoreRecorder recorder;

    // The test that runs now (nullptr between tests).
    static CoreTest *running();

private:
    QTemporaryDir m_home;
    TestFiles::HomeVariables m_variables;
};

// A core test with an open, empty library (the default one).
struct CoreLibraryTest : CoreTest {
    // The library is open before the fixture's own members are made (they
    // may take its import job).
    CoreLibraryTest();
    void SetUp() override;

    // Imports the item into lib() and runs the import (and whatever it queued) to its end.
    static void import(const QString &item);

    static QString value(const QString &sql) { return LibraryRows::value(sql); }
    static int count(const QString &sql) { return LibraryRows::count(sql); }
    static QStringList column(const QString &sql) { return LibraryRows::column(sql); }
    static QStringList lists() { return LibraryRows::lists(); }
    static QStringList members(const QString &list) { return LibraryRows::members(list); }
    static QStringList codes() { return LibraryRows::codes(); }
    static QString snapshot() { return LibraryRows::snapshot(); }

private:
    bool m_opened = false;
};

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

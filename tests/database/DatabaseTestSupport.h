#pragma once

#include <QString>
#include <gtest/gtest.h>
#include <ostream>

#include "ModalScript.h"
#include "TestHome.h"
#include "database/tvDatabase.h"
#include "platform/Dialogs.h"
#include "preferences/Preferences.h"

// A fresh home, start-value settings, built dictionaries and no open database.
struct DatabaseTest : ::testing::Test {
    TestHome home;

    DatabaseTest()
    {
        tvDatabase::db.reset();
        Preferences::resetToStartValues();
        tvDatabase::initDictionaries();
    }
    ~DatabaseTest() override { tvDatabase::db.reset(); }

    // Opens the default library (made on the spot) into tvDatabase::db.
    void openLibrary()
    {
        ASSERT_TRUE(tvDatabase::openDB(tvDatabase::db));
        ModalScript::clearScript();
    }
};

// Readable QString values in test failures.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

#pragma once

#include <QString>
#include <gtest/gtest.h>
#include <ostream>

#include "ModalScript.h"
#include "gui/app/LibraryOpening.h"
#include "TestHome.h"
#include "core/database/tvDatabase.h"
#include "gui/mainwindow/MainWindow.h"
#include "gui/platform/Dialogs.h"
#include "settings/Preferences.h"
#include "gui/shown/ShownForms.h"

// A fresh home, start-value settings and no open database.
struct DatabaseTest : ::testing::Test {
    TestHome home;

    DatabaseTest()
    {
        shownWorkspace().show(nullptr);
        Preferences::resetToStartValues();
    }
    ~DatabaseTest() override
    {
        // A main window a test made (a database switch refreshes it) goes with
        // the test, so no refresh of it runs in the next one.
        if (MainWindow::exists())
            delete MainWindow::instance();
        shownWorkspace().show(nullptr);
    }

    // Opens the default library (made on the spot) into tvDatabase::db.
    void openLibrary()
    {
        ASSERT_TRUE(LibraryOpening::openFromPreferences());
        ModalScript::clearScript();
    }
};

// Readable QString values in test failures.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

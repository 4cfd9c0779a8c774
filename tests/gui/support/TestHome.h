#pragma once

#include <QString>
#include <QTemporaryDir>

#include "TestFiles.h"

// A fresh, empty home for one test: HOME, the XDG folders and the temporary
// folder point into a temporary folder, so no test reads or writes the real
// user's files, nor files another test left. When it goes, the program's run
// in it ends first (ProgramRun::end), then the variables are as they were.
class TestHome {
public:
    TestHome();
    ~TestHome();
    QString path() const { return m_dir.path(); }
    QString libraryFolder() const;   // where the database files lie
    // A copy of a fixture (tests/data/<relative>) in the home; returns its path.
    QString copyFixture(const QString &relative, const QString &asName = QString()) const;

private:
    QTemporaryDir m_dir;
    TestFiles::HomeVariables m_variables;
    QString m_settingsBefore;
};

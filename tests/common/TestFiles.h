#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

// Files and folders every test program uses, with nothing of the windows:
// a temporary home and the fixtures.
namespace TestFiles {

// Points HOME, the XDG folders (a Desktop folder included) and the temporary
// folder (TMPDIR, <home>/tmp) into `home`.
void pointHomeAt(const QString &home);

// Keeps HOME, the XDG folders and TMPDIR as they are when it is made, and
// puts them back so when it goes.
class HomeVariables {
public:
    HomeVariables();
    ~HomeVariables();
    HomeVariables(const HomeVariables &) = delete;
    HomeVariables &operator=(const HomeVariables &) = delete;

private:
    // Each variable with its value (null when it was not set).
    QList<std::pair<const char *, QByteArray>> m_before;
};

// A copy of a fixture (tests/data/<relative>) in `folder`, readable and
// writable by its owner; returns its path.
QString copyFixture(const QString &folder, const QString &relative, const QString &asName = QString());

} // namespace TestFiles

QString testDataPath(const QString &relative);   // tests/data/<relative>
QString realDataPath(const QString &name);       // the shared real geocache files
// What keeps a test from the shared real files: the folder, or the first of
// `names` that is not in it, said with its path; empty when all are there.
QString realDataMissing(const QStringList &names);

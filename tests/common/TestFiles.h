#pragma once

#include <QString>
#include <QStringList>

// Files and folders every test program uses, with nothing of the windows:
// a temporary home and the fixtures.
namespace TestFiles {

// Points HOME and the XDG folders into `home` (a Desktop folder included).
void pointHomeAt(const QString &home);
// A copy of a fixture (tests/data/<relative>) in `folder`, readable and
// writable by its owner; returns its path.
QString copyFixture(const QString &folder, const QString &relative, const QString &asName = QString());

} // namespace TestFiles

QString testDataPath(const QString &relative);   // tests/data/<relative>
QString realDataPath(const QString &name);       // the shared real geocache files
// What keeps a test from the shared real files: the folder, or the first of
// `names` that is not in it, said with its path; empty when all are there.
QString realDataMissing(const QStringList &names);

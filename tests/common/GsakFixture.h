#pragma once

#include <QString>

// GSAK-shaped databases for the tests, made by bench/gen_gsak.py (no user's
// database is in the repository).
namespace GsakFixture {

// Writes the small database as `folder`/sqlite.db3 and the same content as
// `folder`/same.gpx; false (and the generator's message) when it failed.
bool generate(const QString &folder, QString *error);

} // namespace GsakFixture

#pragma once

#include <QString>

// The per-user folders the program works in.
namespace SpecialFolders {

QString applicationData();   // the per-user application-data folder (parent of Dovrik/Trovella)
QString libraryFolder();     // applicationData()/Dovrik/Trovella, created when missing
QString preferences();       // the per-user preferences folder
// A private folder of this user's (mode 0700, never a link) inside the system's
// temporary folder, so fixed file names in it are safe. Empty when it cannot be had.
QString temporary();
QString desktop();
// Where the program's templates, help pages and pictures lie:
// $TROVELLA_RESOURCES, else share/trovella beside the installed program, else the source tree.
QString resources();
// A program in the resources folder first, then on the PATH; empty when neither has it.
QString findProgram(const QString &name);

} // namespace SpecialFolders

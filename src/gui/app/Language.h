#pragma once

#include <QString>

// The language the windows speak. The program's texts are written in English;
// German comes from the translations built into the program (and Qt's own for
// its standard buttons and dialogs). Files the program writes keep their
// English texts and formats whatever the language.
namespace Language {

// "de" or "en" for a preference of "en", "de" or empty (the desktop's
// language: German when German comes before English among the languages the
// desktop asks for, else English).
QString chosen(const QString &preference);

// Makes `language` ("de" or "en") the one the windows speak from now on: its
// translations are installed into the application, and numbers and dates shown
// follow it (the default locale). Called before the first window is made.
void install(const QString &language);

// The language installed last ("en" before any).
QString current();

} // namespace Language

/*
 * Picks the windows' language and installs it. chosen maps a preference, or the desktop's
 * languages, to "de" or "en". install first removes the translators it installed before; for
 * German it loads every built-in *_de.qm file plus Qt's own German file and sets a German default
 * locale; for anything else it sets an English default locale without group separators. current
 * reports what install set last.
 */
#include "gui/app/Language.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace {

QString g_current = QStringLiteral("en");
// Guarded pointers, so a translator already deleted along with the application reads as null and
// is skipped on removal.
QList<QPointer<QTranslator>> g_installed;

void removeInstalled()
{
    for (const QPointer<QTranslator> &t : std::as_const(g_installed)) {
        if (!t)
            continue;
        QCoreApplication::removeTranslator(t);
        delete t.data();
    }
    g_installed.clear();
}

bool installFile(const QString &file)
{
    auto *translator = new QTranslator(QCoreApplication::instance());
    // A file that does not load is deleted at once and not counted as installed; the language is
    // still installed without it.
    if (!translator->load(file)) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    g_installed << translator;
    return true;
}

} // namespace

namespace Language {

QString chosen(const QString &preference)
{
    const QString p = preference.trimmed().toLower();
    // A stated choice wins. Anything else, empty included, goes to the desktop: for the languages
    // "fr-FR", "de-DE", "en-US" the first match is "de", and with neither found it is "en".
    if (p == QLatin1String("en") || p == QLatin1String("de"))
        return p;
    for (const QString &language : QLocale::system().uiLanguages()) {
        if (language.startsWith(QLatin1String("de"), Qt::CaseInsensitive))
            return QStringLiteral("de");
        if (language.startsWith(QLatin1String("en"), Qt::CaseInsensitive))
            return QStringLiteral("en");
    }
    return QStringLiteral("en");
}

void install(const QString &language)
{
    removeInstalled();
    if (language == QLatin1String("de")) {
        const QDir builtIn(QStringLiteral(":/i18n"));
        for (const QString &name : builtIn.entryList({QStringLiteral("*_de.qm")}, QDir::Files, QDir::Name))
            installFile(builtIn.filePath(name));
        installFile(QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath)).filePath(QStringLiteral("qtbase_de.qm")));
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        g_current = language;
    } else {
        // Numbers shown read as they always did: no thousands separators.
        QLocale english(QLocale::English, QLocale::UnitedStates);
        english.setNumberOptions(QLocale::OmitGroupSeparator);
        QLocale::setDefault(english);
        g_current = QStringLiteral("en");
    }
}

QString current() { return g_current; }

} // namespace Language

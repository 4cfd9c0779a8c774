#include "TestHome.h"

#include <QSettings>
#include <QStandardPaths>

#include "gui/platform/Dialogs.h"
#include "ModalScript.h"
#include "ProgramRun.h"

namespace {

// Qt keeps the folder of its own settings (the file dialogs' last folder and
// history) from their first use: it is pointed at the home's as well.
void settingsIn(const QString &folder)
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
}

QString settingsFolder() { return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation); }

} // namespace

TestHome::TestHome() : m_settingsBefore(settingsFolder())
{
    // The temporary folder is the home's too: what one test's exports and
    // imports leave there is never another test's.
    TestFiles::pointHomeAt(m_dir.path());
    settingsIn(settingsFolder());
    ModalScript::clear();
}

TestHome::~TestHome()
{
    // What the program writes as it ends (the file dialogs' settings, say)
    // goes into this home, before the home goes.
    ProgramRun::end();
    ModalScript::clear();
    settingsIn(m_settingsBefore);
}

QString TestHome::libraryFolder() const { return m_dir.path() + "/.local/share/Dovrik/Trovella"; }

QString TestHome::copyFixture(const QString &relative, const QString &asName) const
{
    return TestFiles::copyFixture(m_dir.path(), relative, asName);
}

#include "TestHome.h"

#include "gui/platform/Dialogs.h"
#include "ModalScript.h"

TestHome::TestHome()
{
    m_oldHome = qgetenv("HOME");
    TestFiles::pointHomeAt(m_dir.path());
    ModalScript::clear();
}

TestHome::~TestHome()
{
    ModalScript::clear();
    qputenv("HOME", m_oldHome);
}

QString TestHome::libraryFolder() const { return m_dir.path() + "/.local/share/Dovrik/Trovella"; }

QString TestHome::copyFixture(const QString &relative, const QString &asName) const
{
    return TestFiles::copyFixture(m_dir.path(), relative, asName);
}

#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "gui/platform/Dialogs.h"
#include "ModalScript.h"

namespace {
void pointHomeAt(const QString &home)
{
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_DATA_HOME", (home + "/.local/share").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + "/.config").toUtf8());
    qputenv("XDG_CACHE_HOME", (home + "/.cache").toUtf8());
    qputenv("XDG_DESKTOP_DIR", (home + "/Desktop").toUtf8());
    QDir(home).mkpath("Desktop");
}
} // namespace

TestHome::TestHome()
{
    m_oldHome = qgetenv("HOME");
    pointHomeAt(m_dir.path());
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
    const QString src = testDataPath(relative);
    const QString dst = m_dir.path() + "/" + (asName.isEmpty() ? QFileInfo(src).fileName() : asName);
    QFile::remove(dst);
    QFile::copy(src, dst);
    QFile(dst).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return dst;
}

QString testDataPath(const QString &relative) { return QStringLiteral(TROVELLA_TEST_DATA) + "/" + relative; }

QString realDataPath(const QString &name) { return QStringLiteral(TROVELLA_REAL_DATA) + "/" + name; }

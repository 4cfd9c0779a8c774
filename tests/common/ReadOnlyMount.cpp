#include "ReadOnlyMount.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>

namespace {

bool g_ownNamespace = false;
QString g_noNamespace = QStringLiteral("the test program has no mount namespace of its own");

QString failure(const char *what)
{
    return QString::fromLatin1(what) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

bool ReadOnlyMount::enterOwnMountNamespace()
{
    if (::unshare(CLONE_NEWNS) != 0) {
        g_noNamespace = failure("no mount namespace of its own (unshare)");
        return false;
    }
    // Mounts made here never reach the namespace the program came from.
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        g_noNamespace = failure("its mounts cannot be made private");
        return false;
    }
    g_ownNamespace = true;
    return true;
}

ReadOnlyMount::ReadOnlyMount(const QString &folder) : m_folder(folder)
{
    if (!g_ownNamespace) {
        m_whyNot = g_noNamespace;
        return;
    }
    const QByteArray path = QFile::encodeName(folder);
    if (::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) != 0) {
        m_whyNot = failure("the folder cannot be bound (mount)");
        return;
    }
    if (::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
        m_whyNot = failure("the binding cannot be made read-only (mount)");
        ::umount2(path.constData(), MNT_DETACH);
        return;
    }
    m_active = true;
}

ReadOnlyMount::~ReadOnlyMount()
{
    if (m_active)
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

BindMount::BindMount(const QString &folder, const QString &onto) : m_onto(onto)
{
    if (!g_ownNamespace) {
        m_whyNot = g_noNamespace;
        return;
    }
    if (::mount(QFile::encodeName(folder).constData(), QFile::encodeName(onto).constData(), nullptr, MS_BIND, nullptr)
        != 0) {
        m_whyNot = failure("the folder cannot be bound (mount)");
        return;
    }
    m_active = true;
}

BindMount::~BindMount()
{
    if (m_active)
        ::umount2(QFile::encodeName(m_onto).constData(), MNT_DETACH);
}

#pragma once

#include <QString>

// A folder made read-only as a disk mounted read-only is: the folder bound
// onto itself, the binding then made read-only. Only inside a mount namespace
// of the test program's own (enterOwnMountNamespace), so nobody else sees it
// and nothing is left mounted when the program ends; root's privilege is
// needed, so a test skips when active() is false.
class ReadOnlyMount {
public:
    // Puts the program into a mount namespace of its own, whose mounts stay
    // private. Called at the start of main(), before any thread exists (a
    // thread keeps the namespace it began in); false when the system does not
    // allow it.
    static bool enterOwnMountNamespace();

    explicit ReadOnlyMount(const QString &folder);
    ~ReadOnlyMount();
    ReadOnlyMount(const ReadOnlyMount &) = delete;
    ReadOnlyMount &operator=(const ReadOnlyMount &) = delete;

    bool active() const { return m_active; }
    // Why the folder could not be made read-only.
    QString whyNot() const { return m_whyNot; }

private:
    QString m_folder;
    bool m_active = false;
    QString m_whyNot;
};

// A folder bound onto another one (mount --bind): the same files under a
// second path. As ReadOnlyMount, only in the test program's own mount
// namespace; a test skips when active() is false.
class BindMount {
public:
    BindMount(const QString &folder, const QString &onto);
    ~BindMount();
    BindMount(const BindMount &) = delete;
    BindMount &operator=(const BindMount &) = delete;

    bool active() const { return m_active; }
    QString whyNot() const { return m_whyNot; }

private:
    QString m_onto;
    bool m_active = false;
    QString m_whyNot;
};

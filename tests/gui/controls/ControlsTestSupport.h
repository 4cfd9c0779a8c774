#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include "gui/controls/Pictures.h"

// Points the Resources folder at a temporary folder holding copies of the
// named shipped pictures (all of them by default) for the life of the object,
// and makes the picture accessors read their files afresh.
class TemporaryResources {
public:
    explicit TemporaryResources(const QStringList &names = Pictures::fileNames())
        : m_old(qgetenv("TROVELLA_RESOURCES")), m_hadOld(qEnvironmentVariableIsSet("TROVELLA_RESOURCES"))
    {
        for (const QString &name : names)
            copy(name);
        qputenv("TROVELLA_RESOURCES", m_dir.path().toUtf8());
        Pictures::forgetAll();
    }
    ~TemporaryResources()
    {
        if (m_hadOld)
            qputenv("TROVELLA_RESOURCES", m_old);
        else
            qunsetenv("TROVELLA_RESOURCES");
        Pictures::forgetAll();
    }
    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return QDir(m_dir.path()).filePath(name); }
    void copy(const QString &name, const QString &asName = QString())
    {
        QFile::copy(QStringLiteral(TROVELLA_SOURCE_DIR "/resources/") + name,
                    file(asName.isEmpty() ? name : asName));
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_old;
    bool m_hadOld;
};

#include <ostream>
#include <QString>

// Readable failure messages for Qt texts.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << '[' << list.join(QStringLiteral(", ")).toStdString() << ']';
}

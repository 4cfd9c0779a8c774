#pragma once

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <ostream>

#include "ModalScript.h"
#include "TestHome.h"
#include "gui/app/ModalShow.h"
#include "core/database/tvDatabase.h"
#include "gui/library/AskDuplicate.h"
#include "core/library/LibraryManager.h"
#include "core/library/ThreadParseGPX.h"
#include "gui/platform/Dialogs.h"
#include "core/preferences/Preferences.h"

// A fresh home with an open, empty library, built dictionaries, start-value
// settings and no scripted answers left over.
struct LibraryTest : ::testing::Test {
    TestHome home;

    LibraryTest()
    {
        // A temporary folder of the test's own, so tests running side by side
        // never see each other's unpacking folders.
        m_oldTmp = qgetenv("TMPDIR");
        QDir(home.path()).mkpath("tmp");
        qputenv("TMPDIR", (home.path() + "/tmp").toUtf8());
        tvDatabase::db.reset();
        Preferences::resetToStartValues();
        Preferences::prefOwner = QStringLiteral("Trovella Tester");
        tvDatabase::initDictionaries();
        ModalScript::clearWindows();
        LibraryManager::importThread()->duplicateAnswer = DuplicateQuestion::NotAsked;
    }
    ~LibraryTest() override
    {
        ModalScript::clearWindows();
        tvDatabase::db.reset();
        if (m_oldTmp.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_oldTmp);
    }

    void SetUp() override
    {
        ASSERT_TRUE(tvDatabase::openDB(tvDatabase::db));
        ModalScript::clearScript();
    }

    // Imports the item and runs the import (and whatever it queued) to its end.
    static void import(const QString &item)
    {
        LibraryManager::importFile(item);
        LibraryManager::importThread()->runQueueToEnd();
    }

    // The next duplicate question is answered with this button.
    static void answerDuplicate(int response)
    {
        ModalScript::queueScript(QStringLiteral("AskDuplicate"), [response](QWidget *w) {
            auto *d = static_cast<AskDuplicate *>(w);
            QPushButton *b = response == AskDuplicate::AddWithNewName   ? d->Add
                             : response == AskDuplicate::SkipDuplicates  ? d->Skip
                             : response == AskDuplicate::ReplaceExisting ? d->Overwrite
                                                                         : d->Cancel;
            b->click();
        });
    }

    static QString value(const QString &sql)
    {
        auto rs = tvDatabase::db->select(sql);
        EXPECT_FALSE(tvDatabase::db->error()) << sql.toStdString() << ": " << tvDatabase::db->errorMessage().toStdString();
        return rs->idxField(1);
    }
    static int count(const QString &sql) { return value(sql).toInt(); }
    // The first column of every row, in the order of the query.
    static QStringList column(const QString &sql)
    {
        QStringList out;
        auto rs = tvDatabase::db->select(sql);
        EXPECT_FALSE(tvDatabase::db->error()) << sql.toStdString();
        for (; !rs->eof(); rs->moveNext())
            out << rs->idxField(1);
        return out;
    }
    static QStringList lists() { return column(QStringLiteral("select cachelistname from cachelistkeys order by cachekeyid")); }
    static QStringList members(const QString &list)
    {
        return column(QStringLiteral("select gcid from cacheinlists where cachekeyid=(select cachekeyid from "
                                     "cachelistkeys where cachelistname='")
                      + tvDatabase::escapeSQL(list) + QStringLiteral("') order by gcid"));
    }
    static QStringList codes() { return column(QStringLiteral("select gcid from waypoints order by gcid")); }
    // The rows of all four tables, to show that nothing changed.
    static QString snapshot()
    {
        QStringList parts;
        for (const char *sql : {"select group_concat(waypointid||'|'||gcid, ',') from waypoints",
                                "select group_concat(logid||'|'||gcid, ',') from logs",
                                "select group_concat(cachekeyid||'|'||cachelistname, ',') from cachelistkeys",
                                "select group_concat(cachekeyid||'|'||gcid, ',') from cacheinlists"})
            parts << value(QString::fromLatin1(sql));
        return parts.join(QLatin1Char('\n'));
    }
    // A file of the given bytes in the test's home.
    QString writeFile(const QString &name, const QByteArray &bytes) const
    {
        const QString path = home.path() + QLatin1Char('/') + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        return path;
    }

private:
    QByteArray m_oldTmp;
};

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

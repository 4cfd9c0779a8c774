#pragma once

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QString>
#include <QStringList>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <ostream>

#include "ModalScript.h"
#include "MainWindowSetup.h"
#include "TestHome.h"
#include "core/database/tvDatabase.h"
#include "core/library/LibraryManager.h"
#include "gui/app/Pellow1.h"
#include "gui/mainwindow/CacheListBox.h"
#include "gui/mainwindow/ColumnSelect.h"
#include "gui/mainwindow/LibraryPaneBox.h"
#include "gui/mainwindow/DetailsBrowser.h"
#include "gui/mainwindow/DetailsWaypointMenu.h"
#include "gui/mainwindow/MainWindow.h"
#include "gui/maps/MapView.h"
#include "gui/platform/Dialogs.h"
#include "gui/platform/WindowAccessor.h"
#include "settings/Preferences.h"
#include "gui/shown/ShownForms.h"

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList &l, std::ostream *os) { *os << '[' << l.join(QStringLiteral(", ")).toStdString() << ']'; }

// A fresh home with an open library "testlib" and the main window prepared as
// start-up prepares it (columns, headings, widths), not yet showing a list.
struct MainWindowTest : ::testing::Test {
    TestHome home;
    MainWindow *w = nullptr;

    MainWindowTest()
    {
        MainWindowSetup::freshLibrary(QStringLiteral("testlib"));
    }

    void SetUp() override
    {
        w = MainWindowSetup::startProgram(QStringLiteral("testlib"));
        ASSERT_NE(w, nullptr);
    }

    ~MainWindowTest() override
    {
        closeWindow();
        shownWorkspace().show(nullptr);
        ModalScript::clearScript();
    }

    void makeWindow()
    {
        w = MainWindowSetup::preparedWindow();
    }

    void closeWindow()
    {
        delete WindowAccessor::existing<MainWindow>();
        delete WindowAccessor::existing<MapView>();   // made hidden by the window's opening
        w = nullptr;
    }

    // Asks for a list and lets the refresh (and any remembered one) run to its end.
    void show(const QString &listName)
    {
        w->refreshCoordList(listName);
        settle();
    }
    void settle()
    {
        w->finishRefresh();
        QCoreApplication::processEvents();
    }
    // As the next start finds the window: the preferences saved and read
    // again, the column chooser gone, the window prepared from them.
    void startAgain()
    {
        ASSERT_TRUE(Preferences::SavePreferences());
        delete WindowAccessor::existing<ColumnSelect>();
        Preferences::resetToStartValues();
        ASSERT_TRUE(Preferences::LoadPreferences());
        App()->prepMainWindow();
        settle();
    }

    // ---- library content written directly
    int nextId = 1;
    void addCache(const QString &code, const QString &name, double lat, double lon,
                  const QString &extra = QString())
    {
        const QString sql =
            QStringLiteral("insert into waypoints (waypointid,gcid,name,latitude,longitude,difficulty,terrain,"
                           "shortdesc,longdesc,owner%1) values (%2,'%3','%4',%5,%6,'1.5','2','short %4','long %4','Owner'%7)")
                .arg(extra.isEmpty() ? QString() : QStringLiteral(",") + extra.section(QLatin1Char('='), 0, 0))
                .arg(nextId++)
                .arg(tvDatabase::escapeSQL(code), tvDatabase::escapeSQL(name))
                .arg(lat, 0, 'f', 6)
                .arg(lon, 0, 'f', 6)
                .arg(extra.isEmpty() ? QString() : QStringLiteral(",'") + extra.section(QLatin1Char('='), 1) + QStringLiteral("'"));
        tvDatabase::db->execute(sql);
        ASSERT_FALSE(tvDatabase::db->error()) << tvDatabase::db->errorMessage().toStdString();
    }
    void addLog(const QString &code, const QString &type, const QString &by, const QString &date, const QString &note)
    {
        tvDatabase::db->execute(QStringLiteral("insert into logs (logid,gcid,foundType,FoundBy,FoundDate,FoundNote) "
                                               "values (%1,'%2','%3','%4','%5','%6')")
                                    .arg(nextId++)
                                    .arg(tvDatabase::escapeSQL(code), tvDatabase::escapeSQL(type), tvDatabase::escapeSQL(by), date,
                                         tvDatabase::escapeSQL(note)));
        ASSERT_FALSE(tvDatabase::db->error());
    }
    void addList(const QString &name, bool smart = false)
    {
        tvDatabase::db->execute(QStringLiteral("insert into cachelistkeys (cachelistname,smart,liveupdate) values ('%1',%2,0)")
                                    .arg(tvDatabase::escapeSQL(name))
                                    .arg(smart ? 1 : 0));
        ASSERT_FALSE(tvDatabase::db->error());
    }
    void addToList(const QString &code, const QString &listName)
    {
        tvDatabase::db->execute(QStringLiteral("insert into cacheinlists (gcid,cachekeyid) values ('%1',"
                                               "(select cachekeyid from cachelistkeys where cachelistname='%2'))")
                                    .arg(tvDatabase::escapeSQL(code), tvDatabase::escapeSQL(listName)));
        ASSERT_FALSE(tvDatabase::db->error());
    }
    int count(const QString &sql)
    {
        auto rs = tvDatabase::db->select(sql);
        return rs && !rs->eof() ? rs->idxField(1).toInt() : -1;
    }

    // ---- reading the window
    int column(const QString &heading) const
    {
        for (int c = 0; c < w->CoordList->columnCount(); ++c)
            if (w->CoordList->heading(c) == heading)
                return c;
        return -1;
    }
    QStringList codes() const
    {
        QStringList out;
        for (int r = 0; r < w->CoordList->rowCount(); ++r)
            out.append(w->CoordList->cell(r, 0));
        return out;
    }
    QStringList paneNames() const
    {
        QStringList out;
        for (int r = 0; r < w->LibraryListBox->rowCount(); ++r)
            out.append(w->LibraryListBox->cell(r, 1));
        return out;
    }
    int paneRow(const QString &name) const { return int(paneNames().indexOf(name)); }

    // ---- menus: entries by caption, separators as "-"
    static QStringList captions(const QMenu *menu)
    {
        QStringList out;
        for (const QAction *a : menu->actions())
            out.append(a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    }
    // A contextual click on the details pane over `text` (scrolled into view
    // first): the pane's menu is made and shown, then closed for the test to choose from.
    void contextClickInPane(const QString &text)
    {
        const QTextCursor found = w->txtDescription->document()->find(text);
        ASSERT_FALSE(found.isNull()) << text.toStdString();
        w->txtDescription->setTextCursor(found);
        w->txtDescription->ensureCursorVisible();
        const QPoint at = w->txtDescription->cursorRect(found).center();
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, w->txtDescription->viewport()->mapToGlobal(at));
        QApplication::sendEvent(w->txtDescription->viewport(), &click);
        ASSERT_TRUE(w->waypointMenu->WaypointContext->isVisible());
        w->waypointMenu->WaypointContext->hide();
    }
    static QAction *entry(const QMenu *menu, const QString &caption)
    {
        for (QAction *a : menu->actions())
            if (!a->isSeparator() && a->text() == caption)
                return a;
        return nullptr;
    }
    // Selects exactly these rows of the cache list; the first is the current row.
    void selectRows(std::initializer_list<int> rows)
    {
        w->CoordList->setListIndex(*rows.begin());
        for (int r : rows)
            w->CoordList->setSelected(r, true);
    }
    // The codes of a list's members in the order they were added.
    QStringList members(const QString &listName)
    {
        QStringList out;
        auto rs = tvDatabase::db->select(
            QStringLiteral("select gcid from cacheinlists where cachekeyid=(select cachekeyid from cachelistkeys "
                           "where cachelistname='%1') order by cachelistid")
                .arg(tvDatabase::escapeSQL(listName)));
        while (rs && !rs->eof()) {
            out.append(rs->idxField(1));
            rs->moveNext();
        }
        return out;
    }
};

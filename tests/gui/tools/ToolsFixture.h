#pragma once

#include <QApplication>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <ostream>

#include "ModalScript.h"
#include "OpenedUrls.h"
#include "MainWindowSetup.h"
#include "TestHome.h"
#include "gui/platform/SystemOpen.h"
#include "core/database/tvDatabase.h"
#include "core/library/LibraryManager.h"
#include "gui/mainwindow/CacheListBox.h"
#include "gui/mainwindow/LibraryPaneBox.h"
#include "gui/mainwindow/MainWindow.h"
#include "gui/platform/Dialogs.h"
#include "gui/platform/WindowAccessor.h"
#include "settings/Preferences.h"
#include "gui/shown/ShownForms.h"

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList &l, std::ostream *os) { *os << '[' << l.join(QStringLiteral(", ")).toStdString() << ']'; }

// A fresh home with an open library "toolslib" and the main window prepared as
// start-up prepares it (columns, headings), showing nothing yet. The tool
// windows reach the main window's cache list by name, as in the program.
struct ToolsTest : ::testing::Test {
    TestHome home;
    MainWindow *w = nullptr;

    ToolsTest()
    {
        MainWindowSetup::freshLibrary(QStringLiteral("toolslib"));
        OpenedUrls::clear();
    }

    void SetUp() override
    {
        w = MainWindowSetup::startProgram(QStringLiteral("toolslib"));
        ASSERT_NE(w, nullptr);
    }

    ~ToolsTest() override
    {
        closeAll();
        delete WindowAccessor::existing<MainWindow>();
        shownWorkspace().show(nullptr);
        ModalScript::clearScript();
        OpenedUrls::clear();
    }

    // Closes (and so destroys) every tool window still open.
    void closeAll();

    // Shows "All" (or a list) in the main list and lets the refresh finish.
    void show(const QString &listName = QStringLiteral("All"))
    {
        w->refreshCoordList(listName);
        w->finishRefresh();
        QCoreApplication::processEvents();
    }
    // The list whose row the library pane has selected; empty when none.
    QString paneSelection() const
    {
        const int row = w->LibraryListBox->listIndex();
        return row < 0 ? QString() : w->LibraryListBox->cell(row, 1);
    }
    void select(const QString &code)
    {
        const int row = int(codes().indexOf(code));
        ASSERT_GE(row, 0) << code.toStdString();
        w->CoordList->setListIndex(row);
    }
    QStringList codes() const
    {
        QStringList out;
        for (int r = 0; r < w->CoordList->rowCount(); ++r)
            out.append(w->CoordList->cell(r, 0));
        return out;
    }
    int column(const QString &heading) const
    {
        for (int c = 0; c < w->CoordList->columnCount(); ++c)
            if (w->CoordList->heading(c) == heading)
                return c;
        return -1;
    }
    QString cellOf(const QString &code, const QString &heading) const
    {
        return w->CoordList->cell(int(codes().indexOf(code)), column(heading));
    }

    // ---- library content written directly
    int nextId = 1;
    // columns: "name=value" pairs added to the row (values as SQL text, quoted here).
    void addCache(const QString &code, const QString &name, const QString &lat, const QString &lon,
                  const QStringList &columns = {})
    {
        QString names = QStringLiteral("waypointid,gcid,name,latitude,longitude");
        QString values = QStringLiteral("%1,'%2','%3','%4','%5'")
                             .arg(nextId++)
                             .arg(tvDatabase::escapeSQL(code), tvDatabase::escapeSQL(name), lat, lon);
        for (const QString &c : columns) {
            names += QLatin1Char(',') + c.section(QLatin1Char('='), 0, 0);
            values += QStringLiteral(",'") + tvDatabase::escapeSQL(c.section(QLatin1Char('='), 1)) + QLatin1Char('\'');
        }
        tvDatabase::db->execute(QStringLiteral("insert into waypoints (%1) values (%2)").arg(names, values));
        ASSERT_FALSE(tvDatabase::db->error()) << tvDatabase::db->errorMessage().toStdString();
        tvDatabase::db->commit();
    }
    void addLog(const QString &code, const QString &type, const QString &by, const QString &date, const QString &note)
    {
        tvDatabase::db->execute(QStringLiteral("insert into logs (logid,gcid,foundType,FoundBy,FoundDate,FoundNote) "
                                               "values (%1,'%2',%3,'%4','%5','%6')")
                                    .arg(nextId++)
                                    .arg(tvDatabase::escapeSQL(code),
                                         type.isNull() ? QStringLiteral("NULL")
                                                       : QLatin1Char('\'') + tvDatabase::escapeSQL(type) + QLatin1Char('\''),
                                         tvDatabase::escapeSQL(by), date, tvDatabase::escapeSQL(note)));
        ASSERT_FALSE(tvDatabase::db->error()) << tvDatabase::db->errorMessage().toStdString();
        tvDatabase::db->commit();
    }
    QString stored(const QString &code, const QString &columnName)
    {
        auto rs = tvDatabase::db->select(QStringLiteral("select %1 from waypoints where gcid='%2'")
                                             .arg(columnName, tvDatabase::escapeSQL(code)));
        return rs && !rs->eof() ? rs->idxField(1) : QStringLiteral("<no row>");
    }
};

#include "gui/controls/BigWindow.h"
#include "gui/tools/LogViewer.h"
#include "gui/tools/frmDistCalc.h"
#include "gui/tools/frmEditCoord.h"
#include "gui/tools/frmGPSConvert.h"

inline void ToolsTest::closeAll()
{
    delete WindowAccessor::existing<frmEditCoord>();
    delete WindowAccessor::existing<LogViewer>();
    delete WindowAccessor::existing<frmGPSConvert>();
    delete WindowAccessor::existing<frmDistCalc>();
    delete WindowAccessor::existing<BigWindow>();
}

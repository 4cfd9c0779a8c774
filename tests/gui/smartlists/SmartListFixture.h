#pragma once

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

#include <ostream>

#include "MainWindowSetup.h"
#include "ModalScript.h"
#include "TestHome.h"
#include "gui/platform/ModalShow.h"
#include "core/database/tvDatabase.h"
#include "core/library/LibraryManager.h"
#include "core/library/ThreadParseGPX.h"
#include "gui/mainwindow/CacheListBox.h"
#include "gui/mainwindow/LibraryPaneBox.h"
#include "gui/mainwindow/MainWindow.h"
#include "gui/platform/Dialogs.h"
#include "gui/platform/WindowAccessor.h"
#include "settings/Preferences.h"
#include "gui/smartlists/SmartCacheListWindow.h"
#include "core/smartlists/SmartListManager.h"
#include "gui/shown/ShownForms.h"

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList &l, std::ostream *os) { *os << '[' << l.join(", ").toStdString() << ']'; }

// A fresh home with the library "smartlib" holding the six caches of
// tests/data/smartlists/six-caches.gpx, imported for real, and the main window
// as start-up prepares it.
//
//   code   name            type               size     diff  country        status
//   GC5A1  Old Mill        Traditional Cache  Small    1.5   Italy          Not Found
//   GC5A2  Sale 50% off    Multi-cache        Regular  2     Italy          Found
//   GC5A3  Coast trail     Traditional Cache  Micro    2.5   Cote d'Ivoire  Not Found
//   GC5A4  under_score     Unknown Cache      Regular  3     Spain          Not Found
//   GC5A5  underXscore     Traditional Cache  Small    4.5   Spain          Found
//   GC5A6  No type given   (none)             Other    1     France         Not Found
struct SmartListTest : ::testing::Test {
    TestHome home;
    MainWindow *main = nullptr;
    QString importedList;

    SmartListTest()
    {
        shownWorkspace().show(nullptr);
        Preferences::resetToStartValues();
        Preferences::settings().prefCurrentDatabase = QStringLiteral("smartlib");
        ModalScript::clearScript();
        ModalScript::clearWindows();
    }

    void SetUp() override
    {
        main = MainWindowSetup::startProgram(QStringLiteral("smartlib"));
        ASSERT_NE(main, nullptr);
        LibraryManager::importFile(home.copyFixture(QStringLiteral("smartlists/six-caches.gpx")));
        LibraryManager::importThread()->runQueueToEnd();
        settle();
        ASSERT_EQ(count("select count(*) from waypoints"), 6) << ModalScript::shownTexts().join("|").toStdString();
        ASSERT_EQ(paneNames().size(), 2);
        importedList = paneNames().at(1);
        ModalScript::clearScript();
    }

    ~SmartListTest() override
    {
        SmartCacheListWindow::closeEditor();
        delete WindowAccessor::existing<MainWindow>();
        shownWorkspace().show(nullptr);
        ModalScript::clearWindows();
        ModalScript::clearScript();
    }

    void settle()
    {
        main->finishRefresh();
        QCoreApplication::processEvents();
    }

    // Shows a list in the main window the way a click in the library pane does.
    void choose(const QString &listName)
    {
        const int row = int(paneNames().indexOf(listName));
        ASSERT_GE(row, 0) << listName.toStdString();
        main->LibraryListBox->setListIndex(row);
        settle();
    }

    int count(const QString &sql)
    {
        auto rs = tvDatabase::db->select(sql);
        return rs && !rs->eof() ? rs->idxField(1).toInt() : -1;
    }
    QString value(const QString &sql)
    {
        auto rs = tvDatabase::db->select(sql);
        return rs && !rs->eof() ? rs->idxField(1) : QStringLiteral("<no row>");
    }
    QStringList codes() const
    {
        QStringList out;
        for (int r = 0; r < main->CoordList->rowCount(); ++r)
            out.append(main->CoordList->cell(r, 0));
        out.sort();
        return out;
    }
    QStringList paneNames() const
    {
        QStringList out;
        for (int r = 0; r < main->LibraryListBox->rowCount(); ++r)
            out.append(main->LibraryListBox->cell(r, 1));
        return out;
    }
    QStringList smartListNames()
    {
        QStringList out;
        auto rs = tvDatabase::db->select("select cachelistname from cachelistkeys where smart order by cachekeyid");
        for (; rs && !rs->eof(); rs->moveNext())
            out << rs->idxField(1);
        return out;
    }
};

// The user's ways with the editor's controls.
namespace ui {

// Chooses an item of a pop-up by typing its first letters, as the keyboard does.
inline void pick(QComboBox *box, const QString &text)
{
    box->setFocus();
    QTest::keyClicks(box, text);
    if (box->currentText() != text) {
        // Typing finds items by their beginning only; step with the arrow keys.
        QTest::keyClick(box, Qt::Key_Home);
        for (int i = 0; i < box->count() && box->currentText() != text; ++i)
            QTest::keyClick(box, Qt::Key_Down);
    }
    ASSERT_EQ(box->currentText(), text);
}

inline void type(QLineEdit *field, const QString &text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
}

inline void click(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(w->width() / 2, w->height() / 2)); }

} // namespace ui

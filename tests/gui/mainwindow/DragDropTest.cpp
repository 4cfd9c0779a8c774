#include "ModalScript.h"
#include "MainWindowFixture.h"

#include <QComboBox>
#include <QDropEvent>
#include <QFrame>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include "gui/platform/ModalShow.h"
#include "core/library/ThreadParseGPX.h"
#include "gui/library/frmSelectPlaylist.h"

namespace {

// Four caches (one with a comma in its code) and the plain lists "Bob's" and
// "Mine" (which holds GC200). The window shows "All".
struct DragDropTest : MainWindowTest {
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ModalScript::clearWindows();
        MainWindow::instance()->WorkAround.clear();
        addCache(QStringLiteral("GC100"), QStringLiteral("Bridge"), 45.1, 9.0);
        addCache(QStringLiteral("GC200"), QStringLiteral("Mill"), 45.0, 9.0);
        addCache(QStringLiteral("GC3,00"), QStringLiteral("Oak"), 46.0, 9.0);
        addCache(QStringLiteral("GC400"), QStringLiteral("Lake"), 44.8, 9.0);
        addList(QStringLiteral("Bob's"));
        addList(QStringLiteral("Mine"));
        addToList(QStringLiteral("GC200"), QStringLiteral("Mine"));
        tvDatabase::db->commit();
        w->refreshLibraryListBox();
        w->show();
        show(QStringLiteral("All"));
        ASSERT_EQ(codes(), QStringList({"GC100", "GC200", "GC3,00", "GC400"}));
    }
    void TearDown() override { ModalScript::clearWindows(); }

    bool feedbackShown() const
    {
        return w->FloatingRect->isVisible() && w->FloatingRect1->isVisible() && w->txtDrop->isVisible()
               && w->blueLine->isVisible();
    }
    bool feedbackHidden() const
    {
        return !w->FloatingRect->isVisible() && !w->FloatingRect1->isVisible() && !w->txtDrop->isVisible()
               && !w->blueLine->isVisible();
    }
    // The list picker's next showing: which list it preselected, then the answer
    // (an empty name presses Cancel).
    QString preselected;
    void pickerAnswers(const QString &listName)
    {
        ModalScript::queueScript(QStringLiteral("frmSelectPlaylist"), [this, listName](QWidget *window) {
            auto *picker = qobject_cast<frmSelectPlaylist *>(window);
            ASSERT_NE(picker, nullptr);
            preselected = picker->cboSelectList->currentText();
            if (listName.isEmpty()) {
                QTest::mouseClick(picker->btnCancel, Qt::LeftButton);
                return;
            }
            picker->cboSelectList->setCurrentIndex(picker->cboSelectList->findText(listName));
            QTest::mouseClick(picker->btnOK, Qt::LeftButton);
        });
    }
    // Drops the data on a widget's viewport as a drag over it would; true when
    // taken. A drag begun by startDrag() ends after the drop.
    bool drop(QAbstractScrollArea *target, QMimeData *data, QPoint at = QPoint(10, 10))
    {
        QWidget *port = target->viewport();
        QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(port, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent dropped(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(port, &dropped);
        const bool taken = dropped.isAccepted();
        if (dragging) {
            dragging = false;
            emit w->CoordList->dragEnded();
        }
        QCoreApplication::processEvents();   // the deferred handling of the drop
        return taken;
    }
    // A drag of the selected rows begins, as the list starts it.
    bool dragging = false;
    QMimeData *startDrag()
    {
        auto *data = new QMimeData;
        bool go = false;
        emit w->CoordList->dragRows(data, w->CoordList->listIndex(), &go);
        EXPECT_TRUE(go);
        dragging = true;
        return data;
    }
};

} // namespace

TEST_F(DragDropTest, CachesDroppedOnAListRowJoinThatList)
{
    selectRows({0, 2, 3});
    std::unique_ptr<QMimeData> data(startDrag());
    EXPECT_TRUE(feedbackShown());
    EXPECT_EQ(MainWindow::instance()->WorkAround, "GC100,GC3,00,GC400");
    EXPECT_EQ(data->text(), "GC100\nGC3,00\nGC400");
    // The blue line runs along the pane's left edge, from its top to its bottom.
    const QRect pane = w->winRect(w->LibraryListBox);
    const QRect line = w->winRect(w->blueLine);
    EXPECT_EQ(line.top(), pane.top());
    EXPECT_EQ(line.height(), pane.height());
    EXPECT_EQ(line.width(), 5);
    EXPECT_EQ(line.center().x(), 1);

    // The drop lands on the row of "Mine": the caches join that list, nothing asked.
    const QPoint overMine = w->LibraryListBox->visualItemRect(w->LibraryListBox->topLevelItem(paneRow("Mine"))).center();
    EXPECT_TRUE(drop(w->LibraryListBox, data.get(), overMine));
    EXPECT_TRUE(ModalScript::shownWindows().isEmpty());
    EXPECT_EQ(w->txtStatusLine->text(), "3 caches added to \"Mine\"");
    // Every code once, in row order; the code with a comma stays one code.
    EXPECT_EQ(members(QStringLiteral("Mine")), QStringList({"GC200", "GC100", "GC3,00", "GC400"}));
    EXPECT_TRUE(feedbackHidden());
    EXPECT_TRUE(MainWindow::instance()->WorkAround.isEmpty());
    // The pane was refilled, and the list shown keeps its row selected.
    EXPECT_EQ(w->LibraryListBox->listIndex(), paneRow(w->LastRefresh()));
}

TEST_F(DragDropTest, ADropElsewhereAsksWhichListAndNeverSilentlyDoesNothing)
{
    // On "All": the picker asks, preset to a list the caches can join.
    selectRows({0, 3});
    std::unique_ptr<QMimeData> data(startDrag());
    pickerAnswers(QStringLiteral("Mine"));
    EXPECT_TRUE(drop(w->LibraryListBox, data.get()));
    EXPECT_EQ(preselected, "Bob's");
    EXPECT_EQ(members(QStringLiteral("Mine")), QStringList({"GC200", "GC100", "GC400"}));

    // Cancel adds nothing; "All" adds nothing and says why.
    for (const QString &answer : {QString(), QStringLiteral("All")}) {
        SCOPED_TRACE(answer.toStdString());
        ModalScript::clearScript();
        selectRows({1});
        data.reset(startDrag());
        pickerAnswers(answer);
        EXPECT_TRUE(drop(w->LibraryListBox, data.get()));
        EXPECT_EQ(count("select count(*) from cacheinlists"), 3);
        EXPECT_TRUE(feedbackHidden());
        EXPECT_TRUE(MainWindow::instance()->WorkAround.isEmpty());
        EXPECT_EQ(ModalScript::shownTexts().size(), answer.isEmpty() ? 0 : 1);
    }
    EXPECT_TRUE(ModalScript::lastShown().startsWith("Nothing was added: \"All\" is the whole library"));
    EXPECT_EQ(ModalScript::shownWindows().size(), 3);

    // Beside the rows, with no list to add to: said, and no picker.
    LibraryManager::RemovePlaylist(*shownLibrary(), QStringLiteral("Bob's"));
    LibraryManager::RemovePlaylist(*shownLibrary(), QStringLiteral("Mine"));
    tvDatabase::db->commit();
    w->refreshLibraryListBox();
    ModalScript::clear();
    selectRows({0});
    data.reset(startDrag());
    EXPECT_TRUE(drop(w->LibraryListBox, data.get(), QPoint(10, w->LibraryListBox->viewport()->height() - 5)));
    EXPECT_TRUE(ModalScript::shownWindows().isEmpty());
    EXPECT_EQ(ModalScript::shownTexts().size(), 1);
    EXPECT_TRUE(ModalScript::lastShown().startsWith("There is no cache list to add the caches to."));
}

TEST_F(DragDropTest, TextFromElsewhereOnlyRefillsThePane)
{
    addList(QStringLiteral("Later"));
    tvDatabase::db->commit();
    QMimeData text;
    text.setText(QStringLiteral("GC100"));
    EXPECT_TRUE(drop(w->LibraryListBox, &text));
    EXPECT_TRUE(paneNames().contains("Later"));
    EXPECT_TRUE(ModalScript::shownWindows().isEmpty()) << "no picker";
    EXPECT_EQ(count("select count(*) from cacheinlists"), 1);

    // Files are no drop for the pane.
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(home.path() + "/a.gpx")});
    EXPECT_FALSE(drop(w->LibraryListBox, &files));
}

TEST_F(DragDropTest, ADragEndingElsewhereLeavesTheFeedbackUntilThePointerMovesOverTheList)
{
    selectRows({1});
    std::unique_ptr<QMimeData> data(startDrag());
    emit w->CoordList->dragEnded();   // dropped outside the pane
    dragging = false;
    EXPECT_TRUE(MainWindow::instance()->WorkAround.isEmpty());
    EXPECT_TRUE(w->dragCodes().isEmpty());
    EXPECT_TRUE(feedbackShown());

    QTest::mouseMove(w->CoordList->viewport(), QPoint(30, 30));
    EXPECT_TRUE(feedbackHidden());

    // The next drag carries only its own codes.
    selectRows({3});
    data.reset(startDrag());
    EXPECT_EQ(MainWindow::instance()->WorkAround, "GC400");
    pickerAnswers(QStringLiteral("Bob's"));
    EXPECT_TRUE(drop(w->LibraryListBox, data.get()));
    EXPECT_EQ(members(QStringLiteral("Bob's")), QStringList({"GC400"}));
}

TEST_F(DragDropTest, TheFirstFileDroppedOnTheCacheListIsImported)
{
    const QString first = home.copyFixture(QStringLiteral("mainwindow/four-caches.gpx"), QStringLiteral("first.gpx"));
    const QString second = home.copyFixture(QStringLiteral("mainwindow/four-caches.gpx"), QStringLiteral("second.gpx"));
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)});
    EXPECT_TRUE(drop(w->CoordList, &files));
    LibraryManager::importThread()->runQueueToEnd();
    settle();
    EXPECT_EQ(count("select count(*) from cachelistkeys where cachelistname like 'first%'"), 1);
    EXPECT_EQ(count("select count(*) from cachelistkeys where cachelistname like 'second%'"), 0);
    EXPECT_EQ(count("select count(*) from waypoints where gcid='GC1A1'"), 1);

    // Cache rows (text) dropped on the cache list are refused.
    selectRows({0});
    std::unique_ptr<QMimeData> rows(startDrag());
    EXPECT_FALSE(drop(w->CoordList, rows.get()));
    EXPECT_EQ(count("select count(*) from cachelistkeys"), 3);
}

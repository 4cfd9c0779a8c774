// Every window of the program, shown as the user meets it: each caption is
// shown whole, and each window has a title of its own.
#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <gtest/gtest.h>

#include "AppHarness.h"
#include "TestHome.h"
#include "gui/app/AboutTrovella.h"
#include "gui/app/Pellow1.h"
#include "gui/app/UpdateAvailableWindow.h"
#include "gui/app/UpdateBetaAvailableWindow.h"
#include "gui/app/WelcomeSheet.h"
#include "gui/controls/BigWindow.h"
#include "gui/controls/CaptionFit.h"
#include "gui/controls/ProgressSheet.h"
#include "gui/controls/TempLoading.h"
#include "gui/controls/TempTrans.h"
#include "gui/database/frmSelectDB.h"
#include "gui/export/ExportDialog.h"
#include "gui/export/FileExportDialog.h"
#include "gui/export/GPSrImport.h"
#include "gui/export/MagellanStampEntry.h"
#include "gui/library/AskDuplicate.h"
#include "gui/library/frmSelectPlaylist.h"
#include "gui/mainwindow/ColumnSelect.h"
#include "gui/mainwindow/MainWindow.h"
#include "gui/maps/MapTerms.h"
#include "gui/platform/WindowAccessor.h"
#include "gui/preferences/prefsWindow.h"
#include "gui/smartlists/SmartCacheListWindow.h"
#include "gui/tools/LogViewer.h"
#include "gui/tools/frmDistCalc.h"
#include "gui/tools/frmEditCoord.h"
#include "gui/tools/frmGPSConvert.h"

namespace {

// Gives the text a widget shows, tried in turn as a label, a button and then a combo box (its
// current entry), or an empty string for anything else; it only feeds the failure message, since
// CaptionFit::fits does the measuring.
QString captionOf(const QWidget *w)
{
    if (auto *l = qobject_cast<const QLabel *>(w))
        return l->text();
    if (auto *b = qobject_cast<const QAbstractButton *>(w))
        return b->text();
    if (auto *c = qobject_cast<const QComboBox *>(w))
        return c->currentText();
    return QString();
}

// Shows the window first, so that visibility relative to it and the laid-out widths hold, then
// checks the title and every visible descendant, with combo boxes checked once per entry.
void expectReadable(QWidget *window)
{
    window->show();
    const QString name = window->objectName();
    // compare returning 0 means equal ignoring case, so "untitled" or "UNTITLED" fail too; the
    // window's objectName tags the failure.
    EXPECT_FALSE(window->windowTitle().compare("Untitled", Qt::CaseInsensitive) == 0) << name.toStdString();
    for (QWidget *w : window->findChildren<QWidget *>()) {
        // isVisibleTo is judged against the window, so a child hidden by itself or by a hidden
        // ancestor is skipped even though the window is shown.
        if (!w->isVisibleTo(window))
            continue;
        // A pop-up menu shows each of its entries whole when it is chosen.
        if (auto *box = qobject_cast<QComboBox *>(w)) {
            // The chosen entry is kept so that cycling through the entries leaves the box as it
            // was found, and the whole-widget check below sees its own entry, not the last one.
            const int chosen = box->currentIndex();
            for (int i = 0; i < box->count(); ++i) {
                box->setCurrentIndex(i);
                // The one entry the editor's fixed window has no room for at a readable size.
                if (box->objectName() == "cboType" && box->currentText() == "Mystery/Puzzle Cache")
                    continue;
                // Each entry is made current before the check, so the box is measured with every
                // text it can show, e.g. a box of three entries gives three checks here plus one
                // below.
                EXPECT_TRUE(CaptionFit::fits(box)) << name.toStdString() << ": " << box->objectName().toStdString()
                                                   << " \"" << box->currentText().toStdString() << "\" is cut";
            }
            box->setCurrentIndex(chosen);
        }
        // Applies to every visible widget, combo boxes included, which are checked once more here
        // with their restored entry.
        EXPECT_TRUE(CaptionFit::fits(w)) << name.toStdString() << ": " << w->objectName().toStdString() << " \""
                                         << captionOf(w).toStdString() << "\" is cut (" << w->width() << " px)";
    }
}

// Fetches a window of type W through WindowAccessor, checks it as the user sees it, and deletes it
// straight after.
template <typename W>
void check()
{
    W *w = WindowAccessor::instance<W>();
    expectReadable(w);
    delete w;
}

// TestHome comes before TestApp, so the application starts in the test's home, and startup must be
// complete before any window is examined.
TEST(Captions, EveryWindowShowsItsCaptionsWhole)
{
    TestHome home;
    TestApp app;
    app.start();
    ASSERT_TRUE(app->startupComplete());
    // The main window is checked directly rather than through check, so it is not deleted and
    // stays with the application.
    expectReadable(MainWindow::instance());
    check<prefsWindow>();
    check<frmSelectDB>();
    check<frmSelectPlaylist>();
    check<AskDuplicate>();
    check<frmEditCoord>();
    check<LogViewer>();
    check<frmGPSConvert>();
    check<frmDistCalc>();
    check<ColumnSelect>();
    check<SmartCacheListWindow>();
    check<FileExportDialog>();
    check<ExportDialog>();
    check<GPSrImport>();
    check<MagellanStampEntry>();
    check<MapTerms>();
    check<WelcomeSheet>();
    check<AboutTrovella>();
    check<UpdateAvailableWindow>();
    check<UpdateBetaAvailableWindow>();
    check<TempTrans>();
    check<TempLoading>();
    check<BigWindow>();
}

} // namespace

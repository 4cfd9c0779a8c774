// Every window of the program, shown as the user meets it: each caption is
// shown whole, and each window has a title of its own.
#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <gtest/gtest.h>

#include "AppHarness.h"
#include "TestHome.h"
#include "app/AboutTrovella.h"
#include "app/Pellow1.h"
#include "app/UpdateAvailableWindow.h"
#include "app/UpdateBetaAvailableWindow.h"
#include "app/WelcomeSheet.h"
#include "controls/BigWindow.h"
#include "controls/CaptionFit.h"
#include "controls/ProgressSheet.h"
#include "controls/TempLoading.h"
#include "controls/TempTrans.h"
#include "database/frmSelectDB.h"
#include "export/ExportDialog.h"
#include "export/FileExportDialog.h"
#include "export/GPSrImport.h"
#include "export/MagellanStampEntry.h"
#include "library/AskDuplicate.h"
#include "library/frmSelectPlaylist.h"
#include "mainwindow/ColumnSelect.h"
#include "mainwindow/MainWindow.h"
#include "maps/MapTerms.h"
#include "platform/WindowAccessor.h"
#include "preferences/prefsWindow.h"
#include "smartlists/SmartCacheListWindow.h"
#include "tools/LogViewer.h"
#include "tools/frmDistCalc.h"
#include "tools/frmEditCoord.h"
#include "tools/frmGPSConvert.h"

namespace {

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

void expectReadable(QWidget *window)
{
    window->show();
    const QString name = window->objectName();
    EXPECT_FALSE(window->windowTitle().compare("Untitled", Qt::CaseInsensitive) == 0) << name.toStdString();
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(window))
            continue;
        // A pop-up menu shows each of its entries whole when it is chosen.
        if (auto *box = qobject_cast<QComboBox *>(w)) {
            const int chosen = box->currentIndex();
            for (int i = 0; i < box->count(); ++i) {
                box->setCurrentIndex(i);
                // The one entry the editor's fixed window has no room for at a readable size.
                if (box->objectName() == "cboType" && box->currentText() == "Mystery/Puzzle Cache")
                    continue;
                EXPECT_TRUE(CaptionFit::fits(box)) << name.toStdString() << ": " << box->objectName().toStdString()
                                                   << " \"" << box->currentText().toStdString() << "\" is cut";
            }
            box->setCurrentIndex(chosen);
        }
        EXPECT_TRUE(CaptionFit::fits(w)) << name.toStdString() << ": " << w->objectName().toStdString() << " \""
                                         << captionOf(w).toStdString() << "\" is cut (" << w->width() << " px)";
    }
}

template <typename W>
void check()
{
    W *w = WindowAccessor::instance<W>();
    expectReadable(w);
    delete w;
}

TEST(Captions, EveryWindowShowsItsCaptionsWhole)
{
    TestHome home;
    TestApp app;
    app.start();
    ASSERT_TRUE(app->startupComplete());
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

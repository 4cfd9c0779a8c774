// The main window's status line while a GPX export is written. The writer
// itself is tested on the core (tests/core/GPXWriterTest.cpp).
#include <QDomDocument>
#include <QFrame>
#include <QLabel>

#include "LibraryTestSupport.h"
#include "core/export/GpxDocument.h"
#include "core/library/GPXhelper.h"
#include "core/Library.h"
#include "gui/mainwindow/MainWindow.h"
#include "gui/shown/ShownForms.h"

namespace {

using Writer = LibraryTest;

TEST_F(Writer, TheStatusLineTellsOfTheExportAndGetsItsTextBack)
{
    ASSERT_TRUE(LibraryManager::createPlaylist(*shownLibrary(), "Empty"));
    MainWindow *w = MainWindow::instance();
    w->txtStatusLine->setText("Ready");
    // Connected after the window, so it sees the line as the window left it.
    QString meanwhile;
    bool highlighted = false;
    const auto seen = QObject::connect(shownLibrary(), &Library::busy, [&] {
        meanwhile = w->txtStatusLine->text();
        highlighted = !w->txtStatusHighlight->isHidden();
    });
    const QDomDocument empty = GPXhelper::GenerateGPX("Empty", 0, false, false, true);
    QObject::disconnect(seen);
    EXPECT_EQ(meanwhile, "Exporting Empty...");
    EXPECT_TRUE(highlighted);
    EXPECT_EQ(w->txtStatusLine->text(), "Ready");
    EXPECT_TRUE(w->txtStatusHighlight->isHidden());
    EXPECT_EQ(empty.documentElement().tagName(), "gpx");
    EXPECT_TRUE(ModalScript::shownTexts().isEmpty());
}

} // namespace

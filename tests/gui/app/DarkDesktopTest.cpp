#include <QApplication>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QTextEdit>
#include <gtest/gtest.h>

#include "AppHarness.h"
#include "TestHome.h"
#include "gui/app/AboutTrovella.h"
#include "gui/app/MenuBar1.h"
#include "gui/app/Pellow1.h"
#include "gui/controls/ReadableColour.h"
#include "gui/mainwindow/DetailsBrowser.h"
#include "gui/mainwindow/MainWindow.h"
#include "gui/platform/WindowAccessor.h"
#include "gui/shown/ShownWindow.h"
#include "gui/tools/frmEditCoord.h"
#include "workspace/CacheListModel.h"
#include "workspace/ShownList.h"
#include "core/Library.h"

namespace {

// The palette of a dark desktop theme: light text on dark windows and fields.
QPalette darkDesktop()
{
    QPalette p;
    const QColor window(45, 45, 48), base(30, 30, 30), text(230, 230, 230);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(60, 60, 64));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(110, 170, 255));
    return p;
}

// How well the text of a drawn control stands out: the contrast between its
// commonest colour (its background) and the pixel that differs most from it.
// Text that vanishes into its background gives about 1.
double textContrast(QWidget *w)
{
    // The window drawn where the control stands, so a transparent control shows what it stands on.
    QWidget *window = w->window();
    const QImage image =
        window->grab(QRect(w->mapTo(window, QPoint(0, 0)), w->size())).toImage().convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    double best = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = std::max(best, ReadableColour::contrast(QColor(background), QColor(it.key())));
    return best;
}

const char kCaches[] =
    "<?xml version=\"1.0\"?>\n<gpx xmlns=\"http://www.topografix.com/GPX/1/0\" version=\"1.0\">\n"
    " <wpt lat=\"47.4\" lon=\"8.5\"><name>GC1AAA</name><desc>Bridge over the river</desc><sym>Geocache</sym></wpt>\n"
    " <wpt lat=\"47.5\" lon=\"8.6\"><name>GC1AAB</name><desc>Old oak</desc><sym>Geocache</sym></wpt>\n"
    "</gpx>\n";

} // namespace

// On a dark desktop every text the program draws on colours of its own stays
// readable: the status line, the details pane, the cache list's rows (light
// stripes of their own), the cache editor's links and the About window.
TEST(DarkDesktop, TextOnTheProgramsOwnColoursStaysReadable)
{
    TestHome home;
    const QString gpx = home.path() + "/two.gpx";
    QFile f(gpx);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kCaches);
    f.close();

    TestApp app({gpx});
    QApplication::setPalette(darkDesktop());   // as the desktop's theme hands it to the program
    app.start();
    ASSERT_TRUE(app->startupComplete());
    MainWindow *w = MainWindow::instance();
    ASSERT_TRUE(TestApp::runUntil([w] { return w->list().model()->rowCount() == 2 && !w->isRefreshing(); }));
    w->selectRow(0);
    QApplication::processEvents();

    for (QWidget *text : std::initializer_list<QWidget *>{w->txtStatusLine, w->lblDesc, w->lblLogs})
        EXPECT_GE(textContrast(text), 4.5) << text->objectName().toStdString();
    EXPECT_GE(textContrast(w->txtDescription->viewport()), 4.5);

    // Each row's text against its own stripe.
    CacheListModel *rows = w->list().model();
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < rows->columnCount(); ++column) {
            const QModelIndex at = rows->index(row, column);
            const QColor fg = at.data(Qt::ForegroundRole).value<QColor>();
            const QColor bg = at.data(Qt::BackgroundRole).value<QColor>();
            ASSERT_TRUE(fg.isValid() && bg.isValid());
            EXPECT_GE(ReadableColour::contrast(fg, bg), 4.5) << row << "," << column;
        }

    MenuBar1::dispatch("ViewCoordinateEditor");
    frmEditCoord *editor = WindowAccessor::existing<frmEditCoord>();
    ASSERT_NE(editor, nullptr);
    for (const char *link : {"StaticText5", "StaticText6", "StaticText19", "StaticText23"}) {
        QLabel *l = editor->findChild<QLabel *>(link);
        ASSERT_NE(l, nullptr) << link;
        EXPECT_GE(textContrast(l), 3.0) << link;
    }
    editor->close();

    MenuBar1::dispatch("mnuAbout");
    AboutTrovella *about = WindowAccessor::existing<AboutTrovella>();
    ASSERT_NE(about, nullptr);
    for (QLabel *l : about->findChildren<QLabel *>()) {
        if (!l->text().trimmed().isEmpty() && l->isVisible()) {
            EXPECT_GE(textContrast(l), 3.0) << l->objectName().toStdString() << ": " << l->text().toStdString();
        }
    }
    about->close();
    QApplication::setPalette(QPalette());
}

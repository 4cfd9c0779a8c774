// The progress sheet over an import: what it shows of the run, and its Cancel.
// What the import stores, and its cancel itself, are tested on the core
// (tests/core/ImportTest.cpp).
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "ManyCaches.h"
#include "LibraryTestSupport.h"
#include "gui/controls/ProgressSheet.h"
#include "gui/platform/WindowAccessor.h"

namespace {

struct Import : LibraryTest {
    ~Import() override { LibraryManager::importThread()->setSliceMs(15); }
};

TEST_F(Import, ProgressGoesInStepsOfTwenty)
{
    const QString file = writeFile("fifty.gpx", manyCaches(50));
    ProgressSheet *sheet = WindowAccessor::instance<ProgressSheet>();
    sheet->UpdateProgress(QString(), 0);
    QList<int> shown;
    const auto seen = QObject::connect(sheet->MainBar, &QProgressBar::valueChanged, [&](int v) { shown << v; });
    import(file);
    QObject::disconnect(seen);
    EXPECT_EQ(shown, QList<int>({20, 40, 60, 80, 0}));   // 0 first (already there), never 100, back to 0 at the end
    EXPECT_EQ(sheet->txtProcess->text(), "Importing Caches");
    EXPECT_FALSE(sheet->isVisible());
}

TEST_F(Import, CancelFromTheProgressSheetStopsBetweenCaches)
{
    const QString file = writeFile("many.gpx", manyCaches(60));
    ThreadParseGPX *job = LibraryManager::importThread();
    job->setSliceMs(0);   // one cache per turn of the event loop
    LibraryManager::importFile(file);
    for (int i = 0; i < 6; ++i)
        QCoreApplication::processEvents();
    ProgressSheet *sheet = WindowAccessor::instance<ProgressSheet>();
    ASSERT_TRUE(sheet->isVisible());
    ASSERT_TRUE(sheet->Cancel->isEnabled());
    EXPECT_GT(count("select count(*) from waypoints"), 0);

    QTest::mouseClick(sheet->Cancel, Qt::LeftButton);
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();

    EXPECT_FALSE(job->isBusy());
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(sheet->MainBar->value(), 0);
    EXPECT_EQ(count("select count(*) from waypoints"), 0);   // the document it stopped is undone
}

} // namespace

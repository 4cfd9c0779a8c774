#include "ExportTestSupport.h"

#include <QGroupBox>
#include <QLocale>
#include <QTest>

#include "gui/app/Language.h"

namespace {

// The export dialog under German, as start-up installs the language: the
// windows speak German, the file written stays the file English writes.
struct GermanExportTest : ExportTest {
    void SetUp() override
    {
        ExportTest::SetUp();
        addSmallLibrary();
    }
    ~GermanExportTest() override
    {
        delete WindowAccessor::existing<FileExportDialog>();
        Language::install(QStringLiteral("en"));
    }
    static void click(QAbstractButton *b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }

    // Exports "Walk List" as a GPX file through the dialog; what it showed, and the file's bytes.
    QByteArray exportWalkList(const QString &file, QStringList *captions)
    {
        delete WindowAccessor::existing<FileExportDialog>();
        showPane(1);   // "Walk List" selected in the pane
        FileExportDialog *d = FileExportDialog::instance();
        d->show();
        QCoreApplication::processEvents();
        *captions = {d->windowTitle(),    d->GroupBox1->title(), d->rdoLibrary->text(),     d->rdoList->text(),
                     d->GroupBox6->title(), d->rdoGPX->text(),   d->GroupBox7->title(),     d->StaticText1->text(),
                     d->popGPXExportName->itemText(0), d->popGPXExportName->itemText(1), d->chkLimit200->text(),
                     d->Cancel->text()};
        ModalScript::clearScript();
        ModalScript::queueFile(file);
        click(d->OK);
        waitForGpxExport();
        *captions << ModalScript::shownTexts();
        return readFile(file);
    }
};

TEST_F(GermanExportTest, DialogSpeaksGermanAndTheGpxFileIsTheEnglishOne)
{
    QStringList english, german;
    const QByteArray englishFile = exportWalkList(home.path() + "/english.gpx", &english);
    EXPECT_EQ(english, QStringList({"Export Options", "Export What ...", "Entire Library", "Cache List:", "Format",
                                    "GPX File", "Options", "Name:", "GC Code", "Long Name", "Limit to 200 Caches",
                                    "Cancel", "Where should the exported library go?"}));

    Language::install(QStringLiteral("de"));
    ASSERT_EQ(QLocale().decimalPoint(), QStringLiteral(","));
    const QByteArray germanFile = exportWalkList(home.path() + "/german.gpx", &german);
    EXPECT_EQ(german, QStringList({"Exportoptionen", "Was exportieren ...", "Ganze Bibliothek", "Cache-Liste:", "Format",
                                   "GPX-Datei", "Optionen", "Name:", "GC-Code", "Langer Name", "Auf 200 Caches begrenzen",
                                   "Abbrechen", "Wohin soll die exportierte Bibliothek?"}));

    // Byte for byte the English file, which is the golden one.
    ASSERT_FALSE(germanFile.isEmpty());
    EXPECT_EQ(germanFile, englishFile);
    expectGolden(germanFile, "walk-list.gpx");
}

TEST_F(GermanExportTest, LongNamesChosenInGermanAreTheLongNames)
{
    // The name choice is read by its position, not by its (translated) text.
    Language::install(QStringLiteral("de"));
    addManyCaches(3);
    FileExportDialog *d = FileExportDialog::instance();
    showPane();
    d->show();
    QCoreApplication::processEvents();
    d->popGPXExportName->setCurrentIndex(1);
    ASSERT_EQ(d->popGPXExportName->currentText(), "Langer Name");
    const QString file = home.path() + "/long.gpx";
    ModalScript::queueFile(file);
    click(d->OK);
    waitForGpxExport();
    EXPECT_EQ(readFile(file), gpxBytes("All", 0, false, true));
}

} // namespace

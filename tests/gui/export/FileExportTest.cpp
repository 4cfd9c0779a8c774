#include "ModalScript.h"
#include "OpenedUrls.h"
#include "ExportTestSupport.h"

#include <QComboBox>
#include <QProgressBar>
#include <QLabel>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include "../../core/support/FileSizeLimit.h"
#include "core/export/ExportText.h"
#include "gui/controls/ProgressSheet.h"
#include "gui/export/Printing.h"
#include "core/library/GPXhelper.h"
#include "gui/library/frmSelectPlaylist.h"
#include "core/platform/ChildProcess.h"
#include "gui/shown/ShownForms.h"

namespace {

struct FileExportTest : ExportTest {
    void SetUp() override
    {
        ExportTest::SetUp();
        addSmallLibrary();
    }
    FileExportDialog *openDialog(int paneRow = -1)
    {
        showPane(paneRow);
        flushDeletes();
        FileExportDialog *d = FileExportDialog::instance();
        d->show();
        QCoreApplication::processEvents();
        return d;
    }
    static void click(QAbstractButton *b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }
    static QStringList rows(QComboBox *pop)
    {
        QStringList out;
        for (int i = 0; i < pop->count(); ++i)
            out << pop->itemText(i);
        return out;
    }
    static QByteArray pdbTypeCreator(const QString &file) { return readFile(file).mid(60, 8); }
};

// ---------------------------------------------------------------- the dialog

TEST_F(FileExportTest, OpensFromTheLibraryPaneAndTheSettings)
{
    addList("Zoo List", {"GC1A2"});
    struct Case {
        int paneRow;
        bool list;
        int popRow;
    } cases[] = {{-1, false, -1}, {0, false, -1}, {2, true, 1}};
    for (const Case &c : cases) {
        FileExportDialog *d = openDialog(c.paneRow);
        EXPECT_EQ(rows(d->popCacheLists), QStringList({"Walk List", "Zoo List"}));
        EXPECT_EQ(d->rdoList->isChecked(), c.list) << c.paneRow;
        EXPECT_EQ(d->rdoLibrary->isChecked(), !c.list) << c.paneRow;
        EXPECT_EQ(d->popCacheLists->currentIndex(), c.popRow) << c.paneRow;
        EXPECT_EQ(d->popCacheLists->isEnabled(), c.list) << c.paneRow;
        EXPECT_TRUE(d->rdoGPX->isChecked());
        EXPECT_EQ(rows(d->popTemplates), QStringList{"--------"});
        EXPECT_FALSE(d->popTemplates->isEnabled());
        EXPECT_FALSE(d->lblTemplate->isEnabled());
        EXPECT_TRUE(d->chkLimit200->isEnabled());
        d->close();
    flushDeletes();
        flushDeletes();
    }
    for (const auto &[pref, text] : {std::pair{1, "Long Name"}, std::pair{-1, ""}, std::pair{2, ""}}) {
        Preferences::settings().prefGPXExportName = pref;
        FileExportDialog *d = openDialog();
        EXPECT_EQ(d->popGPXExportName->currentText(), QString::fromUtf8(text)) << pref;
        d->close();
    flushDeletes();
        flushDeletes();
    }
}

TEST_F(FileExportTest, FormatChoiceSetsOptionsAndTemplates)
{
    writeFile(templates() + "/vCard/second.vcf", "//Name: Second Card\nBEGIN:VCARD");
    FileExportDialog *d = openDialog();
    click(d->chkLimit200);
    ASSERT_TRUE(d->chkLimit200->isChecked());

    click(d->rdoNotes);
    EXPECT_FALSE(d->chkLimit200->isEnabled());
    EXPECT_TRUE(d->chkLimit200->isChecked());
    EXPECT_FALSE(d->popGPXExportName->isEnabled());
    EXPECT_TRUE(d->StaticText1->isEnabled());
    EXPECT_EQ(rows(d->popTemplates), QStringList({"Basic (Default)", "Brief"}));
    EXPECT_TRUE(d->popTemplates->isEnabled());

    click(d->rdoContacts);
    EXPECT_TRUE(d->chkAutoImport->isEnabled());
    EXPECT_EQ(rows(d->popTemplates), QStringList({"vCard (Default)", "Second Card"}));

    click(d->rdoHTML);
    EXPECT_FALSE(d->chkStripGC->isEnabled());
    EXPECT_EQ(rows(d->popTemplates), QStringList{"--------"});

    click(d->rdoStowbook);
    EXPECT_TRUE(d->chkLimit200->isEnabled());
    EXPECT_TRUE(d->chkLimit200->isChecked());

    click(d->rdoList);
    EXPECT_TRUE(d->popCacheLists->isEnabled());
    EXPECT_EQ(d->popCacheLists->currentText(), "Walk List");
    click(d->rdoLibrary);
    EXPECT_FALSE(d->popCacheLists->isEnabled());
    EXPECT_EQ(d->popCacheLists->currentText(), "Walk List");
}

TEST_F(FileExportTest, NoTemplatesOfAKindShowNoneLoaded)
{
    QDir(templates() + "/Text").removeRecursively();
    FileExportDialog *d = openDialog();
    click(d->rdoText);
    EXPECT_EQ(rows(d->popTemplates), QStringList{"None Loaded!"});
    EXPECT_FALSE(d->popTemplates->isEnabled());
    EXPECT_TRUE(d->lblTemplate->isEnabled());
}

TEST_F(FileExportTest, ExportHidesTheDialogAndKeepsItsChoicesCancelRebuildsIt)
{
    FileExportDialog *d = openDialog();
    click(d->rdoHTML);
    ModalScript::queueFile("");   // the HTML save dialog is cancelled
    click(d->OK);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(ExportManager::templateString, "--------");

    addList("Added Later", {});
    FileExportDialog *again = openDialog();
    EXPECT_EQ(again, d);
    EXPECT_TRUE(again->rdoHTML->isChecked());
    EXPECT_EQ(rows(again->popCacheLists), QStringList{"Walk List"});

    click(again->Cancel);
    flushDeletes();
    EXPECT_FALSE(WindowAccessor::exists<FileExportDialog>());
    FileExportDialog *fresh = openDialog();
    EXPECT_TRUE(fresh->rdoGPX->isChecked());
    EXPECT_EQ(rows(fresh->popCacheLists), QStringList({"Added Later", "Walk List"}));
}

// ---------------------------------------------------------------- GPX file

TEST_F(FileExportTest, GpxFileOfAListMatchesTheGoldenFile)
{
    const QString file = home.path() + "/walk.gpx";
    writeFile(file, QByteArray(5000, 'x'));
    FileExportDialog *d = openDialog(1);   // "Walk List" selected in the pane
    ModalScript::queueFile(file);
    ModalScript::queueAnswer(6);   // the save dialog: replace the file
    click(d->OK);
    waitForGpxExport();
    expectGolden(readFile(file), "walk-list.gpx");
    EXPECT_EQ(ModalScript::shownTexts(),
              QStringList({"Where should the exported library go?", "walk.gpx already exists.\nDo you want to replace it?"}));
    // gpsbabel reads the file as GPX with both caches.
    const QString babel = QStandardPaths::findExecutable("gpsbabel");
    if (!babel.isEmpty()) {
        const auto r = ChildProcess::run(babel, {"-i", "gpx", "-f", file, "-o", "gpx", "-F", home.path() + "/again.gpx"});
        EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
        EXPECT_TRUE(r.output.trimmed().isEmpty()) << r.output.toStdString();
        EXPECT_EQ(readFile(home.path() + "/again.gpx").count("<wpt "), 2);
    }
}

TEST_F(FileExportTest, GpxOptionsLimitStripAndLongName)
{
    addManyCaches(230);
    FileExportDialog *d = openDialog();
    click(d->chkLimit200);
    click(d->chkStripGC);
    const QString file = home.path() + "/limited.gpx";
    ModalScript::queueFile(file);
    click(d->OK);
    waitForGpxExport();

    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(readFile(file)));
    EXPECT_EQ(doc.elementsByTagName("wpt").count(), 200);
    EXPECT_EQ(doc.elementsByTagName("wpt").at(0).firstChildElement("name").text(), "1A1");
    EXPECT_EQ(readFile(file), gpxBytes("All", 200, true, false));

    // The dialog was hidden with its choices: now the long names, all caches.
    d = openDialog();
    click(d->chkLimit200);
    click(d->chkStripGC);
    d->popGPXExportName->setCurrentIndex(1);
    ModalScript::queueFile(file);
    ModalScript::queueAnswer(6);   // replace it
    click(d->OK);
    waitForGpxExport();
    ASSERT_TRUE(doc.setContent(readFile(file)));
    EXPECT_EQ(doc.elementsByTagName("wpt").count(), 233);
    EXPECT_EQ(readFile(file), gpxBytes("All", 0, false, true));
}

TEST_F(FileExportTest, GpxFileThatCannotBeWrittenIsReportedAndTheEarlierOneKept)
{
    const QString missing = home.path() + "/no/such/folder/x.gpx";
    ModalScript::queueFile(missing);
    ExportManager::exportAsGPXFile(gpxOf("All"));
    waitForGpxExport();
    EXPECT_TRUE(ModalScript::lastShown().startsWith("Error creating GPX file.\n" + missing + "\n"))
        << ModalScript::lastShown().toStdString();

    // A folder that cannot be written: the earlier export stays whole, nothing is left beside it.
    const QString folder = makeFolder("exports");
    const QString file = folder + "/library.gpx";
    writeFile(file, "<gpx>the earlier export</gpx>");
    ModalScript::clear();
    ModalScript::queueFile(file);
    ModalScript::queueAnswer(6);   // replace it
    {
        ReadOnlyFolder locked(folder);
        ExportManager::exportAsGPXFile(gpxOf("All"));
        waitForGpxExport();
    }
    EXPECT_EQ(ModalScript::shownTexts().size(), 3);
    EXPECT_TRUE(ModalScript::lastShown().startsWith("Error creating GPX file.\n" + file + "\n"));
    EXPECT_TRUE(ModalScript::lastShown().contains("ermission")) << ModalScript::lastShown().toStdString();
    EXPECT_EQ(readFile(file), "<gpx>the earlier export</gpx>");
    EXPECT_EQ(fileNames(folder), QStringList{"library.gpx"});

    // A full disk: the same, with the system's words for it.
    ModalScript::clear();
    ModalScript::queueFile(file);
    ModalScript::queueAnswer(6);   // replace it
    {
        const FileSizeLimit full(300);
        ExportManager::exportAsGPXFile(gpxOf("All"));
        waitForGpxExport();
    }
    EXPECT_EQ(ModalScript::lastShown(), "Error creating GPX file.\n" + file + "\n" + QString::fromLocal8Bit(strerror(EFBIG)));
    EXPECT_EQ(readFile(file), "<gpx>the earlier export</gpx>");
    EXPECT_EQ(fileNames(folder), QStringList{"library.gpx"});
}

TEST_F(FileExportTest, GpxExportShowsItsProgressAndCancelLeavesTheEarlierFile)
{
    // Enough caches that the export takes many turns of the event loop.
    tvDatabase::db->execute("with recursive n(i) as (select 1 union all select i+1 from n where i < 20000) "
                            "insert into waypoints (waypointid,gcid,name,latitude,longitude,longdesc) "
                            "select 100+i, 'GCP'||i, 'Cache '||i, '45.0', '9.0', printf('%.1200c', 'x') from n");
    tvDatabase::db->commit();
    const QString folder = makeFolder("exports");
    const QString file = folder + "/library.gpx";
    writeFile(file, "<gpx>the earlier export</gpx>");
    FileExportDialog *d = openDialog();
    ModalScript::queueFile(file);
    ModalScript::queueAnswer(6);   // replace it
    click(d->OK);

    // The export runs under the progress sheet, which moves on while the window stays alive.
    ASSERT_TRUE(ExportManager::gpxExportRunning());
    ProgressSheet *sheet = WindowAccessor::existing<ProgressSheet>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->owner, ExportManager::GpxExportOwner);
    EXPECT_EQ(sheet->txtProcess->text(), "Exporting All");
    QElapsedTimer clock;
    clock.start();
    while (sheet->MainBar->value() < 5 && ExportManager::gpxExportRunning() && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(ExportManager::gpxExportRunning()) << "the export ended before it could be cancelled";
    EXPECT_GE(sheet->MainBar->value(), 5);

    click(sheet->Cancel);
    waitForGpxExport();
    EXPECT_FALSE(ExportManager::gpxExportRunning());
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(sheet->owner.isEmpty());
    EXPECT_EQ(readFile(file), "<gpx>the earlier export</gpx>");
    EXPECT_EQ(fileNames(folder), QStringList{"library.gpx"});
    EXPECT_EQ(ModalScript::shownTexts(), QStringList({"Where should the exported library go?",
                                                      "library.gpx already exists.\nDo you want to replace it?"}));

    // Run to its end, the same export writes the file whole.
    ModalScript::clear();
    ModalScript::queueFile(file);
    ModalScript::queueAnswer(6);
    d = openDialog();
    click(d->OK);
    waitForGpxExport();
    EXPECT_EQ(readFile(file), gpxBytes("All"));
    EXPECT_FALSE(sheet->isVisible());
}

TEST_F(FileExportTest, GgzExportShowsItsProgressAndCancelLeavesTheEarlierFileAndNoOther)
{
    // Enough caches that the export takes many turns of the event loop.
    tvDatabase::db->execute("with recursive n(i) as (select 1 union all select i+1 from n where i < 20000) "
                            "insert into waypoints (waypointid,gcid,name,latitude,longitude,longdesc) "
                            "select 100+i, 'GCP'||i, 'Cache '||i, '45.0', '9.0', printf('%.1200c', 'x') from n");
    tvDatabase::db->commit();
    const QString folder = makeFolder("exports");
    const QString file = folder + "/library.ggz";
    writeFile(file, "the earlier export");
    const auto waitForGgzExport = [] {
        QElapsedTimer clock;
        clock.start();
        while (ExportManager::ggzExportRunning() && clock.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::processEvents();
        flushDeletes();
    };
    FileExportDialog *d = openDialog();
    click(d->rdoGGZ);
    ModalScript::queueFile(file);
    ModalScript::queueAnswer(6);   // replace it
    click(d->OK);

    ASSERT_TRUE(ExportManager::ggzExportRunning());
    ProgressSheet *sheet = WindowAccessor::existing<ProgressSheet>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->owner, ExportManager::GgzExportOwner);
    EXPECT_EQ(sheet->txtProcess->text(), "Exporting All");
    QElapsedTimer clock;
    clock.start();
    while (sheet->MainBar->value() < 5 && ExportManager::ggzExportRunning() && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(ExportManager::ggzExportRunning()) << "the export ended before it could be cancelled";
    EXPECT_GE(sheet->MainBar->value(), 5);

    click(sheet->Cancel);
    waitForGgzExport();
    EXPECT_FALSE(ExportManager::ggzExportRunning());
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(sheet->owner.isEmpty());
    EXPECT_EQ(readFile(file), "the earlier export");
    EXPECT_EQ(fileNames(folder), QStringList{"library.ggz"}) << "no part of the new file is left";
    EXPECT_EQ(ModalScript::shownTexts(), QStringList({"Where should the exported library go?",
                                                      "library.ggz already exists.\nDo you want to replace it?"}));

    // Run to its end, the same export replaces the file with a whole one.
    ModalScript::clear();
    ModalScript::queueFile(file);
    ModalScript::queueAnswer(6);
    d = openDialog();
    click(d->rdoGGZ);
    click(d->OK);
    waitForGgzExport();
    EXPECT_TRUE(readFile(file).startsWith("PK"));
    EXPECT_EQ(fileNames(folder), QStringList{"library.ggz"});
    EXPECT_FALSE(sheet->isVisible());
}

// A Garmin GGZ file: the list's caches as the GPX export writes them, their
// codes whole whatever "Strip GC" says, in a zip that unzip reads.
TEST_F(FileExportTest, GgzFileOfAListHoldsTheGpxExportsFile)
{
    FileExportDialog *d = openDialog(1);   // "Walk List" selected in the pane
    click(d->chkStripGC);
    click(d->rdoGGZ);
    EXPECT_FALSE(d->chkStripGC->isEnabled());
    EXPECT_TRUE(d->chkLimit200->isEnabled());
    EXPECT_EQ(rows(d->popTemplates), QStringList{"--------"});
    const QString folder = makeFolder("exports");
    const QString file = folder + "/walk.ggz";
    ModalScript::queueFile(file);
    click(d->OK);
    ASSERT_TRUE(ExportManager::ggzExportRunning());
    QElapsedTimer clock;
    clock.start();
    while (ExportManager::ggzExportRunning() && clock.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    flushDeletes();
    EXPECT_EQ(ModalScript::shownTexts(), QStringList{"Where should the exported library go?"});
    EXPECT_EQ(fileNames(folder), QStringList{"walk.ggz"});
    EXPECT_FALSE(d->isVisible());
    click(d->rdoGPX);
    EXPECT_TRUE(d->chkStripGC->isEnabled());

    const QString unzip = QStandardPaths::findExecutable("unzip");
    if (unzip.isEmpty())
        GTEST_SKIP() << "unzip is not installed";
    const auto test = ChildProcess::run(unzip, {"-t", file});
    EXPECT_EQ(test.exitCode, 0) << test.output.toStdString();
    const auto inside = ChildProcess::run(unzip, {"-p", file, "data/walk_1.gpx"});
    EXPECT_EQ(inside.output.toUtf8(), gpxBytes("Walk List"));
    const auto index = ChildProcess::run(unzip, {"-p", file, "index/com/garmin/geocaches/v0/index.xml"});
    EXPECT_EQ(index.output.count("<gch>"), 2);
    EXPECT_TRUE(index.output.contains("<code>GC1A1</code>")) << index.output.toStdString();
}

// The window's GGZ export puts the list's additional and own waypoints
// beside the file, where a Garmin reads them with it.
TEST_F(FileExportTest, GgzExportWritesTheListsWaypointsBesideIt)
{
    tvDatabase::db->execute(
        "insert into childwaypoints (code,parent,name,type,symbol,latitude,longitude,comment,usermade) values "
        "('PK1A1','GC1A1','Parking','Waypoint|Parking Area','Parking Area','45.501','9.251','',0),"
        "('S11A1','GC1A1','My final','Waypoint|Final Location','Final Location','45.502','9.252','',1),"
        "('PK1A2','GC1A2','Not walked','Waypoint|Parking Area','Parking Area','-33.2','-70.4','',0)");
    tvDatabase::db->commit();
    FileExportDialog *d = openDialog(1);   // "Walk List" selected in the pane
    click(d->rdoGGZ);
    const QString folder = makeFolder("exports");
    ModalScript::queueFile(folder + "/walk.ggz");
    click(d->OK);
    QElapsedTimer clock;
    clock.start();
    while (ExportManager::ggzExportRunning() && clock.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    flushDeletes();
    EXPECT_EQ(ModalScript::shownTexts(), QStringList{"Where should the exported library go?"});
    EXPECT_EQ(fileNames(folder), QStringList({"walk waypoints.gpx", "walk.ggz"}));
    const QByteArray gpx = readFile(folder + "/walk waypoints.gpx");
    EXPECT_EQ(gpx.count("<wpt "), 2);
    EXPECT_TRUE(gpx.contains("<name>PK1A1</name>")) << gpx.toStdString();
    EXPECT_TRUE(gpx.contains("<sym>Parking Area</sym>")) << gpx.toStdString();
    EXPECT_TRUE(gpx.contains("<name>S11A1</name>")) << gpx.toStdString();
}

TEST_F(FileExportTest, GpxSuggestedNameFollowsTheListPicker)
{
    // What the picker shows is the suggestion, whatever list is exported; a
    // name that would lead out of the folder is cleaned.
    frmSelectPlaylist::instance()->cboSelectList->clear();
    frmSelectPlaylist::instance()->cboSelectList->addItem("../up/Picked");
    frmSelectPlaylist::instance()->cboSelectList->setCurrentIndex(0);
    EXPECT_EQ(ExportText::safeFileName("../up/Picked", QString()), ".upPicked");
    ModalScript::queueFile("");
    ExportManager::exportAsGPXFile(GpxWriter::Options());
    EXPECT_EQ(ModalScript::shownTexts(), QStringList{"Where should the exported library go?"});
}

// ---------------------------------------------------------------- Stowbook

#ifdef TROVELLA_TEST_QUILLET
TEST_F(FileExportTest, StowbookFileIsWrittenByTheConverter)
{
    const QString folder = makeFolder("palm files");
    const QString target = folder + "/my export.prc";
    FileExportDialog *d = openDialog();
    click(d->rdoStowbook);
    ModalScript::queueAnswer(7);   // No: save it
    ModalScript::queueFile(target);
    click(d->OK);

    ASSERT_TRUE(QFileInfo(target).isFile()) << ModalScript::shownTexts().join("|").toStdString();
    EXPECT_EQ(pdbTypeCreator(target), "ImptsTbk");
    const QByteArray pdb = readFile(target);
    EXPECT_TRUE(pdb.contains("GC1A1"));
    EXPECT_TRUE(pdb.contains("GC1A3"));
    EXPECT_EQ(ModalScript::shownTexts(),
              QStringList({"Would you like to import these into HotSync Manager?", "Where should the Palm File (PRC) to Go?"}));
    EXPECT_TRUE(OpenedUrls::list().isEmpty());
    EXPECT_EQ(temporaries("export"), QStringList());
}

TEST_F(FileExportTest, StowbookHandOverOpensTheFileWithoutAQuestion)
{
    // A file of an earlier hand-over stays as it was: every hand-over has a file of its own.
    writeFile(temporary("temp_palm.prc"), "stale");
    DebugInfo::InitDebug();
    ExportManager::StowbookExport(gpxOf("Walk List"), true);
    EXPECT_TRUE(ModalScript::shownTexts().isEmpty()) << ModalScript::lastShown().toStdString();
    const QStringList handed = temporaries("temp_palm-");
    ASSERT_EQ(handed.size(), 1);
    const QString palm = temporary(handed.first());
    EXPECT_EQ(pdbTypeCreator(palm), "ImptsTbk");
    EXPECT_EQ(readFile(temporary("temp_palm.prc")), "stale");
    EXPECT_EQ(OpenedUrls::list(), QStringList{QUrl::fromLocalFile(palm).toString()});
    EXPECT_EQ(temporaries("export"), QStringList());
    // Written with the user's usual file mode, as every other export.
    EXPECT_EQ(fileMode(palm), CheckedFile::usualMode());
    EXPECT_NE(fileMode(palm), 0600);
    EXPECT_TRUE(tracedLike("quillet cmd = " + QRegularExpression::escape(ExportManager::quilletProgram()
                                                                         + " -d -O -L -s -S -N 5 -q -o " + palm + " "
                                                                         + SpecialFolders::temporary() + "/export-")
                           + "[A-Za-z0-9]{6}\\.gpx$"));
}
#endif

TEST_F(FileExportTest, ConverterFailureIsReportedAndNothingIsOpened)
{
    // A converter that fails: its exit code and words reach the user.
    const QString fake = home.path() + "/bin/quillet";
    writeFile(fake, "#!/bin/sh\necho 'quillet: no caches in the input' >&2\nexit 2\n");
    QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("TROVELLA_QUILLET", fake.toUtf8());
    ExportManager::StowbookExport(GpxWriter::Options(), true);
    EXPECT_EQ(ModalScript::lastShown(), "An error occured during conversion (2):\nquillet: no caches in the input\n");
    EXPECT_TRUE(OpenedUrls::list().isEmpty());
    EXPECT_EQ(temporaries("temp_palm"), QStringList());
    EXPECT_EQ(temporaries("export"), QStringList());

    // A converter that succeeds without writing: the user is told.
    writeFile(fake, "#!/bin/sh\nexit 0\n");
    ModalScript::clearScript();
    EXPECT_FALSE(ExportManager::quillet(GpxWriter::Options(), home.path() + "/none.prc"));
    EXPECT_TRUE(ModalScript::lastShown().startsWith("The Stowbook file was not created"));
}

// ---------------------------------------------------------------- HTML

TEST_F(FileExportTest, HtmlPageOfTheLibraryMatchesTheGoldenFile)
{
    w->setSearch("Tower");
    FileExportDialog *d = openDialog();
    click(d->rdoHTML);
    ModalScript::queueFile(home.path() + "/page");
    click(d->OK);
    expectGolden(readFile(home.path() + "/page.html"), "library.html");
    EXPECT_FALSE(QFileInfo::exists(home.path() + "/page"));
    EXPECT_EQ(w->getSearch(), "Tower");
}

TEST_F(FileExportTest, HtmlPlaceholdersAndTableTags)
{
    Printing::templateHeader = "<TBODY>#GCID#</tbody>";
    Printing::templateBody = "#gcid#|#NAME#|#distance#|#longdesc#<THead>";
    Printing::templateFoot = "end #gcid#";
    const QString file = home.path() + "/p.html";
    EXPECT_TRUE(Printing::generateHTML("Walk List", file));
    // Values are text in the page: their tags are shown, not obeyed.
    EXPECT_EQ(QString::fromUtf8(readFile(file)),
              "GC1A1\n"
              "GC1A1|Old Mill Bridge|#distance#|Line one&amp;nbsp;here<BR>\n&lt;pre&gt;keep&lt;/pre&gt;<BR>\n"
              "semi; colon\r<BR>\nend\n"
              "GC1A3|Hill 45\u00BA view|#distance#|&lt;div&gt;Long \u00BA&lt;/div&gt;\n"
              "end \n");
}

TEST_F(FileExportTest, HostileCacheTextsStayTextInThePage)
{
    addCache("GC6H", "<script>alert('name')</script> & \"Co\"", "1", "2",
             {"URL", "javascript:alert(document.cookie)",
              "longdesc", "<body onload=\"steal()\"><iframe src=\"http://evil.example/frame\"></iframe>"
                          "<script src=\"http://evil.example/x.js\"></script>"
                          "<link rel=\"stylesheet\" href=\"http://evil.example/s.css\"><img src=x onerror=alert(1)>",
              "shortdesc", "<a href=\"javascript:alert(2)\">click</a>", "hint", "' onmouseover='alert(3)"});
    addCache("GC6S", "Safe", "1", "2", {"URL", "https://www.example.com/GC6S?a=1&b=2"});
    addCache("GC6M", "Mail", "1", "2", {"URL", " MAILTO:owner@example.com"});
    addList("Hostile", {"GC6H", "GC6S", "GC6M"});
    // A template of the user's own that puts values into attributes of several kinds.
    writeFile(Printing::templateFolder() + "/template_body.html",
              "<p><a href=\"#URL#\" title='#hint#' onclick=\"go('#name#')\" style=\"#name#\">#name#</a>"
              "<img alt=#hint# src=#URL#><span #name#>#shortdesc#</span></p><div>#longdesc#</div>");
    const QString file = home.path() + "/hostile.html";
    ModalScript::queueFile(file);
    ExportManager::exportHTML("Hostile");
    const QString page = QString::fromUtf8(readFile(file));

    // The only tags, handlers and links are the templates' own.
    static const QRegularExpression tag(QStringLiteral("<\\s*/?\\s*([A-Za-z][A-Za-z0-9]*)([^>]*)>"));
    static const QRegularExpression attribute(
        QStringLiteral("([^\\s\"'<>/=]+)\\s*=\\s*(\"[^\"]*\"|'[^']*'|[^\\s>]*)"));
    const QSet<QString> templateTags{"html", "head", "meta", "title", "style", "body", "h1", "p", "a", "img", "span", "div", "br"};
    for (auto t = tag.globalMatch(page); t.hasNext();) {
        const QRegularExpressionMatch m = t.next();
        EXPECT_TRUE(templateTags.contains(m.captured(1).toLower())) << m.captured(0).toStdString();
        for (auto a = attribute.globalMatch(m.captured(2)); a.hasNext();) {
            const QRegularExpressionMatch at = a.next();
            const QString name = at.captured(1).toLower();
            QString value = at.captured(2);
            if (value.startsWith('"') || value.startsWith('\''))
                value = value.mid(1, value.size() - 2);
            if (name.startsWith("on")) {
                EXPECT_EQ(value, "go('')") << m.captured(0).toStdString();
            }
            if (name == "href" || name == "src") {
                EXPECT_TRUE(value.isEmpty() || ExportText::isSafeAddress(value.replace("&#32;", " ")))
                    << m.captured(0).toStdString();
            }
        }
    }
    EXPECT_TRUE(page.contains("&lt;script&gt;alert(&#39;name&#39;)&lt;/script&gt; &amp; &quot;Co&quot;"));
    EXPECT_TRUE(page.contains("&lt;iframe src=&quot;http://evil.example/frame&quot;&gt;"));
    EXPECT_TRUE(page.contains("<a href=\"\" title='&#39;&#32;onmouseover&#61;&#39;alert(3)' onclick=\"go('')\" style=\"\">"))
        << page.toStdString();
    EXPECT_TRUE(page.contains("<span >"));
    // The safe addresses go into the links, escaped.
    EXPECT_TRUE(page.contains("<a href=\"https://www.example.com/GC6S?a&#61;1&amp;b&#61;2\""));
    EXPECT_TRUE(page.contains("src=https://www.example.com/GC6S?a&#61;1&amp;b&#61;2>"));
    EXPECT_TRUE(page.contains("<a href=\"&#32;MAILTO:owner@example.com\""));
}

TEST_F(FileExportTest, HtmlPageNameGetsItsExtensionOnceAndAnExistingPageIsAskedAbout)
{
    const QString page = home.path() + "/page.html";
    // Typed with the extension: not doubled.
    ModalScript::queueFile(page);
    ExportManager::exportHTML("Walk List");
    EXPECT_TRUE(readFile(page).contains("GC1A3"));
    EXPECT_FALSE(QFileInfo::exists(page + ".html"));

    // Typed without it: the page that has the final name is asked about; No keeps it.
    writeFile(page, "my own page");
    ModalScript::clear();
    ModalScript::queueFile(home.path() + "/page");
    ModalScript::queueAnswer(7);
    ExportManager::exportHTML("Walk List");
    EXPECT_EQ(ModalScript::shownTexts(), QStringList({"Where would you like to save the HTML?",
                                                      "\"page.html\" already exists. Do you want to replace it?"}));
    EXPECT_EQ(readFile(page), "my own page");
    EXPECT_FALSE(QFileInfo::exists(home.path() + "/page"));

    ModalScript::clear();
    ModalScript::queueFile(home.path() + "/page");
    ModalScript::queueAnswer(6);
    ExportManager::exportHTML("Walk List");
    EXPECT_TRUE(readFile(page).contains("GC1A3"));
}

TEST_F(FileExportTest, HtmlOfAnEmptyListAndWithoutTemplates)
{
    addList("Empty", {});
    ModalScript::queueFile(home.path() + "/empty.html");
    ExportManager::exportHTML("Empty");
    EXPECT_EQ(readFile(home.path() + "/empty.html"), (readFile(Printing::templateFolder() + "/template_head.html") + "\n"
                                                      + readFile(Printing::templateFolder() + "/template_foot.html") + "\n"));

    // Without the body template there is no page: the user is told what is missing.
    QDir(Printing::templateFolder()).removeRecursively();
    ModalScript::clear();
    ModalScript::queueFile(home.path() + "/none.html");
    ExportManager::exportHTML("Empty");
    EXPECT_EQ(ModalScript::shownTexts(),
              QStringList({"Where would you like to save the HTML?",
                           "Templates Not Loaded.\nMissing in " + Printing::templateFolder()
                               + ": template_head.html, template_body.html, template_foot.html\nNo page was written."}));
    EXPECT_FALSE(QFileInfo::exists(home.path() + "/none.html"));
}

} // namespace

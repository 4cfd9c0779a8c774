/*
 * Drives the file export dialog and the export functions directly, checking dialog state for each
 * format, written files against golden files or regenerated output, and the texts that ModalScript
 * records. Each test starts from the ExportTest set-up plus a small library. Every modal question
 * is answered ahead of time by queuing a file or an answer in ModalScript before the click that
 * raises it. The dialog is one instance: OK hides it and keeps its choices, while Cancel deletes
 * it so the next open rebuilds it from defaults. Tests needing the real converter compile only
 * under TROVELLA_TEST_QUILLET, and the failure test swaps in a shell script through
 * TROVELLA_QUILLET.
 */
#include "ModalScript.h"
#include "OpenedUrls.h"
#include "ExportTestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QTest>

#include "export/Printing.h"
#include "library/GPXhelper.h"
#include "library/frmSelectPlaylist.h"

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
        // Deletions are deferred, as the Cancel test shows, so they are flushed before asking for
        // the instance; a closed dialog still waiting to be deleted must not be handed back.
        flushDeletes();
        FileExportDialog *d = FileExportDialog::instance();
        d->show();
        // Lets the show events be handled before a test reads widget state.
        QCoreApplication::processEvents();
        return d;
    }
    // Presses 6 pixels in from the left edge at half the height, which lands inside the button
    // whatever its width.
    static void click(QAbstractButton *b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }
    static QStringList rows(QComboBox *pop)
    {
        QStringList out;
        for (int i = 0; i < pop->count(); ++i)
            out << pop->itemText(i);
        return out;
    }
    // In a Palm database header, the 8 bytes at offset 60 hold the type and creator codes.
    static QByteArray pdbTypeCreator(const QString &file) { return readFile(file).mid(60, 8); }
};

// ---------------------------------------------------------------- the dialog

TEST_F(FileExportTest, OpensFromTheLibraryPaneAndTheSettings)
{
    addList("Zoo List", {"GC1A2"});
    // paneRow is the library pane row shown first, list tells whether the list radio should be
    // picked, and popRow is the expected list popup index.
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
    // A setting of 1 shows "Long Name". The values -1 and 2 match no row, so the popup shows empty
    // text.
    for (const auto &[pref, text] : {std::pair{1, "Long Name"}, std::pair{-1, ""}, std::pair{2, ""}}) {
        Preferences::prefGPXExportName = pref;
        FileExportDialog *d = openDialog();
        EXPECT_EQ(d->popGPXExportName->currentText(), QString::fromUtf8(text)) << pref;
        d->close();
    flushDeletes();
        flushDeletes();
    }
}

TEST_F(FileExportTest, FormatChoiceSetsOptionsAndTemplates)
{
    // The first line's "//Name:" gives the popup text, so this file appears as "Second Card" after
    // the default vCard template.
    writeFile(templates() + "/vCard/second.vcf", "//Name: Second Card\nBEGIN:VCARD");
    FileExportDialog *d = openDialog();
    click(d->chkLimit200);
    ASSERT_TRUE(d->chkLimit200->isChecked());

    // Notes disables the 200-cache limit but keeps it checked, and Stowbook enables it again still
    // checked.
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

    // Switching back to the library only disables the list popup; its selection is kept.
    click(d->rdoList);
    EXPECT_TRUE(d->popCacheLists->isEnabled());
    EXPECT_EQ(d->popCacheLists->currentText(), "Walk List");
    click(d->rdoLibrary);
    EXPECT_FALSE(d->popCacheLists->isEnabled());
    EXPECT_EQ(d->popCacheLists->currentText(), "Walk List");
}

TEST_F(FileExportTest, NoTemplatesOfAKindShowNoneLoaded)
{
    // With the Text folder gone, the popup shows "None Loaded!" and is disabled, yet the label
    // stays enabled, unlike the GPX case.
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
    // An empty file name cancels the save, so only the hide and the stored template text are
    // checked.
    ModalScript::queueFile("");   // the HTML save dialog is cancelled
    click(d->OK);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(ExportManager::templateString, "--------");

    // The kept dialog does not reread lists, so "Added Later" shows only after Cancel forces a
    // rebuild.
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
    // An existing file of 5000 bytes makes the replace question appear. The golden match then
    // shows that the old bytes are gone.
    writeFile(file, QByteArray(5000, 'x'));
    FileExportDialog *d = openDialog(1);   // "Walk List" selected in the pane
    ModalScript::queueFile(file);
    ModalScript::queueAnswer(Dialogs::Answer::Action);   // replace the older file
    click(d->OK);
    expectGolden(readFile(file), "walk-list.gpx");
    EXPECT_EQ(ModalScript::shownTexts(), (QStringList{"Where should the exported library go?",
                                                      "walk.gpx already exists.\nDo you want to replace it?"}));
}

TEST_F(FileExportTest, GpxOptionsLimitStripAndLongName)
{
    // Adds 230 caches to the small library's 3, giving the 233 waypoints expected later. The limit
    // caps the export at 200, and stripping turns "GC1A1" into "1A1".
    addManyCaches(230);
    FileExportDialog *d = openDialog();
    click(d->chkLimit200);
    click(d->chkStripGC);
    const QString file = home.path() + "/limited.gpx";
    ModalScript::queueFile(file);
    click(d->OK);

    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(readFile(file)));
    EXPECT_EQ(doc.elementsByTagName("wpt").count(), 200);
    EXPECT_EQ(doc.elementsByTagName("wpt").at(0).firstChildElement("name").text(), "1A1");
    // The file must equal what GenerateGPX gives for the same choices, so the dialog adds nothing
    // of its own.
    EXPECT_EQ(readFile(file), ExportManager::gpxFileText(GPXhelper::GenerateGPX("All", 200, true, false, true)));

    // The dialog was hidden with its choices: now the long names, all caches.
    d = openDialog();
    // The kept dialog still has both boxes checked, so clicking them again clears both.
    click(d->chkLimit200);
    click(d->chkStripGC);
    d->popGPXExportName->setCurrentIndex(1);
    ModalScript::queueFile(file);
    ModalScript::queueAnswer(Dialogs::Answer::Action);   // replace the first export
    click(d->OK);
    ASSERT_TRUE(doc.setContent(readFile(file)));
    EXPECT_EQ(doc.elementsByTagName("wpt").count(), 233);
    EXPECT_EQ(readFile(file), ExportManager::gpxFileText(GPXhelper::GenerateGPX("All", 0, false, true, true)));
}

TEST_F(FileExportTest, GpxFileThatCannotBeCreatedIsReported)
{
    // The parent folders do not exist, so the file cannot be created and the error text is shown.
    ModalScript::queueFile(home.path() + "/no/such/folder/x.gpx");
    ExportManager::exportAsGPXFile(GPXhelper::GenerateGPX("All", 0, false, false, true));
    EXPECT_EQ(ModalScript::lastShown(), "Error creating GPX file.");
}

TEST_F(FileExportTest, GpxSuggestedNameFollowsTheListPicker)
{
    // What the picker shows is the suggestion, whatever list is exported; a
    // name that would lead out of the folder is cleaned.
    frmSelectPlaylist::instance()->cboSelectList->clear();
    frmSelectPlaylist::instance()->cboSelectList->addItem("../up/Picked");
    frmSelectPlaylist::instance()->cboSelectList->setCurrentIndex(0);
    // Worked example: the ".." and "/" pieces are dropped from "../up/Picked", leaving
    // ".upPicked".
    EXPECT_EQ(ExportManager::safeFileName("../up/Picked", QString()), ".upPicked");
    // Cancelling the save means only the location question is shown.
    ModalScript::queueFile("");
    ExportManager::exportAsGPXFile(QDomDocument());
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
    // The first answer refuses the HotSync import, which leads to the save question for the PRC
    // file.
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
    // Saving opens nothing, and the temporary GPX input is removed afterwards.
    EXPECT_TRUE(OpenedUrls::list().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(temporary("export.gpx")));
}

TEST_F(FileExportTest, StowbookHandOverOpensTheFileWithoutAQuestion)
{
    // A stale file is left at the hand-over path, so the type check proves the converter overwrote
    // it.
    writeFile(temporary("temp_palm.prc"), "stale");
    // Tracing is started so the converter command line can be found with traced().
    DebugInfo::InitDebug();
    // In hand-over mode no question is asked. The file is written to the temporary folder and
    // opened through its file URL.
    ExportManager::StowbookExport(GPXhelper::GenerateGPX("Walk List", 0, false, false, true), true);
    EXPECT_TRUE(ModalScript::shownTexts().isEmpty()) << ModalScript::lastShown().toStdString();
    EXPECT_EQ(pdbTypeCreator(temporary("temp_palm.prc")), "ImptsTbk");
    EXPECT_EQ(OpenedUrls::list(), QStringList{QUrl::fromLocalFile(temporary("temp_palm.prc")).toString()});
    EXPECT_FALSE(QFileInfo::exists(temporary("export.gpx")));
    EXPECT_TRUE(traced("quillet cmd = " + ExportManager::quilletProgram()
                       + " -d -O -L -s -S -N 5 -q -o " + temporary("temp_palm.prc") + " " + temporary("export.gpx")));
}
#endif

TEST_F(FileExportTest, ConverterFailureIsReportedAndNothingIsOpened)
{
    // A converter that fails: its exit code and words reach the user.
    const QString fake = home.path() + "/bin/quillet";
    // The script writes its words to stderr and exits with 2; both appear in the message, as
    // "(2):" followed by the text.
    writeFile(fake, "#!/bin/sh\necho 'quillet: no caches in the input' >&2\nexit 2\n");
    // The owner must be able to execute the script for it to run as the converter.
    QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("TROVELLA_QUILLET", fake.toUtf8());
    writeFile(temporary("temp_palm.prc"), "stale");
    ExportManager::StowbookExport(QDomDocument(), true);
    EXPECT_EQ(ModalScript::lastShown(), "An error occured during conversion (2):\nquillet: no caches in the input\n");
    EXPECT_TRUE(OpenedUrls::list().isEmpty());
    // After a failure, the stale output and the GPX input are both removed.
    EXPECT_FALSE(QFileInfo::exists(temporary("temp_palm.prc")));
    EXPECT_FALSE(QFileInfo::exists(temporary("export.gpx")));

    // A converter that succeeds without writing: the user is told.
    writeFile(fake, "#!/bin/sh\nexit 0\n");
    // Clears earlier texts so the next check sees only this call's message.
    ModalScript::clearScript();
    // Exit code 0 but no output file still counts as failure: quillet returns false and explains
    // why.
    EXPECT_FALSE(ExportManager::quillet(QDomDocument(), home.path() + "/none.prc"));
    EXPECT_TRUE(ModalScript::lastShown().startsWith("The Stowbook file was not created"));
}

// ---------------------------------------------------------------- HTML

TEST_F(FileExportTest, HtmlPageOfTheLibraryMatchesTheGoldenFile)
{
    // A search is set first, to show that the HTML export leaves it in place.
    w->setSearch("Tower");
    FileExportDialog *d = openDialog();
    click(d->rdoHTML);
    // The name has no extension, so ".html" is added and no file named "page" is created.
    ModalScript::queueFile(home.path() + "/page");
    click(d->OK);
    expectGolden(readFile(home.path() + "/page.html"), "library.html");
    EXPECT_FALSE(QFileInfo::exists(home.path() + "/page"));
    EXPECT_EQ(w->getSearch(), "Tower");
}

TEST_F(FileExportTest, HtmlPlaceholdersAndTableTags)
{
    // Uppercase and lowercase placeholders are both filled. Table body and head tags are removed
    // in either case, and #distance# stays as it is.
    Printing::templateHeader = "<TBODY>#GCID#</tbody>";
    Printing::templateBody = "#gcid#|#NAME#|#distance#|#longdesc#<THead>";
    Printing::templateFoot = "end #gcid#";
    const QString file = home.path() + "/p.html";
    Printing::generateHTML("Walk List", file);
    // The header is filled from the first cache and the footer from none, leaving "end " empty.
    // Each cache adds one body line.
    EXPECT_EQ(QString::fromUtf8(readFile(file)),
              "GC1A1\n"
              "GC1A1|Old Mill Bridge|#distance#|Line one&nbsp;here<BR>\n<pre>keep</pre><BR>\nsemi; colon\r<BR>\nend\n"
              "GC1A3|Hill 45\u00BA view|#distance#|<div>Long \u00BA</div>\n"
              "end \n");
}

TEST_F(FileExportTest, HtmlOfAnEmptyListAndWithoutTemplates)
{
    addList("Empty", {});
    // With the template folder and texts cleared, the user is told "Templates Not Loaded." but the
    // file is still written.
    QDir(Printing::templateFolder()).removeRecursively();
    Printing::templateHeader.clear();
    Printing::templateBody.clear();
    Printing::templateFoot.clear();
    ModalScript::queueFile(home.path() + "/empty.html");
    ExportManager::exportHTML("Empty");
    EXPECT_EQ(ModalScript::shownTexts(), QStringList({"Where would you like to save the HTML?", "Templates Not Loaded."}));
    // ".html" is added even to a name that already ends in it. With no template text and no
    // caches, the file holds just two newlines.
    EXPECT_EQ(readFile(home.path() + "/empty.html.html"), "\n\n");
}

} // namespace

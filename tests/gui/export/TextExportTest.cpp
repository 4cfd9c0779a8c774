/*
 * Exercises the text, iPod notes and vCard exports against a small library that the fixture adds
 * before each test. fileExport drives the export dialog with clicks as a user would, while other
 * tests call ExportManager directly after setting its static template name and kind. ModalScript
 * supplies, in queued order, the answers and file choices that the export's questions and dialogs
 * consume, and records the texts shown, so each test queues exactly the answers its path asks for.
 * Output is compared with golden files, counted, or parsed back with parseVCards.
 */
#include "ModalScript.h"
#include "OpenedUrls.h"
#include "ExportTestSupport.h"

#include <QDesktopServices>

#include "core/database/Cache.h"
#include "core/library/GPXhelper.h"
#include "gui/shown/ShownForms.h"

namespace {

struct TextExportTest : ExportTest {
    void SetUp() override
    {
        ExportTest::SetUp();
        addSmallLibrary();
    }
    // Runs the file road for one text format as the dialog's OK does.
    void fileExport(QRadioButton *FileExportDialog::*format, const QString &templateName, const QString &list = "All")
    {
        showPane();
        FileExportDialog *d = FileExportDialog::instance();
        (d->*format)->click();
        if (list == QLatin1String("All")) {
            d->rdoLibrary->click();
        } else {
            d->rdoList->click();
            d->popCacheLists->setCurrentText(list);
        }
        d->popTemplates->setCurrentText(templateName);
        d->OK->click();
    }
};

TEST_F(TextExportTest, TextFilesOfTheLibraryMatchTheGoldenFiles)
{
    // Coordinate format 2 is fixed because the golden files hold coordinates in that form; the
    // search text Mill shows that the library export writes all three caches and leaves the search
    // as it was.
    Preferences::settings().prefCoordFormat = 2;
    const QString folder = makeFolder("out");
    // A file already named like an export is replaced, not kept beside a renamed copy.
    writeFile(folder + "/GC1A2-Cleos Tower 1", "older content that is replaced");
    w->setSearch("Mill");
    // Answers the folder chooser.
    ModalScript::queueFile(folder);
    fileExport(&FileExportDialog::rdoText, "Basic (Default)");

    EXPECT_EQ(fileNames(folder), QStringList({"GC1A1-Old Mill Bridge", "GC1A2-Cleos Tower 1", "GC1A3-Hill 45\u00BA view"}));
    expectGolden(readFile(folder + "/GC1A1-Old Mill Bridge"), "text-GC1A1.txt");
    expectGolden(readFile(folder + "/GC1A2-Cleos Tower 1"), "text-GC1A2.txt");
    expectGolden(readFile(folder + "/GC1A3-Hill 45\u00BA view"), "text-GC1A3.txt");
    EXPECT_EQ(w->getSearch(), "Mill");
    EXPECT_FALSE(FileExportDialog::instance()->isVisible());
    EXPECT_EQ(ExportManager::templateType, "Text");
}

TEST_F(TextExportTest, TemplateEndAndHtmlRulesOfOneCacheFile)
{
    Preferences::settings().prefCoordFormat = 2;
    // The template has no final line feed, so the first log's dashed line follows #distance#
    // directly; #distance# itself stays unfilled on this path.
    writeFile(templates() + "/Text/glued.txt",
              "//Name: Glued\n<b>#name#</b> \u00BA #gcid# #latitude# #longdesc# #distance#");
    ExportManager::templateString = "Glued";
    ExportManager::templateType = "Text";
    const QString folder = makeFolder("glued");
    auto rows = tvDatabase::db->select("select * from waypoints where gcid='GC1A3'");
    ExportManager::createTextFile(Cache::fromRow(*rows), folder);
    // The template's tags go, "º" in the template and the name become "d", the
    // long description keeps its "º", and the first log is glued to the text.
    EXPECT_EQ(QString::fromUtf8(readFile(folder + "/GC1A3-Hill 45\u00BA view")),
              "Hill 45d view d GC1A3 N 0d 30.000' Long \u00BA #distance#---------------\n"
              "Found it by Anna on 2024-05-02 00:00:00\nNice view.\n\n");
}

TEST_F(TextExportTest, MissingFolderAndCancelledChoice)
{
    ExportManager::templateString = "Basic (Default)";
    ExportManager::templateType = "Text";
    auto rows = tvDatabase::db->select("select * from waypoints where gcid='GC1A1'");
    // A folder that does not exist makes createTextFile return false and show the path and the
    // reason; below, a cancelled folder choice, queued as an empty path, ends GenericTextExport
    // after its one prompt with the search untouched.
    EXPECT_FALSE(ExportManager::createTextFile(Cache::fromRow(*rows), home.path() + "/gone"));
    EXPECT_EQ(ModalScript::lastShown(),
              "error creating text file\n" + home.path() + "/gone\nThe folder does not exist.\nThe export was stopped.");

    ModalScript::clearScript();
    w->setSearch("x");
    ModalScript::queueFile("");
    ExportManager::GenericTextExport("All");
    EXPECT_EQ(ModalScript::shownTexts(), QStringList{"Choose directory for export for text export"});
    EXPECT_EQ(w->getSearch(), "x");
}

TEST_F(TextExportTest, LogsOfACacheCodeWithAQuoteAreFound)
{
    // A code containing a quote must still find its logs; the file name leaves the quote out
    // (GCQ-Quote).
    addCache("GC'Q", "Quote", "1", "1");
    addLog("GC'Q", "Found it", "Eve", "2024-01-01 00:00:00", "Found the quoted one.");
    ExportManager::templateString = "Brief";
    ExportManager::templateType = "Text";
    const QString folder = makeFolder("quote");
    auto rows = tvDatabase::db->select("select * from waypoints where name='Quote'");
    ExportManager::createTextFile(Cache::fromRow(*rows), folder);
    EXPECT_TRUE(ModalScript::shownTexts().isEmpty()) << ModalScript::lastShown().toStdString();
    EXPECT_TRUE(readFile(folder + "/GCQ-Quote").contains("Found the quoted one."));
}

TEST_F(TextExportTest, IPodNotesGoToTheFirstIPodAfterOfferingToEmptyIt)
{
    // vol0 has iPod_Control but no Notes folder, so it is passed over; vol1 is the first root with
    // both and takes the notes, while vol2 stays empty.
    const QString notIpod = makeFolder("vol0");
    QDir(notIpod).mkdir("iPod_Control");   // no Notes: not an iPod
    const QString first = makeFolder("vol1");
    QDir(first).mkdir("iPod_Control");
    QDir(first).mkdir("Notes");
    // The hidden .old3 is deleted too, which is why the count shown is 3.
    for (const char *n : {"old1", "old2", ".old3"})
        writeFile(first + "/Notes/" + n, "old");
    const QString second = makeFolder("vol2");
    QDir(second).mkdir("iPod_Control");
    QDir(second).mkdir("Notes");
    MountedVolumes::setRoots(QStringList{notIpod, first, second});

    ModalScript::queueAnswer(6);   // delete the old notes
    fileExport(&FileExportDialog::rdoNotes, "Brief", "Walk List");

    // Walk List holds GC1A1 and GC1A3, hence two files and "2 caches exported".
    EXPECT_EQ(fileNames(first + "/Notes"), QStringList({"GC1A1-Old Mill Bridge", "GC1A3-Hill 45\u00BA view"}));
    EXPECT_TRUE(fileNames(second + "/Notes").isEmpty());
    const QStringList shown = ModalScript::shownTexts();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_TRUE(shown.at(0).startsWith("Do you want to delete all old Notes first?\n\n"));
    EXPECT_EQ(shown.at(1), "Deleting 3 file(s)");
    EXPECT_EQ(shown.at(2), "2 caches exported.\nMake sure you eject your iPod\nbefore disconnecting.");
    EXPECT_TRUE(readFile(first + "/Notes/GC1A1-Old Mill Bridge").startsWith("GC1A1 - Old Mill Bridge\n"));
}

TEST_F(TextExportTest, IPodNotesAskUntilAnIPodIsConnectedOrCancelled)
{
    // With no roots the prompt repeats: answer 1 asks again and answer 2 cancels, so the prompt is
    // shown exactly twice and the search stays.
    MountedVolumes::setRoots(QStringList());
    w->setSearch("keep");
    ModalScript::queueAnswer(1);   // OK: still none
    ModalScript::queueAnswer(2);   // Cancel
    ExportManager::templateString = "Basic (Default)";
    ExportManager::templateType = "Text";
    ExportManager::iPodNotesExport("All");
    const QString ask = "Please connect your iPod now.\niTunes may need to finish sync first.";
    EXPECT_EQ(ModalScript::shownTexts(), QStringList({ask, ask}));
    EXPECT_EQ(w->getSearch(), "keep");
}

TEST_F(TextExportTest, VCardsOfAListMatchTheGoldenFile)
{
    Preferences::settings().prefCoordFormat = 1;
    const QString file = home.path() + "/cards.vcf";
    writeFile(file, "an older file");
    // Three answers in the order they are asked: the hand-over question, the save path, then the
    // replace question for the existing file.
    ModalScript::queueAnswer(7);   // No: save where I say
    ModalScript::queueFile(file);
    ModalScript::queueAnswer(6);   // the save dialog: replace the file
    fileExport(&FileExportDialog::rdoContacts, "vCard (Default)");
    expectGolden(readFile(file), "contacts.vcf");
    // Saving to a file opens nothing.
    EXPECT_TRUE(OpenedUrls::list().isEmpty());
    EXPECT_EQ(ExportManager::templateType, "vCard");
}

TEST_F(TextExportTest, VCardsGoToTheAddressBookWithoutAQuestionWhenAutoImportIsOn)
{
    // A file of an earlier hand-over stays as it was: every hand-over has a file of its own.
    writeFile(temporary("temp_vcards.vcf"), "cards of an earlier export");
    showPane();
    FileExportDialog *d = FileExportDialog::instance();
    d->rdoContacts->click();
    // With auto-import checked no question is asked: the cards go to a new temp_vcards- file that
    // is handed over by opening its URL.
    d->chkAutoImport->click();
    d->rdoList->click();
    d->popCacheLists->setCurrentText("Walk List");
    d->OK->click();
    EXPECT_TRUE(ModalScript::shownTexts().isEmpty());
    const QStringList handed = temporaries("temp_vcards-");
    ASSERT_EQ(handed.size(), 1);
    const QByteArray cards = readFile(temporary(handed.first()));
    EXPECT_EQ(cards.count("BEGIN:VCARD"), 2);
    EXPECT_EQ(cards.count("END:VCARD"), 2);
    EXPECT_EQ(readFile(temporary("temp_vcards.vcf")), "cards of an earlier export");
    EXPECT_EQ(OpenedUrls::list(), QStringList{QUrl::fromLocalFile(temporary(handed.first())).toString()});
}

TEST_F(TextExportTest, UnwritableFolderIsToldOnceAndKeepsItsFiles)
{
    const QString folder = makeFolder("locked");
    writeFile(folder + "/GC1A1-Old Mill Bridge", "the earlier export");
    ExportManager::templateString = "Basic (Default)";
    ExportManager::templateType = "Text";
    ModalScript::queueFile(folder);
    {
        // The folder is read-only only inside this block, so its permissions are back before the
        // files are read.
        ReadOnlyFolder locked(folder);
        ExportManager::GenericTextExport("All");
    }
    const QStringList shown = ModalScript::shownTexts();
    // Two texts: the folder chooser's prompt, then one error for the first file, after which the
    // export stops; "ermission" matches the reason whatever the case of its first letter.
    ASSERT_EQ(shown.size(), 2) << shown.join("|").toStdString();
    EXPECT_TRUE(shown.at(1).startsWith("error creating text file\n" + folder + "/GC1A1-Old Mill Bridge\n"))
        << shown.at(1).toStdString();
    EXPECT_TRUE(shown.at(1).contains("ermission")) << shown.at(1).toStdString();   // the reason
    EXPECT_TRUE(shown.at(1).endsWith("\nThe export was stopped."));
    EXPECT_EQ(fileNames(folder), QStringList{"GC1A1-Old Mill Bridge"});
    EXPECT_EQ(readFile(folder + "/GC1A1-Old Mill Bridge"), "the earlier export");
}

TEST_F(TextExportTest, MissingTemplateStopsTheExportBeforeAnythingIsAsked)
{
    // The dialog offers "None Loaded!" when a kind has no templates.
    QDir(templates() + "/Text").removeRecursively();
    QDir(templates() + "/vCard").removeRecursively();
    const QString ipod = makeFolder("ipod");
    QDir(ipod).mkpath("iPod_Control");
    QDir(ipod).mkpath("Notes");
    MountedVolumes::setRoots(QStringList{ipod});
    struct Case {
        QRadioButton *FileExportDialog::*format;
        const char *kind;
    } cases[] = {{&FileExportDialog::rdoText, "Text"},
                 {&FileExportDialog::rdoNotes, "Text"},
                 {&FileExportDialog::rdoContacts, "vCard"}};
    // Each format runs with "None Loaded!" chosen; one message names the kind and folder, no
    // question, file or opened URL follows, and the dialog closes.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        ModalScript::clear();
        fileExport(c.format, "None Loaded!");
        EXPECT_EQ(ModalScript::shownTexts(),
                  QStringList{QString("The %1 template \"None Loaded!\" was not found in %2/%1.\nNothing was exported.")
                                  .arg(c.kind, templates())});
        EXPECT_FALSE(FileExportDialog::instance()->isVisible());
    }
    EXPECT_TRUE(fileNames(ipod + "/Notes").isEmpty());
    EXPECT_EQ(temporaries("temp_vcards"), QStringList());
    EXPECT_TRUE(OpenedUrls::list().isEmpty());
}

// Reads a vCard file back: unfolds its lines and gives each property's value
// split at its unescaped ";" and unescaped.
static QList<QPair<QString, QStringList>> parseVCards(const QString &text)
{
    QList<QPair<QString, QStringList>> out;
    QString unfolded = text;
    // Folded lines continue with a single leading space, so removing each "\n " restores them.
    unfolded.replace("\n ", "");
    for (const QString &line : unfolded.split('\n', Qt::SkipEmptyParts)) {
        const int colon = int(line.indexOf(':'));
        QStringList parts{QString()};
        // Everything after the first colon is the value: a backslash takes the next character
        // literally, except n or N, which stand for a line feed, and an unescaped ; starts a new
        // part. Example: N:a\;b;c gives ("N", ["a;b", "c"]).
        for (int i = colon + 1; i < line.size(); ++i) {
            const QChar c = line.at(i);
            if (c == '\\' && i + 1 < line.size()) {
                const QChar e = line.at(++i);
                parts.last() += e == 'n' || e == 'N' ? QChar('\n') : e;
            } else if (c == ';') {
                parts << QString();
            } else {
                parts.last() += c;
            }
        }
        out << qMakePair(line.left(colon), parts);
    }
    return out;
}

TEST_F(TextExportTest, VCardValuesAreEscapedFoldedAndReadBackUnchanged)
{
    const QString name = "Back\\slash, comma; semi";
    // The name carries a backslash, comma and semicolon; the long description mixes \r\n, \r and
    // \n line ends, 40 two-byte é and 30 four-byte emoji, so folding at 75 bytes must fall between
    // characters for the text to read back.
    const QString longdesc = "first\r\nsecond\rthird\nfourth " + QString(40, QChar(0x00E9)) + " "
                             + QString::fromUtf8("\xF0\x9F\x98\x80").repeated(30) + " end";
    addCache("GC9V", name, "1.5", "2.5", {"longdesc", longdesc, "hint", "a,b;c\\d", "type", "Traditional Cache"});
    addList("Card", {"GC9V"});
    writeFile(templates() + "/vCard/test.vcf", "//Name: Test\nBEGIN:VCARD\nVERSION:3.0\nN:#name#;#gcid#;;;\nNOTE:#hint#|#longdesc#");
    ExportManager::templateString = "Test";
    ExportManager::templateType = "vCard";
    // true hands the cards over, so they land in a temp_vcards- file.
    ExportManager::iPodExport("Card", true);

    ASSERT_EQ(temporaries("temp_vcards-").size(), 1);
    const QByteArray file = readFile(temporary(temporaries("temp_vcards-").first()));
    EXPECT_FALSE(file.contains('\r'));
    // line.size() counts bytes, so the limit of 75 is checked in bytes, not characters.
    for (const QByteArray &line : file.split('\n'))
        EXPECT_LE(line.size(), 75) << line.toStdString();
    const auto props = parseVCards(QString::fromUtf8(file));
    QMap<QString, QStringList> byName;
    for (const auto &p : props)
        byName.insert(p.first, p.second);
    EXPECT_EQ(byName.value("N"), QStringList({name, "GC9V", "", "", ""}));
    QString note = longdesc;
    note.replace("\r\n", "\n").replace('\r', '\n');
    // The hint's comma, semicolon and backslash come back unchanged and its ; did not split the
    // value, so it was escaped; each line end of the description reads back as \n.
    EXPECT_EQ(byName.value("NOTE"), QStringList{"a,b;c\\d|" + note});
    EXPECT_EQ(props.last().first, "END");
}

TEST_F(TextExportTest, VCardOfACacheWithoutLogsEndsWithTheClosingLine)
{
    writeFile(templates() + "/vCard/plain.vcf", "//Name: Plain\nBEGIN:VCARD\nNOTE:#hint#|#longdesc#");
    ExportManager::templateString = "Plain";
    ExportManager::templateType = "vCard";
    auto rows = tvDatabase::db->select("select * from waypoints where gcid='GC1A2'");
    // Without logs the NOTE value ends with the description and END:VCARD follows on its own line;
    // with logs each one is appended to the NOTE value after a dashed line, with line feeds
    // written as \n and semicolons as \;.
    EXPECT_EQ(ExportManager::createvCardString(Cache::fromRow(*rows)), "BEGIN:VCARD\nNOTE:|Start at the gate.\nEND:VCARD\n");
    rows = tvDatabase::db->select("select * from waypoints where gcid='GC1A1'");
    EXPECT_EQ(ExportManager::createvCardString(Cache::fromRow(*rows)).replace("\n ", ""),
              "BEGIN:VCARD\nNOTE:Under the stone|Line onehere\\n<pre>keep</pre>\\nsemi\\; colon\\nend"
              "\\n---------------\\nFound it by Bert on 2024-04-01 00:00:00\\nEasy\\; find\\nat the bridge.\\n"
              "\\n---------------\\nDidn't find it by Cleo\\; C. on 2024-03-01 00:00:00\\nMuggles.\\n"
              "\nEND:VCARD\n");
}

TEST_F(TextExportTest, HandOverThatNoProgramTakesSaysWhereTheFileIs)
{
    // No program for files: the cards leave the hidden temporary folder for one the user can reach.
    QDesktopServices::unsetUrlHandler("file");
    ExportManager::templateString = "vCard (Default)";
    ExportManager::templateType = "vCard";
    ExportManager::iPodExport("Walk List", true);
    OpenedUrls::install();

    const QString told = "No program on this computer opened the contacts file (vCard) for the address book.\n"
                         "The file is saved as:\n";
    ASSERT_EQ(ModalScript::shownTexts().size(), 1);
    ASSERT_TRUE(ModalScript::lastShown().startsWith(told)) << ModalScript::lastShown().toStdString();
    const QString kept = ModalScript::lastShown().mid(told.size());
    // The kept file is outside the temporary folder, named export.vcf, holds both Walk List cards,
    // and no temp_vcards file is left behind.
    EXPECT_FALSE(kept.startsWith(SpecialFolders::temporary()));
    EXPECT_EQ(QFileInfo(kept).fileName(), "export.vcf");
    EXPECT_EQ(readFile(kept).count("END:VCARD"), 2);
    EXPECT_EQ(temporaries("temp_vcards"), QStringList());
    // Kept with the user's usual file mode.
    EXPECT_EQ(fileMode(kept), CheckedFile::usualMode());

    // A second one does not take the first one's place.
    ModalScript::clear();
    QDesktopServices::unsetUrlHandler("file");
    ExportManager::iPodExport("All", true);
    OpenedUrls::install();
    // The next kept file takes the name export-1.vcf, leaving export.vcf and its two cards as they
    // were.
    EXPECT_EQ(ModalScript::lastShown(), told + QFileInfo(kept).absolutePath() + "/export-1.vcf");
    EXPECT_EQ(readFile(kept).count("END:VCARD"), 2);

#ifdef TROVELLA_TEST_QUILLET
    // The handheld database goes the same way.
    ModalScript::clear();
    QDesktopServices::unsetUrlHandler("file");
    ExportManager::StowbookExport(gpxOf("Walk List"), true);
    OpenedUrls::install();
    const QString palm = QFileInfo(kept).absolutePath() + "/export.prc";
    EXPECT_EQ(ModalScript::shownTexts(), QStringList{"No program on this computer opened the Stowbook file for HotSync "
                                                     "Manager.\nThe file is saved as:\n" + palm});
    // Bytes 60 to 67 of a Palm database header hold its type and creator.
    EXPECT_EQ(readFile(palm).mid(60, 8), "ImptsTbk");
    EXPECT_EQ(fileMode(palm), CheckedFile::usualMode());
    EXPECT_EQ(temporaries("temp_palm"), QStringList());
#endif
}

TEST_F(TextExportTest, VCardAddressTakesOnlyWebAndMailAddresses)
{
    // Only web and mail addresses survive, with the scheme matched in any case: javascript and
    // data, even after a leading space, give an empty URL.
    addCache("GCJS1", "Script", "1", "2", {"URL", "javascript:alert(1)"});
    addCache("GCJS2", "Mail", "1", "2", {"URL", "mailto:owner@example.com"});
    addCache("GCJS3", "Data", "1", "2", {"URL", " data:text/html,<b>x</b>"});
    addCache("GCJS4", "Secure", "1", "2", {"URL", "HTTPS://www.example.com/GCJS4"});
    addList("Links", {"GCJS1", "GCJS2", "GCJS3", "GCJS4"});
    ExportManager::templateString = "vCard (Default)";
    ExportManager::templateType = "vCard";
    const QString file = home.path() + "/links.vcf";
    ModalScript::queueAnswer(7);   // No: save the cards
    ModalScript::queueFile(file);
    ExportManager::iPodExport("Links", false);
    QMap<QString, QString> urlOf;
    QString code;
    // Each card's N line comes before its URL line, so code holds that card's cache code when its
    // URL is read.
    for (const auto &p : parseVCards(QString::fromUtf8(readFile(file)))) {
        if (p.first == "N")
            code = p.second.value(1);
        else if (p.first == "URL")
            urlOf[code] = p.second.join(";");
    }
    EXPECT_EQ(urlOf, (QMap<QString, QString>{{"GCJS1", ""},
                                             {"GCJS2", "mailto:owner@example.com"},
                                             {"GCJS3", ""},
                                             {"GCJS4", "HTTPS://www.example.com/GCJS4"}}));
}

TEST_F(TextExportTest, CancelledVCardSaveWritesNothing)
{
    ExportManager::templateString = "vCard (Default)";
    ExportManager::templateType = "vCard";
    DebugInfo::InitDebug();
    // Answer 7 then an empty path cancels the save and leaves a trace line; answer 2 cancels at
    // the first question; neither opens anything.
    ModalScript::queueAnswer(7);
    ModalScript::queueFile("");
    ExportManager::iPodExport("All", false);
    EXPECT_TRUE(traced("Failed to create vCard Text File"));
    ModalScript::queueAnswer(2);
    ExportManager::iPodExport("All", false);
    EXPECT_TRUE(OpenedUrls::list().isEmpty());
}

} // namespace

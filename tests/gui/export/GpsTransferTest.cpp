/*
 * Drives the GPS send and receive windows by clicks and checks three things: what gpsbabel was
 * asked to do, which files landed on folders that pose as drives, and what the user was told. The
 * GpsTest fixture adds a small library. devices() makes empty files in SerialPorts::deviceFolder
 * that serve as serial ports. MountedVolumes::setRoots decides which folders count as mounted
 * volumes, and fakeBabel puts a script in gpsbabel's place whose run babelArgs and babelInput
 * report. ModalScript answers modal windows from a queue and records what they showed, so each
 * answer is queued before the click that raises its window. Tests that need the real gpsbabel, its
 * maggeo format or unzip skip themselves when these are missing.
 */
#include "ModalScript.h"
#include "UserInput.h"
#include "gui/library/AskDuplicate.h"
#include "OpenedUrls.h"
#include "ExportTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "gui/controls/ProgressSheet.h"
#include "gui/controls/TempTrans.h"
#include "gui/export/GarminManager.h"
#include "gui/export/ImportManager.h"
#include "gui/export/MagellanManager.h"
#include "gui/library/AskDuplicate.h"
#include "core/library/GPXhelper.h"
#include "core/library/ThreadParseGPX.h"
#include "core/platform/ChildProcess.h"
#include "gui/shown/ShownForms.h"
#include "core/images/ImageCheck.h"
#include "core/images/ImageStore.h"
#include "workspace/DrivePhotoCommands.h"
#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <QSpinBox>

namespace {

struct GpsTest : ExportTest {
    void SetUp() override
    {
        ExportTest::SetUp();
        addSmallLibrary();
    }
    // Clicks 6 pixels in from the left edge at half height, a point inside every button and box
    // this file clicks.
    static void click(QAbstractButton *b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }
    // Each name becomes an empty file in the device folder. SerialPorts::scan lists such files as
    // ports, so no hardware is needed.
    void devices(const QStringList &names)
    {
        for (const QString &n : names)
            writeFile(SerialPorts::deviceFolder + QLatin1Char('/') + n, QByteArray());
    }
    QString device(const QString &name) const { return SerialPorts::deviceFolder + QLatin1Char('/') + name; }
    // Shows the pane with the given row selected (-1 by default). It runs pending deletions first,
    // so a dialog closed earlier is gone before instance() is asked for one. The events processed
    // after show() let the dialog finish showing before the test reads it.
    ExportDialog *openSend(int paneRow = -1)
    {
        showPane(paneRow);
        flushDeletes();
        ExportDialog *d = ExportDialog::instance();
        d->show();
        QCoreApplication::processEvents();
        return d;
    }
    // Same order as openSend: pending deletions first, then the shown window with its events
    // processed.
    GPSrImport *openReceive()
    {
        flushDeletes();
        GPSrImport *d = GPSrImport::instance();
        d->show();
        QCoreApplication::processEvents();
        return d;
    }
    // Empty when gpsbabel is not on the PATH; the tests that need the real program skip then.
    static QString realBabel() { return QStandardPaths::findExecutable("gpsbabel"); }
    // Whether the installed gpsbabel still has the eXplorist geocache format.
    static bool babelHasMaggeo()
    {
        QProcess p;
        // The format list that gpsbabel prints for -^3 is searched for maggeo between tabs, so a
        // longer name that contains it does not count; the wait lasts at most 10 s.
        p.start(realBabel(), {"-^3"});
        p.waitForFinished(10000);
        return p.readAllStandardOutput().contains("\tmaggeo\t");
    }
    static QString today()
    {
        const QDate d = QDate::currentDate();
        // The month and the day without zero padding: month 5 and day 1 give "_5_1". The proposed
        // eXplorist file name ends with this.
        return QStringLiteral("_%1_%2").arg(d.month()).arg(d.day());
    }
    // A copy of the fake Garmin drive (Garmin/GarminDevice.xml) as a volume of the home.
    QString garminDrive(const QString &name)
    {
        // Each call copies the test-data tree afresh under media/<name>, so a test may change its
        // drive freely.
        const QString root = makeFolder("media/" + name);
        copyTree(testDataPath("export/garmin-drive"), root);
        return root;
    }
    // Lets a GGZ send to a drive that runs under the progress sheet come to its end.
    static void waitForDriveSend()
    {
        // Processes events in 20 ms slices until the send reports that it has ended or 30 s pass.
        // One more turn and the deletions then let the sheet close and the final message appear
        // before the test checks them.
        QElapsedTimer clock;
        clock.start();
        while (GarminManager::driveSendRunning() && clock.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::processEvents();
        flushDeletes();
    }
    // A JPEG of noise of 0.65 to 0.8 MB (noise keeps its size through the compression).
    static QByteArray noiseJpeg(int seed)
    {
        QByteArray bytes;
        // The side grows in 20-pixel steps from 300 until the JPEG at quality 90 reaches 650 KiB
        // or the side reaches 2000. Each try seeds a new generator with the same seed, so a seed
        // always gives the same bytes.
        for (int side = 300; side < 2000 && bytes.size() < 650 * 1024; side += 20) {
            QImage image(side, side, QImage::Format_RGB32);
            QRandomGenerator random{quint32(seed)};
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    image.setPixel(x, y, random.generate() | 0xFF000000u);
            bytes.clear();
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "JPEG", 90);
        }
        return bytes;
    }
    static QByteArray pngBytes()
    {
        // An 8×8 PNG that ImageCheck accepts, used as a kept image that is not a JPEG.
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }
    // The image of `address` kept in the image store of the library shown, as a fetch keeps it.
    static void keepImage(const QString &address, const QByteArray &bytes)
    {
        // The bytes are checked as a fetch would check them and kept under the address with the
        // current UTC time. An ASSERT in a void helper ends only the helper, so the test itself
        // goes on after a failure here.
        QString why;
        const std::optional<ImageCheck::Facts> facts = ImageCheck::check(bytes, &why);
        ASSERT_TRUE(facts) << why.toStdString();
        ImageStore store(ImageStore::folderOf(shownLibrary()->path()));
        ASSERT_TRUE(store.keep(address, bytes, *facts, QDateTime::currentDateTimeUtc(), &why)) << why.toStdString();
    }
    // A gpsbabel stand-in that writes "gs" into the file named last, as the eXplorist conversion does.
    void fakeExploristBabel() { fakeBabel("for a; do last=\"$a\"; done\necho gs > \"$last\""); }
    // The file gpsbabel writes first; the eXplorist file becomes it once complete.
    static QString partial(const QString &folder, const QString &name) { return folder + "/." + name + ".part"; }
    // An eXplorist volume: a folder with "Geocaches" at its root.
    QString explorist(const QString &name)
    {
        const QString root = makeFolder(name);
        // The Geocaches folder at the root is all that marks the volume as an eXplorist here.
        QDir(root).mkdir("Geocaches");
        return root;
    }
    // The next showing of the file-name window: `typed` (when given) replaces
    // the proposed name, then OK; `seen` receives the name proposed.
    void answerStamp(const QString &typed, QString *seen = nullptr, bool cancel = false)
    {
        // The script runs when a window named MagellanStampEntry is shown. It records the proposal
        // and replaces it only when typed is not null (an empty but not null string clears the
        // field), then presses Cancel or OK.
        ModalScript::queueScript("MagellanStampEntry", [typed, seen, cancel](QWidget *win) {
            auto *e = static_cast<MagellanStampEntry *>(win);
            if (seen)
                *seen = e->txtStamp->text();
            if (!typed.isNull()) {
                e->txtStamp->clear();
                QTest::keyClicks(e->txtStamp, typed);
            }
            click(cancel ? e->Cancel : e->Ok);
        });
    }
};

// ---------------------------------------------------------------- serial ports

TEST_F(GpsTest, SerialPortsAreListedWithoutAShellInNumberOrder)
{
    // Only ttyUSB, ttyACM and ttyS names with a number are kept, ordered by number value so that
    // ttyS2 comes before ttyS10. cu.modem, ttyprintk and ttySx are left out.
    devices({"ttyS10", "ttyS2", "ttyUSB0", "ttyACM1", "cu.modem", "ttyprintk", "ttySx"});
    EXPECT_EQ(SerialPorts::scan(), QStringList({device("ttyUSB0"), device("ttyACM1"), device("ttyS2"), device("ttyS10")}));
    // A device folder that does not exist yields an empty list, not an error.
    SerialPorts::deviceFolder = home.path() + "/none";
    EXPECT_TRUE(SerialPorts::scan().isEmpty());
}

// ---------------------------------------------------------------- the send dialog

TEST_F(GpsTest, SendDialogOpensWithTheDefaultSettings)
{
    // With one port present the port list holds it and is enabled, but neither USB nor serial is
    // checked. Garmin and GC Code are the start values.
    devices({"ttyUSB0"});
    ExportDialog *d = openSend(0);   // "All" selected in the pane
    EXPECT_TRUE(d->rdoLibrary->isChecked());
    EXPECT_EQ(d->popCacheLists->currentIndex(), -1);
    EXPECT_FALSE(d->rdoUSB->isChecked());
    EXPECT_FALSE(d->rdoSerial->isChecked());
    EXPECT_TRUE(d->popSerialPort->isEnabled());
    EXPECT_EQ(d->popSerialPort->count(), 1);
    EXPECT_TRUE(d->rdoGarmin->isChecked());
    EXPECT_FALSE(d->chkLimit200->isChecked());
    EXPECT_EQ(d->popGPXExportName->currentText(), "GC Code");
    EXPECT_EQ(d->windowTitle(), "Export Options");
}

TEST_F(GpsTest, SendDialogRestoresSavedReceiverSettings)
{
    devices({"ttyUSB0", "ttyUSB1"});
    Preferences::settings().prefSerial = true;
    // The port is saved as "TTYUSB1" and the type as "magellan", yet they select ttyUSB1 and
    // Magellan, so both are matched without regard to case.
    Preferences::settings().prefUseSerial = device("TTYUSB1");
    Preferences::settings().prefGPSrType = "magellan";
    Preferences::settings().prefLimit200 = false;
    Preferences::settings().prefStripGC = true;
    Preferences::settings().prefGPXExportName = 1;
    Preferences::settings().prefiPodNotes = true;
    ExportDialog *d = openSend(1);
    EXPECT_TRUE(d->rdoList->isChecked());
    EXPECT_EQ(d->popCacheLists->currentText(), "Walk List");
    EXPECT_TRUE(d->rdoSerial->isChecked());
    EXPECT_EQ(d->popSerialPort->currentText(), device("ttyUSB1"));
    EXPECT_TRUE(d->rdoMagellan->isChecked());
    EXPECT_FALSE(d->chkLimit200->isChecked());   // the saved value wins over Magellan's check
    EXPECT_TRUE(d->chkStripGC->isChecked());
    EXPECT_EQ(d->popGPXExportName->currentText(), "Long Name");
    EXPECT_TRUE(d->chkiPodNotes->isChecked());
    d->close();
    flushDeletes();

    // A port that is gone, USB and serial both set, and an unknown receiver type: the dialog
    // checks no connection and no receiver.
    Preferences::settings().prefUseSerial = device("ttyUSB7");   // gone since
    Preferences::settings().prefUSB = true;                       // both set: no connection chosen
    Preferences::settings().prefGPSrType = "Nokia";
    d = openSend();
    EXPECT_FALSE(d->rdoUSB->isChecked());
    EXPECT_FALSE(d->rdoSerial->isChecked());
    EXPECT_FALSE(d->rdoGarmin->isChecked() || d->rdoGPX->isChecked() || d->rdoMagellan->isChecked());
    d->close();
    flushDeletes();
    Preferences::settings().prefUSB = false;
    // With serial alone set, the serial button is checked, but no port is current since the saved
    // one no longer exists.
    d = openSend();
    EXPECT_TRUE(d->rdoSerial->isChecked());
    EXPECT_EQ(d->popSerialPort->currentIndex(), -1);
}

TEST_F(GpsTest, SendDialogChoicesAndSaveAsDefaults)
{
    devices({"ttyUSB0"});
    ExportDialog *d = openSend();
    // Choosing Magellan checks Limit to 200 and choosing GPX unchecks it; USB disables the port
    // list and serial enables it again.
    click(d->rdoMagellan);
    EXPECT_TRUE(d->chkLimit200->isChecked());
    click(d->rdoGPX);
    EXPECT_FALSE(d->chkLimit200->isChecked());
    click(d->rdoUSB);
    EXPECT_FALSE(d->popSerialPort->isEnabled());
    click(d->rdoSerial);
    EXPECT_TRUE(d->popSerialPort->isEnabled());
    // Switching to a cache list selects Walk List in the list choice.
    click(d->rdoList);
    EXPECT_EQ(d->popCacheLists->currentText(), "Walk List");

    d->popSerialPort->setCurrentIndex(0);
    // Save As Default stores the current choices at once: serial on, the chosen port's full path,
    // and "GPX" as the type.
    click(d->SaveAsDefault);
    EXPECT_TRUE(Preferences::settings().prefSerial);
    EXPECT_EQ(Preferences::settings().prefUseSerial, device("ttyUSB0"));
    EXPECT_EQ(Preferences::settings().prefGPSrType, "GPX");
    // Saving again with USB clears the serial flag and stores "None" as the port; saving never
    // closes the dialog.
    click(d->rdoUSB);
    click(d->SaveAsDefault);
    EXPECT_TRUE(Preferences::settings().prefUSB);
    EXPECT_FALSE(Preferences::settings().prefSerial);
    EXPECT_EQ(Preferences::settings().prefUseSerial, "None");
    EXPECT_TRUE(d->isVisible());
}

// ---------------------------------------------------------------- Garmin and GPX sends

TEST_F(GpsTest, GarminOverUsbThenTheExtrasInOrder)
{
    fakeBabel();
    // The iPod is a volume with iPod_Control and Notes folders. The trace is enlarged to 200
    // entries so that both entries checked below are still in it.
    const QString ipod = makeFolder("ipod");
    QDir(ipod).mkpath("iPod_Control");
    QDir(ipod).mkpath("Notes");
    MountedVolumes::setRoots(QStringList{ipod});
    DebugInfo::trace().arraySize = 200;
    DebugInfo::InitDebug();

    ExportDialog *d = openSend(1);
    click(d->rdoUSB);
    click(d->chkiPodNotes);
    ModalScript::queueAnswer(7);   // keep the old notes
    click(d->OK);

    // gpsbabel reads the temporary GPX and writes with the garmin protocol to "usb:"; the Walk
    // List document it read holds 2 waypoints.
    EXPECT_EQ(babelArgs(), QStringList({"-i", "gpx", "-f", temporary("send_to_gps-*.gpx"), "-o", "garmin", "-F", "usb:"}));
    QDomDocument sent;
    ASSERT_TRUE(sent.setContent(babelInput()));
    EXPECT_EQ(sent.elementsByTagName("wpt").count(), 2);
    // The file was the send's own and is gone; the caches sent carry the moment.
    EXPECT_EQ(temporaries("send_to_gps"), QStringList());
    // Reads the exported stamp of one cache. The stamp is local time as "yyyy-MM-dd HH:mm:ss", and
    // the check allows 60 s either way. GC1A3 shares GC1A1's stamp, and GC1A2, which was not sent,
    // stays empty.
    auto exported = [](const QString &code) {
        auto rs = tvDatabase::db->select("select exported from waypoints where gcid='" + code + "'");
        return rs->field("exported");
    };
    const QDateTime stamped = QDateTime::fromString(exported("GC1A1"), "yyyy-MM-dd HH:mm:ss");
    EXPECT_LE(qAbs(stamped.secsTo(QDateTime::currentDateTime())), 60) << exported("GC1A1").toStdString();
    EXPECT_EQ(exported("GC1A3"), exported("GC1A1"));
    EXPECT_EQ(exported("GC1A2"), "");
    // One note per sent cache, named code, hyphen, cache name; the name keeps its non-ASCII
    // character.
    EXPECT_EQ(fileNames(ipod + "/Notes"), QStringList({"GC1A1-Old Mill Bridge", "GC1A3-Hill 45\u00BA view"}));
    // The send leaves the default template chosen.
    EXPECT_EQ(ExportManager::templateString, "Basic (Default)");
    EXPECT_FALSE(d->isVisible());
    EXPECT_FALSE(WindowAccessor::instance<TempTrans>()->isVisible());

    const QStringList trace = DebugInfo::trace().DebugDesc;
    // Returns the index of the first trace entry that ends in the text, or -1. The trace is newest
    // first, so a lower index is a later event.
    auto at = [&](const QString &t) {
        for (int i = 0; i < trace.size(); ++i)
            if (trace.at(i).endsWith(t))
                return i;
        return -1;
    };
    // Newest first: the notes come after the send.
    ASSERT_GE(at("ExportManager.Export:  Garmin/USB"), 0);
    EXPECT_LT(at("iPod Notes Export"), at("ExportManager.Export:  Garmin/USB"));
    // Set back to 10 entries so that the enlarged trace does not carry into later tests.
    DebugInfo::trace().arraySize = 10;
    DebugInfo::InitDebug();
}

TEST_F(GpsTest, FailedSendIsReportedAndTheExtrasStillRun)
{
    // The gpsbabel script prints a message and exits 1. The Contacts and Auto Import extras are
    // still run after the failed send.
    fakeBabel("echo 'no receiver found'\nexit 1");
    devices({"ttyS0"});
    // One vCard template, so the Contacts extra has a template to fill.
    writeFile(templates() + "/vCard/x.vcf", "");
    ExportDialog *d = openSend();
    click(d->rdoSerial);
    d->popSerialPort->setCurrentIndex(0);
    click(d->chkContacts);
    click(d->chkAutoImport);
    click(d->OK);
    // The last gpsbabel argument is the full path of the chosen serial port.
    EXPECT_EQ(babelArgs().last(), device("ttyS0"));
    EXPECT_EQ(ModalScript::shownTexts(), QStringList{"Error Code: 1\nno receiver found"});
    // One temporary vCard file holds 3 cards, one per cache of the library, though the send
    // failed.
    ASSERT_EQ(temporaries("temp_vcards-").size(), 1);
    EXPECT_EQ(readFile(temporary(temporaries("temp_vcards-").first())).count("END:VCARD"), 3);
    EXPECT_FALSE(d->isVisible());
    // A send that failed marks nothing as exported.
    EXPECT_EQ(tvDatabase::db->select("select count(*) from waypoints where ifnull(exported,'')<>''")->idxField(1), "0");
}

TEST_F(GpsTest, MissingGpsbabelIsReported)
{
    devices({"ttyS0"});
    // fbabel names a file that does not exist. The Garmin and the Magellan path both show the same
    // text and leave no temporary GPX behind.
    ExportManager::fbabel = home.path() + "/no/gpsbabel";
    const QString told = "Export Error: cmd not set.\ngpsbabel was not found at " + ExportManager::fbabel + ".";
    GarminManager::SendToGPS(gpxOf("All"), "usb:");
    EXPECT_EQ(ModalScript::lastShown(), told);
    ModalScript::clearScript();
    MagellanManager::SendToGPS(GpxWriter::Options(), QString(), device("ttyS0"));
    EXPECT_EQ(ModalScript::lastShown(), told);
    EXPECT_EQ(temporaries("send_to_gps"), QStringList());
}

TEST_F(GpsTest, NoPortOrAMissingOneIsSaidBeforeGpsbabelRuns)
{
    fakeBabel();
    const QString none = "No GPS connection is chosen.\nChoose USB, or a serial port from the list, and try again.";
    const QString gone = "The serial port " + device("ttyUSB7")
                         + " does not exist.\nConnect the receiver (or its adapter), or choose another port, and try again.";
    // Each case must be told its reason before anything runs: no gpsbabel arguments and no
    // temporary send file afterwards. SCOPED_TRACE names the failing case.
    struct Case {
        const char *what;
        std::function<void()> send;
        QString told;
    };
    const GpxWriter::Options doc = gpxOf("All");
    // ttyUSB7 is never created, so it stands for a port that has gone; an empty connection stands
    // for none chosen.
    const Case cases[] = {
        {"Garmin, no port", [&] { GarminManager::SendToGPS(doc, QString()); }, none},
        {"Garmin, gone port", [&] { GarminManager::SendToGPS(doc, device("ttyUSB7")); }, gone},
        {"Magellan serial, no port", [&] { MagellanManager::SendToGPS(doc, "x", QString()); }, none},
        {"Magellan serial, gone port", [&] { MagellanManager::SendToGPS(doc, "x", device("ttyUSB7")); }, gone},
        {"the dialog without a connection", [&] {
             // Through the dialog: Garmin is chosen, but neither USB nor a port.
             ExportDialog *d = openSend();
             click(d->rdoGarmin);
             click(d->OK);
         }, none},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ModalScript::clear();
        c.send();
        EXPECT_EQ(ModalScript::shownTexts(), QStringList{c.told});
        EXPECT_TRUE(babelArgs().isEmpty());
        EXPECT_EQ(temporaries("send_to_gps"), QStringList());
    }
}

TEST_F(GpsTest, GpxSendThatReachesNoReceiverIsReportedAsFailed)
{
    if (realBabel().isEmpty())
        GTEST_SKIP() << "gpsbabel is not installed";
    // gpsbabel's GPX output takes "usb:" for a file name: the caches land in
    // a plain file, not on a receiver, and that must not pass for a send.
    ExportManager::fbabel = realBabel();
    ExportDialog *d = openSend();
    click(d->rdoGPX);
    click(d->OK);
    // Neither a "usb:" file in the temporary folder, nor a gpx-send leftover, nor a "usb:" in the
    // working folder may remain after the refusal.
    ASSERT_EQ(ModalScript::shownTexts().size(), 1);
    EXPECT_TRUE(ModalScript::lastShown().startsWith(
        "The caches were not sent: gpsbabel wrote them into a file named \"usb:\" instead of to a GPS receiver."))
        << ModalScript::lastShown().toStdString();
    EXPECT_FALSE(QFileInfo::exists(temporary("usb:")));
    EXPECT_EQ(QDir(SpecialFolders::temporary()).entryList({"gpx-send*"}, QDir::AllEntries), QStringList());
    EXPECT_FALSE(QFileInfo::exists(QDir::currentPath() + "/usb:"));
    EXPECT_FALSE(d->isVisible());

    // A run that fails is reported with gpsbabel's words.
    ModalScript::clear();
    // The script writes to stderr and exits 1; the connection "gpx:" goes through the same error
    // path, and gpsbabel's text is shown as it came.
    fakeBabel("echo 'GPX output: cannot open usb:' >&2\nexit 1");
    GarminManager::SendToGPS(gpxOf("All"), "gpx:");
    EXPECT_EQ(ModalScript::shownTexts(), QStringList{"Error Code: 1\nGPX output: cannot open usb:"});
}

TEST_F(GpsTest, GarminUsbWithoutAReceiverIsReportedWithGpsbabelsWords)
{
    if (realBabel().isEmpty())
        GTEST_SKIP() << "gpsbabel is not installed";
    ExportManager::fbabel = realBabel();
    // With the real gpsbabel and no receiver, only the form is checked: exit code 1 followed by
    // some text of gpsbabel's own.
    GarminManager::SendToGPS(gpxOf("All"), "usb:");
    ASSERT_EQ(ModalScript::shownTexts().size(), 1);
    EXPECT_TRUE(ModalScript::lastShown().startsWith("Error Code: 1\n")) << ModalScript::lastShown().toStdString();
    EXPECT_GT(ModalScript::lastShown().size(), QString("Error Code: 1\n").size());
}

// ---------------------------------------------------------------- a Garmin that shows as a drive

TEST_F(GpsTest, UsbDriveSendWritesTheListToTheGarminAndGpsbabelReadsIt)
{
    fakeBabel();   // records a run, if there were one
    // A parking waypoint under GC1A1, so the message counts 1 waypoint besides the 2 caches.
    tvDatabase::db->execute("insert into childwaypoints (code,parent,name,type,symbol,latitude,longitude,comment) values "
                            "('PK1A1','GC1A1','Parking','Waypoint|Parking Area','Parking Area','45.49','9.24','Free')");
    tvDatabase::db->commit();
    const QString plain = makeFolder("media/STICK");
    const QString garmin = garminDrive("GARMIN");
    // A plain stick and the Garmin copy are mounted; only the Garmin is listed as a drive.
    MountedVolumes::setRoots(QStringList{plain, garmin});

    ExportDialog *d = openSend(1);   // "Walk List"
    EXPECT_FALSE(d->popUSBDrive->isVisible());
    click(d->rdoUSBDrive);
    // The drive is listed in the serial ports' place; there is no protocol to choose.
    EXPECT_TRUE(d->popUSBDrive->isVisible());
    EXPECT_FALSE(d->popSerialPort->isVisible());
    EXPECT_FALSE(d->GroupBox5->isEnabled());
    ASSERT_EQ(d->popUSBDrive->count(), 1);
    // The entry shows the device label from the Garmin's files, then the mount path in
    // parentheses.
    EXPECT_EQ(d->popUSBDrive->currentText(), "Trail Test 10 (" + garmin + ")");
    click(d->OK);

    // The file is named after the list in Garmin/GPX and equals gpxBytes for the list; gpsbabel is
    // never run for a drive.
    const QString file = garmin + "/Garmin/GPX/Walk List.gpx";
    EXPECT_EQ(ModalScript::shownTexts(),
              QStringList{"2 caches and 1 waypoint written to the Trail Test 10 (" + garmin + "):\n" + file
                          + "\nEject the drive before you disconnect the Garmin."});
    EXPECT_EQ(readFile(file), gpxBytes("Walk List"));
    EXPECT_TRUE(babelArgs().isEmpty());
    EXPECT_FALSE(d->isVisible());
    // Both sent caches are stamped as exported.
    EXPECT_EQ(tvDatabase::db->select("select count(*) from waypoints where ifnull(exported,'')<>''")->idxField(1), "2");

    // gpsbabel reads what the Garmin got: both caches, then the parking.
    if (realBabel().isEmpty())
        GTEST_SKIP() << "gpsbabel is not installed";
    const QString again = home.path() + "/again.gpx";
    // The real gpsbabel rereads the sent file into GPX; exit 0 and no output mean it took the file
    // without complaint.
    const auto r = ChildProcess::run(realBabel(), {"-i", "gpx", "-f", file, "-o", "gpx", "-F", again});
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    EXPECT_TRUE(r.output.trimmed().isEmpty()) << r.output.toStdString();
    QDomDocument read;
    ASSERT_TRUE(read.setContent(readFile(again)));
    QStringList names;
    // Names in file order: both caches, then the parking waypoint.
    for (QDomElement w = read.documentElement().firstChildElement("wpt"); !w.isNull(); w = w.nextSiblingElement("wpt"))
        names << w.firstChildElement("name").text();
    EXPECT_EQ(names, QStringList({"GC1A1", "GC1A3", "PK1A1"}));
}

// A drive shows codes whole: "Strip GC" (on at a first start, for serial
// units with short names) does not reach it, so the field notes the unit
// writes name the caches as the library does; "Garmin GGZ" sends a GGZ file
// into Garmin/GGZ instead of the GPX file.
TEST_F(GpsTest, UsbDriveSendKeepsGCAndTheGgzChoiceWritesAGgzFile)
{
    fakeBabel();
    const QString garmin = garminDrive("GARMIN");
    MountedVolumes::setRoots(QStringList{garmin});
    // With Strip GC on, the box shows checked and enabled until the drive is chosen, which
    // disables it and enables the GGZ choice.
    Preferences::settings().prefStripGC = true;

    ExportDialog *d = openSend(1);   // "Walk List"
    EXPECT_TRUE(d->chkStripGC->isChecked());
    EXPECT_TRUE(d->chkStripGC->isEnabled());
    EXPECT_FALSE(d->chkGGZ->isEnabled());
    click(d->rdoUSBDrive);
    EXPECT_FALSE(d->chkStripGC->isEnabled());
    EXPECT_TRUE(d->chkGGZ->isEnabled());
    EXPECT_FALSE(d->chkGGZ->isChecked());
    click(d->OK);
    const QString gpx = garmin + "/Garmin/GPX/Walk List.gpx";
    EXPECT_EQ(ModalScript::shownTexts(),
              QStringList{"2 caches written to the Trail Test 10 (" + garmin + "):\n" + gpx
                          + "\nEject the drive before you disconnect the Garmin."});
    EXPECT_EQ(readFile(gpx), gpxBytes("Walk List"));
    // The code keeps its GC prefix in the file sent to the drive.
    EXPECT_TRUE(readFile(gpx).contains("<name>GC1A1</name>"));

    // The dialog kept its choices; now the GGZ.
    ModalScript::clear();
    // Reopened, the dialog still has the drive connection checked.
    d = openSend(1);
    ASSERT_TRUE(d->rdoUSBDrive->isChecked());
    click(d->chkGGZ);
    click(d->OK);
    // The GGZ send runs under the progress sheet and past the click, so the test waits for its end
    // before it checks.
    waitForDriveSend();
    const QString ggz = garmin + "/Garmin/GGZ/Walk List.ggz";
    EXPECT_EQ(ModalScript::shownTexts(),
              QStringList{"2 caches written to the Trail Test 10 (" + garmin + "):\n" + ggz
                          + "\nEject the drive before you disconnect the Garmin."});
    // Hidden entries are listed too, so no partial file may remain beside the GGZ.
    EXPECT_EQ(QDir(garmin + "/Garmin/GGZ").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"Walk List.ggz"});
    // The file starts with the zip local-file header signature, and unzip reads it below.
    EXPECT_TRUE(readFile(ggz).startsWith("PK\x03\x04"));
    EXPECT_TRUE(babelArgs().isEmpty());
    EXPECT_FALSE(d->isVisible());
    // unzip reads it, and the GPX inside is the list's, codes whole.
    const QString unzip = QStandardPaths::findExecutable("unzip");
    if (unzip.isEmpty())
        GTEST_SKIP() << "unzip is not installed";
    const auto test = ChildProcess::run(unzip, {"-t", ggz});
    EXPECT_EQ(test.exitCode, 0) << test.output.toStdString();
    // The GPX inside the archive is data/Walk List_1.gpx, and it equals the list's GPX.
    const auto inside = ChildProcess::run(unzip, {"-p", ggz, "data/Walk List_1.gpx"});
    EXPECT_EQ(inside.output.toUtf8(), gpxBytes("Walk List"));
}

// With a Garmin drive chosen the dialog shows what applies to a drive: what
// to send, the drive, the names and GPX or GGZ; the protocols, the paperless
// helpers, "Limit to 200 Caches" and "Strip GC" come back with another road.
TEST_F(GpsTest, TheSendDialogShowsADriveOnlyWhatAppliesToIt)
{
    const QString garmin = garminDrive("GARMIN");
    MountedVolumes::setRoots(QStringList{garmin});
    Preferences::settings().prefLimit200 = true;
    ExportDialog *d = openSend(1);
    // otherRoads are the widgets shown for serial or USB and hidden for the drive; driveRoad are
    // the ones the drive needs.
    const std::initializer_list<QWidget *> otherRoads = {d->GroupBox5, d->GroupBox6, d->chkAutoImport, d->chkLimit200,
                                                        d->chkStripGC};
    const std::initializer_list<QWidget *> driveRoad = {d->GroupBox1, d->popUSBDrive, d->popGPXExportName, d->chkGGZ};
    click(d->rdoSerial);
    for (QWidget *shown : otherRoads)
        EXPECT_TRUE(shown->isVisible()) << shown->objectName().toStdString();
    EXPECT_FALSE(d->chkGGZ->isVisible());
    click(d->rdoUSBDrive);
    for (QWidget *hidden : otherRoads)
        EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
    for (QWidget *shown : driveRoad)
        EXPECT_TRUE(shown->isVisible()) << shown->objectName().toStdString();
    click(d->rdoUSB);
    for (QWidget *shown : otherRoads)
        EXPECT_TRUE(shown->isVisible()) << shown->objectName().toStdString();
    // Limit to 200 was saved as on; hiding the box while the drive was chosen did not clear it.
    EXPECT_TRUE(d->chkLimit200->isChecked()) << "the choice is kept while hidden";
    click(d->Cancel);
}

// A GGZ file carries caches only: the waypoints of the caches sent go beside
// it as a GPX file in the drive's GPX folder, and the message counts them and names both files.
TEST_F(GpsTest, UsbDriveGgzSendWritesTheWaypointsBesideItAndSaysSo)
{
    fakeBabel();
    const QString garmin = garminDrive("GARMIN");
    MountedVolumes::setRoots(QStringList{garmin});
    // A user-made final under GC1A1. The GGZ carries caches only, so it goes into the waypoints
    // GPX.
    tvDatabase::db->execute("insert into childwaypoints (code,parent,name,type,symbol,latitude,longitude,comment,usermade) "
                            "values ('S1A1','GC1A1','My final','Waypoint|Final Location','Final Location',45.1,9.1,'',1)");
    ASSERT_TRUE(tvDatabase::db->commit());
    ExportDialog *d = openSend(1);   // "Walk List"
    click(d->rdoUSBDrive);
    // Clicked only when unchecked, so the box ends checked whatever its state on opening.
    if (!d->chkGGZ->isChecked())
        click(d->chkGGZ);
    click(d->OK);
    waitForDriveSend();
    const QString ggz = garmin + "/Garmin/GGZ/Walk List.ggz";
    const QString waypoints = garmin + "/Garmin/GPX/Walk List waypoints.gpx";
    EXPECT_EQ(ModalScript::shownTexts(),
              QStringList{"2 caches and 1 waypoint written to the Trail Test 10 (" + garmin + "):\n" + ggz + "\n"
                          + waypoints + "\nEject the drive before you disconnect the Garmin."});
    // The waypoints file beside the GGZ carries the user-made waypoint by its code.
    EXPECT_TRUE(readFile(waypoints).contains("<name>S1A1</name>"));
}

// The GGZ send runs as the file export does: under the progress sheet, whose
// bar follows it while the program stays alive, and whose Cancel stops it
// with nothing said, the earlier file of that name as it was and nothing
// beside it; run to its end, the same send replaces the file and says so.
TEST_F(GpsTest, UsbDriveGgzSendShowsItsProgressAndCancelLeavesTheEarlierFile)
{
    // Adds 20000 caches with 1200-character descriptions so that the send runs long enough to be
    // cancelled midway. Together with the 3 caches of the small library they make the 20003 of the
    // final message.
    tvDatabase::db->execute("with recursive n(i) as (select 1 union all select i+1 from n where i < 20000) "
                            "insert into waypoints (waypointid,gcid,name,latitude,longitude,longdesc) "
                            "select 100+i, 'GCP'||i, 'Cache '||i, '45.0', '9.0', printf('%.1200c', 'x') from n");
    tvDatabase::db->commit();
    const QString garmin = garminDrive("GARMIN");
    MountedVolumes::setRoots(QStringList{garmin});
    const QString folder = garmin + "/Garmin/GGZ";
    const QString file = folder + "/All.ggz";
    // A file from an earlier send with known text, to show that Cancel leaves it untouched.
    writeFile(file, "the earlier send");

    ExportDialog *d = openSend();   // the entire library
    click(d->rdoUSBDrive);
    click(d->chkGGZ);
    click(d->OK);
    EXPECT_FALSE(d->isVisible());
    // Right after OK the send is running, the dialog is hidden, and the sheet belongs to the drive
    // send and names what is sent.
    ASSERT_TRUE(GarminManager::driveSendRunning());
    ProgressSheet *sheet = WindowAccessor::existing<ProgressSheet>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->owner, GarminManager::DriveSendOwner);
    EXPECT_EQ(sheet->txtProcess->text(), "Sending All");

    // Once the bar has moved, the user presses Cancel (at the event loop's next turn, as a click comes).
    QStringList midway;
    bool pressed = false;
    // Once the bar reaches 5, a single Cancel is scheduled with a zero timer, so the click comes
    // from the event loop and not from inside the bar's signal. The folder's files are recorded
    // just before the click.
    const QMetaObject::Connection watch = QObject::connect(sheet->MainBar, &QProgressBar::valueChanged, sheet, [&, sheet](int value) {
        if (value < 5 || pressed)
            return;
        pressed = true;
        QTimer::singleShot(0, sheet, [&, sheet] {
            midway = fileNames(folder);
            click(sheet->Cancel);
        });
    });
    waitForDriveSend();
    ASSERT_TRUE(pressed) << "the send ended before it could be cancelled";
    EXPECT_EQ(midway.size(), 2) << midway.join(", ").toStdString();   // the new file was being written beside
    EXPECT_FALSE(GarminManager::driveSendRunning());
    EXPECT_FALSE(sheet->isVisible());
    // After Cancel the sheet's owner is cleared, only the earlier file remains with its old text,
    // nothing is shown and no cache is marked exported.
    EXPECT_TRUE(sheet->owner.isEmpty());
    EXPECT_EQ(fileNames(folder), QStringList{"All.ggz"});
    EXPECT_EQ(readFile(file), "the earlier send");
    EXPECT_EQ(ModalScript::shownTexts(), QStringList());
    EXPECT_EQ(tvDatabase::db->select("select count(*) from waypoints where ifnull(exported,'')<>''")->idxField(1), "0");

    // Run to its end, the same send replaces the file whole.
    QObject::disconnect(watch);
    d = openSend();
    ASSERT_TRUE(d->rdoUSBDrive->isChecked() && d->chkGGZ->isChecked());
    click(d->OK);
    waitForDriveSend();
    EXPECT_EQ(ModalScript::shownTexts(),
              QStringList{"20003 caches written to the Trail Test 10 (" + garmin + "):\n" + file
                          + "\nEject the drive before you disconnect the Garmin."});
    EXPECT_EQ(fileNames(folder), QStringList{"All.ggz"});
    // The earlier file's text is gone; the whole file is now an archive.
    EXPECT_TRUE(readFile(file).startsWith("PK\x03\x04"));
    EXPECT_FALSE(sheet->isVisible());
}

// "Save As Defaults" keeps the GGZ choice of a drive send with the other
// choices, and the send dialog opens with it; preferences from before the
// choice existed open with the GPX file.
TEST_F(GpsTest, SaveAsDefaultsKeepsTheGgzChoice)
{
    // The GGZ choice is saved with the type GarminDriveType and survives a save, a reset to start
    // values and a load.
    const QString garmin = garminDrive("GARMIN");
    MountedVolumes::setRoots(QStringList{garmin});
    ExportDialog *d = openSend();
    EXPECT_FALSE(d->chkGGZ->isChecked());
    click(d->rdoUSBDrive);
    click(d->chkGGZ);
    click(d->SaveAsDefault);
    EXPECT_TRUE(Preferences::settings().prefDriveGGZ);
    EXPECT_EQ(Preferences::settings().prefGPSrType, ExportDialog::GarminDriveType);
    ASSERT_TRUE(Preferences::SavePreferences());
    d->close();
    flushDeletes();

    // Reset and reload show that the dialog takes the choice from the saved preferences, not from
    // memory.
    Preferences::resetToStartValues();
    ASSERT_TRUE(Preferences::LoadPreferences());
    d = openSend();
    EXPECT_TRUE(d->rdoUSBDrive->isChecked());
    EXPECT_TRUE(d->chkGGZ->isChecked());
    EXPECT_TRUE(d->chkGGZ->isEnabled());

    // Unchecked and saved again: the next showing sends GPX.
    click(d->chkGGZ);
    // Saving with the box unchecked clears prefDriveGGZ, and the next showing opens with GPX.
    click(d->SaveAsDefault);
    EXPECT_FALSE(Preferences::settings().prefDriveGGZ);
    d->close();
    flushDeletes();
    d = openSend();
    EXPECT_FALSE(d->chkGGZ->isChecked());
}

// Photos with a drive send: the images of the list's caches kept on this
// computer go into the folder the Garmin looks in for each cache, the
// listing's spoilers apart, JPEG only and within the budget typed (spoilers
// first), under the progress sheet; the message says how many went, how large,
// and what stayed behind. Save As Defaults keeps the choice and the budget.
TEST_F(GpsTest, UsbDriveSendWithPhotosWritesTheKeptPhotosWithinTheBudget)
{
    const QString garmin = garminDrive("GARMIN");
    MountedVolumes::setRoots(QStringList{garmin});
    // Two photos of about 0.7 MB each: a budget of 1 MB takes one of them.
    const QByteArray spoiler = noiseJpeg(1), view = noiseJpeg(2);
    // Both photos are at least 650 KiB, and the spoiler is under 1 MiB, so a budget of 1 MB fits
    // one of them but not both.
    ASSERT_GE(spoiler.size(), 650 * 1024);
    ASSERT_GE(view.size(), 650 * 1024);
    ASSERT_LT(spoiler.size(), 1024 * 1024);
    // GC1A1's listing holds four images: a view, a spoiler, a PNG map and one never fetched; only
    // the first three are kept.
    tvDatabase::db->execute("update waypoints set longdesc='<p>Look:</p><img src=\"http://img.example/view.jpg\" "
                            "alt=\"The view: north\"><img src=\"http://img.example/final.jpg\" alt=\"Spoiler\">"
                            "<img src=\"http://img.example/map.png\" alt=\"Map\">"
                            "<img src=\"http://img.example/never.jpg\" alt=\"Not fetched\">' where gcid='GC1A1'");
    ASSERT_TRUE(tvDatabase::db->commit());
    keepImage("http://img.example/view.jpg", view);
    keepImage("http://img.example/final.jpg", spoiler);
    keepImage("http://img.example/map.png", pngBytes());

    ExportDialog *d = openSend(1);   // "Walk List"
    click(d->rdoUSBDrive);
    ASSERT_TRUE(d->chkPhotos->isVisible());
    EXPECT_FALSE(d->chkPhotos->isChecked());
    EXPECT_FALSE(d->spnPhotoBudget->isEnabled());
    click(d->chkPhotos);
    ASSERT_TRUE(d->spnPhotoBudget->isEnabled());
    // The budget starts at 100 and is enabled only once photos are checked.
    EXPECT_EQ(d->spnPhotoBudget->value(), 100);
    // Clicks into the field, selects all with Ctrl+A and types 1, as a user replaces the value.
    QTest::mouseClick(d->spnPhotoBudget, Qt::LeftButton, {}, QPoint(20, d->spnPhotoBudget->height() / 2));
    QTest::keyClick(d->spnPhotoBudget, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(d->spnPhotoBudget, "1");
    EXPECT_EQ(d->spnPhotoBudget->value(), 1);
    click(d->OK);
    ASSERT_TRUE(GarminManager::driveSendRunning());
    waitForDriveSend();

    // GC1A1's photo folder on the drive; spoilers go into a Spoilers folder below it.
    const QString photos = garmin + "/Garmin/GeocachePhotos/1/A/GC1A1";
    const QString gpx = garmin + "/Garmin/GPX/Walk List.gpx";
    // Spoilers go first, so the spoiler fills the budget and the view is left out as over it. The
    // PNG is left out as not JPEG, and the image never fetched is not mentioned.
    EXPECT_EQ(ModalScript::shownTexts(),
              QStringList{"2 caches written to the Trail Test 10 (" + garmin + "):\n" + gpx + "\n1 photo ("
                          + DrivePhotoCommands::megabytes(spoiler.size())
                          + ") in Garmin/GeocachePhotos. Left out: 1 over the budget of 1 MB ("
                          + DrivePhotoCommands::megabytes(view.size())
                          + "); 1 not JPEG, which the Garmin does not show.\n"
                            "Eject the drive before you disconnect the Garmin."});
    EXPECT_EQ(readFile(photos + "/Spoilers/Spoiler.jpg"), spoiler);
    EXPECT_EQ(fileNames(photos + "/Spoilers"), QStringList{"Spoiler.jpg"});
    // fileNames lists no folders, so with Spoilers as its only entry the cache's own folder counts
    // as empty.
    EXPECT_EQ(fileNames(photos), QStringList());

    // Sent again with room for both: the view goes too, named after its caption.
    ModalScript::clear();
    // Photos stay checked on the next showing.
    d = openSend(1);
    ASSERT_TRUE(d->chkPhotos->isChecked());
    QTest::mouseClick(d->spnPhotoBudget, Qt::LeftButton, {}, QPoint(20, d->spnPhotoBudget->height() / 2));
    QTest::keyClick(d->spnPhotoBudget, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(d->spnPhotoBudget, "5");
    // Saving before OK stores both the photo choice and the budget of 5.
    click(d->SaveAsDefault);
    EXPECT_TRUE(Preferences::settings().prefDrivePhotos);
    EXPECT_EQ(Preferences::settings().prefDrivePhotoBudget, 5);
    click(d->OK);
    waitForDriveSend();
    ASSERT_EQ(ModalScript::shownTexts().size(), 1);
    EXPECT_TRUE(ModalScript::shownTexts().first().contains(
        "\n2 photos (" + DrivePhotoCommands::megabytes(spoiler.size() + view.size()) + ") in Garmin/GeocachePhotos."))
        << ModalScript::shownTexts().first().toStdString();
    // The view is named after its alt text with the colon dropped: "The view: north" becomes "The
    // view north.jpg".
    EXPECT_EQ(fileNames(photos), QStringList{"The view north.jpg"});
    EXPECT_EQ(readFile(photos + "/The view north.jpg"), view);
}

TEST_F(GpsTest, UsbDriveSendRefusesAGpxFolderThatLeadsOutOfTheDrive)
{
    fakeBabel();
    const QString garmin = garminDrive("GARMIN");
    const QString elsewhere = makeFolder("Documents/maps");
    // Garmin/GPX is a link to a folder outside the drive, so the send refuses before it writes
    // there.
    ASSERT_TRUE(QFile::link(elsewhere, garmin + "/Garmin/GPX"));
    MountedVolumes::setRoots(QStringList{garmin});

    ExportDialog *d = openSend(1);   // "Walk List"
    click(d->rdoUSBDrive);
    ASSERT_EQ(d->popUSBDrive->count(), 1);
    click(d->OK);

    EXPECT_EQ(ModalScript::shownTexts(),
              QStringList{"The caches could not be written to the Trail Test 10 (" + garmin + "):\n" + garmin
                          + "/Garmin/GPX/Walk List.gpx\nGarmin/GPX leads out of the drive (to "
                          + QFileInfo(elsewhere).canonicalFilePath() + ")."});
    // The outside folder stays empty, hidden files included.
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    EXPECT_TRUE(babelArgs().isEmpty());
    EXPECT_EQ(tvDatabase::db->select("select count(*) from waypoints where ifnull(exported,'')<>''")->idxField(1), "0");
}

TEST_F(GpsTest, UsbDriveWithoutAGarminSaysSoOnceAndRunsNothing)
{
    fakeBabel();
    const QString plain = makeFolder("media/STICK");
    // A stick without Garmin files: the drive list is empty and disabled, and OK says so once.
    MountedVolumes::setRoots(QStringList{plain});
    ExportDialog *d = openSend();
    click(d->rdoUSBDrive);
    EXPECT_EQ(d->popUSBDrive->count(), 0);
    EXPECT_FALSE(d->popUSBDrive->isEnabled());
    click(d->OK);
    EXPECT_EQ(ModalScript::shownTexts(),
              QStringList{"No Garmin drive was found.\nConnect the Garmin with its USB cable so that it shows as a drive "
                          "(or through the desktop's MTP mount) and try again. Nothing was sent."});
    EXPECT_TRUE(babelArgs().isEmpty());
    // The stick and the temporary folder stay untouched.
    EXPECT_EQ(QDir(plain).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    EXPECT_EQ(temporaries(""), QStringList());

    // Plugged in meanwhile: choosing the connection looks again, and the choice is kept as the default.
    const QString garmin = garminDrive("GARMIN");
    MountedVolumes::setRoots(QStringList{plain, garmin});
    d = openSend();
    // Clicking USB and then the drive again makes the dialog look for drives anew, so the Garmin
    // mounted meanwhile is listed.
    click(d->rdoUSB);
    click(d->rdoUSBDrive);
    EXPECT_EQ(d->popUSBDrive->count(), 1);
    click(d->SaveAsDefault);
    EXPECT_EQ(Preferences::settings().prefGPSrType, ExportDialog::GarminDriveType);
    // A drive default clears both the USB flag and the serial flag.
    EXPECT_FALSE(Preferences::settings().prefUSB || Preferences::settings().prefSerial);
    d->close();
    flushDeletes();
    d = openSend();
    EXPECT_TRUE(d->rdoUSBDrive->isChecked());
    EXPECT_TRUE(d->popUSBDrive->isVisible());
}

// ---------------------------------------------------------------- Magellan sends

TEST_F(GpsTest, MagellanOverASerialPortAsksNothingAndEmptiesTheStamp)
{
    fakeBabel();
    devices({"ttyUSB0"});
    DebugInfo::InitDebug();
    // A stamp left over is cleared by the serial send, which never asks for a file name.
    ExportManager::stamp = "left over";
    ExportDialog *d = openSend();
    click(d->rdoMagellan);
    click(d->rdoSerial);
    d->popSerialPort->setCurrentIndex(0);
    click(d->OK);
    EXPECT_TRUE(ModalScript::shownWindows().isEmpty());
    EXPECT_TRUE(ModalScript::shownTexts().isEmpty());
    EXPECT_EQ(babelArgs(), QStringList({"-i", "gpx", "-f", temporary("send_to_gps-*.gpx"), "-o", "magellan", "-F", device("ttyUSB0")}));
    // The trace must hold the whole command; the random part of the temporary name is matched as
    // six letters or digits.
    bool tracedCommand = false;
    for (const QString &e : DebugInfo::trace().DebugDesc)
        tracedCommand = tracedCommand
                        || QRegularExpression("Magellan.CallBabel, cmd: " + QRegularExpression::escape(ExportManager::fbabel)
                                              + " -i gpx -f " + QRegularExpression::escape(temporary("send_to_gps-"))
                                              + "[A-Za-z0-9]{6}\\.gpx -o magellan -F " + device("ttyUSB0") + "$")
                               .match(e)
                               .hasMatch();
    EXPECT_TRUE(tracedCommand);
    EXPECT_TRUE(ExportManager::stamp.isEmpty());
    // Limit to 200 stays on as Magellan set it; the 3 caches sent are under the limit anyway.
    EXPECT_TRUE(Preferences::settings().prefLimit200);
    QDomDocument sent;
    ASSERT_TRUE(sent.setContent(babelInput()));
    EXPECT_EQ(sent.elementsByTagName("wpt").count(), 3);
}

TEST_F(GpsTest, MagellanOverUsbAsksForTheFileNameAndTheLimit)
{
    fakeExploristBabel();
    // 230 more caches, over 200, so turning the limit off makes the send ask about it.
    addManyCaches(230);
    const QString first = explorist("vol1");
    const QString second = explorist("vol2");
    // Two eXplorist volumes after a plain one; the file goes to the first eXplorist.
    MountedVolumes::setRoots(QStringList{makeFolder("plain"), first, second});

    ExportDialog *d = openSend();
    click(d->rdoMagellan);
    click(d->rdoUSB);
    click(d->chkLimit200);   // off: the question follows
    QString proposed;
    answerStamp(QString(), &proposed);
    ModalScript::queueAnswer(6);   // yes, limit to 200
    click(d->OK);

    EXPECT_EQ(proposed, "All" + today());
    EXPECT_EQ(ModalScript::shownTexts(),
              QStringList{"Magellans do not support more than 200 caches.\nWould you like to limit export to 200?"});
    // Answering yes checks the box again and saves the limit in the preferences.
    EXPECT_TRUE(d->chkLimit200->isChecked());
    EXPECT_TRUE(Preferences::settings().prefLimit200);
    // gpsbabel writes a hidden .part file that becomes the .gs file. Only the final file remains,
    // and the temporary GPX is gone.
    EXPECT_EQ(babelArgs(), QStringList({"-i", "gpx", "-o", "maggeo", temporary("export_for_eXplorist-*.gpx"),
                                        partial(first + "/Geocaches", "All" + today() + ".gs")}));
    EXPECT_EQ(readFile(first + "/Geocaches/All" + today() + ".gs"), "gs\n");
    EXPECT_EQ(fileNames(first + "/Geocaches"), QStringList{"All" + today() + ".gs"});
    EXPECT_EQ(temporaries("export_for_eXplorist"), QStringList());
    EXPECT_TRUE(ExportManager::stamp.isEmpty());
}

TEST_F(GpsTest, TypedExploristNamesReachTheSendAndItsRenameStep)
{
    // The names typed into the file-name window, at the send and again when
    // the file exists, are the ones the eXplorist gets.
    fakeExploristBabel();
    // Weekend Trip.gs exists, so the first typed name leads to the overwrite question. Answering
    // no brings the name window back, where Sunday is typed.
    const QString vol = explorist("vol");
    writeFile(vol + "/Geocaches/Weekend Trip.gs", "kept");
    MountedVolumes::setRoots(QStringList{vol});
    ExportDialog *d = openSend();
    click(d->rdoMagellan);
    click(d->rdoUSB);
    answerStamp("Weekend Trip");
    ModalScript::queueAnswer(7);   // it exists: another name
    answerStamp("Sunday");
    click(d->OK);

    EXPECT_EQ(ModalScript::shownWindows(), QStringList({"MagellanStampEntry", "MagellanStampEntry"}));
    EXPECT_EQ(ModalScript::shownTexts(), QStringList{"File already exists, overwrite it?"});
    EXPECT_EQ(fileNames(vol + "/Geocaches"), QStringList({"Sunday.gs", "Weekend Trip.gs"}));
    EXPECT_EQ(readFile(vol + "/Geocaches/Sunday.gs"), "gs\n");
    EXPECT_EQ(readFile(vol + "/Geocaches/Weekend Trip.gs"), "kept");
    EXPECT_FALSE(d->isVisible());
    EXPECT_TRUE(ExportManager::stamp.isEmpty());
}

TEST_F(GpsTest, ExploristFileIsWrittenByGpsbabelWithTheLimit)
{
    if (realBabel().isEmpty() || !babelHasMaggeo())
        GTEST_SKIP() << "no gpsbabel with the eXplorist geocache format (maggeo)";
    ExportManager::fbabel = realBabel();
    addManyCaches(230);
    const QString vol = explorist("explorist");
    MountedVolumes::setRoots(QStringList{vol});
    // The row does not exist, so the library is selected and clicking rdoList switches to a list.
    ExportDialog *d = openSend(2);   // the pane: All, Walk List... row 2 does not exist: library
    click(d->rdoList);
    click(d->rdoMagellan);
    click(d->rdoUSB);
    // Stowbook and Auto Import are on too, and the eXplorist file is still written.
    click(d->chkStowbook);
    click(d->chkAutoImport);
    answerStamp("my caches");
    click(d->OK);   // limit on since Magellan was chosen: no question

    const QString gs = vol + "/Geocaches/my caches.gs";
    ASSERT_TRUE(QFileInfo(gs).isFile()) << ModalScript::shownTexts().join("|").toStdString();
    EXPECT_GT(QFileInfo(gs).size(), 0);
    EXPECT_TRUE(readFile(gs).contains("GC1A1"));
    EXPECT_EQ(temporaries("export_for_eXplorist"), QStringList());
}

#ifdef TROVELLA_TEST_QUILLET
TEST_F(GpsTest, StowbookExtraReusesTheSentDocumentWithItsLimit)
{
    fakeBabel();
    addManyCaches(230);
    devices({"ttyUSB0"});
    auto records = [this](const QString &file) {
        // Reads bytes 76 and 77 of the file as a big-endian number, or -1 when the file is shorter
        // than 78 bytes.
        const QByteArray pdb = readFile(file);
        return pdb.size() < 78 ? -1 : (uchar(pdb.at(76)) << 8) | uchar(pdb.at(77));
    };
    // Takes a pointer to the protocol's radio button member, so that one helper serves both Garmin
    // and Magellan.
    auto send = [this](QRadioButton *ExportDialog::*protocol) {
        ExportDialog *d = openSend();
        click(d->*protocol);
        click(d->rdoSerial);
        d->popSerialPort->setCurrentIndex(0);
        if (!d->chkStowbook->isChecked())
            click(d->chkStowbook);
        if (!d->chkAutoImport->isChecked())
            click(d->chkAutoImport);
        click(d->OK);
        EXPECT_TRUE(ModalScript::shownTexts().isEmpty()) << ModalScript::lastShown().toStdString();
    };
    // The local file behind the last URL handed to the system opener.
    auto handedOver = [this] { return QUrl(OpenedUrls::list().constLast()).toLocalFile(); };
    send(&ExportDialog::rdoGarmin);   // Garmin: no limit
    const int all = records(handedOver());
    send(&ExportDialog::rdoMagellan);   // Magellan checks the limit
    const int limited = records(handedOver());
    // 233 is the 3 caches of the library plus the 230 added; the Magellan send cuts this to 200.
    EXPECT_EQ(all, 233);   // one record per cache
    EXPECT_EQ(limited, 200);
    EXPECT_EQ(OpenedUrls::list().size(), 2);
}
#endif

TEST_F(GpsTest, ProposedNameFollowsTheListAndEveryShowing)
{
    // The proposal comes from the chosen list: spaces become underscores and today's suffix is
    // added. Each showing proposes it anew, discarding both the text set before showing and the
    // text typed at the last OK.
    addList("My Weekend Walk", {"GC1A2"});
    ExportDialog *d = openSend();
    click(d->rdoList);
    d->popCacheLists->setCurrentText("My Weekend Walk");
    MagellanStampEntry *e = MagellanStampEntry::instance();
    e->txtStamp->setText("typed before");
    e->show();
    EXPECT_EQ(e->txtStamp->text(), "My_Weekend_Walk" + today());
    e->txtStamp->end(false);
    QTest::keyClicks(e->txtStamp, "x");
    click(e->Ok);
    EXPECT_FALSE(e->isVisible());
    EXPECT_EQ(e->txtStamp->text(), "My_Weekend_Walk" + today() + "x");
    e->show();
    EXPECT_EQ(e->txtStamp->text(), "My_Weekend_Walk" + today());
    e->close();   // the close box cancels, and the window stays for the next showing
    // Closing by the close box empties the field.
    EXPECT_TRUE(e->txtStamp->text().isEmpty());
    EXPECT_EQ(WindowAccessor::existing<MagellanStampEntry>(), e);
}

TEST_F(GpsTest, CancelledFileNameStopsTheSendAndKeepsTheDialog)
{
    fakeExploristBabel();
    MountedVolumes::setRoots(QStringList{explorist("vol")});
    Preferences::settings().prefStripGC = false;
    ExportDialog *d = openSend();
    click(d->rdoMagellan);
    click(d->rdoUSB);
    // Strip GC is clicked in the dialog, but cancelling the file name saves nothing, runs nothing
    // and leaves the dialog open.
    click(d->chkStripGC);
    answerStamp(QString(), nullptr, true);
    click(d->OK);
    EXPECT_TRUE(d->isVisible());
    EXPECT_FALSE(Preferences::settings().prefStripGC);
    EXPECT_TRUE(babelArgs().isEmpty());
    EXPECT_TRUE(ExportManager::stamp.isEmpty());
}

TEST_F(GpsTest, ExistingExploristFileIsReplacedOnlyWhenTheUserAgrees)
{
    fakeExploristBabel();
    const QString vol = explorist("vol");
    writeFile(vol + "/Geocaches/Trip.gs", "old");
    writeFile(vol + "/Geocaches/Other.gs", "old");
    MountedVolumes::setRoots(QStringList{vol});
    // Called directly with "Trip": the first no leads to Other, which exists too, and the second
    // no leads to New.
    const GpxWriter::Options doc = gpxOf("All");

    ModalScript::queueAnswer(7);   // no: another name
    answerStamp("Other");
    ModalScript::queueAnswer(7);   // that one exists too: another name
    answerStamp("New");
    MagellanManager::SendToGPS(doc, "Trip", "usb:");
    EXPECT_EQ(ModalScript::shownTexts(), QStringList({"File already exists, overwrite it?", "File already exists, overwrite it?"}));
    EXPECT_EQ(babelArgs().last(), partial(vol + "/Geocaches", "New.gs"));
    EXPECT_EQ(readFile(vol + "/Geocaches/New.gs"), "gs\n");
    EXPECT_EQ(readFile(vol + "/Geocaches/Other.gs"), "old");

    ModalScript::clearScript();
    // Answer 6 overwrites Trip.gs in place.
    ModalScript::queueAnswer(6);
    MagellanManager::SendToGPS(doc, "Trip", "usb:");
    EXPECT_EQ(babelArgs().last(), partial(vol + "/Geocaches", "Trip.gs"));
    EXPECT_EQ(readFile(vol + "/Geocaches/Trip.gs"), "gs\n");

    // Deleting the recorded arguments lets the next check see whether gpsbabel ran at all.
    QFile::remove(home.path() + "/bin/babel-args.txt");
    // With answer 2 queued, gpsbabel does not run.
    ModalScript::queueAnswer(2);
    MagellanManager::SendToGPS(doc, "Trip", "usb:");
    EXPECT_TRUE(babelArgs().isEmpty());

    ModalScript::clearScript();
    // The name "../../escape" ends up as ".escape.gs" inside Geocaches; nothing is written outside
    // the folder.
    MagellanManager::SendToGPS(doc, "../../escape", "usb:");
    EXPECT_EQ(babelArgs().last(), partial(vol + "/Geocaches", ".escape.gs"));
    EXPECT_TRUE(QFileInfo(vol + "/Geocaches/.escape.gs").isFile());
}

TEST_F(GpsTest, NoExploristNoSend)
{
    fakeBabel();
    MountedVolumes::setRoots(QStringList{makeFolder("plain")});
    // With no volume holding Geocaches the user is told once and nothing runs.
    MagellanManager::SendToGPS(GpxWriter::Options(), "Trip", "usb:");
    EXPECT_EQ(ModalScript::shownTexts(), QStringList{"Did not find an eXplorist Device.  Please connect before proceeding."});
    EXPECT_TRUE(babelArgs().isEmpty());
}

TEST_F(GpsTest, FailedExploristConversionShowsTheCommandAndTheOutput)
{
    // gpsbabel writes part of the file, then fails: the earlier file stays as it was.
    fakeBabel("for a; do last=\"$a\"; done\necho half > \"$last\"\necho 'bad data'\nexit 3");
    // The script writes "half" into the part file and exits 3. The three texts are the overwrite
    // question, the command used and the error.
    const QString vol = explorist("vol");
    writeFile(vol + "/Geocaches/Trip.gs", "good old file");
    MountedVolumes::setRoots(QStringList{vol});
    ModalScript::queueAnswer(6);   // replace it
    MagellanManager::SendToGPS(GpxWriter::Options(), "Trip", "usb:");
    const QStringList shown = ModalScript::shownTexts();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_TRUE(QRegularExpression("^Used Command\n" + QRegularExpression::escape(ExportManager::fbabel) + " -i gpx -o maggeo "
                                   + QRegularExpression::escape(temporary("export_for_eXplorist-")) + "[A-Za-z0-9]{6}\\.gpx "
                                   + QRegularExpression::escape(partial(vol + "/Geocaches", "Trip.gs")) + "$")
                    .match(shown.at(1))
                    .hasMatch())
        << shown.at(1).toStdString();
    EXPECT_EQ(shown.at(2), "Error Code: 3\nbad data");
    EXPECT_EQ(temporaries("export_for_eXplorist"), QStringList());
    // The part file is dropped, and the old Trip.gs is kept with nothing beside it.
    EXPECT_EQ(readFile(vol + "/Geocaches/Trip.gs"), "good old file");
    EXPECT_EQ(fileNames(vol + "/Geocaches"), QStringList{"Trip.gs"});
}

TEST_F(GpsTest, ExploristSendAndReceiveSayPlainlyThatGpsbabelLacksTheFormat)
{
    if (realBabel().isEmpty() || babelHasMaggeo())
        GTEST_SKIP() << "needs a gpsbabel without the eXplorist geocache format (maggeo)";
    ExportManager::fbabel = realBabel();
    const QString vol = explorist("vol");
    MountedVolumes::setRoots(QStringList{vol});
    // A real gpsbabel without maggeo: the message names the missing format and quotes gpsbabel's
    // own complaint, and Geocaches stays empty.
    MagellanManager::SendToGPS(gpxOf("All"), "Trip", "usb:");
    ASSERT_EQ(ModalScript::shownTexts().size(), 1);
    EXPECT_TRUE(ModalScript::lastShown().startsWith(
        "The caches were not sent to the eXplorist.\nThis gpsbabel has no Magellan eXplorist format (\"maggeo\")"))
        << ModalScript::lastShown().toStdString();
    EXPECT_TRUE(ModalScript::lastShown().contains("Output type 'maggeo' not recognized"));
    EXPECT_TRUE(fileNames(vol + "/Geocaches").isEmpty());

    // The receive from a Magellan on a serial port reads the same format.
    ModalScript::clear();
    // A receive from a Magellan on a serial port reads maggeo too and fails the same way.
    devices({"ttyUSB0"});
    GPSrImport *r = openReceive();
    click(r->rdoSerial);
    r->popSerialPort->setCurrentIndex(0);
    click(r->rdoMagellan);
    click(r->btnOk);
    ASSERT_EQ(ModalScript::shownTexts().size(), 1);
    EXPECT_TRUE(ModalScript::lastShown().startsWith("Transfer Failed\nThis gpsbabel has no Magellan eXplorist format"))
        << ModalScript::lastShown().toStdString();
}

// ---------------------------------------------------------------- receive

TEST_F(GpsTest, ReceiveDialogPresetsAndOptions)
{
    devices({"ttyUSB0", "ttyUSB1"});
    // Each case sets the four preferences, then checks the port list and what getImportOptions
    // derives. Magellan reads "magellan" over USB but "maggeo" over serial. A Magellan with
    // neither connection gets no protocol and no connection, and Garmin with both set gets no
    // connection. An unknown type gets no protocol, and the type matches in any case.
    struct Case {
        bool usb, serial;
        const char *type;
        const char *protocol;
        const char *connection;
    } cases[] = {
        {true, false, "Garmin", "garmin", "usb:"},
        {true, false, "GPX", "gpx", "usb:"},
        {true, false, "Magellan", "magellan", "usb:"},
        {false, true, "garmin", "garmin", "ttyUSB1"},
        {false, true, "MAGELLAN", "maggeo", "ttyUSB1"},
        {false, false, "Magellan", "", ""},
        {true, true, "Garmin", "garmin", ""},
        {true, false, "other", "", "usb:"},
    };
    for (const Case &c : cases) {
        Preferences::settings().prefUSB = c.usb;
        Preferences::settings().prefSerial = c.serial;
        Preferences::settings().prefUseSerial = device("ttyUSB1");
        Preferences::settings().prefGPSrType = c.type;
        GPSrImport *d = openReceive();
        EXPECT_EQ(d->popSerialPort->isEnabled(), !(c.usb && !c.serial)) << c.type;
        ImportManager::getImportOptions();
        EXPECT_EQ(ImportManager::protocol, c.protocol) << c.type;
        const QString expected = QString::fromUtf8(c.connection);
        // Serial connections are given as bare names and expanded to the device folder's path.
        EXPECT_EQ(ImportManager::connection, expected.startsWith("tty") ? device(expected) : expected) << c.type;
        click(d->btnCancel);
        flushDeletes();
        // Cancel destroys the window, not only hides it.
        EXPECT_FALSE(WindowAccessor::exists<GPSrImport>());
    }
}

TEST_F(GpsTest, ReceivedCachesLandInANewList)
{
    if (realBabel().isEmpty())
        GTEST_SKIP() << "gpsbabel is not installed";
    ExportManager::fbabel = realBabel();
    // The receiver stands in as a file gpsbabel reads in its GPX format.
    devices({"ttyUSB0"});
    // The port file is replaced by a GPX copy that gpsbabel reads with the GPX type.
    QFile::remove(device("ttyUSB0"));
    QFile::copy(testDataPath("export/receiver.gpx"), device("ttyUSB0"));
    Preferences::settings().prefSerial = true;
    Preferences::settings().prefUseSerial = device("ttyUSB0");
    Preferences::settings().prefGPSrType = "GPX";

    // Each receive makes a list named after the temporary file; the second receive uses the "-1"
    // name.
    for (const char *list : {"get_from_gps.gpx", "get_from_gps-1.gpx"}) {
        // The second receive brings the same caches again: they are added under new codes.
        if (QString(list).contains("-1"))
            ModalScript::queueScript("AskDuplicate", [](QWidget *w) { static_cast<AskDuplicate *>(w)->Add->click(); });
        GPSrImport *d = openReceive();
        click(d->btnOk);
        flushDeletes();
        EXPECT_FALSE(WindowAccessor::exists<GPSrImport>());
        // The import thread runs its queue to the end, so the list exists before it is counted.
        LibraryManager::importThread()->runQueueToEnd();
        ASSERT_TRUE(ModalScript::shownTexts().isEmpty()) << ModalScript::lastShown().toStdString();
        auto rs = tvDatabase::db->select(QStringLiteral("select count(*) from cacheinlists where cachekeyid=(select "
                                                        "cachekeyid from cachelistkeys where cachelistname='%1')")
                                             .arg(list));
        EXPECT_EQ(rs->idxField(1), "2") << list;
    }
}

TEST_F(GpsTest, GpxReceiveOverUsbNeverTakesAFileNamedUsb)
{
    if (realBabel().isEmpty())
        GTEST_SKIP() << "gpsbabel is not installed";
    // A file "usb:" that an earlier send left in the temporary folder is no receiver.
    ExportManager::fbabel = realBabel();
    // A GPX file named "usb:" in the temporary folder. A USB receive still fails with exit 1, and
    // nothing from the file is imported.
    QFile::copy(testDataPath("export/receiver.gpx"), temporary("usb:"));
    Preferences::settings().prefUSB = true;
    Preferences::settings().prefGPSrType = "GPX";
    GPSrImport *d = openReceive();
    click(d->btnOk);
    LibraryManager::importThread()->runQueueToEnd();
    ASSERT_EQ(ModalScript::shownTexts().size(), 1);
    EXPECT_TRUE(ModalScript::lastShown().startsWith("Transfer Failed\nError Code: 1\n")) << ModalScript::lastShown().toStdString();
    EXPECT_EQ(tvDatabase::db->select("select count(*) from waypoints where gcid like 'GC9R%'")->idxField(1), "0");
    QFile::remove(temporary("usb:"));
}

TEST_F(GpsTest, FailedReceiveImportsNothingNotEvenAnOldFile)
{
    fakeBabel("echo 'cannot open usb:'\nexit 1");
    // A file left by an earlier receive stays in place while the receive fails.
    writeFile(temporary("get_from_gps.gpx"), readFile(testDataPath("export/receiver.gpx")));
    Preferences::settings().prefUSB = true;
    GPSrImport *d = openReceive();
    click(d->btnOk);
    EXPECT_EQ(ModalScript::shownTexts(), QStringList{"Transfer Failed\nError Code: 1\ncannot open usb:"});
    // With no type saved, the USB receive uses garmin and writes to the fixed temporary file.
    EXPECT_EQ(babelArgs(), QStringList({"-i", "garmin", "-f", "usb:", "-o", "gpx", "-F", temporary("get_from_gps.gpx")}));

    // Success without a file: still a failure, and the file of the earlier receive is not taken.
    writeFile(temporary("get_from_gps.gpx"), readFile(testDataPath("export/receiver.gpx")));
    // The script exits 0 without writing; the file already there does not count as received, and
    // the import adds nothing from it.
    fakeBabel("exit 0");
    ModalScript::clearScript();
    d = openReceive();
    click(d->btnOk);
    EXPECT_EQ(ModalScript::shownTexts(), QStringList{"Transfer Failed\ngpsbabel finished, but wrote no waypoints file."});
    LibraryManager::importThread()->runQueueToEnd();
    auto rs = tvDatabase::db->select("select count(*) from waypoints where gcid like 'GC9R%'");
    EXPECT_EQ(rs->idxField(1), "0");

    // Without a connection or a protocol the user is told so, and gpsbabel is not run.
    QFile::remove(home.path() + "/bin/babel-args.txt");
    // No connection: the user is told before gpsbabel runs.
    Preferences::settings().prefUSB = false;
    ModalScript::clear();
    d = openReceive();
    click(d->btnOk);
    EXPECT_EQ(ModalScript::shownTexts(),
              QStringList{"No GPS connection is chosen.\nChoose USB, or a serial port from the list, and try again."});
    Preferences::settings().prefUSB = true;
    // A type matching no receiver leaves no protocol, so the receive stops with its own message.
    Preferences::settings().prefGPSrType = "none of them";
    ModalScript::clear();
    d = openReceive();
    click(d->btnOk);
    EXPECT_EQ(ModalScript::shownTexts(),
              QStringList{"Transfer Failed\nNo GPS protocol is chosen (with Magellan, also choose USB or a serial port)."});
    EXPECT_TRUE(babelArgs().isEmpty());
}

} // namespace

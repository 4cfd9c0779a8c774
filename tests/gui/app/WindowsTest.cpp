#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "ModalScript.h"
#include "OpenedUrls.h"
#include "AppHarness.h"
#include "TestHome.h"
#include "gui/app/AboutTrovella.h"
#include "core/platform/MakerSite.h"
#include "gui/platform/ModalShow.h"
#include "gui/app/Pellow1.h"
#include "gui/platform/SystemOpen.h"
#include "gui/app/WelcomeSheet.h"
#include "core/platform/ChildProcess.h"
#include "gui/platform/Dialogs.h"
#include "core/platform/SpecialFolders.h"
#include "gui/platform/WindowAccessor.h"
#include "settings/Preferences.h"

namespace {

TEST(WelcomeSheet, ShowsTheRunningVersionAndOnlyItsButtonDismissesIt)
{
    TestHome home;
    TestApp app;
    Preferences::settings().AppString = "Trovella v9.8.7 - 654";
    bool checked = false;
    // showFirstRun returns only after the sheet is gone, so `checked` being true shows the script
    // really ran while the sheet was up.
    ModalScript::queueScript("WelcomeSheet", [&checked](QWidget *w) {
        auto *sheet = static_cast<WelcomeSheet *>(w);
        EXPECT_EQ(sheet->StaticText2->text(), "Trovella v9.8.7 - 654");
        EXPECT_TRUE(sheet->EditField1->isReadOnly());
        EXPECT_TRUE(sheet->EditField1->toPlainText().startsWith(
            "Welcome to Trovella.\n\nThis appears to be the first time you've run Trovella!\n\n"));
        EXPECT_EQ(sheet->size(), QSize(394, 416));
        // Return and Escape are sent first to show that neither one dismisses the sheet; only
        // PushButton1 does.
        QTest::keyClick(sheet, Qt::Key_Return);
        QTest::keyClick(sheet, Qt::Key_Escape);
        EXPECT_TRUE(sheet->isVisible());
        QTest::mouseClick(sheet->PushButton1, Qt::LeftButton);
        EXPECT_FALSE(sheet->isVisible());
        checked = true;
    });
    WelcomeSheet::showFirstRun();
    EXPECT_TRUE(checked);
    EXPECT_EQ(ModalScript::shownWindows(), QStringList{"WelcomeSheet"});
}

// A stand-in gpsbabel in a Resources folder of the test's own.
QString fakeResources(const TestHome &home, const QByteArray &script)
{
    const QString folder = home.path() + "/Resources";
    QDir().mkpath(folder);
    QFile f(folder + "/gpsbabel");
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(script);
    f.close();
    // Without the owner's execute bit the shell could not run the script as a program.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return folder;
}

TEST(AboutTrovella, ShowsVersionBuildAndWhatGpsbabelSaysOfItself)
{
    TestHome home;
    const QString resources = fakeResources(home, "#!/bin/sh\necho \"$1\" >> \"$(dirname \"$0\")/calls\"\n"
                                                  "printf '\\nGPSBabel Version 7.7.7  \\n\\n'\n");
    qputenv("TROVELLA_RESOURCES", resources.toUtf8());
    TestApp app;
    // Must follow qputenv, since the program is looked up under the folder named by the variable.
    app->checkforBabel();
    EXPECT_EQ(app->fbabel(), resources + "/gpsbabel");

    EXPECT_TRUE(app->HandleMenuCommand("mnuAbout"));
    AboutTrovella *about = WindowAccessor::existing<AboutTrovella>();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    EXPECT_EQ(about->windowTitle(), "About Trovella");
    EXPECT_EQ(about->lblVersion->text(), "Version " + Pellow1::longVersion() + " (Build #"
                                             + QString::number(Pellow1::buildNumber()) + ")");
    EXPECT_EQ(about->lblBabel->text(), "Based on GPSBabel Version 7.7.7");
    QTest::mouseClick(about->lblVersion12, Qt::LeftButton);
    EXPECT_EQ(OpenedUrls::list(), QStringList{MakerSite::homePage()});

    // Choosing the item again while it is open only brings it forward.
    app->HandleMenuCommand("mnuAbout");
    EXPECT_EQ(WindowAccessor::existing<AboutTrovella>(), about);

    // Escape closes it although its button lies out of sight; the next one asks gpsbabel again.
    QTest::keyClick(about, Qt::Key_Escape);
    ASSERT_TRUE(TestApp::runUntil([] { return !WindowAccessor::exists<AboutTrovella>(); }));
    app->HandleMenuCommand("mnuAbout");
    QFile calls(resources + "/calls");
    ASSERT_TRUE(calls.open(QIODevice::ReadOnly));
    // Two runs for three menu commands: one for the first window, none when it is only brought
    // forward, one for the window opened after Escape.
    EXPECT_EQ(calls.readAll(), "-V\n-V\n");
    qunsetenv("TROVELLA_RESOURCES");
}

TEST(AboutTrovella, NamesTheInstalledGpsbabel)
{
    TestHome home;
    TestApp app;
    const QString babel = SpecialFolders::findProgram("gpsbabel");
    // The expected label comes from the installed program's own -V output, trimmed, so the test
    // needs a real gpsbabel on the system.
    if (babel.isEmpty())
        GTEST_SKIP() << "gpsbabel is not installed";
    app->checkforBabel();
    EXPECT_TRUE(ModalScript::shownTexts().isEmpty());
    app->HandleMenuCommand("mnuAbout");
    const QString said = ChildProcess::run(babel, {"-V"}).output.trimmed();
    EXPECT_FALSE(said.isEmpty());
    EXPECT_EQ(WindowAccessor::existing<AboutTrovella>()->lblBabel->text(), "Based on " + said);
}

TEST(AboutTrovella, AMissingGpsbabelIsReportedAtStartAndTheWindowStillOpens)
{
    TestHome home;
    const QString empty = home.path() + "/NoResources";
    QDir().mkpath(empty);
    qputenv("TROVELLA_RESOURCES", empty.toUtf8());
    const QByteArray path = qgetenv("PATH");
    // With PATH set to the empty folder, gpsbabel is found neither there nor on the search path;
    // fbabel() still names the resources path.
    qputenv("PATH", empty.toUtf8());
    TestApp app;
    app->checkforBabel();
    EXPECT_EQ(app->fbabel(), empty + "/gpsbabel");
    EXPECT_EQ(ModalScript::shownTexts(),
              QStringList{"gpsbabel not found\nplease contact support@dovrik.example!!\n"
                          "I forgot to add gpsbabel to the app bundle"});
    app->HandleMenuCommand("mnuAbout");
    const QString label = WindowAccessor::existing<AboutTrovella>()->lblBabel->text();
    EXPECT_TRUE(label.startsWith("Based on "));
    // The label must hold more than "Based on ", so the window fills it even without gpsbabel.
    EXPECT_GT(label.size(), QString("Based on ").size());
    // The saved PATH and the variable are set back, so later tests in the process see the real
    // environment.
    qputenv("PATH", path);
    qunsetenv("TROVELLA_RESOURCES");
}

} // namespace

// The windows' language: German from a German desktop or from the preference,
// chosen at the program's real start, and English otherwise. The desktop's
// language is set in the environment before the application object is made
// (Qt reads it afresh for each one) and put back afterwards.
#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "AppHarness.h"
#include "ModalScript.h"
#include "TestHome.h"
#include "UserInput.h"
#include "core/library/LibraryManager.h"
#include "core/library/ThreadParseGPX.h"
#include "gui/app/Language.h"
#include "gui/app/MenuBar1.h"
#include "gui/app/Pellow1.h"
#include "gui/app/AboutTrovella.h"
#include "gui/app/UpdateAvailableWindow.h"
#include "gui/app/UpdateBetaAvailableWindow.h"
#include "gui/app/WelcomeSheet.h"
#include "gui/controls/BigWindow.h"
#include "gui/controls/CaptionFit.h"
#include "gui/controls/ProgressSheet.h"
#include "gui/controls/TempLoading.h"
#include "gui/controls/TempTrans.h"
#include "gui/mainwindow/ColumnSelect.h"
#include "gui/platform/WindowAccessor.h"
#include "gui/controls/MacOSXSearchField.h"
#include "gui/controls/UtilityButton.h"
#include "gui/mainwindow/CacheListBox.h"
#include "gui/mainwindow/MainWindow.h"
#include "gui/preferences/prefsWindow.h"
#include "gui/shown/ShownForms.h"
#include "settings/Preferences.h"
#include "workspace/ShownList.h"

namespace {

// The desktop's language for the life of the object: LANG set, the variables
// that would take precedence over it unset; all as they were afterwards.
class DesktopLanguage {
public:
    explicit DesktopLanguage(const QByteArray &lang)
    {
        for (const char *name : kNames) {
            m_before.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
            qunsetenv(name);
        }
        qputenv("LANG", lang);
    }
    ~DesktopLanguage()
    {
        for (const Saved &s : m_before) {
            if (s.set)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
    }

private:
    static constexpr const char *kNames[] = {"LANG", "LC_ALL", "LC_MESSAGES", "LANGUAGE"};
    struct Saved {
        const char *name;
        bool set;
        QByteArray value;
    };
    std::vector<Saved> m_before;
};

QString preferencesFile(const TestHome &home) { return home.path() + "/.config/trovella preferences.plist"; }

QString preferencesText(const TestHome &home)
{
    QFile f(preferencesFile(home));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void addToPreferences(const TestHome &home, const QString &element)
{
    QString text = preferencesText(home);
    ASSERT_TRUE(text.contains("</Prefs>"));
    text.replace("</Prefs>", element + "</Prefs>");
    QFile f(preferencesFile(home));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

// A first start, so that a preferences file exists (its welcome sheet closed).
void firstStart()
{
    DesktopLanguage english("en_US.UTF-8");
    TestApp first;
    first.start();
    ASSERT_TRUE(first->startupComplete());
}

QString fileMenuTitle() { return MenuBar1::menu("FileMenu")->title(); }

void importAndWait(const QString &path)
{
    LibraryManager::importFile(path);
    ASSERT_TRUE(TestApp::runUntil([] {
        return !LibraryManager::importThread()->isBusy() && !MainWindow::instance()->isRefreshing();
    }));
    MainWindow::instance()->finishRefresh();
    QCoreApplication::processEvents();
}

} // namespace

TEST(Language, AGermanDesktopGetsGermanMenusWindowCaptionsWelcomeAndStatusLine)
{
    TestHome home;
    DesktopLanguage german("de_DE.UTF-8");
    TestApp app;
    QString welcomeTitle, welcomeText;
    ModalScript::queueScript("WelcomeSheet", [&](QWidget *w) {
        auto *sheet = static_cast<WelcomeSheet *>(w);
        welcomeTitle = sheet->windowTitle();
        welcomeText = sheet->EditField1->toPlainText();
        EXPECT_EQ(sheet->PushButton1->text(), "Schließen");
        EXPECT_TRUE(UserInput::click(sheet->PushButton1));
    });
    app.start();
    ASSERT_TRUE(app->startupComplete());
    EXPECT_EQ(Language::current(), "de");
    EXPECT_EQ(welcomeTitle, "Willkommen bei Trovella");
    EXPECT_TRUE(welcomeText.startsWith("Willkommen bei Trovella.\n\n")) << welcomeText.left(80).toStdString();

    // Every menu of the bar, and items with their keys as they were.
    const std::pair<const char *, const char *> menus[] = {
        {"FileMenu", "&Datei"}, {"EditMenu", "&Bearbeiten"}, {"mnuView", "Ansicht"}, {"ToolsMenu", "E&xtras"},
        {"WindowMenu", "Fenster"}, {"GPSMenu", "GPS"}, {"mnuHelp", "Hilfe"},
    };
    for (const auto &[name, title] : menus)
        EXPECT_EQ(MenuBar1::menu(name)->title(), QString::fromUtf8(title)) << name;
    const std::tuple<const char *, const char *, const char *> items[] = {
        {"FileExport", "Exportieren...", "Ctrl+E"},
        {"FileQuit", "&Beenden", "Ctrl+Q"},
        {"EditUndo", "&Rückgängig", "Ctrl+Z"},
        {"EditPreferences", "Einstellungen...", "Ctrl+,"},
        {"ToolsCoordConverter", "&Koordinatenumrechner...", "Ctrl+Shift+T"},
        {"GPSSendCachelist", "Daten an GPS senden...", "Ctrl+Shift+S"},
        {"mnuAbout", "Über Trovella...", ""},
    };
    for (const auto &[name, text, keys] : items) {
        QAction *item = MenuBar1::item(name);
        ASSERT_TRUE(item) << name;
        EXPECT_EQ(item->text(), QString::fromUtf8(text)) << name;
        EXPECT_EQ(item->shortcut(), QKeySequence(QString::fromLatin1(keys))) << name;
    }

    // The main window's captions, the search box and the status line.
    MainWindow *main = MainWindow::instance();
    EXPECT_EQ(main->lblSearch->text(), "Suchen:");
    EXPECT_EQ(main->btnMaps->text(), "Karten zeigen ...");
    EXPECT_EQ(main->btnDownload->text(), "Vom GPS...");
    EXPECT_EQ(main->txtCacheDetailsArrow->text(), "Cache-Details");
    EXPECT_EQ(main->lblDesc->text(), "Beschreibung:");
    EXPECT_EQ(main->lblLogs->text(), "Logs:");
    EXPECT_EQ(main->AddButton1->toolTip(), "Neue Cache-Liste anlegen");
    if (QLineEdit *search = main->txtSearchField->Handle()) {
        EXPECT_EQ(search->placeholderText(), "Alle");
    }
    // The list is read after the start; then the status line counts it.
    EXPECT_TRUE(TestApp::runUntil([main] { return !main->isRefreshing() && main->txtStatusLine->text() != "Vorläufiger Text"; }));
    EXPECT_TRUE(main->txtStatusLine->text().startsWith("Bibliothek: „")) << main->txtStatusLine->text().toStdString();
    EXPECT_TRUE(main->txtStatusLine->text().endsWith(" Enthält 0 Caches")) << main->txtStatusLine->text().toStdString();
}

// Which language the windows speak: the preference over the desktop's, the
// desktop's when there is none, English for any desktop language but German.
TEST(Language, ThePreferenceComesBeforeTheDesktopsLanguage)
{
    struct Case {
        const char *preference;   // nullptr: none in the file
        const char *desktop;
        const char *fileMenu;
    };
    const Case cases[] = {
        {"en", "de_DE.UTF-8", "&File"},
        {"de", "en_US.UTF-8", "&Datei"},
        {nullptr, "en_GB.UTF-8", "&File"},
        {nullptr, "fr_FR.UTF-8", "&File"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.preference ? c.preference : "(none)") + " under " + c.desktop);
        TestHome home;
        firstStart();
        if (c.preference)
            addToPreferences(home, QStringLiteral("<Language>%1</Language>").arg(QLatin1String(c.preference)));
        DesktopLanguage desktop(c.desktop);
        TestApp app;
        app.start();
        ASSERT_TRUE(app->startupComplete());
        EXPECT_EQ(fileMenuTitle(), c.fileMenu);
        EXPECT_EQ(MenuBar1::menu("FileMenu")->objectName(), "FileMenu");
    }
}

// The user's road: Preferences from its menu item, the Language tab, Deutsch,
// OK; the file keeps the choice and the next start speaks German.
TEST(Language, ChoosingDeutschInThePreferencesWindowMakesTheNextStartGerman)
{
    TestHome home;
    firstStart();
    {
        DesktopLanguage english("en_US.UTF-8");
        TestApp app;
        app.start();
        ASSERT_TRUE(app->startupComplete());
        EXPECT_EQ(fileMenuTitle(), "&File");

        MenuBar1::item("EditPreferences")->trigger();
        prefsWindow *prefs = prefsWindow::instance();
        ASSERT_TRUE(prefs->isVisible());
        QTabBar *tabs = prefs->TabPanel2->tabBar();
        int languageTab = -1;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == "Language")
                languageTab = i;
        ASSERT_GE(languageTab, 0);
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(languageTab).center());
        ASSERT_EQ(prefs->TabPanel2->currentIndex(), languageTab);
        ASSERT_TRUE(prefs->LanguageSelect->isVisible());
        // The choice typed at the list, as the keyboard chooses an entry.
        prefs->LanguageSelect->setFocus();
        QTest::keyClicks(prefs->LanguageSelect, "Deu");
        ASSERT_EQ(prefs->LanguageSelect->currentText(), "Deutsch");
        ASSERT_TRUE(UserInput::click(prefs->btnPrefOK));
        EXPECT_FALSE(prefs->isVisible());
        EXPECT_TRUE(preferencesText(home).contains("<Language>de</Language>")) << preferencesText(home).toStdString();
        // This run goes on in English; the choice takes effect at the next start.
        EXPECT_EQ(fileMenuTitle(), "&File");
    }
    DesktopLanguage english("en_US.UTF-8");
    TestApp next;
    next.start();
    ASSERT_TRUE(next->startupComplete());
    EXPECT_EQ(fileMenuTitle(), "&Datei");
    EXPECT_EQ(MainWindow::instance()->lblSearch->text(), "Suchen:");
}

// Numbers shown follow the language: the distance from home with a decimal
// comma in German, a point in English; the count of caches in the status line.
TEST(Language, ShownDistancesAndCountsFollowTheLanguage)
{
    struct Case {
        const char *desktop;
        const char *distance;   // the pattern of "<distance> <unit> <bearing> from home"
        const char *count;
    };
    const Case cases[] = {
        {"de_DE.UTF-8", "^\\d+,\\d (mi|km) \\S+ \\S+ von Zuhause$", " Enthält %1 Caches"},
        {"en_US.UTF-8", "^\\d+\\.\\d (mi|km) \\S+ \\S+ from home$", " Contains %1 caches"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.desktop);
        TestHome home;
        firstStart();
        DesktopLanguage desktop(c.desktop);
        TestApp app;
        app.start();
        ASSERT_TRUE(app->startupComplete());
        importAndWait(home.copyFixture("library/caches.gpx"));
        MainWindow *main = MainWindow::instance();
        const int rows = main->CoordList->rowCount();
        ASSERT_GT(rows, 1);
        // A click on the cache's row: the status line says the library's count again, the pane shows the cache.
        const int row = main->shownList().rowOf(QStringLiteral("GC1A2B3"));
        ASSERT_GE(row, 0);
        QTest::mouseClick(main->CoordList->viewport(), Qt::LeftButton, {},
                          main->CoordList->visualRect(main->CoordList->model()->index(row, 0)).center());
        EXPECT_TRUE(main->txtStatusLine->text().endsWith(QString::fromUtf8(c.count).arg(rows)))
            << main->txtStatusLine->text().toStdString();
        ASSERT_TRUE(TestApp::runUntil([main] { return !main->lblFoundState->text().isEmpty(); }));
        const QString distance = main->lblFoundState->text().section(QStringLiteral(" \u00b7 "), -1);
        EXPECT_TRUE(QRegularExpression(QString::fromUtf8(c.distance)).match(distance).hasMatch())
            << main->lblFoundState->text().toStdString();
    }
}

// The German captions are longer than the English ones: each is still shown
// whole (the windows keep their sizes; a caption may take a smaller font).
TEST(Language, TheGermanCaptionsAreShownWhole)
{
    TestHome home;
    DesktopLanguage german("de_DE.UTF-8");
    TestApp app;
    app.start();
    ASSERT_TRUE(app->startupComplete());
    auto captionOf = [](const QWidget *w) {
        if (auto *l = qobject_cast<const QLabel *>(w))
            return l->text();
        if (auto *b = qobject_cast<const QAbstractButton *>(w))
            return b->text();
        if (auto *c = qobject_cast<const QComboBox *>(w))
            return c->currentText();
        return QString();
    };
    auto expectWhole = [&](QWidget *window) {
        window->show();
        for (QWidget *w : window->findChildren<QWidget *>()) {
            if (!w->isVisibleTo(window))
                continue;
            if (auto *box = qobject_cast<QComboBox *>(w)) {
                const int chosen = box->currentIndex();
                for (int i = 0; i < box->count(); ++i) {
                    box->setCurrentIndex(i);
                    EXPECT_TRUE(CaptionFit::fits(box)) << window->objectName().toStdString() << ": \""
                                                       << box->currentText().toStdString() << "\" is cut";
                }
                box->setCurrentIndex(chosen);
            }
            EXPECT_TRUE(CaptionFit::fits(w)) << window->objectName().toStdString() << ": "
                                             << w->objectName().toStdString() << " \""
                                             << captionOf(w).toStdString() << "\" is cut (" << w->width() << " px)";
        }
    };
    expectWhole(MainWindow::instance());
    prefsWindow *prefs = prefsWindow::instance();
    for (int tab = 0; tab < prefs->TabPanel2->count(); ++tab) {
        prefs->TabPanel2->setCurrentIndex(tab);
        expectWhole(prefs);
    }
    prefs->close();
    auto check = [&](auto *w) {
        expectWhole(w);
        delete w;
    };
    check(WindowAccessor::instance<ColumnSelect>());
    check(WindowAccessor::instance<AboutTrovella>());
    check(WindowAccessor::instance<WelcomeSheet>());
    check(WindowAccessor::instance<UpdateAvailableWindow>());
    check(WindowAccessor::instance<UpdateBetaAvailableWindow>());
    check(WindowAccessor::instance<ProgressSheet>());
    check(WindowAccessor::instance<TempLoading>());
    check(WindowAccessor::instance<TempTrans>());
    check(WindowAccessor::instance<BigWindow>());
}

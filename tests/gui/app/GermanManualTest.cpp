#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QUrl>
#include <gtest/gtest.h>

#include "AppHarness.h"
#include "ModalScript.h"
#include "OpenedUrls.h"
#include "TestHome.h"
#include "UserInput.h"
#include "core/platform/SpecialFolders.h"
#include "gui/app/Language.h"
#include "gui/app/MenuBar1.h"
#include "gui/app/Pellow1.h"
#include "gui/mainwindow/MainWindow.h"
#include "gui/platform/HelpWindow.h"
#include "gui/platform/WindowAccessor.h"

namespace {

QString readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QString titleOf(const QString &html)
{
    static const QRegularExpression title("<title>(.*?)</title>");
    return title.match(html).captured(1);
}

// The manual's pages, the English ones and their German ones beside them.
QStringList englishPages() { return QDir(HelpWindow::manualFolder()).entryList({"*.html"}, QDir::Files, QDir::Name); }
QString germanFolder() { return HelpWindow::manualFolder() + "/de"; }

// Clicks the link whose text starts with `text` in the page shown, where it is drawn.
bool clickLink(QTextBrowser *page, const QString &text)
{
    const QTextCursor found = page->document()->find(text);
    if (found.isNull())
        return false;
    QTextCursor inside(page->document());
    inside.setPosition(found.selectionStart() + 2);
    page->setTextCursor(inside);
    page->ensureCursorVisible();
    const QPoint at = page->cursorRect(inside).center();
    QTest::mouseClick(page->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    return true;
}

// The menu paths a manual's pages name ("<b>File &#9656; Export...</b>"), each
// as its parts, with the page it is on.
struct MenuPath {
    QString page;
    QStringList parts;
};
std::vector<MenuPath> menuPathsOf(const QString &folder)
{
    static const QRegularExpression bold(QStringLiteral("<b>([^<]*&#9656;[^<]*)</b>"));
    std::vector<MenuPath> out;
    for (const QString &page : QDir(folder).entryList({"*.html"}, QDir::Files, QDir::Name)) {
        const QString html = readText(folder + "/" + page);
        for (auto m = bold.globalMatch(html); m.hasNext();) {
            QString path = m.next().captured(1);
            path.replace(QStringLiteral("&amp;"), QStringLiteral("&")).replace(QStringLiteral("&apos;"), QStringLiteral("'"));
            QStringList parts = path.split(QStringLiteral("&#9656;"));
            for (QString &p : parts)
                p = p.simplified();
            out.push_back({page, parts});
        }
    }
    return out;
}

QString caption(const QAction *a)
{
    QString text = a->text().section(QLatin1Char('\t'), 0, 0);
    return text.remove(QRegularExpression(QStringLiteral("&(?=\\S)")));
}

// The item a path names in the program's menu bar, or why there is none. Undo
// and Redo are named with the step they take ("Undo Import").
QString missingItem(const QStringList &parts)
{
    const QList<QAction *> menus = MenuBar1::instance()->actions();
    const auto top = std::find_if(menus.begin(), menus.end(), [&](QAction *a) { return caption(a) == parts[0]; });
    if (top == menus.end())
        return "no menu \"" + parts[0] + "\"";
    QMenu *menu = (*top)->menu();
    for (int i = 1; i < parts.size(); ++i) {
        QAction *found = nullptr;
        for (QAction *a : menu->actions()) {
            const bool undoStep = (a->objectName() == "EditUndo" || a->objectName() == "EditRedo")
                                  && parts[i].startsWith(caption(a));
            if (!a->isSeparator() && (caption(a) == parts[i] || undoStep))
                found = a;
        }
        if (!found)
            return "no item \"" + parts[i] + "\" in " + caption(menu->menuAction());
        if (i + 1 < parts.size() && !found->menu())
            return "\"" + parts[i] + "\" opens no menu";
        menu = found->menu();
    }
    return QString();
}

void expectEveryMenuPathExists(const QString &folder)
{
    const std::vector<MenuPath> paths = menuPathsOf(folder);
    EXPECT_GE(paths.size(), 20u) << folder.toStdString();
    for (const MenuPath &p : paths) {
        const QString missing = missingItem(p.parts);
        EXPECT_TRUE(missing.isEmpty()) << p.page.toStdString() << ": " << p.parts.join(" > ").toStdString() << ": "
                                       << missing.toStdString();
    }
}

// A program started with German chosen in its preferences (as the Preferences
// window leaves it), with no browser on the desktop.
class GermanManual : public ::testing::Test {
protected:
    void SetUp() override
    {
        {
            TestApp first;
            first.start();
        }
        QFile prefs(home.path() + "/.config/trovella preferences.plist");
        ASSERT_TRUE(prefs.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(prefs.readAll());
        prefs.close();
        text.replace("</Prefs>", "<Language>de</Language></Prefs>");
        ASSERT_TRUE(prefs.open(QIODevice::WriteOnly | QIODevice::Truncate));
        prefs.write(text.toUtf8());
        prefs.close();
        app = std::make_unique<TestApp>();
        app->start();
        ASSERT_TRUE((*app)->startupComplete());
        ASSERT_EQ(Language::current(), "de");
        ModalScript::clearScript();
    }

    void TearDown() override
    {
        if (HelpWindow *help = WindowAccessor::existing<HelpWindow>())
            help->close();
        app.reset();
    }

    HelpWindow *pressF1()
    {
        QWidget *front = MainWindow::instance();
        front->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(front));
        QTest::keyClick(front, Qt::Key_F1);
        return WindowAccessor::existing<HelpWindow>();
    }

    void search(HelpWindow *help, const QString &words)
    {
        help->txtSearch->setText(words);
        QTest::keyClick(help->txtSearch, Qt::Key_Return);
    }

    TestHome home;
    std::unique_ptr<TestApp> app;
};

} // namespace

// Every page of the manual has its German one, translated (its own title);
// the German pages link to each other (not back to the English ones), and
// every page and picture they show is there.
TEST(ManualInGerman, EveryPageIsTranslatedAndEveryLinkAndPictureResolves)
{
    const QStringList english = englishPages();
    ASSERT_GE(english.size(), 12);
    const QDir german(germanFolder());
    EXPECT_EQ(german.entryList({"*.html"}, QDir::Files, QDir::Name), english);
    const QRegularExpression ref(R"re((?:href|src)="([^"#:]+)")re");
    const QString englishFolder = QDir::cleanPath(HelpWindow::manualFolder());
    for (const QString &page : english) {
        const QString html = readText(german.filePath(page));
        ASSERT_FALSE(html.isEmpty()) << page.toStdString() << " has no German page";
        EXPECT_TRUE(html.contains("<html lang=\"de\">")) << page.toStdString();
        const QString title = titleOf(html);
        EXPECT_FALSE(title.isEmpty()) << page.toStdString();
        EXPECT_NE(title, titleOf(readText(HelpWindow::manualFolder() + "/" + page))) << page.toStdString();
        int pictures = 0;
        for (auto m = ref.globalMatch(html); m.hasNext();) {
            const QString target = QUrl::fromPercentEncoding(m.next().captured(1).toUtf8());
            const QFileInfo file(german.filePath(target));
            EXPECT_TRUE(file.isFile()) << page.toStdString() << " -> " << target.toStdString();
            const QString folder = QDir::cleanPath(file.absolutePath());
            if (target.endsWith(".png")) {
                ++pictures;
            } else if (target.endsWith(".html")) {
                EXPECT_NE(folder, englishFolder) << page.toStdString() << " leads to the English " << target.toStdString();
            }
        }
        // A German page shows the pictures its English one shows.
        const QString englishHtml = readText(HelpWindow::manualFolder() + "/" + page);
        EXPECT_EQ(pictures, englishHtml.count("<img ")) << page.toStdString();
    }
}

// With German chosen, F1 opens the German contents, the search finds German
// words in the German pages (the English ones are not searched), and a hit
// leads to its German page.
TEST_F(GermanManual, F1OpensTheGermanContentsAndTheSearchFindsGermanWords)
{
    HelpWindow *help = pressF1();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(QFileInfo(help->txtPage->source().toLocalFile()).canonicalFilePath(),
              QFileInfo(germanFolder() + "/index.html").canonicalFilePath());
    EXPECT_TRUE(help->txtPage->toPlainText().contains("Das Trovella-Handbuch"));
    EXPECT_TRUE(OpenedUrls::list().isEmpty());

    search(help, "Karte");
    const QString results = help->txtPage->toPlainText();
    const int titled = results.indexOf("Die Karte, gezeichnete Gebiete und Offline-Karten");
    EXPECT_GT(titled, 0) << results.toStdString();
    EXPECT_GT(results.indexOf("In fünf Schritten loslegen"), titled);   // mentions it, not titled with it
    search(help, "clusters");   // English words are not in the German pages
    EXPECT_FALSE(help->txtPage->toPlainText().contains("The map, drawn areas"));

    search(help, "Karte");
    ASSERT_TRUE(clickLink(help->txtPage, "Die Karte, gezeichnete"));
    EXPECT_EQ(QFileInfo(help->txtPage->source().toLocalFile()).canonicalFilePath(),
              QFileInfo(germanFolder() + "/map.html").canonicalFilePath());
    // Its picture comes from the English folder beside it.
    EXPECT_FALSE(help->txtPage->loadResource(QTextDocument::ImageResource, QUrl("../pictures/map.png")).isNull());

    EXPECT_TRUE(UserInput::click(help->btnContents));
    EXPECT_EQ(QFileInfo(help->txtPage->source().toLocalFile()).canonicalFilePath(),
              QFileInfo(germanFolder() + "/index.html").canonicalFilePath());
}

// A page not translated yet shows in English: its link from a German page
// leads there, and the search finds it among the German pages.
TEST_F(GermanManual, APageNotTranslatedShowsInEnglish)
{
    const QString source = SpecialFolders::resources() + "/Trovella Help";
    QTemporaryDir resources;
    ASSERT_TRUE(resources.isValid());
    const QString help = resources.path() + "/Trovella Help";
    for (const QString &folder : {QString("/manual/de"), QString("/manual/pictures"), QString("/pages")})
        ASSERT_TRUE(QDir().mkpath(help + folder));
    const QStringList files = {"Trovella Help.html", "manual/manual.css", "manual/index.html", "manual/map.html",
                               "manual/pictures/map.png", "manual/de/index.html"};
    for (const QString &file : files)
        ASSERT_TRUE(QFile::copy(source + "/" + file, help + "/" + file)) << file.toStdString();
    qputenv("TROVELLA_RESOURCES", resources.path().toUtf8());
    struct Restore {
        ~Restore() { qunsetenv("TROVELLA_RESOURCES"); }
    } restore;

    HelpWindow *shown = pressF1();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->txtPage->source().toLocalFile(), help + "/manual/de/index.html");
    ASSERT_TRUE(clickLink(shown->txtPage, "Die Karte, gezeichnete"));
    EXPECT_EQ(shown->txtPage->source().toLocalFile(), help + "/manual/map.html");
    EXPECT_TRUE(shown->txtPage->toPlainText().contains("Offline maps"));
    EXPECT_TRUE(ModalScript::shownTexts().isEmpty());

    search(shown, "clusters");
    EXPECT_TRUE(shown->txtPage->toPlainText().contains("The map, drawn areas and offline maps"));
    search(shown, "manual");   // the German contents, not the English one
    EXPECT_FALSE(shown->txtPage->toPlainText().contains("The Trovella manual"));
    shown->close();
}

// Every menu item the German pages name ("Datei > Exportieren...") is in the
// menu bar the program builds in German.
TEST_F(GermanManual, EveryMenuItemTheGermanPagesNameIsInTheGermanMenus)
{
    expectEveryMenuPathExists(germanFolder());
}

// And every one the English pages name is in the English menus.
TEST(ManualMenus, EveryMenuItemTheEnglishPagesNameIsInTheEnglishMenus)
{
    TestHome home;
    TestApp app;
    app.start();
    ASSERT_TRUE(app->startupComplete());
    ASSERT_EQ(Language::current(), "en");
    expectEveryMenuPathExists(HelpWindow::manualFolder());
}

// The core's texts under German, through the real start-up: the list's
// headings are German while the column catalogue (the key everywhere else)
// keeps its English; distances and ratings in the list are written with the
// decimal comma while the cells the sort reads keep theirs; the workspace's
// outcomes and the core's questions speak German; and what the exports write
// is the same, byte for byte, in either language.
#include "MainWindowFixture.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLocale>
#include <QTest>

#include "core/database/Columns.h"
#include "core/platform/Notice.h"
#include "gui/app/Language.h"
#include "gui/app/MenuBar1.h"
#include "gui/shown/Shown.h"
#include "workspace/CacheListModel.h"
#include "workspace/Commands.h"

namespace {

struct CoreInGermanTest : MainWindowTest {
    void SetUp() override
    {
        MainWindowTest::SetUp();
        Preferences::settings().prefHomeLat = 0;
        Preferences::settings().prefHomeLong = 0;
        Preferences::settings().prefDisplayUnits = 1.609;   // km
        addCache("GC1", "North", 0.2, 0.0);
        addCache("GC2", "East 100%", 0.0, 0.5);
        addCache("GC3", "South West", -0.1, -0.1);
        tvDatabase::db->execute(QStringLiteral("update waypoints set difficulty='2.5', type='Multi-cache', size='Micro', "
                                               "hint='Unter dem Stein', placer='Ann' where gcid='GC2'"));
        addLog("GC2", "Found it", "Bob", "2022-03-04 00:00:00", "tftc 1.5 km");
        tvDatabase::db->commit();
        w->show();
        QApplication::setActiveWindow(w);
    }
    void TearDown() override { Language::install(QStringLiteral("en")); }

    CacheListModel *model() const { return w->CoordList->listModel(); }
    int columnOf(const QString &heading) const
    {
        for (int c = w->CoordList->columnCount() - 1; c >= 0; --c)
            if (w->CoordList->heading(c) == heading)
                return c;
        return -1;
    }
    int rowOf(const QString &code) const
    {
        for (int r = 0; r < w->CoordList->rowCount(); ++r)
            if (w->CoordList->cell(r, 0) == code)
                return r;
        return -1;
    }
    QString shown(const QString &code, const QString &heading) const
    {
        return model()->data(model()->index(rowOf(code), columnOf(heading)), Qt::DisplayRole).toString();
    }
    QString headerShown(const QString &heading) const
    {
        return model()->headerData(columnOf(heading), Qt::Horizontal, Qt::DisplayRole).toString();
    }
    void clickHeading(int column)
    {
        QHeaderView *h = w->CoordList->header();
        const QPoint at(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
        settle();
    }

    // The bytes of a GPX export and of a text export (every file of its folder, by name) of the library.
    QByteArray exportedBytes(const QString &tag)
    {
        QByteArray out;
        GpxWriter::Options options;
        options.listName = QStringLiteral("All");
        const QString gpx = home.path() + QStringLiteral("/export-") + tag + QStringLiteral(".gpx");
        const Outcome g = Commands::exportGpx(*shownLibrary(), options, gpx);
        EXPECT_TRUE(g.done) << g.messages.join("\n").toStdString();
        lastSummary = g.summary;
        out += readAll(gpx);
        const QString folder = home.path() + QStringLiteral("/texts-") + tag;
        const Outcome t = Commands::exportTextFiles(
            *shownLibrary(), QStringLiteral("All"),
            QStringLiteral("#gcid# #name# D #difficulty# T #terrain# #type# #size#\n#latitude# #longitude#\n#hint#\n"), folder,
            2, QStringLiteral(".txt"));
        EXPECT_TRUE(t.done) << t.messages.join("\n").toStdString();
        for (const QString &name : QDir(folder).entryList(QDir::Files, QDir::Name)) {
            out += name.toUtf8() + '\n';
            out += readAll(folder + QLatin1Char('/') + name);
        }
        return out;
    }
    static QByteArray readAll(const QString &path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        return f.readAll();
    }
    QString lastSummary;
};

TEST_F(CoreInGermanTest, TheListShowsGermanHeadingsAndDecimalCommasWhileItsKeysAndSortStay)
{
    ASSERT_TRUE(MenuBar1::dispatch(QStringLiteral("ViewTodaysColumns")));
    show("All");
    // English first: as it always was.
    EXPECT_EQ(headerShown("Dist."), "Dist.");
    EXPECT_EQ(shown("GC1", "Dist."), "22.2 km");
    EXPECT_EQ(shown("GC2", "D"), "2.5");
    EXPECT_EQ(shown("GC2", "Bearing"), QString::fromUtf8("E →"));

    Language::install(QStringLiteral("de"));
    show("All");
    EXPECT_EQ(headerShown("Dist."), QString::fromUtf8("Entf."));
    EXPECT_EQ(headerShown("GC Code"), QString::fromUtf8("GC-Code"));
    EXPECT_EQ(headerShown("Last Found"), QString::fromUtf8("Zuletzt gefunden"));
    // The catalogue, the list's own headings and the smart rules keep the English keys.
    EXPECT_EQ(Columns::heading(Columns::Id::Dist), "Dist.");
    EXPECT_EQ(Columns::heading(Columns::Id::Code), "GC Code");
    EXPECT_TRUE(Columns::headingsText().startsWith(QStringLiteral("GC Code\tLatitude\tLongitude")));
    EXPECT_EQ(Columns::smartRuleColumn(QStringLiteral("Placed By")), "placer");
    EXPECT_GE(columnOf("Dist."), 0);

    // The shown distance and rating take the comma; the cells the sort and the edits read keep the point.
    EXPECT_EQ(shown("GC1", "Dist."), QString::fromUtf8("22,2 km"));
    EXPECT_EQ(shown("GC2", "D"), "2,5");
    EXPECT_EQ(w->CoordList->cell(rowOf("GC1"), columnOf("Dist.")), "22.2 km");
    // The bearing's compass point is German, its arrow as it is; the sort reads degrees.
    EXPECT_EQ(shown("GC2", "Bearing"), QString::fromUtf8("O →"));
    EXPECT_EQ(shown("GC3", "Bearing"), QString::fromUtf8("SW ↙"));
    EXPECT_EQ(w->CoordList->cell(rowOf("GC2"), columnOf("Bearing")), QString::fromUtf8("E →"));
    // Coordinates keep their geocaching form.
    EXPECT_EQ(shown("GC1", "Coordinates"), QString::fromUtf8("N 00° 12.000 E 000° 00.000"));
    // Sorted by distance as before: nearest first.
    clickHeading(columnOf("Dist."));
    EXPECT_EQ(codes(), QStringList({"GC3", "GC1", "GC2"}));

    // Back in English: as before.
    Language::install(QStringLiteral("en"));
    show("All");
    EXPECT_EQ(headerShown("Dist."), "Dist.");
    EXPECT_EQ(shown("GC1", "Dist."), "22.2 km");
}

TEST_F(CoreInGermanTest, TheCoreSpeaksGermanButItsExportsWriteTheSameBytes)
{
    show("All");
    const QByteArray english = exportedBytes(QStringLiteral("en"));
    ASSERT_TRUE(english.contains("<gpx"));
    ASSERT_TRUE(english.contains("GC2 East 100% D 2.5"));
    EXPECT_TRUE(lastSummary.startsWith(QStringLiteral("3 caches written to "))) << lastSummary.toStdString();

    Language::install(QStringLiteral("de"));
    ASSERT_EQ(QLocale().decimalPoint(), ",");
    const QByteArray german = exportedBytes(QStringLiteral("de"));
    EXPECT_EQ(german, english);
    // The outcome the window shows is German.
    EXPECT_TRUE(lastSummary.startsWith(QStringLiteral("3 Caches geschrieben nach "))) << lastSummary.toStdString();
    EXPECT_EQ(Commands::noCache(QStringLiteral("GC9")), QString::fromUtf8("Die Bibliothek enthält keinen Cache GC9."));

    // The buttons of the core's questions.
    const Notice::Message m = tvDatabase::chooseAnotherOr(QStringLiteral("text"), QString(), QStringLiteral("Beenden"));
    EXPECT_EQ(m.actionCaption, QString::fromUtf8("Andere Datenbank wählen"));
    const Notice::Message yesNo = Notice::oldStyle(QStringLiteral("?"), 4);
    EXPECT_EQ(yesNo.actionCaption, "Ja");
    EXPECT_EQ(yesNo.alternateCaption, "Nein");
}

} // namespace

// Each row of the cache list shows its cache's kind as an icon beside its
// code, with a mark when the user found or owns the cache; the text of a
// disabled cache is greyed and that of an archived one struck through.
#include "ShownLibrary.h"
#include "MainWindowFixture.h"

#include <QColor>
#include <QFont>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <iterator>

#include "core/edits/CacheEdits.h"
#include "core/database/CacheKind.h"
#include "core/database/CacheQueries.h"
#include "gui/controls/CacheTypeIcons.h"
#include "workspace/CacheListModel.h"
#include "gui/shown/ShownForms.h"

namespace {

struct Row {
    const char *code;
    const char *type;
    CacheKind kind;
};

const Row kRows[] = {
    {"GC101", "Traditional Cache", CacheKind::Traditional},
    {"GC102", "Multi-cache", CacheKind::Multi},
    {"GC103", "Unknown Cache", CacheKind::Mystery},
    {"GC104", "Letterbox Hybrid", CacheKind::Letterbox},
    {"GC105", "Wherigo Cache", CacheKind::Wherigo},
    {"GC106", "Event Cache", CacheKind::Event},
    {"GC107", "Mega-Event Cache", CacheKind::MegaEvent},
    {"GC108", "Giga-Event Cache", CacheKind::GigaEvent},
    {"GC109", "Cache In Trash Out Event", CacheKind::Cito},
    {"GC110", "Earthcache", CacheKind::EarthCache},
    {"GC111", "Virtual Cache", CacheKind::Virtual},
    {"GC112", "Webcam Cache", CacheKind::Webcam},
    {"GC113", "Lab Cache", CacheKind::Lab},
    {"GC114", "Locationless (Reverse) Cache", CacheKind::Locationless},
    {"GC115", "Geocache", CacheKind::Other},
    {"GC116", "", CacheKind::Other},
};

struct CacheKindIconsTest : MainWindowTest {
    void SetUp() override
    {
        MainWindowTest::SetUp();
        Preferences::settings().prefLastSort = 0;
        double lat = 45.0;
        for (const Row &r : kRows)
            addCache(QString::fromLatin1(r.code), QStringLiteral("cache ") + QLatin1String(r.code), lat += 0.01, 9.0,
                     QStringLiteral("type=") + QLatin1String(r.type));
        exec("update waypoints set owner='Someone', foundstatus='Not Found', available='True', archived='False'");
        exec("update waypoints set foundstatus='Found' where gcid in ('GC101','GC107')");
        exec("update waypoints set owner='Me' where gcid='GC103'");
        exec("update waypoints set available='False' where gcid in ('GC104','GC105')");
        exec("update waypoints set archived='True' where gcid='GC105'");
        exec("update waypoints set available=NULL, archived=NULL where gcid='GC106'");   // an older library's row
        tvDatabase::db->commit();
        // Whose caches are the user's own, as the owner setting marks them.
        ASSERT_TRUE(CacheEdits::resetOwnerStatus(lib(), QStringLiteral("Me")));
        tvDatabase::db->commit();
        addList(QStringLiteral("A"));
        for (const Row &r : kRows)
            addToList(QString::fromLatin1(r.code), QStringLiteral("A"));
        tvDatabase::db->commit();
        w->refreshLibraryListBox();
        w->show();
    }

    void exec(const char *sql)
    {
        tvDatabase::db->execute(QString::fromLatin1(sql));
        ASSERT_FALSE(tvDatabase::db->error()) << tvDatabase::db->errorMessage().toStdString();
    }

    QModelIndex at(const QString &code, const QString &heading) const
    {
        const CacheListModel *m = w->CoordList->listModel();
        return m->index(int(codes().indexOf(code)), column(heading));
    }

    static CacheTypeIcons::Mark markOf(const QString &code)
    {
        if (code == "GC101" || code == "GC107")
            return CacheTypeIcons::Found;
        return code == "GC103" ? CacheTypeIcons::Own : CacheTypeIcons::NoMark;
    }

    // Every row shows its kind's icon, with its mark, by its code and nowhere else.
    void expectIcons(const QStringList &shownCodes) const
    {
        const CacheListModel *m = w->CoordList->listModel();
        ASSERT_FALSE(shownCodes.isEmpty());
        for (const Row &r : kRows) {
            const QString code = QString::fromLatin1(r.code);
            if (!shownCodes.contains(code))
                continue;
            SCOPED_TRACE(r.code);
            const QModelIndex i = at(code, "GC Code");
            EXPECT_EQ(m->data(i, Qt::DisplayRole).toString(), code);   // the text stays as it was
            EXPECT_EQ(m->data(i, CacheListModel::KindRole).toInt(), int(r.kind));
            const QIcon icon = qvariant_cast<QIcon>(m->data(i, Qt::DecorationRole));
            ASSERT_FALSE(icon.isNull());
            EXPECT_EQ(icon.cacheKey(), CacheTypeIcons::icon(r.kind, markOf(code)).cacheKey());
            EXPECT_FALSE(m->data(at(code, "Name"), Qt::DecorationRole).isValid());
            EXPECT_FALSE(m->data(at(code, "Type"), Qt::DecorationRole).isValid());
        }
    }
};

TEST_F(CacheKindIconsTest, EveryKindHasItsOwnIconAtEverySize)
{
    // Drawn from its picture, clear at 16 pixels and at larger sizes, and
    // unlike every other kind's; the marks change the picture.
    QList<QImage> seen;
    for (int k = 0; k < CacheKinds::kCount; ++k) {
        SCOPED_TRACE(CacheKinds::name(CacheKind(k)).toStdString());
        for (int size : {16, 32, 48}) {
            const QPixmap pic = CacheTypeIcons::pixmap(CacheKind(k), CacheTypeIcons::NoMark, size);
            ASSERT_FALSE(pic.isNull());
            EXPECT_EQ(pic.size(), QSize(size, size));
        }
        const QImage plain = CacheTypeIcons::pixmap(CacheKind(k), CacheTypeIcons::NoMark, 16).toImage();
        for (const QImage &other : seen)
            EXPECT_NE(plain, other);
        seen << plain;
        EXPECT_NE(CacheTypeIcons::pixmap(CacheKind(k), CacheTypeIcons::Found, 16).toImage(), plain);
        EXPECT_NE(CacheTypeIcons::pixmap(CacheKind(k), CacheTypeIcons::Own, 16).toImage(), plain);
        EXPECT_NE(CacheTypeIcons::pixmap(CacheKind(k), CacheTypeIcons::Own, 16).toImage(),
                  CacheTypeIcons::pixmap(CacheKind(k), CacheTypeIcons::Found, 16).toImage());
        // Kept once drawn: the list gets the same icon each time it paints.
        EXPECT_EQ(CacheTypeIcons::icon(CacheKind(k)).cacheKey(), CacheTypeIcons::icon(CacheKind(k)).cacheKey());
    }
}

TEST_F(CacheKindIconsTest, EachRowShowsItsKindAndMarkInEveryWayTheListIsFilled)
{
    // The whole library (read in the background), a list, a search in each,
    // and after a sort.
    for (const QString &list : {QStringLiteral("All"), QStringLiteral("A")}) {
        SCOPED_TRACE(list.toStdString());
        w->setSearch(QString());
        show(list);
        EXPECT_EQ(codes().size(), int(std::size(kRows)));
        expectIcons(codes());
        w->setSearch(QStringLiteral("Event"));
        show(list);
        EXPECT_EQ(codes().size(), 4);
        expectIcons(codes());
    }
    w->setSearch(QString());
    show(QStringLiteral("All"));
    emit w->CoordList->header()->sectionClicked(column("Type"));
    expectIcons(codes());
}

TEST_F(CacheKindIconsTest, DisabledCachesAreGreyedAndArchivedOnesStruckThrough)
{
    for (const QString &list : {QStringLiteral("All"), QStringLiteral("A")}) {
        SCOPED_TRACE(list.toStdString());
        show(list);
        const CacheListModel *m = w->CoordList->listModel();
        for (const Row &r : kRows) {
            const QString code = QString::fromLatin1(r.code);
            SCOPED_TRACE(r.code);
            const bool disabled = code == "GC104" || code == "GC105";
            const bool archived = code == "GC105";
            for (const char *heading : {"GC Code", "Name", "Type", "Distance"}) {
                const QModelIndex i = at(code, heading);
                const QVariant colour = m->data(i, Qt::ForegroundRole);
                // Grey for a disabled cache, else the rows' own dark text (their stripes are light on any desktop).
                EXPECT_EQ(colour.value<QColor>(), disabled ? QColor(150, 150, 150) : QColor(Qt::black)) << heading;
                const QVariant font = m->data(i, Qt::FontRole);
                EXPECT_EQ(font.isValid() && font.value<QFont>().strikeOut(), archived) << heading;
                EXPECT_FALSE(font.isValid() && font.value<QFont>().italic()) << heading;
            }
        }
    }
    // A corrected cache keeps its own mark beside the others.
    exec("update waypoints set corrected=1 where gcid='GC105'");
    tvDatabase::db->commit();
    show(QStringLiteral("All"));
    const CacheListModel *m = w->CoordList->listModel();
    const QFont font = m->data(at("GC105", "GC Code"), Qt::FontRole).value<QFont>();
    EXPECT_TRUE(font.italic());
    EXPECT_TRUE(font.strikeOut());
    EXPECT_EQ(m->data(at("GC105", "GC Code"), Qt::ForegroundRole).value<QColor>(), QColor(176, 72, 0));
    EXPECT_EQ(m->data(at("GC105", "Name"), Qt::ForegroundRole).value<QColor>(), QColor(150, 150, 150));
}

} // namespace

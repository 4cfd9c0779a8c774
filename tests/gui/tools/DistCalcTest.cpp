#include "ModalScript.h"
#include "ToolsFixture.h"
#include "UserInput.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/platform/NumberText.h"
#include "core/tools/GPSConvert.h"

namespace {

QStringList rows(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

QString miles(double lat1, double lon1, double lat2, double lon2)
{
    return NumberText::str(GPSConvert::DistanceBetween(lat1, lon1, lat2, lon2));
}

} // namespace

struct DistCalcTest : ToolsTest {
    void addCaches()
    {
        addCache(QStringLiteral("GC1"), QStringLiteral("One"), QStringLiteral("35.5"), QStringLiteral("-105.25"));
        addCache(QStringLiteral("GC2"), QStringLiteral("Two"), QStringLiteral("36"), QStringLiteral("-104"));
        addCache(QStringLiteral("GC'3"), QStringLiteral("Three"), QStringLiteral("-33.5"), QStringLiteral("151.25"));
        show();
        ASSERT_EQ(codes(), (QStringList{"GC1", "GC2", "GC'3"}));
    }
    frmDistCalc *open()
    {
        frmDistCalc *d = WindowAccessor::instance<frmDistCalc>();
        d->show();
        return d;
    }
};

TEST_F(DistCalcTest, WithAnEmptyListTheInitialPositionsStayUntilCalculate)
{
    show();
    frmDistCalc *d = open();
    EXPECT_EQ(d->windowTitle(), "GPS Distance Calculator");
    EXPECT_EQ(d->size(), QSize(549, 196));
    EXPECT_EQ(d->cboFrom->count(), 0);
    EXPECT_EQ(d->cboTo->count(), 0);
    EXPECT_EQ(d->txtFromLat->text(), "35.0844");
    EXPECT_EQ(d->txtFromLong->text(), "-106.6504");
    EXPECT_EQ(d->txtToLat->text(), "34");
    EXPECT_EQ(d->txtToLong->text(), "-104");
    EXPECT_EQ(d->txtDistance->text(), "");
    EXPECT_EQ(d->txtUnits->text(), "Miles");
    QTest::mouseClick(d->btnCalculate, Qt::LeftButton);
    EXPECT_EQ(d->txtDistance->text(), miles(35.0844, -106.6504, 34, -104));
}

TEST_F(DistCalcTest, TheFirstRowOrTheSelectedCacheIsFromAndMeasuredAtOnce)
{
    addCaches();
    frmDistCalc *d = open();
    EXPECT_EQ(rows(d->cboFrom), codes());
    EXPECT_EQ(rows(d->cboTo), codes());
    EXPECT_EQ(d->cboFrom->currentText(), "GC1");
    EXPECT_EQ(d->cboTo->currentIndex(), -1);
    EXPECT_EQ(d->txtFromLat->text(), "35.5");
    EXPECT_EQ(d->txtFromLong->text(), "-105.25");
    EXPECT_EQ(d->txtDistance->text(), miles(35.5, -105.25, 34, -104));
    d->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    select(QStringLiteral("GC2"));
    d = open();
    EXPECT_EQ(d->cboFrom->currentText(), "GC2");
    EXPECT_EQ(d->txtFromLat->text(), "36");
    EXPECT_EQ(d->txtFromLong->text(), "-104");
    EXPECT_EQ(d->txtDistance->text(), miles(36, -104, 34, -104));
    EXPECT_TRUE(ModalScript::shownTexts().isEmpty());
}

TEST_F(DistCalcTest, ChoosingCachesRecomputesAndEqualPositionsAreZeroApart)
{
    addCaches();
    select(QStringLiteral("GC1"));
    frmDistCalc *d = open();
    d->cboTo->setFocus();
    QTest::keyClick(d->cboTo, Qt::Key_Down);   // the first row
    EXPECT_EQ(d->cboTo->currentText(), "GC1");
    EXPECT_EQ(d->txtToLat->text(), "35.5");
    EXPECT_EQ(d->txtDistance->text(), "0");
    QTest::keyClick(d->cboTo, Qt::Key_Down);
    EXPECT_EQ(d->cboTo->currentText(), "GC2");
    EXPECT_EQ(d->txtDistance->text(), miles(35.5, -105.25, 36, -104));
    // A code with a quote is found.
    QTest::keyClick(d->cboTo, Qt::Key_Down);
    EXPECT_EQ(d->cboTo->currentText(), "GC'3");
    EXPECT_EQ(d->txtToLat->text(), "-33.5");
    EXPECT_EQ(d->txtToLong->text(), "151.25");
    EXPECT_EQ(d->txtDistance->text(), miles(35.5, -105.25, -33.5, 151.25));

    // Typed positions are measured by Calculate; an empty field keeps the result.
    d->txtToLat->clear();
    QTest::keyClicks(d->txtToLat, QStringLiteral("36.5"));
    QTest::mouseClick(d->btnCalculate, Qt::LeftButton);
    const QString typed = miles(35.5, -105.25, 36.5, 151.25);
    EXPECT_EQ(d->txtDistance->text(), typed);
    d->txtFromLong->clear();
    QTest::mouseClick(d->btnCalculate, Qt::LeftButton);
    EXPECT_EQ(d->txtDistance->text(), typed);
}

TEST_F(DistCalcTest, TheUnitFollowsTheDisplayUnitsWhenOpened)
{
    addCaches();
    select(QStringLiteral("GC1"));
    const struct {
        double units;
        const char *name;
    } cases[] = {{1.0, "Miles"}, {1.1, "Miles"}, {1.609, "Kilometers"}};
    for (const auto &c : cases) {
        Preferences::settings().prefDisplayUnits = c.units;
        frmDistCalc *d = open();
        EXPECT_EQ(d->txtUnits->text(), QLatin1String(c.name)) << c.units;
        EXPECT_EQ(d->txtDistance->text(),
                  NumberText::str(GPSConvert::DistanceBetween(35.5, -105.25, 34, -104) * c.units))
            << c.units;
        QTest::keyClick(d->txtFromLat, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(WindowAccessor::exists<frmDistCalc>());
    }
}

TEST_F(DistCalcTest, AFailedLookupIsReportedAndChangesNothing)
{
    addCaches();
    frmDistCalc *d = open();
    const QString distance = d->txtDistance->text();
    tvDatabase::db->execute(QStringLiteral("alter table waypoints rename to gone"));
    d->cboTo->setCurrentIndex(2);
    ASSERT_EQ(ModalScript::shownTexts().size(), 1);
    EXPECT_TRUE(ModalScript::lastShown().startsWith(
        "Look up failed; select latitude,longitude from waypoints where gcid='GC''3'\n"));
    EXPECT_EQ(d->txtToLat->text(), "34");
    EXPECT_EQ(d->txtDistance->text(), distance);
}

TEST_F(DistCalcTest, TypedPositionsAreReadInEveryFormAndAWholeOneFillsBothFields)
{
    show();
    frmDistCalc *d = open();
    // 35.0844, -106.6504 written in degrees and minutes.
    d->txtFromLat->clear();
    QTest::keyClicks(d->txtFromLat, QStringLiteral("N 35\u00B0 5.064"));
    d->txtFromLong->clear();
    QTest::keyClicks(d->txtFromLong, QStringLiteral("106d 39.024 W"));
    ASSERT_TRUE(UserInput::click(d->btnCalculate));
    EXPECT_TRUE(ModalScript::shownTexts().isEmpty()) << ModalScript::lastShown().toStdString();
    EXPECT_NEAR(d->txtDistance->text().toDouble(), GPSConvert::DistanceBetween(35.0844, -106.6504, 34, -104), 1e-6);

    // A whole position typed into the To latitude fills both To fields.
    d->txtToLat->clear();
    QTest::keyClicks(d->txtToLat, QStringLiteral("33\u00B0 30' S, 151\u00B0 15' E"));
    ASSERT_TRUE(UserInput::click(d->btnCalculate));
    EXPECT_EQ(d->txtToLat->text(), "-33.5");
    EXPECT_EQ(d->txtToLong->text(), "151.25");
    const QString measured = d->txtDistance->text();
    EXPECT_NEAR(measured.toDouble(), GPSConvert::DistanceBetween(35.0844, -106.6504, -33.5, 151.25), 1e-6);

    // A position that is none is refused with what was read; the distance stays.
    d->txtFromLat->clear();
    QTest::keyClicks(d->txtFromLat, QStringLiteral("N 95"));
    ASSERT_TRUE(UserInput::click(d->btnCalculate));
    EXPECT_EQ(ModalScript::shownTexts(),
              QStringList{QStringLiteral("Latitude not a valid format.\nA latitude is 90\u00BA at most (read 95\u00BA).\n"
                                         "Read: N 95\u00BA\nExample: N 47\u00BA 23.500'")});
    EXPECT_EQ(d->txtDistance->text(), measured);
}

#include "ModalScript.h"
#include "ToolsFixture.h"
#include "UserInput.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

void settleDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

} // namespace

struct CoordConverterTest : ::testing::Test {
    TestHome home;
    frmGPSConvert *c = nullptr;

    void SetUp() override
    {
        ModalScript::clearScript();
        c = WindowAccessor::instance<frmGPSConvert>();
        c->Show();
    }
    ~CoordConverterTest() override
    {
        delete WindowAccessor::existing<frmGPSConvert>();
        ModalScript::clearScript();
    }

    // What the user types into a group's fields (each field emptied first).
    void type(std::initializer_list<std::pair<QLineEdit *, const char *>> fields)
    {
        for (const auto &[field, text] : fields) {
            field->clear();
            QTest::keyClicks(field, QLatin1String(text));
        }
    }
    QStringList all() const
    {
        return {c->txtGPSDeg->text(), c->txtGPSMin->text(), c->txtDD->text(),
                c->txtMM->text(),     c->txtSS->text(),     c->txtDecDegs->text()};
    }
};

TEST_F(CoordConverterTest, TheWindowAndItsGroups)
{
    EXPECT_EQ(c->windowTitle(), "Coordinate Converter");
    EXPECT_EQ(c->size(), QSize(471, 339));
    EXPECT_EQ(c->grpGPS->title(), "GPS Coords");
    EXPECT_EQ(c->grpDD->title(), "DD : MM : SS");
    EXPECT_EQ(c->grpDecDeg->title(), "Decimal Degrees");
    // Controls sit at their window positions inside the group boxes.
    EXPECT_EQ(c->txtGPSDeg->mapTo(c, QPoint(0, 0)), QPoint(116, 134));
    EXPECT_EQ(c->txtSS->mapTo(c, QPoint(0, 0)), QPoint(340, 102));
    EXPECT_EQ(c->txtDecDegs->mapTo(c, QPoint(0, 0)), QPoint(363, 233));
    // The close button lies below the window's edge; no button is the default.
    EXPECT_GT(c->btnCancel->geometry().top(), c->height());
    for (QPushButton *b : c->findChildren<QPushButton *>())
        EXPECT_FALSE(b->isDefault() || b->autoDefault()) << b->objectName().toStdString();
    EXPECT_EQ(all(), (QStringList{"", "", "", "", "", ""}));
}

struct ConvertCase {
    const char *group;   // "GPS", "DD" or "DEC"
    const char *in1, *in2, *in3;
    QStringList expected;   // GPS deg, GPS min, DD, MM, SS, decimal after the click
    const char *message;
};

TEST_F(CoordConverterTest, EachConvertButtonFillsTheOtherTwoGroups)
{
    const ConvertCase cases[] = {
        {"GPS", "34", "30", nullptr, {"34", "30", "34", "30", "0", "34.5"}, nullptr},
        {"GPS", "34", "12.999", nullptr, {"34", "12.999", "34", "12", "59", "34.21665"}, nullptr},
        {"GPS", "34", "55.300", nullptr, {"34", "55.300", "34", "55", "18", "34.921667"}, nullptr},
        {"GPS", "34.5", "0", nullptr, {"34.5", "0", "34", "0", "0", "34.5"}, nullptr},
        // A minus sign before the degrees is the hemisphere: it is the whole value's.
        {"GPS", "-87", "30", nullptr, {"-87", "30", "-87", "30", "0", "-87.5"}, nullptr},
        {"GPS", "-0", "30", nullptr, {"-0", "30", "-0", "30", "0", "-0.5"}, nullptr},
        {"GPS", "34", "75", nullptr, {"34", "75", "34", "75", "0", "before"},
         "cvtGPStoDEC: Expected minutes Between 0 and 60"},
        {"GPS", "-181", "0", nullptr, {"-181", "0", "-181", "0", "0", "before"},
         "cvtGPStoDEC: Expected Degrees Between 0 and 180"},
        {"GPS", "180", "60", nullptr, {"180", "60", "180", "60", "0", "181"}, nullptr},
        {"DD", "34", "30", "45", {"34", "30.75", "34", "30", "45", "34.5125"}, nullptr},
        {"DD", "34.9", "30", "0", {"34", "30", "34.9", "30", "0", "34.5"}, nullptr},
        {"DD", "-87", "51", "42", {"-87", "51.7", "-87", "51", "42", "-87.861667"}, nullptr},
        {"DD", "181", "0", "0", {"181", "0", "181", "0", "0", "before"},
         "cvtDDtoDEC: Expected Degrees between 0 and 180"},
        {"DD", "34", "61", "0", {"34", "61", "34", "61", "0", "before"},
         "cvtDDtoDEC:  Expected Minutes between 0 to 60"},
        {"DD", "34", "30", "61", {"34", "31.01667", "34", "30", "61", "before"},
         "cvtDDtoDEC:  Expected Seconds between 0 and 60"},
        {"DEC", "34.5", nullptr, nullptr, {"34", "30", "34", "30", "0", "34.5"}, nullptr},
        {"DEC", "34.51", nullptr, nullptr, {"34", "30.6", "34", "30", "36", "34.51"}, nullptr},
        // South or west: the sign once, on the degrees; minutes and seconds as shown.
        {"DEC", "-87.5", nullptr, nullptr, {"-87", "30", "-87", "30", "0", "-87.5"}, nullptr},
        {"DEC", "-87.861667", nullptr, nullptr, {"-87", "51.70002", "-87", "51", "42", "-87.861667"}, nullptr},
        {"DEC", "-0.5", nullptr, nullptr, {"-0", "30", "-0", "30", "0", "-0.5"}, nullptr},
        {"DEC", "500", nullptr, nullptr, {"500", "0", "500", "0", "0", "500"}, nullptr},
        {"DEC", "", nullptr, nullptr, {"0", "0", "0", "0", "0", ""}, nullptr},
        // Text that is no number is read as a coordinate, and refused with what was wrong.
        {"DEC", "north", nullptr, nullptr, {"", "", "", "", "", "north"},
         "Coordinate not a valid format.\n\"north\" is not part of a coordinate.\nExample: N 47\u00BA 23.500'"},
    };
    for (const ConvertCase &k : cases) {
        const std::string label = std::string(k.group) + " " + (k.in1 ? k.in1 : "") + " " + (k.in2 ? k.in2 : "")
                                  + " " + (k.in3 ? k.in3 : "");
        QTest::mouseClick(c->btnClearAll, Qt::LeftButton);
        c->txtDecDegs->setText(QStringLiteral("before"));
        ModalScript::clearScript();
        const QString group = QLatin1String(k.group);
        if (group == "GPS") {
            type({{c->txtGPSDeg, k.in1}, {c->txtGPSMin, k.in2}});
            QTest::mouseClick(c->btnGPSConvert, Qt::LeftButton);
        } else if (group == "DD") {
            type({{c->txtDD, k.in1}, {c->txtMM, k.in2}, {c->txtSS, k.in3}});
            QTest::mouseClick(c->btnDDConvert, Qt::LeftButton);
        } else {
            type({{c->txtDecDegs, k.in1}});
            QTest::mouseClick(c->btnConvertDecDegs, Qt::LeftButton);
        }
        EXPECT_EQ(all(), k.expected) << label;
        EXPECT_EQ(ModalScript::shownTexts(), k.message ? QStringList{QString::fromUtf8(k.message)} : QStringList())
            << label;
    }
}

TEST_F(CoordConverterTest, NumbersTooLargeToConvertAreRefusedAndNoFieldChanges)
{
    const QStringList before{"1", "2", "3", "4", "5", "6"};
    auto fill = [this](const QStringList &texts) {
        QLineEdit *fields[] = {c->txtGPSDeg, c->txtGPSMin, c->txtDD, c->txtMM, c->txtSS, c->txtDecDegs};
        for (int i = 0; i < 6; ++i)
            fields[i]->setText(texts[i]);
    };
    const struct {
        QLineEdit *field;
        const char *text;
        QPushButton *convert;
    } cases[] = {
        {c->txtDecDegs, "1e300", c->btnConvertDecDegs},
        {c->txtDecDegs, "-1e12", c->btnConvertDecDegs},
        {c->txtDD, "99999999999", c->btnDDConvert},
        {c->txtGPSMin, "3e10", c->btnGPSConvert},
    };
    for (const auto &k : cases) {
        fill(before);
        ModalScript::clear();
        k.field->setText(QLatin1String(k.text));
        QStringList expected = before;
        expected[int(QList<QLineEdit *>{c->txtGPSDeg, c->txtGPSMin, c->txtDD, c->txtMM, c->txtSS, c->txtDecDegs}
                          .indexOf(k.field))] = QLatin1String(k.text);
        QTest::mouseClick(k.convert, Qt::LeftButton);
        EXPECT_EQ(ModalScript::shownTexts(), QStringList{"The number is too large to convert."}) << k.text;
        EXPECT_EQ(all(), expected) << k.text;
    }
}

TEST_F(CoordConverterTest, AHandedOverValueFillsAllGroupsAtTheNextActivationOnly)
{
    c->initDec = 34.5;
    c->Show();
    EXPECT_EQ(all(), (QStringList{"34", "30", "34", "30", "0", "34.5"}));
    EXPECT_EQ(c->initDec, 0);
    type({{c->txtDecDegs, "10"}});
    c->Show();
    QCoreApplication::processEvents();
    EXPECT_EQ(c->txtDecDegs->text(), "10");
    EXPECT_EQ(c->txtDD->text(), "34");

    // A hand-over to a new window happens when it is first shown.
    delete c;
    c = WindowAccessor::instance<frmGPSConvert>();
    c->initDec = -104.25;
    c->show();
    EXPECT_EQ(all(), (QStringList{"-104", "15", "-104", "15", "0", "-104.25"}));
}

TEST_F(CoordConverterTest, ClearButtonsEmptyTheirGroupsAndTheCancelKeyCloses)
{
    c->initDec = 12.5;
    c->txtGPSDeg->setText(QStringLiteral("1"));
    c->txtGPSMin->setText(QStringLiteral("2"));
    c->txtDD->setText(QStringLiteral("3"));
    c->txtMM->setText(QStringLiteral("4"));
    c->txtSS->setText(QStringLiteral("5"));
    c->txtDecDegs->setText(QStringLiteral("6"));
    QTest::mouseClick(c->btnGPSclear, Qt::LeftButton);
    EXPECT_EQ(all(), (QStringList{"", "", "3", "4", "5", "6"}));
    QTest::mouseClick(c->btnDDclear, Qt::LeftButton);
    EXPECT_EQ(all(), (QStringList{"", "", "", "", "", "6"}));
    QTest::mouseClick(c->btnDECclear, Qt::LeftButton);
    EXPECT_EQ(all(), (QStringList{"", "", "", "", "", ""}));
    c->txtGPSDeg->setText(QStringLiteral("1"));
    c->txtDecDegs->setText(QStringLiteral("6"));
    QTest::mouseClick(c->btnClearAll, Qt::LeftButton);
    EXPECT_EQ(all(), (QStringList{"", "", "", "", "", ""}));
    EXPECT_EQ(c->initDec, 12.5);

    c->txtDD->setText(QStringLiteral("3"));
    QTest::keyClick(c->txtDD, Qt::Key_Escape);
    settleDeletes();
    EXPECT_FALSE(WindowAccessor::exists<frmGPSConvert>());
    c = WindowAccessor::instance<frmGPSConvert>();
    EXPECT_EQ(all(), (QStringList{"", "", "", "", "", ""}));
}

TEST_F(CoordConverterTest, ACoordinateWrittenOutIsReadWholeAndFillsEveryGroup)
{
    const QStringList zurich{"47", "23.5", "47", "23", "30", "47.391667"};
    const ConvertCase cases[] = {
        {"DEC", "N 47\u00B0 23.500", nullptr, nullptr, zurich, nullptr},
        {"DEC", "47d 23' 30\" n", nullptr, nullptr, zurich, nullptr},
        {"DEC", "47,5", nullptr, nullptr, {"47", "30", "47", "30", "0", "47.5"}, nullptr},
        {"DEC", "S 33 51.5", nullptr, nullptr, {"-33", "51.5", "-33", "51", "30", "-33.858333"}, nullptr},
        // A group's fields are read together, unless one holds the minutes itself.
        {"GPS", "N 47", "23.5", nullptr, zurich, nullptr},
        {"GPS", "47", "23.5'", nullptr, zurich, nullptr},
        {"GPS", "47\u00B0 23.500", "10", nullptr, zurich, nullptr},
        {"DD", "W 8", "33", "54", {"-8", "33.9", "-8", "33", "54", "-8.565"}, nullptr},
        {"DD", "47\u00B023'30\"N", "1", "2", zurich, nullptr},
        // Refused: no field changes, and the message says why.
        {"DEC", "N 95", nullptr, nullptr, {"", "", "", "", "", "N 95"},
         "Coordinate not a valid format.\nA latitude is 90\u00BA at most (read 95\u00BA).\nRead: N 95\u00BA\n"
         "Example: N 47\u00BA 23.500'"},
        {"GPS", "N 47", "75", nullptr, {"N 47", "75", "", "", "", "before"},
         "Coordinate not a valid format.\nMinutes are below 60 (read 75).\nRead: N 47\u00BA 75'\nExample: N 47\u00BA 23.500'"},
        {"DEC", "N 47 23.5 E 8 33.9", nullptr, nullptr, {"", "", "", "", "", "N 47 23.5 E 8 33.9"},
         "Coordinate not a valid format.\nThis is a whole position, and one coordinate is read here.\n"
         "Read: N 47\u00BA 23.5', E 8\u00BA 33.9'\nExample: N 47\u00BA 23.500'"},
    };
    for (const ConvertCase &k : cases) {
        const std::string label = std::string(k.group) + " " + k.in1 + " " + (k.in2 ? k.in2 : "");
        QTest::mouseClick(c->btnClearAll, Qt::LeftButton);
        c->txtDecDegs->setText(QStringLiteral("before"));
        ModalScript::clearScript();
        const QString group = QLatin1String(k.group);
        auto typeText = [](QLineEdit *field, const char *text) {
            field->clear();
            QTest::keyClicks(field, QString::fromUtf8(text));
        };
        if (group == "GPS") {
            typeText(c->txtGPSDeg, k.in1);
            typeText(c->txtGPSMin, k.in2);
            ASSERT_TRUE(UserInput::click(c->btnGPSConvert));
        } else if (group == "DD") {
            typeText(c->txtDD, k.in1);
            typeText(c->txtMM, k.in2);
            typeText(c->txtSS, k.in3);
            ASSERT_TRUE(UserInput::click(c->btnDDConvert));
        } else {
            typeText(c->txtDecDegs, k.in1);
            ASSERT_TRUE(UserInput::click(c->btnConvertDecDegs));
        }
        EXPECT_EQ(all(), k.expected) << label;
        EXPECT_EQ(ModalScript::shownTexts(), k.message ? QStringList{QString::fromUtf8(k.message)} : QStringList())
            << label;
    }
}

#include "ShownLibrary.h"
#include <QLineEdit>
#include <QPushButton>
#include <functional>

#include "ModalScript.h"
#include "SmartListFixture.h"
#include "gui/app/Language.h"
#include "gui/controls/UtilityButton.h"

namespace {

using SL = SmartCacheListWindow;

// One rule row as the user chooses it: the field and operator by the words
// shown in English and in German, and the value typed (or, for a field whose
// values come from the library, chosen).
struct Row {
    const char *noun, *nounDe, *op, *opDe, *value;
    bool fromLibrary;
};
const Row kRows[] = {
    {"Difficulty", "Schwierigkeit", "is greater than", "ist größer als", "2", false},
    {"Placed", "Versteckt", "within the last", "in den letzten", "30", false},
    {"Status", "Status", "is not", "ist nicht", "Found", true},
    {"Distance from Home", "Entfernung von Zuhause", "is less than", "ist kleiner als", "10", false},
};

// Chooses an item of a pop-up with the arrow keys (typing cannot give the
// test's keyboard an umlaut).
void step(QComboBox *box, const QString &text)
{
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i < box->count() && box->currentText() != text; ++i)
        QTest::keyClick(box, Qt::Key_Down);
    ASSERT_EQ(box->currentText(), text);
}

// The smart-list editor under German, installed as start-up installs the
// language: the rules read German, the stored description stays English.
struct SmartListGermanTest : SmartListTest {
    ~SmartListGermanTest() override { Language::install(QStringLiteral("en")); }

    void nextRun(std::function<void(SL *)> script)
    {
        ModalScript::queueScript("SmartCacheListWindow", [script](QWidget *window) {
            auto *w = qobject_cast<SL *>(window);
            ASSERT_NE(w, nullptr);
            script(w);
        });
    }
    // A new smart list made in the editor from kRows, matching any; its stored description.
    QString make(const QString &name, bool german)
    {
        nextRun([name, german](SL *w) {
            for (int i = 1; i <= int(std::size(kRows)); ++i) {
                const Row &r = kRows[i - 1];
                if (i > 1)
                    ui::click(w->AddButton11);
                step(w->popLabel(i), QString::fromUtf8(german ? r.nounDe : r.noun));
                step(w->popOperation(i), QString::fromUtf8(german ? r.opDe : r.op));
                if (r.fromLibrary)
                    w->popAdj(i)->setCurrentIndex(w->popAdj(i)->findText(r.value));
                else
                    ui::type(w->txtData(i), r.value);
            }
            step(w->popBooleanOperation, german ? "eine" : "Any");
            ui::type(w->txtName, name);
            ui::click(w->btnOK);
        });
        SL::AddSmartPlaylist();
        return value("select XMLdescription from cachelistkeys where cachelistname='" + tvDatabase::escapeSQL(name)
                     + "'");
    }
};

TEST_F(SmartListGermanTest, RulesChosenInGermanAreStoredAsTheEnglishOnes)
{
    const QString english = make("Rules", false);
    ASSERT_TRUE(english.contains("<noun>Placed</noun>")) << english.toStdString();
    ASSERT_TRUE(english.contains("<operation>within the last</operation>")) << english.toStdString();

    Language::install(QStringLiteral("de"));
    QString title;
    QStringList fields;
    ModalScript::clearWindows();
    nextRun([&](SL *w) {
        title = w->windowTitle();
        for (int i = 0; i < w->popLabel(1)->count(); ++i)
            fields << w->popLabel(1)->itemText(i);
        ui::click(w->btnCancel);
    });
    SL::AddSmartPlaylist();
    EXPECT_EQ(title, "Intelligente Liste");
    for (const char *shown : {"GC-Code", "Schwierigkeit", "Gelände", "Typ", "Region", "Versteckt", "Von mir gefunden",
                              "Entfernung von Zuhause", "Innerhalb des Polygons", "Favoritenpunkte"})
        EXPECT_TRUE(fields.contains(QString::fromUtf8(shown))) << shown << " in " << fields.join("|").toStdString();
    EXPECT_FALSE(fields.contains("Difficulty"));

    // The same choices made by their German words: the same description, byte for byte.
    const QString german = make("Regeln", true);
    EXPECT_EQ(german, english);
    EXPECT_TRUE(ModalScript::shownTexts().isEmpty()) << ModalScript::shownTexts().join("|").toStdString();

    // Edited again under German, the rows show the stored rules in German and OK keeps them.
    QStringList shownRows;
    nextRun([&](SL *w) {
        for (int i = 1; i <= w->VisibleBranches; ++i)
            shownRows << w->popLabel(i)->currentText() + " / " + w->popOperation(i)->currentText() + " / "
                             + w->txtData(i)->text();
        ui::click(w->btnOK);
    });
    SL::EditSmartCachelist("Regeln");
    EXPECT_EQ(shownRows, QStringList({"Schwierigkeit / ist größer als / 2", "Versteckt / in den letzten / 30",
                                      "Status / ist nicht / Found", "Entfernung von Zuhause / ist kleiner als / 10"}));
    EXPECT_EQ(value("select XMLdescription from cachelistkeys where cachelistname='Regeln'"), english);
}

} // namespace

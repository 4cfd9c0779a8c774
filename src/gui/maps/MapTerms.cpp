/*
 * Shows the map feature's terms of use in a fixed-size modal dialog whose controls sit at absolute
 * positions: two headings, the terms in a scrolling text box and two buttons. The terms are
 * written once in English and marked for translation, then translated when the box is filled. "I
 * Agree" sets the consent flag in the preferences that the caller checks once the dialog returns;
 * "I Do Not Agree", or a bare Escape, closes the map window before the dialog.
 */
#include "gui/maps/MapTerms.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "gui/maps/MapView.h"
#include "gui/platform/WindowAccessor.h"
#include "settings/Preferences.h"

namespace {

// Both headings share this style: 18-point bold, centred in a 489-pixel band starting at x 20,
// which leaves 20 pixels on each side of the 529-pixel-wide dialog.
QLabel *heading(QWidget *parent, const char *name, const QString &text, int top)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    QFont f = label->font();
    f.setPointSize(18);
    f.setBold(true);
    label->setFont(f);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    label->setGeometry(20, top, 489, 20);
    return label;
}

// QT_TRANSLATE_NOOP only marks the text for extraction under the "MapTerms" context and leaves it
// untranslated here; the raw string lets the text hold quotes and brackets without escapes.
const char *const kTerms = QT_TRANSLATE_NOOP("MapTerms", R"TERMS(TERMS OF USE OF THE PLOTVISTA MAP FEATURE

Please read these terms carefully before you use Plotvista, the map feature of Trovella. They apply to the map feature only; the rest of Trovella is not affected by them.

The map feature shows caches of your library on a map page that Trovella makes itself, on your computer. The map background of that page consists of map tiles from OpenStreetMap's public tile service (tile.openstreetmap.org), run by the OpenStreetMap Foundation. By pressing "I Agree" you confirm that you understand and accept the following:

You agree that Trovella, by showing your caches over the tiles of OpenStreetMap's tile service, does not breach the tile usage policy of that service or the terms of the OpenStreetMap data and its licence, and you agree that you will not use Trovella, or the map feature, in any way that breaches them. You are responsible for your own use of the tile service.

1. USE OF THE MAP FEATURE

1.1 The map feature is offered free of charge, as it is and as it is available, without any warranty. Dovrik does not promise that it will always be available, that it will be free of errors, or that the maps and positions it shows are correct. The tile service is a volunteer-run service with no promise of availability either; without a network connection, or when the tile service cannot be reached, the map shows your caches on a plain background.

1.2 Dovrik may change, suspend or withdraw the map feature, in whole or in part, at any time and without notice. Trovella keeps working without it: your library, your cache lists and every other feature remain yours.

1.3 The map feature is meant for your own, personal use while planning your geocaching. Do not use it to download, collect or republish map tiles in bulk, and do not try to reach the tile service through Trovella in any other way than by viewing the map.

2. PRIVACY

2.1 The map page is made by Trovella on your computer. Nothing about your caches, your library or you is sent to Dovrik for it.

2.2 To draw the map background, the map page asks OpenStreetMap's tile service for the tiles of the area shown. Each such request tells the service which area and which zoom level you view, the address of your computer, and the name of the program (Trovella) as the service asks every program to give it. The codes, names and coordinates of your caches are not sent: the markers are drawn on your computer.

2.3 The OpenStreetMap Foundation keeps the information it receives with these requests only for a limited time and uses it to run the tile service, as its own privacy policy sets out. What it receives and how it uses it is governed by that policy, not by these terms.

3. CHANGES TO THESE TERMS

3.1 Dovrik may change these terms at any time and without notice. The terms in force are the ones published with the current version of Trovella. By going on using the map feature after a change you accept the changed terms.

4. TERMS OF THE TILE SERVICE

4.1 The map tiles are provided by OpenStreetMap's tile service and remain subject to its tile usage policy, as the OpenStreetMap Foundation publishes it on its web pages (operations.osmfoundation.org/policies/tiles). That policy forms part of what you accept here. Please read it before you use the map feature; among other things it:

 - requires the attribution "(c) OpenStreetMap contributors" with a link to the copyright and licence page to stay visible on the map; Trovella shows it in the corner of the map, and you must not hide or remove it;
 - requires every program to name itself in its requests, which Trovella does;
 - forbids downloading tiles in bulk, for example to take areas along for later use without a network connection;
 - allows the service to limit or block use that it finds heavy or harmful, and to change or end what it offers at any time.

4.2 The map data of the tiles is OpenStreetMap data, (c) OpenStreetMap contributors, available under the Open Database License (ODbL). See www.openstreetmap.org/copyright for the licence and for how the data may be used.

4.3 If you do not accept the tile usage policy of OpenStreetMap's tile service, or the terms of the OpenStreetMap data, do not use the map feature.

By pressing "I Agree" you confirm that you have read these terms and the tile usage policy of OpenStreetMap's tile service, and that you accept them. Press "I Do Not Agree" to leave the map feature switched off.)TERMS");

} // namespace

MapTerms *MapTerms::instance()
{
    return WindowAccessor::instance<MapTerms>();
}

bool MapTerms::exists()
{
    return WindowAccessor::exists<MapTerms>();
}

QString MapTerms::termsText()
{
    // tr in this class looks the text up under the same "MapTerms" context it was marked with;
    // when no translation is loaded, the English text comes back unchanged.
    return tr(kTerms);
}

MapTerms::MapTerms(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("MapTerms"));
    setWindowTitle(tr("Please Read Before Contiuning"));
    // With CustomizeWindowHint, only the listed hints apply: a title, a close box and a minimise
    // box, and no maximise box for this fixed-size dialog.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint
                   | Qt::CustomizeWindowHint);
    setFixedSize(529, 400);
    setModal(true);

    StaticText2 = heading(this, "StaticText2", tr("Trovella: Plotvista"), 14);
    StaticText1 = heading(this, "StaticText1", tr("These terms only apply to the Plotvista feature"), 46);

    EditField1 = new QPlainTextEdit(this);
    EditField1->setObjectName(QStringLiteral("EditField1"));
    // The text runs from y 78 to 348, between the second heading (46 to 66) and the buttons at
    // 360.
    EditField1->setGeometry(20, 78, 489, 270);
    EditField1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    EditField1->setPlainText(termsText());

    PushButton2 = new QPushButton(tr("I Agree"), this);
    PushButton2->setObjectName(QStringLiteral("PushButton2"));
    PushButton2->setGeometry(88, 360, 150, 20);
    PushButton1 = new QPushButton(tr("I Do Not Agree"), this);
    PushButton1->setObjectName(QStringLiteral("PushButton1"));
    PushButton1->setGeometry(279, 360, 150, 20);
    // With neither button marked default or auto-default, Enter in the text box presses neither
    // button, so consent is only given by a deliberate click.
    for (QPushButton *b : {PushButton1, PushButton2}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    connect(PushButton2, &QPushButton::clicked, this, &MapTerms::PushButton2_Action);
    connect(PushButton1, &QPushButton::clicked, this, &MapTerms::PushButton1_Action);

    // Tab goes from the terms to "I Do Not Agree" and only then to "I Agree", although "I Agree"
    // sits on the left.
    setTabOrder(EditField1, PushButton1);
    setTabOrder(PushButton1, PushButton2);
}

void MapTerms::PushButton2_Action()
{
    // The flag is set in memory only; ConsentGate reads it right after the modal showing returns.
    Preferences::settings().prefAgreeMapTerms = true;
    close();
}

void MapTerms::PushButton1_Action()
{
    // The map window is closed first, so a caller waiting on consent finds the flag still unset
    // and no map window left on screen.
    MapView::instance()->close();
    close();
}

// Escape presses "I Do Not Agree" (the close box only closes the window).
void MapTerms::keyPressEvent(QKeyEvent *e)
{
    // Escape with a modifier, and every other key, goes to QDialog, whose own Escape handling only
    // rejects and hides this dialog.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        PushButton1->click();
        return;
    }
    QDialog::keyPressEvent(e);
}

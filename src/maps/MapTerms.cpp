/*
 * Shows a fixed-size modal dialog with two headings, a scrolling text field holding the map
 * feature's terms of use, and agree and disagree buttons. Agreeing stores the agreement in the
 * preferences and closes the dialog. Disagreeing also closes the map view window, and Escape
 * without modifiers counts as disagreeing. Neither button is a default, so Enter alone presses
 * neither. Widgets are placed by absolute geometry inside the 529 by 400 window, and the dialog is
 * reached through WindowAccessor.
 */
#include "maps/MapTerms.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "maps/MapView.h"
#include "platform/WindowAccessor.h"
#include "preferences/Preferences.h"

namespace {

// Headings share one style: 18-point bold, centred, 20 pixels tall and 489 wide. With x at 20,
// this leaves a 20-pixel margin on both sides of the 529-pixel dialog (20 + 489 + 20).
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

// A raw string literal with its own delimiter, so the quotes and line breaks in the text need no
// escapes and the paragraphs stay exactly as written.
const char *const kTerms = R"TERMS(TERMS OF USE OF THE PLOTVISTA MAP FEATURE

Please read these terms carefully before you use Plotvista, the map feature of Trovella. They apply to the map feature only; the rest of Trovella is not affected by them.

The map feature shows caches of your library on pages of an online map service (Google Maps), reached through a page on the web host of Dovrik, the maker of Trovella. By pressing "I Agree" you confirm that you understand and accept the following:

You agree that Trovella, by showing your caches on the online map service, does not breach the terms of use of that service or the terms of use of its programming interface, and you agree that you will not use Trovella, or the map feature, in any way that breaches them. You are responsible for your own use of the online map service.

1. USE OF THE MAP FEATURE

1.1 The map feature is offered free of charge, as it is and as it is available, without any warranty. Dovrik does not promise that it will always be available, that it will be free of errors, or that the maps and positions it shows are correct.

1.2 Dovrik may change, suspend or withdraw the map feature, in whole or in part, at any time and without notice. Trovella keeps working without it: your library, your cache lists and every other feature remain yours.

1.3 The map feature is meant for your own, personal use while planning your geocaching. Do not use it to copy, collect or republish map data in bulk, and do not try to reach the map pages in any other way than through Trovella.

2. PRIVACY

2.1 Part of the map feature runs on the web host of Dovrik. To draw a map, Trovella sends to that host the codes and coordinates of the cache you selected and of up to four caches near it, together with the size of the map window. Your name, your home coordinates, your logs and the rest of your library are not sent.

2.2 The web host, like every web server, also receives the technical information that comes with every request on the Internet, such as the address of your computer. Dovrik keeps this information, and the data described in 2.1, only for a limited time, only to run and improve the map feature, and does not sell it or give it to others, except where the law requires it.

2.3 The map pages are drawn by the online map service. What that service receives and how it uses it is governed by its own terms of use and privacy policy, not by these terms.

3. CHANGES TO THESE TERMS

3.1 Dovrik may change these terms at any time and without notice. The terms in force are the ones published with the current version of Trovella. By going on using the map feature after a change you accept the changed terms.

4. TERMS OF THE ONLINE MAP SERVICE

4.1 The maps are provided by the online map service (Google Maps) and remain subject to the terms of use of that service and to the terms of use of its programming interface, as the service publishes them on its own web pages. Those terms form part of what you accept here. Please read them on the service's web pages before you use the map feature; among other things they:

 - allow the maps to be used only as the service permits, with its notices and logos left in place;
 - forbid copying or extracting map data, images or positions from the service;
 - forbid using the service in ways that harm it or that break the law;
 - allow the service to change, limit or end what it offers at any time.

4.2 If you do not accept the terms of the online map service, or those of its programming interface, do not use the map feature.

By pressing "I Agree" you confirm that you have read these terms and the terms of the online map service, and that you accept them. Press "I Do Not Agree" to leave the map feature switched off.)TERMS";

} // namespace

MapTerms *MapTerms::instance()
{
    return WindowAccessor::instance<MapTerms>();
}

bool MapTerms::exists()
{
    return WindowAccessor::exists<MapTerms>();
}

// Decodes the terms from UTF-8 on every call.
QString MapTerms::termsText()
{
    return QString::fromUtf8(kTerms);
}

MapTerms::MapTerms(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("MapTerms"));
    setWindowTitle(QStringLiteral("Please Read Before Contiuning"));
    // CustomizeWindowHint limits the frame to the listed hints: a title, a close box and a
    // minimize box, with no maximize box.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint
                   | Qt::CustomizeWindowHint);
    // The fixed size matches the absolute geometry below and cannot be changed by the user.
    setFixedSize(529, 400);
    // Modal, so the rest of the application waits for an answer.
    setModal(true);

    // The headings sit at y 14 and 46; the text field starts 32 pixels lower, at 78.
    StaticText2 = heading(this, "StaticText2", QStringLiteral("Trovella: Plotvista"), 14);
    StaticText1 = heading(this, "StaticText1", QStringLiteral("These terms only apply to the Plotvista feature"), 46);

    EditField1 = new QPlainTextEdit(this);
    EditField1->setObjectName(QStringLiteral("EditField1"));
    // The field runs from y 78 to 348 and the buttons from 360 to 380, leaving 20 pixels below
    // them in the 400-pixel window.
    EditField1->setGeometry(20, 78, 489, 270);
    // The scroll bar shows even before the text overflows.
    EditField1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    EditField1->setPlainText(termsText());

    PushButton2 = new QPushButton(QStringLiteral("I Agree"), this);
    PushButton2->setObjectName(QStringLiteral("PushButton2"));
    PushButton2->setGeometry(88, 360, 150, 20);
    PushButton1 = new QPushButton(QStringLiteral("I Do Not Agree"), this);
    PushButton1->setObjectName(QStringLiteral("PushButton1"));
    PushButton1->setGeometry(279, 360, 150, 20);
    // With auto-default off on both buttons, QDialog has no default button, so Enter does not
    // answer for the user.
    for (QPushButton *b : {PushButton1, PushButton2}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    connect(PushButton2, &QPushButton::clicked, this, &MapTerms::PushButton2_Action);
    connect(PushButton1, &QPushButton::clicked, this, &MapTerms::PushButton1_Action);

    // Tab runs from the text to "I Do Not Agree" and then to "I Agree".
    setTabOrder(EditField1, PushButton1);
    setTabOrder(PushButton1, PushButton2);
}

void MapTerms::PushButton2_Action()
{
    // The preference is set before closing, so code that runs on close already sees the agreement.
    Preferences::prefAgreeMapTerms = true;
    close();
}

void MapTerms::PushButton1_Action()
{
    // Disagreeing closes the map view window before this dialog closes.
    MapView::instance()->close();
    close();
}

// Escape presses "I Do Not Agree" (the close box only closes the window).
void MapTerms::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        PushButton1->click();
        return;
    }
    // Every other key, including Escape with a modifier, gets QDialog's handling.
    QDialog::keyPressEvent(e);
}

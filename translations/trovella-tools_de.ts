<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>LogViewer</name>
    <message>
        <source>Log Viewer: n/a</source>
        <translation>Log-Anzeige: k. A.</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>Show:</source>
        <translation>Zeigen:</translation>
    </message>
    <message>
        <source>Found</source>
        <translation>Gefunden</translation>
    </message>
    <message>
        <source>Not Found</source>
        <translation>Nicht gefunden</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>Andere</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Couldn&apos;t find Columns for Log Viewer.</source>
        <translation>Spalten für die Log-Anzeige nicht gefunden.</translation>
    </message>
    <message>
        <source>Log Viewer: %1</source>
        <translation>Log-Anzeige: %1</translation>
    </message>
</context>
<context>
    <name>MapPage</name>
    <message>
        <source>The map background needs a network connection.</source>
        <translation>Der Kartenhintergrund braucht eine Netzwerkverbindung.</translation>
    </message>
    <message>
        <source>Click the corners of the area; click the first corner again or double-click to finish. Escape cancels.</source>
        <translation>Die Ecken des Gebiets anklicken; zum Abschließen die erste Ecke erneut anklicken oder doppelklicken. Escape bricht ab.</translation>
    </message>
    <message>
        <source>The area has too many corners. Press Escape and draw it with fewer.</source>
        <translation>Das Gebiet hat zu viele Ecken. Escape drücken und es mit weniger Ecken zeichnen.</translation>
    </message>
    <message>
        <source>The map needs the libjs-leaflet package.</source>
        <translation>Die Karte braucht das Paket libjs-leaflet.</translation>
    </message>
    <message>
        <source>Challenge: qualifies</source>
        <translation>Challenge: erfüllt</translation>
    </message>
    <message>
        <source>Challenge: close</source>
        <translation>Challenge: knapp</translation>
    </message>
    <message>
        <source>Challenge: not</source>
        <translation>Challenge: nicht erfüllt</translation>
    </message>
    <message>
        <source>Challenge: unchecked</source>
        <translation>Challenge: ungeprüft</translation>
    </message>
    <message>
        <source>Offline map</source>
        <translation>Offline-Karte</translation>
    </message>
</context>
<context>
    <name>MapPageHandler</name>
    <message>
        <source>The offline map file &quot;%1&quot; is no longer used. %2 The online map is shown in its place.</source>
        <translation>Die Offline-Kartendatei „%1“ wird nicht mehr verwendet. %2 Stattdessen wird die Online-Karte gezeigt.</translation>
    </message>
</context>
<context>
    <name>MapTerms</name>
    <message>
        <source>TERMS OF USE OF THE PLOTVISTA MAP FEATURE

Please read these terms carefully before you use Plotvista, the map feature of Trovella. They apply to the map feature only; the rest of Trovella is not affected by them.

The map feature shows caches of your library on a map page that Trovella makes itself, on your computer. The map background of that page consists of map tiles from OpenStreetMap&apos;s public tile service (tile.openstreetmap.org), run by the OpenStreetMap Foundation. By pressing &quot;I Agree&quot; you confirm that you understand and accept the following:

You agree that Trovella, by showing your caches over the tiles of OpenStreetMap&apos;s tile service, does not breach the tile usage policy of that service or the terms of the OpenStreetMap data and its licence, and you agree that you will not use Trovella, or the map feature, in any way that breaches them. You are responsible for your own use of the tile service.

1. USE OF THE MAP FEATURE

1.1 The map feature is offered free of charge, as it is and as it is available, without any warranty. Dovrik does not promise that it will always be available, that it will be free of errors, or that the maps and positions it shows are correct. The tile service is a volunteer-run service with no promise of availability either; without a network connection, or when the tile service cannot be reached, the map shows your caches on a plain background.

1.2 Dovrik may change, suspend or withdraw the map feature, in whole or in part, at any time and without notice. Trovella keeps working without it: your library, your cache lists and every other feature remain yours.

1.3 The map feature is meant for your own, personal use while planning your geocaching. Do not use it to download, collect or republish map tiles in bulk, and do not try to reach the tile service through Trovella in any other way than by viewing the map.

2. PRIVACY

2.1 The map page is made by Trovella on your computer. Nothing about your caches, your library or you is sent to Dovrik for it.

2.2 To draw the map background, the map page asks OpenStreetMap&apos;s tile service for the tiles of the area shown. Each such request tells the service which area and which zoom level you view, the address of your computer, and the name of the program (Trovella) as the service asks every program to give it. The codes, names and coordinates of your caches are not sent: the markers are drawn on your computer.

2.3 The OpenStreetMap Foundation keeps the information it receives with these requests only for a limited time and uses it to run the tile service, as its own privacy policy sets out. What it receives and how it uses it is governed by that policy, not by these terms.

3. CHANGES TO THESE TERMS

3.1 Dovrik may change these terms at any time and without notice. The terms in force are the ones published with the current version of Trovella. By going on using the map feature after a change you accept the changed terms.

4. TERMS OF THE TILE SERVICE

4.1 The map tiles are provided by OpenStreetMap&apos;s tile service and remain subject to its tile usage policy, as the OpenStreetMap Foundation publishes it on its web pages (operations.osmfoundation.org/policies/tiles). That policy forms part of what you accept here. Please read it before you use the map feature; among other things it:

 - requires the attribution &quot;(c) OpenStreetMap contributors&quot; with a link to the copyright and licence page to stay visible on the map; Trovella shows it in the corner of the map, and you must not hide or remove it;
 - requires every program to name itself in its requests, which Trovella does;
 - forbids downloading tiles in bulk, for example to take areas along for later use without a network connection;
 - allows the service to limit or block use that it finds heavy or harmful, and to change or end what it offers at any time.

4.2 The map data of the tiles is OpenStreetMap data, (c) OpenStreetMap contributors, available under the Open Database License (ODbL). See www.openstreetmap.org/copyright for the licence and for how the data may be used.

4.3 If you do not accept the tile usage policy of OpenStreetMap&apos;s tile service, or the terms of the OpenStreetMap data, do not use the map feature.

By pressing &quot;I Agree&quot; you confirm that you have read these terms and the tile usage policy of OpenStreetMap&apos;s tile service, and that you accept them. Press &quot;I Do Not Agree&quot; to leave the map feature switched off.</source>
        <translation>NUTZUNGSBEDINGUNGEN DER KARTENFUNKTION PLOTVISTA

Bitte lesen Sie diese Bedingungen sorgfältig, bevor Sie Plotvista, die Kartenfunktion von Trovella, verwenden. Sie gelten nur für die Kartenfunktion; der Rest von Trovella ist davon nicht betroffen.

Die Kartenfunktion zeigt Caches Ihrer Bibliothek auf einer Kartenseite, die Trovella selbst auf Ihrem Computer erstellt. Der Kartenhintergrund dieser Seite besteht aus Kartenkacheln des öffentlichen Kacheldienstes von OpenStreetMap (tile.openstreetmap.org), den die OpenStreetMap Foundation betreibt. Mit „Ich stimme zu“ bestätigen Sie, dass Sie Folgendes verstehen und annehmen:

Sie stimmen zu, dass Trovella, indem es Ihre Caches über den Kacheln des Kacheldienstes von OpenStreetMap zeigt, weder gegen die Nutzungsrichtlinie dieses Dienstes noch gegen die Bedingungen der OpenStreetMap-Daten und ihrer Lizenz verstößt, und Sie stimmen zu, Trovella und die Kartenfunktion in keiner Weise zu verwenden, die gegen sie verstößt. Für Ihre eigene Nutzung des Kacheldienstes sind Sie selbst verantwortlich.

1. NUTZUNG DER KARTENFUNKTION

1.1 Die Kartenfunktion wird kostenlos angeboten, so wie sie ist und soweit sie verfügbar ist, ohne jede Gewährleistung. Dovrik verspricht nicht, dass sie immer verfügbar oder fehlerfrei ist oder dass die gezeigten Karten und Positionen stimmen. Auch der Kacheldienst wird von Freiwilligen betrieben und verspricht keine Verfügbarkeit; ohne Netzwerkverbindung, oder wenn der Kacheldienst nicht erreichbar ist, zeigt die Karte Ihre Caches auf einem einfachen Hintergrund.

1.2 Dovrik kann die Kartenfunktion jederzeit und ohne Ankündigung ganz oder teilweise ändern, aussetzen oder zurückziehen. Trovella arbeitet auch ohne sie weiter: Ihre Bibliothek, Ihre Cache-Listen und alle anderen Funktionen bleiben Ihnen.

1.3 Die Kartenfunktion ist für Ihren eigenen, persönlichen Gebrauch bei der Planung Ihres Geocachings gedacht. Verwenden Sie sie nicht, um Kartenkacheln in großen Mengen herunterzuladen, zu sammeln oder erneut zu veröffentlichen, und versuchen Sie nicht, den Kacheldienst über Trovella anders zu erreichen als durch das Ansehen der Karte.

2. DATENSCHUTZ

2.1 Die Kartenseite wird von Trovella auf Ihrem Computer erstellt. Dafür wird nichts über Ihre Caches, Ihre Bibliothek oder Sie an Dovrik gesendet.

2.2 Um den Kartenhintergrund zu zeichnen, fragt die Kartenseite den Kacheldienst von OpenStreetMap nach den Kacheln des gezeigten Gebiets. Jede solche Anfrage teilt dem Dienst mit, welches Gebiet und welche Zoomstufe Sie ansehen, die Adresse Ihres Computers und den Namen des Programms (Trovella), wie der Dienst es von jedem Programm verlangt. Die Codes, Namen und Koordinaten Ihrer Caches werden nicht gesendet: Die Markierungen werden auf Ihrem Computer gezeichnet.

2.3 Die OpenStreetMap Foundation bewahrt die Angaben, die sie mit diesen Anfragen erhält, nur für begrenzte Zeit auf und verwendet sie für den Betrieb des Kacheldienstes, wie es ihre eigene Datenschutzerklärung darlegt. Was sie erhält und wie sie es verwendet, regelt diese Erklärung, nicht diese Bedingungen.

3. ÄNDERUNGEN DIESER BEDINGUNGEN

3.1 Dovrik kann diese Bedingungen jederzeit und ohne Ankündigung ändern. Es gelten die Bedingungen, die mit der aktuellen Version von Trovella veröffentlicht sind. Wenn Sie die Kartenfunktion nach einer Änderung weiter verwenden, nehmen Sie die geänderten Bedingungen an.

4. BEDINGUNGEN DES KACHELDIENSTES

4.1 Die Kartenkacheln stellt der Kacheldienst von OpenStreetMap bereit; sie unterliegen weiterhin seiner Nutzungsrichtlinie, wie die OpenStreetMap Foundation sie auf ihren Webseiten veröffentlicht (operations.osmfoundation.org/policies/tiles). Diese Richtlinie ist Teil dessen, was Sie hier annehmen. Bitte lesen Sie sie, bevor Sie die Kartenfunktion verwenden; unter anderem:

 - verlangt sie, dass die Quellenangabe „(c) OpenStreetMap contributors“ mit einem Link zur Seite über Urheberrecht und Lizenz auf der Karte sichtbar bleibt; Trovella zeigt sie in der Ecke der Karte, und Sie dürfen sie weder verdecken noch entfernen;
 - verlangt sie, dass sich jedes Programm in seinen Anfragen mit Namen nennt, was Trovella tut;
 - verbietet sie das Herunterladen von Kacheln in großen Mengen, zum Beispiel um Gebiete für die spätere Nutzung ohne Netzwerkverbindung mitzunehmen;
 - erlaubt sie dem Dienst, Nutzung, die er für stark oder schädlich hält, zu begrenzen oder zu sperren und sein Angebot jederzeit zu ändern oder einzustellen.

4.2 Die Kartendaten der Kacheln sind OpenStreetMap-Daten, (c) OpenStreetMap contributors, verfügbar unter der Open Database License (ODbL). Zur Lizenz und dazu, wie die Daten verwendet werden dürfen, siehe www.openstreetmap.org/copyright.

4.3 Wenn Sie die Nutzungsrichtlinie des Kacheldienstes von OpenStreetMap oder die Bedingungen der OpenStreetMap-Daten nicht annehmen, verwenden Sie die Kartenfunktion nicht.

Mit „Ich stimme zu“ bestätigen Sie, dass Sie diese Bedingungen und die Nutzungsrichtlinie des Kacheldienstes von OpenStreetMap gelesen haben und sie annehmen. Mit „Ich stimme nicht zu“ bleibt die Kartenfunktion ausgeschaltet.</translation>
    </message>
    <message>
        <source>Please Read Before Contiuning</source>
        <translation>Bitte vor dem Fortfahren lesen</translation>
    </message>
    <message>
        <source>Trovella: Plotvista</source>
        <translation>Trovella: Plotvista</translation>
    </message>
    <message>
        <source>These terms only apply to the Plotvista feature</source>
        <translation>Diese Bedingungen gelten nur für die Funktion Plotvista</translation>
    </message>
    <message>
        <source>I Agree</source>
        <translation>Ich stimme zu</translation>
    </message>
    <message>
        <source>I Do Not Agree</source>
        <translation>Ich stimme nicht zu</translation>
    </message>
</context>
<context>
    <name>MapView</name>
    <message>
        <source>Plotvista</source>
        <translation>Plotvista</translation>
    </message>
    <message>
        <source>Reload</source>
        <translation>Neu laden</translation>
    </message>
    <message>
        <source>Map</source>
        <translation>Karte</translation>
    </message>
    <message>
        <source>Use Offline Map File…</source>
        <translation>Offline-Kartendatei verwenden…</translation>
    </message>
    <message>
        <source>Use Online Map</source>
        <translation>Online-Karte verwenden</translation>
    </message>
    <message>
        <source>Draw Area</source>
        <translation>Gebiet zeichnen</translation>
    </message>
    <message>
        <source>Zoom to List</source>
        <translation>Auf Liste zoomen</translation>
    </message>
    <message>
        <source>Terrain:</source>
        <translation>Gelände:</translation>
    </message>
    <message>
        <source>Difficulty:</source>
        <translation>Schwierigkeit:</translation>
    </message>
    <message>
        <source>&lt;B&gt;No Cache Selected&lt;/B&gt;</source>
        <translation>&lt;B&gt;Kein Cache ausgewählt&lt;/B&gt;</translation>
    </message>
    <message>
        <source>Failed to look up lat/lon for Google.</source>
        <translation>Breite/Länge für Google konnten nicht ermittelt werden.</translation>
    </message>
    <message>
        <source>Map of %1</source>
        <translation>Karte von %1</translation>
    </message>
    <message>
        <source>Choose a map file (MBTiles) for the map&apos;s background.</source>
        <translation>Eine Kartendatei (MBTiles) für den Kartenhintergrund wählen.</translation>
    </message>
    <message>
        <source>MBTiles files (*.mbtiles);;All files (*)</source>
        <translation>MBTiles-Dateien (*.mbtiles);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Use Offline Map File</source>
        <translation>Offline-Kartendatei verwenden</translation>
    </message>
    <message>
        <source>This file cannot be used as an offline map. </source>
        <translation>Diese Datei kann nicht als Offline-Karte verwendet werden. </translation>
    </message>
    <message>
        <source>Loading map…</source>
        <translation>Karte wird geladen…</translation>
    </message>
</context>
<context>
    <name>frmChallenges</name>
    <message>
        <source>D/T grid</source>
        <translation>D/T-Matrix</translation>
    </message>
    <message>
        <source>Calendar</source>
        <translation>Kalender</translation>
    </message>
    <message>
        <source>Months placed</source>
        <translation>Versteckmonate</translation>
    </message>
    <message>
        <source>Finds of a type</source>
        <translation>Funde eines Typs</translation>
    </message>
    <message>
        <source>Countries or states</source>
        <translation>Länder oder Regionen</translation>
    </message>
    <message>
        <source>Streak</source>
        <translation>Serie</translation>
    </message>
    <message>
        <source>Finds in one day</source>
        <translation>Funde an einem Tag</translation>
    </message>
    <message>
        <source>Distinct owners</source>
        <translation>Verschiedene Owner</translation>
    </message>
    <message>
        <source>Caches placed before a day</source>
        <translation>Vor einem Tag versteckte Caches</translation>
    </message>
    <message>
        <source>Attributes</source>
        <translation>Attribute</translation>
    </message>
    <message>
        <source>Alphabet</source>
        <translation>Alphabet</translation>
    </message>
    <message>
        <source>Distance from home</source>
        <translation>Entfernung von Zuhause</translation>
    </message>
    <message>
        <source>Challenges</source>
        <translation>Challenges</translation>
    </message>
    <message>
        <source>Code</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Rule</source>
        <translation>Regel</translation>
    </message>
    <message>
        <source>Verdict</source>
        <translation>Ergebnis</translation>
    </message>
    <message>
        <source>Missing</source>
        <translation>Fehlt</translation>
    </message>
    <message>
        <source>countries</source>
        <translation>Länder</translation>
    </message>
    <message>
        <source>states</source>
        <translation>Regionen</translation>
    </message>
    <message>
        <source>any, or names separated by commas</source>
        <translation>beliebige, oder Namen durch Kommas getrennt</translation>
    </message>
    <message>
        <source>N months</source>
        <translation>N Monate</translation>
    </message>
    <message>
        <source>distinct</source>
        <translation>verschiedene</translation>
    </message>
    <message>
        <source>Keep Rule</source>
        <translation>Regel behalten</translation>
    </message>
    <message>
        <source>Remove Rule</source>
        <translation>Regel entfernen</translation>
    </message>
    <message>
        <source>Check All</source>
        <translation>Alle prüfen</translation>
    </message>
    <message>
        <source>Show Caches That Close the Gap</source>
        <translation>Caches zeigen, die die Lücke schließen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Family:</source>
        <translation>Art:</translation>
    </message>
    <message>
        <source>Number:</source>
        <translation>Anzahl:</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>Typ:</translation>
    </message>
    <message>
        <source>Of:</source>
        <translation>Von:</translation>
    </message>
    <message>
        <source>Listed:</source>
        <translation>Aufgezählt:</translation>
    </message>
    <message>
        <source>From year:</source>
        <translation>Ab Jahr:</translation>
    </message>
    <message>
        <source>To year:</source>
        <translation>Bis Jahr:</translation>
    </message>
    <message>
        <source>Placed before:</source>
        <translation>Versteckt vor:</translation>
    </message>
    <message>
        <source>Attribute:</source>
        <translation>Attribut:</translation>
    </message>
    <message>
        <source>At least:</source>
        <translation>Mindestens:</translation>
    </message>
    <message>
        <source>none</source>
        <translation>keine</translation>
    </message>
    <message>
        <source>Proposed: %1</source>
        <translation>Vorgeschlagen: %1</translation>
    </message>
    <message>
        <source>No rule is kept for this cache.</source>
        <translation>Für diesen Cache ist keine Regel gespeichert.</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 von %2</translation>
    </message>
    <message>
        <source>No cache of the library that is not found yet would close the gap of %1.</source>
        <translation>Kein noch nicht gefundener Cache der Bibliothek würde die Lücke von %1 schließen.</translation>
    </message>
    <message>
        <source>all 81 cells</source>
        <translation>alle 81 Felder</translation>
    </message>
    <message>
        <source>%1 of 81 cells</source>
        <translation>%1 von 81 Feldern</translation>
    </message>
    <message>
        <source>all 366 days</source>
        <translation>alle 366 Tage</translation>
    </message>
    <message>
        <source>%1 of 366 days</source>
        <translation>%1 von 366 Tagen</translation>
    </message>
    <message>
        <source>every month placed %1 to %2</source>
        <translation>jeder Versteckmonat von %1 bis %2</translation>
    </message>
    <message>
        <source>%1 months</source>
        <translation>%1 Monate</translation>
    </message>
    <message>
        <source>%1 states</source>
        <translation>%1 Regionen</translation>
    </message>
    <message>
        <source>%1 countries</source>
        <translation>%1 Länder</translation>
    </message>
    <message>
        <source>%1 consecutive days</source>
        <translation>%1 Tage in Folge</translation>
    </message>
    <message>
        <source>%1 finds</source>
        <translation>%1 Funde</translation>
    </message>
    <message>
        <source>%1 placed before %2</source>
        <translation>%1 vor %2 versteckt</translation>
    </message>
    <message>
        <source>%1 with attribute %2</source>
        <translation>%1 mit Attribut %2</translation>
    </message>
    <message>
        <source>%1 distinct</source>
        <translation>%1 verschiedene</translation>
    </message>
    <message>
        <source>A to Z</source>
        <translation>A bis Z</translation>
    </message>
    <message>
        <source>%1 of 26 letters</source>
        <translation>%1 von 26 Buchstaben</translation>
    </message>
    <message>
        <source>%1 at least %2 km away</source>
        <translation>%1 mindestens %2 km entfernt</translation>
    </message>
    <message>
        <source>qualifies</source>
        <translation>erfüllt</translation>
    </message>
    <message>
        <source>close</source>
        <translation>knapp</translation>
    </message>
    <message>
        <source>not</source>
        <translation>nicht erfüllt</translation>
    </message>
    <message>
        <source>unchecked</source>
        <translation>ungeprüft</translation>
    </message>
    <message>
        <source>%1 more</source>
        <translation>%1 weitere</translation>
    </message>
    <message>
        <source>No home is set.</source>
        <translation>Es ist kein Zuhause gesetzt.</translation>
    </message>
    <message>
        <source>Proposed: %1 (from the first %2 characters of the listing)</source>
        <translation>Vorgeschlagen: %1 (aus den ersten %2 Zeichen der Beschreibung)</translation>
    </message>
</context>
<context>
    <name>frmComposeLogs</name>
    <message>
        <source>Compose Logs</source>
        <translation>Logs schreiben</translation>
    </message>
    <message>
        <source>Open Field Notes...</source>
        <translation>Feldnotizen öffnen...</translation>
    </message>
    <message>
        <source>The day&apos;s story, typed once: templates place it by [STORY].</source>
        <translation>Die Geschichte des Tages, einmal getippt: die Vorlagen setzen sie mit [STORY] ein.</translation>
    </message>
    <message>
        <source>Compose</source>
        <translation>Schreiben</translation>
    </message>
    <message>
        <source>Copy and Next</source>
        <translation>Kopieren und weiter</translation>
    </message>
    <message>
        <source>Copies the draft to the clipboard and selects the next (Ctrl+Shift+C).</source>
        <translation>Legt den Entwurf in die Zwischenablage und wählt den nächsten (Strg+Umschalt+C).</translation>
    </message>
    <message>
        <source>Mark as Logged</source>
        <translation>Als geloggt markieren</translation>
    </message>
    <message>
        <source>Save Drafts File...</source>
        <translation>Entwurfsdatei sichern...</translation>
    </message>
    <message>
        <source>Placeholders: %1</source>
        <translation>Platzhalter: %1</translation>
    </message>
    <message>
        <source>Keep Templates</source>
        <translation>Vorlagen behalten</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Marks:</source>
        <translation>Markierungen:</translation>
    </message>
    <message>
        <source>Template of</source>
        <translation>Vorlage für</translation>
    </message>
    <message>
        <source>Story of the day:</source>
        <translation>Geschichte des Tages:</translation>
    </message>
    <message>
        <source>Select a field notes file (geocache_visits.txt).</source>
        <translation>Wählen Sie eine Feldnotizen-Datei (geocache_visits.txt).</translation>
    </message>
    <message>
        <source>Field notes (*.txt);;All files (*)</source>
        <translation>Feldnotizen (*.txt);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>logged</source>
        <translation>geloggt</translation>
    </message>
    <message>
        <source>Save the drafts as a field notes file for the site&apos;s draft upload.</source>
        <translation>Die Entwürfe als Feldnotizen-Datei für das Hochladen von Entwürfen auf der Website sichern.</translation>
    </message>
    <message>
        <source>Save Drafts File</source>
        <translation>Entwurfsdatei sichern</translation>
    </message>
    <message>
        <source>Found on</source>
        <translation>Gefunden am</translation>
    </message>
    <message>
        <source>A visit for each cache you marked found on the day.</source>
        <translation>Ein Besuch für jeden Cache, den Sie an diesem Tag als gefunden markiert haben.</translation>
    </message>
    <message>
        <source>Found on %1</source>
        <translation>Gefunden am %1</translation>
    </message>
</context>
<context>
    <name>frmDistCalc</name>
    <message>
        <source>GPS Distance Calculator</source>
        <translation>GPS-Entfernungsrechner</translation>
    </message>
    <message>
        <source>From</source>
        <translation>Von</translation>
    </message>
    <message>
        <source>Latitude:</source>
        <translation>Breite:</translation>
    </message>
    <message>
        <source>Longitude:</source>
        <translation>Länge:</translation>
    </message>
    <message>
        <source>To</source>
        <translation>Nach</translation>
    </message>
    <message>
        <source>Distance:</source>
        <translation>Entfernung:</translation>
    </message>
    <message>
        <source>Calculate</source>
        <translation>Berechnen</translation>
    </message>
    <message>
        <source>Kilometers</source>
        <translation>Kilometer</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Miles</source>
        <translation>Meilen</translation>
    </message>
</context>
<context>
    <name>frmEditCoord</name>
    <message>
        <source>Coordinate Editor</source>
        <translation>Koordinaten-Editor</translation>
    </message>
    <message>
        <source>Click to see this owner&apos;s profile on %1</source>
        <translation>Klicken, um das Profil dieses Owners auf %1 zu sehen</translation>
    </message>
    <message>
        <source>Editing disabled.</source>
        <translation>Bearbeiten nicht möglich.</translation>
    </message>
    <message>
        <source>Changes Not Implemented, Yet</source>
        <translation>Änderungen noch nicht möglich</translation>
    </message>
    <message>
        <source>Automatically created</source>
        <translation>Automatisch angelegt</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Weiter</translation>
    </message>
    <message>
        <source>Changes will be saved when clicked.</source>
        <translation>Änderungen werden beim Klicken gespeichert.</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Plotvista</source>
        <translation>Plotvista</translation>
    </message>
    <message>
        <source>Loads waypoint on Google Maps</source>
        <translation>Zeigt den Wegpunkt auf Google Maps</translation>
    </message>
    <message>
        <source>Go...</source>
        <translation>Öffnen...</translation>
    </message>
    <message>
        <source>Cypher</source>
        <translation>Entschlüsseln</translation>
    </message>
    <message>
        <source>Encodes or Decodes the hint</source>
        <translation>Ver- oder entschlüsselt den Hinweis</translation>
    </message>
    <message>
        <source>Name Can Not Be Changed (Yet)</source>
        <translation>Der Name kann (noch) nicht geändert werden</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>GC Code</source>
        <translation>GC-Code</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Short Description</source>
        <translation>Kurzbeschreibung</translation>
    </message>
    <message>
        <source>Long Description</source>
        <translation>Lange Beschreibung</translation>
    </message>
    <message>
        <source>Longitude</source>
        <translation>Länge</translation>
    </message>
    <message>
        <source>Under Tools is a coordinate converter</source>
        <translation>Unter Extras gibt es einen Koordinatenumrechner</translation>
    </message>
    <message>
        <source>Latitude</source>
        <translation>Breite</translation>
    </message>
    <message>
        <source>Elevation</source>
        <translation>Höhe</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>URL</source>
        <translation>URL</translation>
    </message>
    <message>
        <source>Without a URL, a code like GCxxxx opens the cache&apos;s page on %1</source>
        <translation>Ohne URL öffnet ein Code wie GCxxxx die Seite des Caches auf %1</translation>
    </message>
    <message>
        <source>Hint</source>
        <translation>Hinweis</translation>
    </message>
    <message>
        <source>Last Saw:</source>
        <translation>Zuletzt gesehen:</translation>
    </message>
    <message>
        <source>Added On:</source>
        <translation>Hinzugefügt am:</translation>
    </message>
    <message>
        <source>Logs...</source>
        <translation>Logs...</translation>
    </message>
    <message>
        <source>Cache Size:</source>
        <translation>Cache-Größe:</translation>
    </message>
    <message>
        <source>Cache Type:</source>
        <translation>Cache-Typ:</translation>
    </message>
    <message>
        <source>Difficulty:</source>
        <translation>Schwierigkeit:</translation>
    </message>
    <message>
        <source>Terrain:</source>
        <translation>Gelände:</translation>
    </message>
    <message>
        <source>Placed By:</source>
        <translation>Versteckt von:</translation>
    </message>
    <message>
        <source>State:</source>
        <translation>Region:</translation>
    </message>
    <message>
        <source>Country:</source>
        <translation>Land:</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Big</source>
        <translation>Groß</translation>
    </message>
    <message>
        <source>Corrected Coordinates</source>
        <translation>Korrigierte Koordinaten</translation>
    </message>
    <message>
        <source>Where the cache really is (a solved puzzle, a final): the list, distances, the map and every export use these; the posted ones are kept.</source>
        <translation>Wo der Cache wirklich liegt (ein gelöstes Rätsel, ein Final): Liste, Entfernungen, Karte und jeder Export verwenden diese; die veröffentlichten bleiben erhalten.</translation>
    </message>
    <message>
        <source>Reset to Posted Coordinates</source>
        <translation>Auf veröffentlichte Koordinaten zurücksetzen</translation>
    </message>
    <message>
        <source>Personal Note</source>
        <translation>Persönliche Notiz</translation>
    </message>
    <message>
        <source>Your own note: an import never changes it.</source>
        <translation>Ihre eigene Notiz: Ein Import ändert sie nie.</translation>
    </message>
    <message>
        <source>Waypoints</source>
        <translation>Wegpunkte</translation>
    </message>
    <message>
        <source>Add Waypoint...</source>
        <translation>Wegpunkt hinzufügen...</translation>
    </message>
    <message>
        <source>Edit Waypoint...</source>
        <translation>Wegpunkt bearbeiten...</translation>
    </message>
    <message>
        <source>Delete Waypoint</source>
        <translation>Wegpunkt löschen</translation>
    </message>
    <message>
        <source>Posted: </source>
        <translation>Veröffentlicht: </translation>
    </message>
    <message>
        <source>The posted coordinates are in use.</source>
        <translation>Die veröffentlichten Koordinaten werden verwendet.</translation>
    </message>
    <message>
        <source>Corrected coordinates need both a latitude and a longitude.</source>
        <translation>Korrigierte Koordinaten brauchen Breite und Länge.</translation>
    </message>
    <message>
        <source>Put the posted coordinates of %1 back in place of its corrected ones?

The corrected coordinates are then forgotten.</source>
        <translation>Die veröffentlichten Koordinaten von %1 wieder anstelle der korrigierten verwenden?

Die korrigierten Koordinaten gehen dabei verloren.</translation>
    </message>
    <message>
        <source>Only web addresses (http or https) can be opened:</source>
        <translation>Nur Webadressen (http oder https) können geöffnet werden:</translation>
    </message>
    <message>
        <source>No URL in box and not a Geocaching Waypoint.</source>
        <translation>Keine URL im Feld und kein Geocaching-Wegpunkt.</translation>
    </message>
</context>
<context>
    <name>frmExchangeConflicts</name>
    <message>
        <source>Exchange Conflicts</source>
        <translation>Austauschkonflikte</translation>
    </message>
    <message>
        <source>Mine</source>
        <translation>Dieser Rechner</translation>
    </message>
    <message>
        <source>Theirs</source>
        <translation>Anderer Rechner</translation>
    </message>
    <message>
        <source>Machine</source>
        <translation>Rechner</translation>
    </message>
    <message>
        <source>Keep Mine</source>
        <translation>Meinen Wert behalten</translation>
    </message>
    <message>
        <source>Take Theirs</source>
        <translation>Wert des anderen übernehmen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>the posted coordinates</source>
        <translation>die veröffentlichten Koordinaten</translation>
    </message>
    <message>
        <source>No conflicts wait.</source>
        <translation>Es warten keine Konflikte.</translation>
    </message>
    <message>
        <source>1 conflict waits.</source>
        <translation>1 Konflikt wartet.</translation>
    </message>
    <message>
        <source>%1 conflicts wait.</source>
        <translation>%1 Konflikte warten.</translation>
    </message>
    <message>
        <source>Cache</source>
        <translation>Cache</translation>
    </message>
</context>
<context>
    <name>frmGPSConvert</name>
    <message>
        <source>The number is too large to convert.</source>
        <translation>Die Zahl ist zu groß zum Umrechnen.</translation>
    </message>
    <message>
        <source>Coordinate Converter</source>
        <translation>Koordinatenumrechner</translation>
    </message>
    <message>
        <source>GPS Coords</source>
        <translation>GPS-Koordinaten</translation>
    </message>
    <message>
        <source>Degrees</source>
        <translation>Grad</translation>
    </message>
    <message>
        <source>Minutes</source>
        <translation>Minuten</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Leeren</translation>
    </message>
    <message>
        <source>Convert</source>
        <translation>Umrechnen</translation>
    </message>
    <message>
        <source>DD : MM : SS</source>
        <translation>GG : MM : SS</translation>
    </message>
    <message>
        <source>Seconds</source>
        <translation>Sekunden</translation>
    </message>
    <message>
        <source>Decimal Degrees</source>
        <translation>Dezimalgrad</translation>
    </message>
    <message>
        <source>Enter the coordinate like this:  ##.#### (37.3453)</source>
        <translation>Die Koordinate so eingeben:  ##.#### (37.3453)</translation>
    </message>
    <message>
        <source>Clear All</source>
        <translation>Alles leeren</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>frmIgnoreList</name>
    <message>
        <source>Ignore List</source>
        <translation>Ignorierliste</translation>
    </message>
    <message>
        <source>GC Code</source>
        <translation>GC-Code</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Added</source>
        <translation>Aufgenommen</translation>
    </message>
    <message>
        <source>GC codes, separated by commas</source>
        <translation>GC-Codes, durch Kommas getrennt</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Add Selected Caches</source>
        <translation>Ausgewählte Caches hinzufügen</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>No import adds or refreshes the caches listed here.</source>
        <translation>Kein Import nimmt die hier aufgeführten Caches auf oder aktualisiert sie.</translation>
    </message>
    <message numerus="yes">
        <source>%n cache(s) ignored</source>
        <translation>
            <numerusform>%n Cache ignoriert</numerusform>
            <numerusform>%n Caches ignoriert</numerusform>
        </translation>
    </message>
    <message>
        <source>Select the caches to ignore in the main window&apos;s list first.</source>
        <translation>Wähle zuerst in der Liste des Hauptfensters die Caches aus, die ignoriert werden sollen.</translation>
    </message>
</context>
<context>
    <name>frmPlanTour</name>
    <message>
        <source>Plan Tour</source>
        <translation>Tour planen</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>Zuhause</translation>
    </message>
    <message>
        <source>Back to the start</source>
        <translation>Zurück zum Start</translation>
    </message>
    <message>
        <source>No limit</source>
        <translation>Keine Grenze</translation>
    </message>
    <message>
        <source>Plan</source>
        <translation>Planen</translation>
    </message>
    <message>
        <source>Tour</source>
        <translation>Tour</translation>
    </message>
    <message>
        <source>GC Code</source>
        <translation>GC-Code</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Leg</source>
        <translation>Strecke</translation>
    </message>
    <message>
        <source>Bearing</source>
        <translation>Richtung</translation>
    </message>
    <message>
        <source>Arrival</source>
        <translation>Ankunft</translation>
    </message>
    <message>
        <source>Minutes</source>
        <translation>Minuten</translation>
    </message>
    <message>
        <source>Apply as the List&apos;s Order</source>
        <translation>Als Reihenfolge der Liste übernehmen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>List:</source>
        <translation>Liste:</translation>
    </message>
    <message>
        <source>Start:</source>
        <translation>Start:</translation>
    </message>
    <message>
        <source>End:</source>
        <translation>Ziel:</translation>
    </message>
    <message>
        <source>Hours:</source>
        <translation>Stunden:</translation>
    </message>
    <message>
        <source>Speed:</source>
        <translation>Tempo:</translation>
    </message>
    <message>
        <source>Left out:</source>
        <translation>Ausgelassen:</translation>
    </message>
    <message>
        <source>Save Day Sheet...</source>
        <translation>Tagesblatt speichern...</translation>
    </message>
    <message>
        <source>Save the day sheet: a page to print or keep.</source>
        <translation>Das Tagesblatt speichern: eine Seite zum Drucken oder Aufheben.</translation>
    </message>
    <message>
        <source>Tour of %1.html</source>
        <translation>Tour durch %1.html</translation>
    </message>
    <message>
        <source>Save Day Sheet</source>
        <translation>Tagesblatt speichern</translation>
    </message>
    <message>
        <source>The list shown</source>
        <translation>Die gezeigte Liste</translation>
    </message>
    <message>
        <source>The selected caches</source>
        <translation>Die ausgewählten Caches</translation>
    </message>
    <message>
        <source>Within a circle</source>
        <translation>In einem Kreis</translation>
    </message>
    <message>
        <source>Drive between parkings at</source>
        <translation>Zwischen Parkplätzen fahren mit</translation>
    </message>
    <message>
        <source>By</source>
        <translation>Per</translation>
    </message>
    <message>
        <source>Start at a parking...</source>
        <translation>Am Parkplatz starten...</translation>
    </message>
    <message>
        <source>Centre:</source>
        <translation>Mittelpunkt:</translation>
    </message>
    <message>
        <source>Radius:</source>
        <translation>Radius:</translation>
    </message>
    <message>
        <source>Caches:</source>
        <translation>Caches:</translation>
    </message>
    <message>
        <source>Detour factor:</source>
        <translation>Umwegfaktor:</translation>
    </message>
    <message>
        <source>No cache of the list is selected.</source>
        <translation>Kein Cache der Liste ist ausgewählt.</translation>
    </message>
    <message>
        <source>No home is set: give the circle&apos;s centre.</source>
        <translation>Kein Zuhause festgelegt: Gib den Mittelpunkt des Kreises an.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no position.</source>
        <translation>„%1“ ist keine Position.</translation>
    </message>
    <message>
        <source>Walk</source>
        <translation>Fußweg</translation>
    </message>
    <message>
        <source>Drive</source>
        <translation>Fahrt</translation>
    </message>
    <message>
        <source>The caches the map shows</source>
        <translation>Die Caches, die die Karte zeigt</translation>
    </message>
    <message>
        <source>Print Day Sheet...</source>
        <translation>Tagesblatt drucken...</translation>
    </message>
    <message>
        <source>The map of the list is not open: Window &gt; Plotvistas... shows it.</source>
        <translation>Die Karte der Liste ist nicht offen: Fenster &gt; Plotvistas... zeigt sie.</translation>
    </message>
    <message>
        <source>Tour of %1</source>
        <translation>Tour durch %1</translation>
    </message>
    <message>
        <source>Print Day Sheet</source>
        <translation>Tagesblatt drucken</translation>
    </message>
    <message>
        <source>Pin / Unpin</source>
        <translation>Anheften / Lösen</translation>
    </message>
    <message>
        <source>The caches selected in the table or among those left out are always in the day; pinned ones are unpinned.</source>
        <translation>Die in der Tabelle oder unter den Ausgelassenen gewählten Caches sind immer Teil des Tages; angeheftete werden gelöst.</translation>
    </message>
    <message>
        <source>Select the caches to pin in the table or among those left out.</source>
        <translation>Wähle die anzuheftenden Caches in der Tabelle oder unter den Ausgelassenen.</translation>
    </message>
    <message>
        <source>Pinned: %1</source>
        <translation>Angeheftet: %1</translation>
    </message>
    <message>
        <source> s</source>
        <translation> s</translation>
    </message>
    <message>
        <source>How long the tour is made shorter before it is shown.</source>
        <translation>Wie lange die Tour verkürzt wird, bevor sie gezeigt wird.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Every cache left out on the sheet</source>
        <translation>Jeden ausgelassenen Cache aufs Blatt</translation>
    </message>
    <message>
        <source>Unless checked, the day sheet counts the caches left out and names the nearest few.</source>
        <translation>Ohne Haken zählt das Tagesblatt die ausgelassenen Caches und nennt die nächsten paar.</translation>
    </message>
    <message>
        <source>Improve for:</source>
        <translation>Verbessern für:</translation>
    </message>
    <message>
        <source>Sets off at:</source>
        <translation>Aufbruch um:</translation>
    </message>
    <message>
        <source>Planning cancelled; the plan shown is the one before.</source>
        <translation>Planung abgebrochen; der gezeigte Plan ist der vorige.</translation>
    </message>
    <message>
        <source>Cancelling...</source>
        <translation>Wird abgebrochen...</translation>
    </message>
</context>
<context>
    <name>frmSolver</name>
    <message>
        <source>Solver</source>
        <translation>Solver</translation>
    </message>
    <message>
        <source>Variables (one a line: NAME = value, formula or range):</source>
        <translation>Variablen (eine je Zeile: NAME = Wert, Formel oder Bereich):</translation>
    </message>
    <message>
        <source>Final:</source>
        <translation>Final:</translation>
    </message>
    <message>
        <source>Conditions:</source>
        <translation>Bedingungen:</translation>
    </message>
    <message>
        <source>Values</source>
        <translation>Werte</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>Plausible</source>
        <translation>Plausibel</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Set as Corrected</source>
        <translation>Als korrigiert setzen</translation>
    </message>
    <message>
        <source>Add Final</source>
        <translation>Final hinzufügen</translation>
    </message>
    <message>
        <source>On Map</source>
        <translation>Auf Karte</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Decode:</source>
        <translation>Entschlüsseln:</translation>
    </message>
    <message>
        <source>Area:</source>
        <translation>Gebiet:</translation>
    </message>
    <message>
        <source>centre</source>
        <translation>Mitte</translation>
    </message>
    <message>
        <source>Radius (m):</source>
        <translation>Radius (m):</translation>
    </message>
    <message>
        <source>Polygon...</source>
        <translation>Polygon...</translation>
    </message>
    <message>
        <source>No Area</source>
        <translation>Kein Gebiet</translation>
    </message>
    <message>
        <source>No cache is chosen.</source>
        <translation>Kein Cache gewählt.</translation>
    </message>
    <message>
        <source>Within %1 m of %2.</source>
        <translation>Innerhalb von %1 m um %2.</translation>
    </message>
    <message>
        <source>Inside the polygon of %1.</source>
        <translation>Innerhalb des Polygons aus %1.</translation>
    </message>
    <message>
        <source>Anywhere.</source>
        <translation>Überall.</translation>
    </message>
    <message>
        <source>Choose the polygon&apos;s file</source>
        <translation>Datei des Polygons wählen</translation>
    </message>
    <message>
        <source>GPX or KML (*.gpx *.kml);;All files (*)</source>
        <translation>GPX oder KML (*.gpx *.kml);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>More than %1 candidates: narrow the ranges.</source>
        <translation>Mehr als %1 Kandidaten: die Bereiche eingrenzen.</translation>
    </message>
    <message>
        <source>%1 candidates: Find works them out.</source>
        <translation>%1 Kandidaten: Suchen rechnet sie aus.</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>ja</translation>
    </message>
    <message>
        <source>%1 candidates, %2 plausible</source>
        <translation>%1 Kandidaten, %2 plausibel</translation>
    </message>
    <message>
        <source>Draw on Map</source>
        <translation>Auf Karte zeichnen</translation>
    </message>
    <message>
        <source>Inside the area drawn on the map.</source>
        <translation>Innerhalb des auf der Karte gezeichneten Gebiets.</translation>
    </message>
    <message>
        <source>Use the Listing&apos;s Final</source>
        <translation>Final des Listings verwenden</translation>
    </message>
    <message>
        <source>%1 values</source>
        <translation>%1 Werte</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Cancelled: the sheet is not worked out.</source>
        <translation>Abgebrochen: das Blatt ist nicht berechnet.</translation>
    </message>
    <message>
        <source>%1 (%2 %)</source>
        <translation>%1 (%2 %)</translation>
    </message>
    <message>
        <source>Working the sheet out...</source>
        <translation>Das Blatt wird berechnet...</translation>
    </message>
</context>
<context>
    <name>frmStatistics</name>
    <message>
        <source>My Finds Statistics</source>
        <translation>Statistik meiner Funde</translation>
    </message>
    <message>
        <source>Save Page...</source>
        <translation>Seite speichern...</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>My finds</source>
        <translation>Meine Funde</translation>
    </message>
    <message>
        <source>No cache of the library that is not found yet fills %1.</source>
        <translation>Kein noch nicht gefundener Cache der Bibliothek füllt %1.</translation>
    </message>
    <message>
        <source>Save Page</source>
        <translation>Seite speichern</translation>
    </message>
    <message>
        <source>HTML (*.html)</source>
        <translation>HTML (*.html)</translation>
    </message>
    <message>
        <source>The group&apos;s finds side by side:</source>
        <translation>Die Funde der Gruppe nebeneinander:</translation>
    </message>
</context>
<context>
    <name>frmUserColumns</name>
    <message>
        <source>User Columns</source>
        <translation>Benutzerspalten</translation>
    </message>
    <message>
        <source>Computed: %1</source>
        <translation>Berechnet: %1</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>frmWaypoint</name>
    <message>
        <source>Edit Waypoint</source>
        <translation>Wegpunkt bearbeiten</translation>
    </message>
    <message>
        <source>Add Waypoint</source>
        <translation>Wegpunkt hinzufügen</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>Typ:</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Coordinates:</source>
        <translation>Koordinaten:</translation>
    </message>
    <message>
        <source>Typed as you write it (N 47° 23.500, 47.39166); a whole position pasted into either field fills both.</source>
        <translation>So eingeben, wie man sie schreibt (N 47° 23.500, 47.39166); eine ganze Position, in eines der Felder eingefügt, füllt beide.</translation>
    </message>
    <message>
        <source>Project from:</source>
        <translation>Projizieren von:</translation>
    </message>
    <message>
        <source>Bearing:</source>
        <translation>Richtung:</translation>
    </message>
    <message>
        <source>Degrees clockwise from north (0 to 360)</source>
        <translation>Grad im Uhrzeigersinn von Norden (0 bis 360)</translation>
    </message>
    <message>
        <source>Distance:</source>
        <translation>Entfernung:</translation>
    </message>
    <message>
        <source>Project</source>
        <translation>Projizieren</translation>
    </message>
    <message>
        <source>Puts the point at that bearing and distance into the coordinates</source>
        <translation>Setzt den Punkt in dieser Richtung und Entfernung in die Koordinaten</translation>
    </message>
    <message>
        <source>Comment:</source>
        <translation>Kommentar:</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Waypoint of %1</source>
        <translation>Wegpunkt von %1</translation>
    </message>
    <message>
        <source> (the cache)</source>
        <translation> (der Cache)</translation>
    </message>
    <message>
        <source>The coordinates above</source>
        <translation>Die Koordinaten oben</translation>
    </message>
    <message>
        <source>The bearing is not a number: type the degrees clockwise from north, for example 45 or 312.5.</source>
        <translation>Die Richtung ist keine Zahl: die Grad im Uhrzeigersinn von Norden eingeben, zum Beispiel 45 oder 312.5.</translation>
    </message>
    <message>
        <source>The distance is not a number of at least 0: type it in the unit beside it, for example 150.</source>
        <translation>Die Entfernung ist keine Zahl von mindestens 0: sie in der Einheit daneben eingeben, zum Beispiel 150.</translation>
    </message>
</context>
</TS>

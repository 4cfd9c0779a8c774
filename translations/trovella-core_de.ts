<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>BackupCommands</name>
    <message>
        <source>The library was backed up to %1 (%2).</source>
        <translation>Die Bibliothek wurde nach %1 gesichert (%2).</translation>
    </message>
</context>
<context>
    <name>CacheEdits</name>
    <message>
        <source>%1 of the cache %2 could not be saved.</source>
        <translation>%1 des Caches %2 konnte nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>Failed to save the cache %1.</source>
        <translation>Der Cache %1 konnte nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>The corrected coordinates</source>
        <translation>Die korrigierten Koordinaten</translation>
    </message>
    <message>
        <source>The posted coordinates</source>
        <translation>Die Originalkoordinaten</translation>
    </message>
    <message>
        <source>The note</source>
        <translation>Die Notiz</translation>
    </message>
    <message>
        <source>The found status</source>
        <translation>Der Fundstatus</translation>
    </message>
    <message>
        <source>The additional waypoint</source>
        <translation>Der zusätzliche Wegpunkt</translation>
    </message>
    <message>
        <source>Query failed
</source>
        <translation>Abfrage fehlgeschlagen
</translation>
    </message>
    <message>
        <source>Failed to update status.
</source>
        <translation>Der Status konnte nicht geändert werden.
</translation>
    </message>
    <message>
        <source>Failed to update symbol.
</source>
        <translation>Das Symbol konnte nicht geändert werden.
</translation>
    </message>
</context>
<context>
    <name>CacheListFill</name>
    <message>
        <source>Error with query: </source>
        <translation>Fehler in der Abfrage: </translation>
    </message>
</context>
<context>
    <name>CacheListModel</name>
    <message>
        <source>Error with query: </source>
        <translation>Fehler in der Abfrage: </translation>
    </message>
    <message>
        <source>N</source>
        <translation>N</translation>
    </message>
    <message>
        <source>NE</source>
        <translation>NO</translation>
    </message>
    <message>
        <source>E</source>
        <translation>O</translation>
    </message>
    <message>
        <source>SE</source>
        <translation>SO</translation>
    </message>
    <message>
        <source>S</source>
        <translation>S</translation>
    </message>
    <message>
        <source>SW</source>
        <translation>SW</translation>
    </message>
    <message>
        <source>W</source>
        <translation>W</translation>
    </message>
    <message>
        <source>NW</source>
        <translation>NW</translation>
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
</context>
<context>
    <name>CachePage</name>
    <message>
        <source>error getting description details
</source>
        <translation>Fehler beim Lesen der Beschreibung
</translation>
    </message>
    <message>
        <source>Found by me</source>
        <translation>Von mir gefunden</translation>
    </message>
    <message>
        <source>Found by me on %1</source>
        <translation>Von mir gefunden am %1</translation>
    </message>
    <message>
        <source>DNF on %1</source>
        <translation>DNF am %1</translation>
    </message>
    <message>
        <source>My own cache</source>
        <translation>Mein eigener Cache</translation>
    </message>
    <message>
        <source>Not found by me</source>
        <translation>Von mir nicht gefunden</translation>
    </message>
    <message>
        <source>by </source>
        <translation>von </translation>
    </message>
    <message>
        <source>placed </source>
        <translation>versteckt </translation>
    </message>
</context>
<context>
    <name>CacheQueries</name>
    <message>
        <source>Error with query: </source>
        <translation>Fehler in der Abfrage: </translation>
    </message>
    <message>
        <source>Failed to find: </source>
        <translation>Nicht gefunden: </translation>
    </message>
    <message>
        <source>error getting description details
</source>
        <translation>Fehler beim Lesen der Beschreibung
</translation>
    </message>
    <message>
        <source>Error: </source>
        <translation>Fehler: </translation>
    </message>
    <message>
        <source>Look up failed; </source>
        <translation>Suche fehlgeschlagen; </translation>
    </message>
    <message>
        <source>Query failed.
</source>
        <translation>Abfrage fehlgeschlagen.
</translation>
    </message>
    <message>
        <source>Query Failed
</source>
        <translation>Abfrage fehlgeschlagen
</translation>
    </message>
</context>
<context>
    <name>CandidateJudge</name>
    <message>
        <source>The library holds no cache %1.</source>
        <translation>Die Bibliothek enthält keinen Cache %1.</translation>
    </message>
    <message>
        <source>Type the centre of the circle.</source>
        <translation>Geben Sie die Mitte des Kreises ein.</translation>
    </message>
    <message>
        <source>Type the radius in metres (a number above 0).</source>
        <translation>Geben Sie den Radius in Metern ein (eine Zahl über 0).</translation>
    </message>
    <message>
        <source>%1 from the posted coordinates (2 miles at most)</source>
        <translation>%1 von den Listing-Koordinaten (höchstens 2 Meilen)</translation>
    </message>
    <message>
        <source>outside the area drawn</source>
        <translation>außerhalb des gezeichneten Gebiets</translation>
    </message>
    <message>
        <source>outside the circle drawn</source>
        <translation>außerhalb des gezeichneten Kreises</translation>
    </message>
    <message>
        <source>%1 from %2 (161 m at least)</source>
        <translation>%1 von %2 (mindestens 161 m)</translation>
    </message>
</context>
<context>
    <name>ChallengeCommands</name>
    <message>
        <source>The challenges could not be read.</source>
        <translation>Die Challenges konnten nicht gelesen werden.</translation>
    </message>
    <message>
        <source>This rule is not complete.</source>
        <translation>Diese Regel ist nicht vollständig.</translation>
    </message>
    <message>
        <source>The rule of %1 is kept.</source>
        <translation>Die Regel von %1 ist gespeichert.</translation>
    </message>
    <message>
        <source>%1 has no rule now.</source>
        <translation>%1 hat jetzt keine Regel.</translation>
    </message>
    <message>
        <source>The finds could not be read.</source>
        <translation>Die Funde konnten nicht gelesen werden.</translation>
    </message>
    <message>
        <source>The challenges could not be checked.</source>
        <translation>Die Challenges konnten nicht geprüft werden.</translation>
    </message>
    <message>
        <source>The verdicts were not kept: the library is open for reading only (another Trovella has it open). Close it there and check again.</source>
        <translation>Die Urteile wurden nicht gespeichert: Die Bibliothek ist nur zum Lesen geöffnet (ein anderes Trovella hat sie geöffnet). Schließe sie dort und prüfe noch einmal.</translation>
    </message>
    <message>
        <source>No challenge has a kept rule yet, so there is nothing to check. Choose a challenge, confirm its rule with Keep Rule, then Check All.</source>
        <translation>Noch kein Challenge hat eine behaltene Regel, also gibt es nichts zu prüfen. Wähle einen Challenge, bestätige seine Regel mit Regel behalten und dann Alle prüfen.</translation>
    </message>
</context>
<context>
    <name>ChallengeStore</name>
    <message>
        <source>The challenges could not be read.</source>
        <translation>Die Challenges konnten nicht gelesen werden.</translation>
    </message>
    <message>
        <source>The challenge rule of the cache %1 could not be saved.</source>
        <translation>Die Challenge-Regel des Caches %1 konnte nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>The verdicts of the challenges could not be saved.</source>
        <translation>Die Ergebnisse der Challenges konnten nicht gespeichert werden.</translation>
    </message>
</context>
<context>
    <name>ChangeRecord</name>
    <message>
        <source>New logs</source>
        <translation>Neue Logs</translation>
    </message>
    <message>
        <source>Difficulty</source>
        <translation>Schwierigkeit</translation>
    </message>
    <message>
        <source>Terrain</source>
        <translation>Gelände</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>Moved</source>
        <translation>Verschoben</translation>
    </message>
    <message>
        <source>Enabled, disabled or archived</source>
        <translation>Aktiviert, deaktiviert oder archiviert</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Owner</source>
        <translation>Owner</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Beschreibung</translation>
    </message>
    <message>
        <source>Attributes</source>
        <translation>Attribute</translation>
    </message>
    <message>
        <source>New in the query</source>
        <translation>Neu in der Query</translation>
    </message>
    <message>
        <source>Gone from the query</source>
        <translation>Nicht mehr in der Query</translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation>Aktiviert</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>Deaktiviert</translation>
    </message>
    <message>
        <source>Archived</source>
        <translation>Archiviert</translation>
    </message>
    <message>
        <source>%1 new</source>
        <translation>%1 neu</translation>
    </message>
    <message>
        <source>, newest %1</source>
        <translation>, neuester: %1</translation>
    </message>
    <message>
        <source>moved %1 m</source>
        <translation>um %1 m verschoben</translation>
    </message>
    <message>
        <source>changed</source>
        <translation>geändert</translation>
    </message>
    <message>
        <source>added %1</source>
        <translation>hinzugekommen: %1</translation>
    </message>
    <message>
        <source>removed %1</source>
        <translation>entfernt: %1</translation>
    </message>
    <message>
        <source>new in the query</source>
        <translation>neu in der Query</translation>
    </message>
    <message>
        <source>not in the last refresh</source>
        <translation>nicht in der letzten Aktualisierung</translation>
    </message>
    <message>
        <source>Waypoint moved</source>
        <translation>Wegpunkt verschoben</translation>
    </message>
    <message>
        <source>%1 moved %2 m</source>
        <translation>%1 um %2 m verschoben</translation>
    </message>
</context>
<context>
    <name>Columns</name>
    <message>
        <source>GC Code</source>
        <translation>GC-Code</translation>
    </message>
    <message>
        <source>Latitude</source>
        <translation>Breite</translation>
    </message>
    <message>
        <source>Longitude</source>
        <translation>Länge</translation>
    </message>
    <message>
        <source>Elevation</source>
        <translation>Höhe</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Short Description</source>
        <translation>Kurzbeschreibung</translation>
    </message>
    <message>
        <source>Long Description</source>
        <translation>Beschreibung</translation>
    </message>
    <message>
        <source>URL</source>
        <translation>URL</translation>
    </message>
    <message>
        <source>Hint</source>
        <translation>Hinweis</translation>
    </message>
    <message>
        <source>Difficulty</source>
        <translation>Schwierigkeit</translation>
    </message>
    <message>
        <source>Terrain</source>
        <translation>Gelände</translation>
    </message>
    <message>
        <source>Placed By</source>
        <translation>Versteckt von</translation>
    </message>
    <message>
        <source>Owner</source>
        <translation>Owner</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Region</translation>
    </message>
    <message>
        <source>Country</source>
        <translation>Land</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Symbol</source>
        <translation>Symbol</translation>
    </message>
    <message>
        <source>Distance</source>
        <translation>Entfernung</translation>
    </message>
    <message>
        <source>D</source>
        <translation>D</translation>
    </message>
    <message>
        <source>T</source>
        <translation>T</translation>
    </message>
    <message>
        <source>Coordinates</source>
        <translation>Koordinaten</translation>
    </message>
    <message>
        <source>Dist.</source>
        <translation>Entf.</translation>
    </message>
    <message>
        <source>Bearing</source>
        <translation>Richtung</translation>
    </message>
    <message>
        <source>Placed</source>
        <translation>Versteckt</translation>
    </message>
    <message>
        <source>Last Found</source>
        <translation>Zuletzt gefunden</translation>
    </message>
    <message>
        <source>Last Log</source>
        <translation>Letztes Log</translation>
    </message>
    <message>
        <source>Favorites</source>
        <translation>Favoriten</translation>
    </message>
    <message>
        <source>Attributes</source>
        <translation>Attribute</translation>
    </message>
    <message>
        <source>Waypoints</source>
        <translation>Wegpunkte</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Notiz</translation>
    </message>
    <message>
        <source>Added</source>
        <translation>Hinzugefügt</translation>
    </message>
    <message>
        <source>Found by me</source>
        <translation>Von mir gefunden</translation>
    </message>
    <message>
        <source>Not in Last Refresh</source>
        <translation>Nicht in letzter Aktualisierung</translation>
    </message>
    <message>
        <source>Challenge</source>
        <translation>Challenge</translation>
    </message>
    <message>
        <source>Tour</source>
        <translation>Tour</translation>
    </message>
    <message>
        <source>Locked</source>
        <translation>Gesperrt</translation>
    </message>
    <message>
        <source>Flag</source>
        <translation>Markierung</translation>
    </message>
    <message>
        <source>User Data</source>
        <translation>Benutzerdaten</translation>
    </message>
    <message>
        <source>User 2</source>
        <translation>Benutzer 2</translation>
    </message>
    <message>
        <source>User 3</source>
        <translation>Benutzer 3</translation>
    </message>
    <message>
        <source>User 4</source>
        <translation>Benutzer 4</translation>
    </message>
    <message>
        <source>User Sort</source>
        <translation>Benutzersortierung</translation>
    </message>
    <message>
        <source>Watch</source>
        <translation>Beobachtet</translation>
    </message>
    <message>
        <source>FTF</source>
        <translation>FTF</translation>
    </message>
    <message>
        <source>Colour</source>
        <translation>Farbe</translation>
    </message>
    <message>
        <source>Premium</source>
        <translation>Premium</translation>
    </message>
    <message>
        <source>County</source>
        <translation>Landkreis</translation>
    </message>
</context>
<context>
    <name>Commands</name>
    <message>
        <source>%1 cache</source>
        <translation>%1 Cache</translation>
    </message>
    <message>
        <source>%1 caches</source>
        <translation>%1 Caches</translation>
    </message>
    <message>
        <source>Error creating %1 file.</source>
        <translation>Fehler beim Anlegen der %1-Datei.</translation>
    </message>
    <message>
        <source>%1 written to %2</source>
        <translation>%1 geschrieben nach %2</translation>
    </message>
    <message>
        <source>There is no list named &quot;%1&quot; in the library (trovella-cli lists shows them).</source>
        <translation>Die Bibliothek hat keine Liste namens „%1“ (trovella-cli lists zeigt sie).</translation>
    </message>
    <message>
        <source>There is no cache %1 in the library.</source>
        <translation>Die Bibliothek enthält keinen Cache %1.</translation>
    </message>
    <message>
        <source>The Text template &quot;%1&quot; was not found.
Nothing was exported.</source>
        <translation>Die Textvorlage „%1“ wurde nicht gefunden.
Es wurde nichts exportiert.</translation>
    </message>
    <message>
        <source>The folder %1 could not be made.</source>
        <translation>Der Ordner %1 konnte nicht angelegt werden.</translation>
    </message>
    <message>
        <source>Unable to complete text file export
</source>
        <translation>Der Export der Textdateien konnte nicht abgeschlossen werden
</translation>
    </message>
    <message>
        <source>error creating text file</source>
        <translation>Fehler beim Anlegen der Textdatei</translation>
    </message>
    <message>
        <source>
The export was stopped.</source>
        <translation>
Der Export wurde abgebrochen.</translation>
    </message>
    <message>
        <source>%1 text file</source>
        <translation>%1 Textdatei</translation>
    </message>
    <message>
        <source>%1 text files</source>
        <translation>%1 Textdateien</translation>
    </message>
    <message>
        <source>No Garmin drive was found.</source>
        <translation>Es wurde kein Garmin-Laufwerk gefunden.</translation>
    </message>
    <message>
        <source>Connect the Garmin with its USB cable so that it shows as a drive (or through the desktop&apos;s MTP mount) and try again. Nothing was sent.</source>
        <translation>Verbinden Sie das Garmin mit seinem USB-Kabel, sodass es als Laufwerk erscheint (oder über die MTP-Einbindung des Desktops), und versuchen Sie es erneut. Es wurde nichts gesendet.</translation>
    </message>
    <message>
        <source>the %1 (%2)</source>
        <translation>das %1 (%2)</translation>
    </message>
    <message>
        <source>The caches could not be written to %1:</source>
        <translation>Die Caches konnten nicht auf %1 geschrieben werden:</translation>
    </message>
    <message>
        <source>%1 and %2</source>
        <translation>%1 und %2</translation>
    </message>
    <message>
        <source>%1 waypoint</source>
        <translation>%1 Wegpunkt</translation>
    </message>
    <message>
        <source>%1 waypoints</source>
        <translation>%1 Wegpunkte</translation>
    </message>
    <message>
        <source>%1 written to %2:</source>
        <translation>%1 auf %2 geschrieben:</translation>
    </message>
    <message>
        <source>The waypoints could not be written:</source>
        <translation>Die Wegpunkte konnten nicht geschrieben werden:</translation>
    </message>
    <message>
        <source>The waypoints could not be written to %1:</source>
        <translation>Die Wegpunkte konnten nicht nach %1 geschrieben werden:</translation>
    </message>
    <message>
        <source>%1 holds no Garmin drive (Garmin/GarminDevice.xml).</source>
        <translation>%1 ist kein Garmin-Laufwerk (Garmin/GarminDevice.xml fehlt).</translation>
    </message>
    <message>
        <source>Nothing was sent.</source>
        <translation>Es wurde nichts gesendet.</translation>
    </message>
    <message>
        <source>The field notes could not be read:</source>
        <translation>Die Feldnotizen konnten nicht gelesen werden:</translation>
    </message>
    <message>
        <source>%1 is marked Found.</source>
        <translation>%1 ist als gefunden markiert.</translation>
    </message>
    <message>
        <source>%1 is marked Not Found.</source>
        <translation>%1 ist als nicht gefunden markiert.</translation>
    </message>
    <message>
        <source>The note of %1 is cleared.</source>
        <translation>Die Notiz von %1 ist gelöscht.</translation>
    </message>
    <message>
        <source>The note of %1 is saved.</source>
        <translation>Die Notiz von %1 ist gespeichert.</translation>
    </message>
    <message>
        <source>%1 is corrected to %2.</source>
        <translation>%1 ist korrigiert auf %2.</translation>
    </message>
    <message>
        <source>%1 deleted from the library.</source>
        <translation>%1 aus der Bibliothek gelöscht.</translation>
    </message>
    <message>
        <source>%1 taken out of %2.</source>
        <translation>%1 aus %2 entfernt.</translation>
    </message>
    <message>
        <source>%1 added to %2.</source>
        <translation>%1 zu %2 hinzugefügt.</translation>
    </message>
    <message>
        <source>The caches were not copied to %1.</source>
        <translation>Die Caches wurden nicht nach %1 kopiert.</translation>
    </message>
    <message>
        <source>%1 copied to %2: %3 new, %4 refreshed.</source>
        <translation>%1 nach %2 kopiert: %3 neu, %4 aktualisiert.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; undone.</source>
        <translation>„%1“ rückgängig gemacht.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; done again.</source>
        <translation>„%1“ wiederholt.</translation>
    </message>
    <message>
        <source>The caches of %1 are marked as the owner&apos;s.</source>
        <translation>Die Caches von %1 sind als eigene Caches markiert.</translation>
    </message>
    <message>
        <source>The found caches have the found symbol.</source>
        <translation>Die gefundenen Caches haben das Fund-Symbol.</translation>
    </message>
    <message>
        <source>%1 is saved.</source>
        <translation>%1 ist gespeichert.</translation>
    </message>
    <message>
        <source>%1 has its posted coordinates again.</source>
        <translation>%1 hat wieder seine veröffentlichten Koordinaten.</translation>
    </message>
    <message>
        <source>The list %1 is made.</source>
        <translation>Die Liste %1 ist angelegt.</translation>
    </message>
    <message>
        <source>The list %1 is named %2.</source>
        <translation>Die Liste %1 heißt jetzt %2.</translation>
    </message>
    <message>
        <source>The list %1 is deleted.</source>
        <translation>Die Liste %1 ist gelöscht.</translation>
    </message>
    <message>
        <source>The list &quot;%1&quot; holds %2.</source>
        <translation>Die Liste „%1“ enthält %2.</translation>
    </message>
    <message>
        <source>The list %1 is saved.</source>
        <translation>Die Liste %1 ist gespeichert.</translation>
    </message>
    <message>
        <source>%1 marked as exported.</source>
        <translation>%1 als exportiert markiert.</translation>
    </message>
    <message>
        <source>The waypoint %1 of %2 is saved.</source>
        <translation>Der Wegpunkt %1 von %2 ist gespeichert.</translation>
    </message>
    <message>
        <source>The waypoint of %1 is saved.</source>
        <translation>Der Wegpunkt von %1 ist gespeichert.</translation>
    </message>
    <message>
        <source>The waypoint of %1 is deleted.</source>
        <translation>Der Wegpunkt von %1 ist gelöscht.</translation>
    </message>
    <message>
        <source>%1 marked from your logs.</source>
        <translation>%1 aus deinen Logs markiert.</translation>
    </message>
    <message>
        <source>The list %1 could not be read.</source>
        <translation>Die Liste %1 konnte nicht gelesen werden.</translation>
    </message>
</context>
<context>
    <name>Compass</name>
    <message>
        <source>N</source>
        <translation>N</translation>
    </message>
    <message>
        <source>NE</source>
        <translation>NO</translation>
    </message>
    <message>
        <source>E</source>
        <translation>O</translation>
    </message>
    <message>
        <source>SE</source>
        <translation>SO</translation>
    </message>
    <message>
        <source>S</source>
        <translation>S</translation>
    </message>
    <message>
        <source>SW</source>
        <translation>SW</translation>
    </message>
    <message>
        <source>W</source>
        <translation>W</translation>
    </message>
    <message>
        <source>NW</source>
        <translation>NW</translation>
    </message>
</context>
<context>
    <name>ComposeCommands</name>
    <message>
        <source>The field notes could not be read:</source>
        <translation>Die Feldnotizen konnten nicht gelesen werden:</translation>
    </message>
    <message>
        <source>The log templates could not be saved:</source>
        <translation>Die Log-Vorlagen konnten nicht gesichert werden:</translation>
    </message>
    <message>
        <source>The log templates are saved.</source>
        <translation>Die Log-Vorlagen sind gesichert.</translation>
    </message>
    <message>
        <source>--template takes TYPE=TEXT, TYPE one of: %1</source>
        <translation>--template nimmt TYP=TEXT, TYP eine von: %1</translation>
    </message>
    <message>
        <source>The library could not be read.</source>
        <translation>Die Bibliothek konnte nicht gelesen werden.</translation>
    </message>
    <message>
        <source>The drafts could not be written:</source>
        <translation>Die Entwürfe konnten nicht geschrieben werden:</translation>
    </message>
    <message>
        <source>1 draft written to %1</source>
        <translation>1 Entwurf geschrieben nach %1</translation>
    </message>
    <message>
        <source>%1 drafts written to %2</source>
        <translation>%1 Entwürfe geschrieben nach %2</translation>
    </message>
    <message>
        <source>The log of %1 is stored as yours.</source>
        <translation>Das Log von %1 ist als Ihres gespeichert.</translation>
    </message>
    <message>
        <source>You marked no cache found on %1.</source>
        <translation>Sie haben am %1 keinen Cache als gefunden markiert.</translation>
    </message>
    <message>
        <source>No line of it is a field note (CODE,YYYY-MM-DDTHH:MMZ,Type,&quot;text&quot;).</source>
        <translation>Keine Zeile darin ist eine Feldnotiz (CODE,YYYY-MM-DDTHH:MMZ,Typ,&quot;Text&quot;).</translation>
    </message>
    <message>
        <source>It holds no field note.</source>
        <translation>Sie enthält keine Feldnotiz.</translation>
    </message>
    <message>
        <source>1 line is not a field note: it has no draft.</source>
        <translation>1 Zeile ist keine Feldnotiz: Für sie gibt es keinen Entwurf.</translation>
    </message>
    <message>
        <source>%1 lines are not a field note: they have no draft.</source>
        <translation>%1 Zeilen sind keine Feldnotiz: Für sie gibt es keinen Entwurf.</translation>
    </message>
    <message>
        <source>1 note has a quote that does not close: its text is read to the end of its line.</source>
        <translation>1 Notiz hat ein Anführungszeichen, das sich nicht schließt: Ihr Text wird bis zum Ende ihrer Zeile gelesen.</translation>
    </message>
    <message>
        <source>%1 notes have a quote that does not close: each text is read to the end of its line.</source>
        <translation>%1 Notizen haben ein Anführungszeichen, das sich nicht schließt: Jeder Text wird bis zum Ende seiner Zeile gelesen.</translation>
    </message>
</context>
<context>
    <name>Decodings</name>
    <message>
        <source>Letter value</source>
        <translation>Buchstabenwert</translation>
    </message>
    <message>
        <source>A=1 numbering</source>
        <translation>A=1-Nummerierung</translation>
    </message>
    <message>
        <source>ROT13</source>
        <translation>ROT13</translation>
    </message>
    <message>
        <source>Roman numeral</source>
        <translation>Römische Zahl</translation>
    </message>
    <message>
        <source>Reversed</source>
        <translation>Rückwärts</translation>
    </message>
    <message>
        <source>Digit sum</source>
        <translation>Quersumme</translation>
    </message>
    <message>
        <source>Iterated digit sum</source>
        <translation>Iterierte Quersumme</translation>
    </message>
    <message>
        <source>Length</source>
        <translation>Länge</translation>
    </message>
</context>
<context>
    <name>DetailsRows</name>
    <message>
        <source>Error: </source>
        <translation>Fehler: </translation>
    </message>
</context>
<context>
    <name>DrivePhotoCommands</name>
    <message>
        <source>%1 photo</source>
        <translation>%1 Foto</translation>
    </message>
    <message>
        <source>%1 photos</source>
        <translation>%1 Fotos</translation>
    </message>
    <message>
        <source>%1 MB</source>
        <translation>%1 MB</translation>
    </message>
    <message>
        <source>The photos were stopped after %1.</source>
        <translation>Die Fotos wurden nach %1 angehalten.</translation>
    </message>
    <message>
        <source>The photos stopped after %1:</source>
        <translation>Die Fotos endeten nach %1:</translation>
    </message>
    <message>
        <source>the drive is full.</source>
        <translation>das Laufwerk ist voll.</translation>
    </message>
    <message>
        <source>%1 in Garmin/GeocachePhotos.</source>
        <translation>%1 in Garmin/GeocachePhotos.</translation>
    </message>
    <message>
        <source>%1 not written</source>
        <translation>%1 nicht geschrieben</translation>
    </message>
    <message>
        <source>%1 over the budget of %2 (%3)</source>
        <translation>%1 über dem Rahmen von %2 (%3)</translation>
    </message>
    <message>
        <source>%1 not JPEG, which the Garmin does not show</source>
        <translation>%1 nicht JPEG, das das Garmin nicht zeigt</translation>
    </message>
    <message>
        <source>%1 that could not be read</source>
        <translation>%1 nicht lesbar</translation>
    </message>
    <message>
        <source>%1 of caches whose code names no folder</source>
        <translation>%1 von Caches, deren Code keinen Ordner benennen kann</translation>
    </message>
    <message>
        <source>Left out: %1.</source>
        <translation>Ausgelassen: %1.</translation>
    </message>
    <message>
        <source>Removed: %1 of caches this send no longer carries.</source>
        <translation>Entfernt: %1 von Caches, die dieses Senden nicht mehr enthält.</translation>
    </message>
</context>
<context>
    <name>DueIndexes</name>
    <message>
        <source>Making the indexes an earlier version lacked</source>
        <translation>Die Indizes werden angelegt, die einer früheren Version fehlten</translation>
    </message>
</context>
<context>
    <name>DuplicateQuestion</name>
    <message>
        <source>%1 of the 1 cache in %2 is in the library already.</source>
        <translation>%1 von 1 Cache in %2 ist schon in der Bibliothek.</translation>
    </message>
    <message>
        <source>%1 of the 1 cache in %2 are in the library already.</source>
        <translation>%1 von 1 Cache in %2 sind schon in der Bibliothek.</translation>
    </message>
    <message>
        <source>%1 of the %2 caches in %3 is in the library already.</source>
        <translation>%1 der %2 Caches in %3 ist schon in der Bibliothek.</translation>
    </message>
    <message>
        <source>%1 of the %2 caches in %3 are in the library already.</source>
        <translation>%1 der %2 Caches in %3 sind schon in der Bibliothek.</translation>
    </message>
</context>
<context>
    <name>EditHistory</name>
    <message>
        <source>The database is not connected.</source>
        <translation>Die Datenbank ist nicht verbunden.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be undone: the caches it changed were changed since.</source>
        <translation>„%1“ kann nicht rückgängig gemacht werden: Die geänderten Caches wurden seitdem wieder geändert.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be done again: the caches it changed were changed since.</source>
        <translation>„%1“ kann nicht wiederholt werden: Die geänderten Caches wurden seitdem wieder geändert.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; could not be undone.</source>
        <translation>„%1“ konnte nicht rückgängig gemacht werden.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; could not be done again.</source>
        <translation>„%1“ konnte nicht wiederholt werden.</translation>
    </message>
    <message>
        <source>An undo or redo is being carried out.</source>
        <translation>Ein Rückgängigmachen oder Wiederholen ist im Gange.</translation>
    </message>
</context>
<context>
    <name>Edits</name>
    <message>
        <source>Edit Cache</source>
        <translation>Cache bearbeiten</translation>
    </message>
    <message>
        <source>Correction</source>
        <translation>Korrektur</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Notiz</translation>
    </message>
    <message>
        <source>Found</source>
        <translation>Fund</translation>
    </message>
    <message>
        <source>Remove from List</source>
        <translation>Aus Liste entfernen</translation>
    </message>
    <message>
        <source>Delete Cache</source>
        <translation>Cache löschen</translation>
    </message>
    <message>
        <source>Delete %1 Caches</source>
        <translation>%1 Caches löschen</translation>
    </message>
    <message>
        <source>Add to List</source>
        <translation>Zu Liste hinzufügen</translation>
    </message>
    <message>
        <source>New List</source>
        <translation>Neue Liste</translation>
    </message>
    <message>
        <source>Rename List</source>
        <translation>Liste umbenennen</translation>
    </message>
    <message>
        <source>Delete List</source>
        <translation>Liste löschen</translation>
    </message>
    <message>
        <source>Add Waypoint</source>
        <translation>Wegpunkt hinzufügen</translation>
    </message>
    <message>
        <source>Edit Waypoint</source>
        <translation>Wegpunkt bearbeiten</translation>
    </message>
    <message>
        <source>Delete Waypoint</source>
        <translation>Wegpunkt löschen</translation>
    </message>
    <message>
        <source>Field Notes</source>
        <translation>Feldnotizen</translation>
    </message>
    <message>
        <source>Owner Status</source>
        <translation>Owner-Status</translation>
    </message>
    <message>
        <source>Found Symbols</source>
        <translation>Fund-Symbole</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>Challenge Rule</source>
        <translation>Challenge-Regel</translation>
    </message>
    <message>
        <source>Own Finds</source>
        <translation>Eigene Funde</translation>
    </message>
    <message>
        <source>Mark as Logged</source>
        <translation>Als geloggt markieren</translation>
    </message>
    <message>
        <source>Tour Order</source>
        <translation>Tour-Reihenfolge</translation>
    </message>
    <message>
        <source>Edit Column Value</source>
        <translation>Spaltenwert bearbeiten</translation>
    </message>
    <message>
        <source>Minutes at Cache</source>
        <translation>Minuten am Cache</translation>
    </message>
    <message>
        <source>Ignore</source>
        <translation>Ignorieren</translation>
    </message>
    <message>
        <source>Remove from Ignore List</source>
        <translation>Von der Ignorierliste entfernen</translation>
    </message>
    <message>
        <source>Unlock</source>
        <translation>Entsperren</translation>
    </message>
    <message>
        <source>Lock</source>
        <translation>Sperren</translation>
    </message>
    <message>
        <source>Exchange</source>
        <translation>Austausch</translation>
    </message>
    <message>
        <source>Import Finds Of %1</source>
        <translation>Funde importieren von %1</translation>
    </message>
    <message>
        <source>Did Not Find</source>
        <translation>Nicht gefunden</translation>
    </message>
    <message>
        <source>Clear Flag</source>
        <translation>Markierung entfernen</translation>
    </message>
    <message>
        <source>Set Flag</source>
        <translation>Markierung setzen</translation>
    </message>
</context>
<context>
    <name>Exchange</name>
    <message>
        <source>The library is open for reading only: nothing is exchanged.</source>
        <translation>Die Bibliothek ist nur zum Lesen geöffnet: Es wird nichts ausgetauscht.</translation>
    </message>
    <message>
        <source>The library&apos;s changes could not be recorded: %1</source>
        <translation>Die Änderungen der Bibliothek konnten nicht festgehalten werden: %1</translation>
    </message>
    <message>
        <source>No exchange folder is set.</source>
        <translation>Es ist kein Austauschordner festgelegt.</translation>
    </message>
    <message>
        <source>The exchange folder %1 is not there.</source>
        <translation>Den Austauschordner %1 gibt es nicht.</translation>
    </message>
    <message>
        <source>The library could not be read: %1</source>
        <translation>Die Bibliothek konnte nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>Exchange</source>
        <translation>Austausch</translation>
    </message>
    <message>
        <source>Nothing was merged: %1</source>
        <translation>Es wurde nichts übernommen: %1</translation>
    </message>
    <message>
        <source>Settle Conflict</source>
        <translation>Konflikt lösen</translation>
    </message>
    <message>
        <source>This library is a copy of another (put back from a backup, or copied from another machine): its machine&apos;s file was written by another library. From now on it is a machine of its own (%1), and it asks the others for what it lacks.</source>
        <translation>Diese Bibliothek ist eine Kopie einer anderen (aus einer Sicherung zurückgeholt oder von einem anderen Rechner kopiert): Die Datei ihres Rechners hat eine andere Bibliothek geschrieben. Von jetzt an ist sie ein eigener Rechner (%1) und holt sich bei den anderen, was ihr fehlt.</translation>
    </message>
    <message>
        <source>The library %1 is inside the exchange folder %2: a sync tool would carry it half-written and its log apart. Nothing is exchanged; keep the library outside the folder.</source>
        <translation>Die Bibliothek %1 liegt im Austauschordner %2: Ein Synchronisationsprogramm würde sie halb geschrieben und getrennt von ihrem Protokoll übertragen. Es wird nichts ausgetauscht; lege die Bibliothek außerhalb des Ordners ab.</translation>
    </message>
    <message>
        <source>%1 is skipped: a sync tool or a writer has not finished it.</source>
        <translation>%1 wird übergangen: Ein Synchronisationsprogramm oder ein Schreiber ist damit noch nicht fertig.</translation>
    </message>
    <message>
        <source>%1 changes of %2 are dated more than a day ahead of this machine&apos;s clock: one of the clocks is wrong. They do not win by that date: a change made after them wins, and a correction waits among the conflicts.</source>
        <translation>%1 Änderungen von %2 sind mehr als einen Tag später datiert als die Uhr dieses Rechners: Eine der Uhren geht falsch. Sie gelten nicht wegen dieses Datums: Eine danach gemachte Änderung gilt, und eine Korrektur wartet unter den Konflikten.</translation>
    </message>
    <message>
        <source>This machine&apos;s file could not be written at %1: the other machines miss its edits since then, until it is written.</source>
        <translation>Die Datei dieses Rechners konnte um %1 nicht geschrieben werden: Den anderen Rechnern fehlen seine Änderungen seitdem, bis sie geschrieben ist.</translation>
    </message>
    <message>
        <source>%1 could not be written: %2. The other machines miss this machine&apos;s edits until it is.</source>
        <translation>%1 konnte nicht geschrieben werden: %2. Den anderen Rechnern fehlen die Änderungen dieses Rechners, bis sie geschrieben ist.</translation>
    </message>
</context>
<context>
    <name>ExchangeCommands</name>
    <message>
        <source>1 find</source>
        <translation>1 Fund</translation>
    </message>
    <message>
        <source>%1 finds</source>
        <translation>%1 Funde</translation>
    </message>
    <message>
        <source>1 DNF</source>
        <translation>1 DNF</translation>
    </message>
    <message>
        <source>%1 DNFs</source>
        <translation>%1 DNFs</translation>
    </message>
    <message>
        <source>1 correction</source>
        <translation>1 Korrektur</translation>
    </message>
    <message>
        <source>%1 corrections</source>
        <translation>%1 Korrekturen</translation>
    </message>
    <message>
        <source>1 note</source>
        <translation>1 Notiz</translation>
    </message>
    <message>
        <source>%1 notes</source>
        <translation>%1 Notizen</translation>
    </message>
    <message>
        <source>1 flag</source>
        <translation>1 Markierung</translation>
    </message>
    <message>
        <source>%1 flags</source>
        <translation>%1 Markierungen</translation>
    </message>
    <message>
        <source>1 list name</source>
        <translation>1 Listenname</translation>
    </message>
    <message>
        <source>%1 list names</source>
        <translation>%1 Listennamen</translation>
    </message>
    <message>
        <source>1 list membership</source>
        <translation>1 Listeneintrag</translation>
    </message>
    <message>
        <source>%1 list memberships</source>
        <translation>%1 Listeneinträge</translation>
    </message>
    <message>
        <source>1 own waypoint</source>
        <translation>1 eigener Wegpunkt</translation>
    </message>
    <message>
        <source>%1 own waypoints</source>
        <translation>%1 eigene Wegpunkte</translation>
    </message>
    <message>
        <source>1 solver sheet</source>
        <translation>1 Solver-Blatt</translation>
    </message>
    <message>
        <source>%1 solver sheets</source>
        <translation>%1 Solver-Blätter</translation>
    </message>
    <message>
        <source>1 challenge rule</source>
        <translation>1 Challenge-Regel</translation>
    </message>
    <message>
        <source>%1 challenge rules</source>
        <translation>%1 Challenge-Regeln</translation>
    </message>
    <message>
        <source>Nothing new from %1.</source>
        <translation>Nichts Neues von %1.</translation>
    </message>
    <message>
        <source>From %1: %2.</source>
        <translation>Von %1: %2.</translation>
    </message>
    <message>
        <source>No other machine&apos;s layer is in the folder.</source>
        <translation>Im Ordner liegt die Datei keines anderen Rechners.</translation>
    </message>
    <message>
        <source>Wrote %1 (%2 records).</source>
        <translation>%1 geschrieben (%2 Einträge).</translation>
    </message>
    <message>
        <source>1 conflict waits to be settled.</source>
        <translation>1 Konflikt wartet darauf, gelöst zu werden.</translation>
    </message>
    <message>
        <source>%1 conflicts wait to be settled.</source>
        <translation>%1 Konflikte warten darauf, gelöst zu werden.</translation>
    </message>
    <message>
        <source>posted</source>
        <translation>veröffentlicht</translation>
    </message>
    <message>
        <source>%1 %2: mine %3 (%4), %5&apos;s %6 (%7)</source>
        <translation>%1 %2: meine %3 (%4), von %5 %6 (%7)</translation>
    </message>
    <message>
        <source>No conflicts wait.</source>
        <translation>Es warten keine Konflikte.</translation>
    </message>
    <message>
        <source>The conflict of %1 could not be settled: %2</source>
        <translation>Der Konflikt von %1 konnte nicht gelöst werden: %2</translation>
    </message>
    <message>
        <source>%1 keeps this machine&apos;s correction.</source>
        <translation>%1 behält die Korrektur dieses Rechners.</translation>
    </message>
    <message>
        <source>%1 takes the correction of %2.</source>
        <translation>%1 übernimmt die Korrektur von %2.</translation>
    </message>
    <message>
        <source>1 change of the ignore list</source>
        <translation>1 Änderung der Ignorierliste</translation>
    </message>
    <message>
        <source>%1 changes of the ignore list</source>
        <translation>%1 Änderungen der Ignorierliste</translation>
    </message>
    <message>
        <source>The exchange folder could not be kept.</source>
        <translation>Der Austauschordner konnte nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>1 value of a user column</source>
        <translation>1 Wert einer Benutzerspalte</translation>
    </message>
    <message>
        <source>%1 values of user columns</source>
        <translation>%1 Werte von Benutzerspalten</translation>
    </message>
    <message>
        <source>Read as further records of their machines: %1.</source>
        <translation>Als weitere Einträge ihrer Rechner gelesen: %1.</translation>
    </message>
    <message>
        <source>This machine&apos;s file was NOT written: the other machines miss its edits.</source>
        <translation>Die Datei dieses Rechners wurde NICHT geschrieben: Den anderen Rechnern fehlen seine Änderungen.</translation>
    </message>
    <message>
        <source>This machine&apos;s layer could not be written to the exchange folder: the other machines miss its edits until it is. The next start says so again.</source>
        <translation>Die Datei dieses Rechners konnte nicht in den Austauschordner geschrieben werden: Den anderen Rechnern fehlen seine Änderungen, bis sie geschrieben ist. Der nächste Start sagt das noch einmal.</translation>
    </message>
    <message>
        <source>1 change waits for a cache this library does not hold yet; it is applied at the next exchange once the cache is imported.</source>
        <translation>1 Änderung wartet auf einen Cache, den diese Bibliothek noch nicht hat; sie wird beim nächsten Austausch übernommen, sobald der Cache importiert ist.</translation>
    </message>
    <message>
        <source>%1 changes wait for caches this library does not hold yet; each is applied at the next exchange once its cache is imported.</source>
        <translation>%1 Änderungen warten auf Caches, die diese Bibliothek noch nicht hat; jede wird beim nächsten Austausch übernommen, sobald ihr Cache importiert ist.</translation>
    </message>
</context>
<context>
    <name>ExchangeJob</name>
    <message>
        <source>The exchange was cancelled: nothing of the other machines came in. The next start merges their files again.</source>
        <translation>Der Austausch wurde abgebrochen: nichts von den anderen Rechnern kam herein. Der nächste Start übernimmt ihre Dateien erneut.</translation>
    </message>
    <message>
        <source>The exchange was cancelled: nothing of the other machines came in, and this machine&apos;s file was not written.</source>
        <translation>Der Austausch wurde abgebrochen: nichts von den anderen Rechnern kam herein, und die Datei dieses Rechners wurde nicht geschrieben.</translation>
    </message>
</context>
<context>
    <name>ExportQueries</name>
    <message>
        <source>The caches written to the GPS receiver could not be marked as exported.
</source>
        <translation>Die auf das GPS-Gerät geschriebenen Caches konnten nicht als exportiert markiert werden.
</translation>
    </message>
    <message>
        <source>db Error (waypoints)</source>
        <translation>Datenbankfehler (Wegpunkte)</translation>
    </message>
</context>
<context>
    <name>FieldNotes</name>
    <message>
        <source>The field notes could not be read into the library.
</source>
        <translation>Die Feldnotizen konnten nicht in die Bibliothek übernommen werden.
</translation>
    </message>
    <message>
        <source>The file is too large to be a field notes file.</source>
        <translation>Die Datei ist zu groß für eine Feldnotizen-Datei.</translation>
    </message>
    <message>
        <source>The library is open for reading only.</source>
        <translation>Die Bibliothek ist nur zum Lesen geöffnet.</translation>
    </message>
    <message>
        <source>Field notes read: %1
Found: %2
Not found: %3
Unknown caches: %4</source>
        <translation>Gelesene Feldnotizen: %1
Gefunden: %2
Nicht gefunden: %3
Unbekannte Caches: %4</translation>
    </message>
    <message>
        <source> and %1 more</source>
        <translation> und %1 weitere</translation>
    </message>
    <message>
        <source>%1 line was not a field note.</source>
        <translation>%1 Zeile war keine Feldnotiz.</translation>
    </message>
    <message>
        <source>%1 lines were not a field note.</source>
        <translation>%1 Zeilen waren keine Feldnotiz.</translation>
    </message>
    <message>
        <source>%1 line had a quote that did not close; it was read to its end.</source>
        <translation>%1 Zeile hatte ein nicht geschlossenes Anführungszeichen; sie wurde bis zu ihrem Ende gelesen.</translation>
    </message>
    <message>
        <source>%1 lines had a quote that did not close; each was read to its end.</source>
        <translation>%1 Zeilen hatten ein nicht geschlossenes Anführungszeichen; jede wurde bis zu ihrem Ende gelesen.</translation>
    </message>
    <message>
        <source>%1 note has a date before 2000-05-01 or more than a day ahead and was not applied.</source>
        <translation>%1 Notiz hat ein Datum vor dem 2000-05-01 oder mehr als einen Tag in der Zukunft und wurde nicht übernommen.</translation>
    </message>
    <message>
        <source>%1 notes have a date before 2000-05-01 or more than a day ahead and were not applied.</source>
        <translation>%1 Notizen haben ein Datum vor dem 2000-05-01 oder mehr als einen Tag in der Zukunft und wurden nicht übernommen.</translation>
    </message>
    <message>
        <source>
The file is neither UTF-8 nor UTF-16 and was read as Windows-1252.</source>
        <translation>
Die Datei ist weder UTF-8 noch UTF-16 und wurde als Windows-1252 gelesen.</translation>
    </message>
    <message>
        <source>
The caches are in the list &quot;%1&quot;.</source>
        <translation>
Die Caches stehen in der Liste „%1“.</translation>
    </message>
    <message>
        <source>%1 note was read before and changed nothing.</source>
        <translation>%1 Notiz wurde schon früher gelesen und hat nichts geändert.</translation>
    </message>
    <message>
        <source>%1 notes were read before and changed nothing.</source>
        <translation>%1 Notizen wurden schon früher gelesen und haben nichts geändert.</translation>
    </message>
    <message>
        <source>The file is not read: its encoding is none of UTF-8, UTF-16 and Windows-1252 (it holds zero bytes). Save it as UTF-8 or UTF-16 with a byte-order mark.</source>
        <translation>Die Datei wird nicht gelesen: Ihre Kodierung ist weder UTF-8 noch UTF-16 noch Windows-1252 (sie enthält Null-Bytes). Speichern Sie sie als UTF-8 oder als UTF-16 mit Byte-Order-Mark.</translation>
    </message>
</context>
<context>
    <name>FindStats</name>
    <message>
        <source>The statistics could not be read.
</source>
        <translation>Die Statistik konnte nicht gelesen werden.
</translation>
    </message>
    <message>
        <source>January</source>
        <translation>Januar</translation>
    </message>
    <message>
        <source>February</source>
        <translation>Februar</translation>
    </message>
    <message>
        <source>March</source>
        <translation>März</translation>
    </message>
    <message>
        <source>April</source>
        <translation>April</translation>
    </message>
    <message>
        <source>May</source>
        <translation>Mai</translation>
    </message>
    <message>
        <source>June</source>
        <translation>Juni</translation>
    </message>
    <message>
        <source>July</source>
        <translation>Juli</translation>
    </message>
    <message>
        <source>August</source>
        <translation>August</translation>
    </message>
    <message>
        <source>September</source>
        <translation>September</translation>
    </message>
    <message>
        <source>October</source>
        <translation>Oktober</translation>
    </message>
    <message>
        <source>November</source>
        <translation>November</translation>
    </message>
    <message>
        <source>December</source>
        <translation>Dezember</translation>
    </message>
    <message>
        <source>Jan</source>
        <translation>Jan</translation>
    </message>
    <message>
        <source>Feb</source>
        <translation>Feb</translation>
    </message>
    <message>
        <source>Mar</source>
        <translation>Mär</translation>
    </message>
    <message>
        <source>Apr</source>
        <translation>Apr</translation>
    </message>
    <message>
        <source>Jun</source>
        <translation>Jun</translation>
    </message>
    <message>
        <source>Jul</source>
        <translation>Jul</translation>
    </message>
    <message>
        <source>Aug</source>
        <translation>Aug</translation>
    </message>
    <message>
        <source>Sep</source>
        <translation>Sep</translation>
    </message>
    <message>
        <source>Oct</source>
        <translation>Okt</translation>
    </message>
    <message>
        <source>Nov</source>
        <translation>Nov</translation>
    </message>
    <message>
        <source>Dec</source>
        <translation>Dez</translation>
    </message>
    <message>
        <source>Monday</source>
        <translation>Montag</translation>
    </message>
    <message>
        <source>Tuesday</source>
        <translation>Dienstag</translation>
    </message>
    <message>
        <source>Wednesday</source>
        <translation>Mittwoch</translation>
    </message>
    <message>
        <source>Thursday</source>
        <translation>Donnerstag</translation>
    </message>
    <message>
        <source>Friday</source>
        <translation>Freitag</translation>
    </message>
    <message>
        <source>Saturday</source>
        <translation>Samstag</translation>
    </message>
    <message>
        <source>Sunday</source>
        <translation>Sonntag</translation>
    </message>
    <message>
        <source>%1 to %2</source>
        <translation>%1 bis %2</translation>
    </message>
    <message>
        <source>Difficulty and terrain</source>
        <translation>Schwierigkeit und Gelände</translation>
    </message>
    <message>
        <source>D \ T</source>
        <translation>S \ G</translation>
    </message>
    <message>
        <source>Find calendar</source>
        <translation>Fundkalender</translation>
    </message>
    <message>
        <source>Months placed</source>
        <translation>Versteckmonate</translation>
    </message>
    <message>
        <source>Caches found that were placed outside %1 (not in the grid): %2</source>
        <translation>Gefundene Caches, die außerhalb von %1 versteckt wurden (nicht in der Tabelle): %2</translation>
    </message>
    <message>
        <source>%1 days %2 to %3</source>
        <translation>%1 Tage, %2 bis %3</translation>
    </message>
    <message>
        <source>Finds</source>
        <translation>Funde</translation>
    </message>
    <message>
        <source>Finds without a readable date (not counted)</source>
        <translation>Funde ohne lesbares Datum (nicht gezählt)</translation>
    </message>
    <message>
        <source>Finds dated outside %1 (not in the figures over time)</source>
        <translation>Funde mit einem Datum außerhalb von %1 (nicht in den Zahlen über die Zeit)</translation>
    </message>
    <message>
        <source>Caches found</source>
        <translation>Gefundene Caches</translation>
    </message>
    <message>
        <source>Didn&apos;t find it</source>
        <translation>Nicht gefunden</translation>
    </message>
    <message>
        <source>Days with a find</source>
        <translation>Tage mit einem Fund</translation>
    </message>
    <message>
        <source>First find</source>
        <translation>Erster Fund</translation>
    </message>
    <message>
        <source>Last find</source>
        <translation>Letzter Fund</translation>
    </message>
    <message>
        <source>Best day</source>
        <translation>Bester Tag</translation>
    </message>
    <message>
        <source>Longest streak</source>
        <translation>Längste Serie</translation>
    </message>
    <message>
        <source>Longest gap</source>
        <translation>Längste Pause</translation>
    </message>
    <message>
        <source>Distinct owners</source>
        <translation>Verschiedene Owner</translation>
    </message>
    <message>
        <source>Milestones</source>
        <translation>Meilensteine</translation>
    </message>
    <message>
        <source>Finds per year</source>
        <translation>Funde pro Jahr</translation>
    </message>
    <message>
        <source>Finds per month</source>
        <translation>Funde pro Monat</translation>
    </message>
    <message>
        <source>Finds per weekday</source>
        <translation>Funde pro Wochentag</translation>
    </message>
    <message>
        <source>Types</source>
        <translation>Typen</translation>
    </message>
    <message>
        <source>Sizes</source>
        <translation>Größen</translation>
    </message>
    <message>
        <source>Countries</source>
        <translation>Länder</translation>
    </message>
    <message>
        <source>States</source>
        <translation>Regionen</translation>
    </message>
    <message>
        <source>Oldest caches found</source>
        <translation>Älteste gefundene Caches</translation>
    </message>
    <message>
        <source>Furthest from home</source>
        <translation>Am weitesten von Zuhause</translation>
    </message>
    <message>
        <source>Attribute %1</source>
        <translation>Attribut %1</translation>
    </message>
    <message>
        <source>Attributes of the caches found</source>
        <translation>Attribute der gefundenen Caches</translation>
    </message>
</context>
<context>
    <name>Formula</name>
    <message>
        <source>unexpected %1</source>
        <translation>unerwartetes %1</translation>
    </message>
    <message>
        <source>the formula nests too deeply</source>
        <translation>die Formel ist zu tief verschachtelt</translation>
    </message>
    <message>
        <source>a word without its closing quote</source>
        <translation>ein Wort ohne schließendes Anführungszeichen</translation>
    </message>
    <message>
        <source>missing )</source>
        <translation>fehlende )</translation>
    </message>
    <message>
        <source>a value is missing</source>
        <translation>ein Wert fehlt</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a number</source>
        <translation>„%1“ ist keine Zahl</translation>
    </message>
    <message>
        <source>no number comes out</source>
        <translation>es ergibt sich keine Zahl</translation>
    </message>
    <message>
        <source>%1 is not set</source>
        <translation>%1 ist nicht gesetzt</translation>
    </message>
    <message>
        <source>a number of more than %1 digits</source>
        <translation>eine Zahl mit mehr als %1 Stellen</translation>
    </message>
    <message>
        <source>division by zero</source>
        <translation>Division durch null</translation>
    </message>
    <message>
        <source>the power is too large</source>
        <translation>die Potenz ist zu groß</translation>
    </message>
    <message>
        <source>a negative number has no such power</source>
        <translation>eine negative Zahl hat keine solche Potenz</translation>
    </message>
    <message>
        <source>%1 to %2</source>
        <translation>%1 bis %2</translation>
    </message>
    <message>
        <source>%1 takes %2 value</source>
        <translation>%1 nimmt %2 Wert</translation>
    </message>
    <message>
        <source>%1 takes %2 values</source>
        <translation>%1 nimmt %2 Werte</translation>
    </message>
    <message>
        <source>unknown function %1</source>
        <translation>unbekannte Funktion %1</translation>
    </message>
    <message>
        <source>%1 takes 1 or more values</source>
        <translation>%1 nimmt einen oder mehr Werte</translation>
    </message>
    <message>
        <source>round takes 0 to 30 decimals</source>
        <translation>round nimmt 0 bis 30 Nachkommastellen</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no Roman numeral</source>
        <translation>„%1“ ist keine römische Zahl</translation>
    </message>
    <message>
        <source>rom takes a whole number from 1 to 3999</source>
        <translation>rom nimmt eine ganze Zahl von 1 bis 3999</translation>
    </message>
    <message>
        <source>the root of a negative number</source>
        <translation>die Wurzel einer negativen Zahl</translation>
    </message>
    <message>
        <source>tan of %1 has no value</source>
        <translation>tan von %1 hat keinen Wert</translation>
    </message>
    <message>
        <source>%1 takes -1 to 1</source>
        <translation>%1 nimmt -1 bis 1</translation>
    </message>
    <message>
        <source>a formula of more than %1 characters</source>
        <translation>eine Formel mit mehr als %1 Zeichen</translation>
    </message>
    <message>
        <source> at column %1</source>
        <translation> in Spalte %1</translation>
    </message>
    <message>
        <source>%1 is not set: no variable has that name (a word goes in quotes: &quot;%1&quot;)</source>
        <translation>%1 ist nicht gesetzt: keine Variable hat diesen Namen (ein Wort steht in Anführungszeichen: &quot;%1&quot;)</translation>
    </message>
</context>
<context>
    <name>GPSConvert</name>
    <message>
        <source>cvtDDtoDEC: Expected Degrees between 0 and 180</source>
        <translation>cvtDDtoDEC: Grad zwischen 0 und 180 erwartet</translation>
    </message>
    <message>
        <source>cvtDDtoDEC:  Expected Minutes between 0 to 60</source>
        <translation>cvtDDtoDEC:  Minuten zwischen 0 und 60 erwartet</translation>
    </message>
    <message>
        <source>cvtDDtoDEC:  Expected Seconds between 0 and 60</source>
        <translation>cvtDDtoDEC:  Sekunden zwischen 0 und 60 erwartet</translation>
    </message>
    <message>
        <source>cvtGPStoDEC: Expected Degrees Between 0 and 180</source>
        <translation>cvtGPStoDEC: Grad zwischen 0 und 180 erwartet</translation>
    </message>
    <message>
        <source>cvtGPStoDEC: Expected minutes Between 0 and 60</source>
        <translation>cvtGPStoDEC: Minuten zwischen 0 und 60 erwartet</translation>
    </message>
    <message>
        <source>Latitude not a valid format.</source>
        <translation>Die Breite hat kein gültiges Format.</translation>
    </message>
    <message>
        <source>Longitude not a valid format.</source>
        <translation>Die Länge hat kein gültiges Format.</translation>
    </message>
    <message>
        <source>Enter coordinate as:  xx.xxxx</source>
        <translation>Koordinate eingeben als:  xx.xxxx</translation>
    </message>
    <message>
        <source>Example: 34.2342</source>
        <translation>Beispiel: 34.2342</translation>
    </message>
    <message>
        <source>Example: -104.2342</source>
        <translation>Beispiel: -104.2342</translation>
    </message>
    <message>
        <source>Enter coordinate as:   </source>
        <translation>Koordinate eingeben als:   </translation>
    </message>
    <message>
        <source>Example:  </source>
        <translation>Beispiel:  </translation>
    </message>
    <message>
        <source>Enter coordinate as:  </source>
        <translation>Koordinate eingeben als:  </translation>
    </message>
    <message>
        <source>Example:  N 23</source>
        <translation>Beispiel:  N 23</translation>
    </message>
    <message>
        <source>Example:  W 104</source>
        <translation>Beispiel:  W 104</translation>
    </message>
</context>
<context>
    <name>GPXhelper</name>
    <message>
        <source>Conversion Failed</source>
        <translation>Umwandlung fehlgeschlagen</translation>
    </message>
    <message>
        <source>Report Error: </source>
        <translation>Fehlerbericht: </translation>
    </message>
    <message>
        <source>no temporary folder</source>
        <translation>kein temporärer Ordner</translation>
    </message>
    <message>
        <source>Failed to ImportGPXFile</source>
        <translation>Die GPX-Datei konnte nicht importiert werden</translation>
    </message>
    <message>
        <source>Error: </source>
        <translation>Fehler: </translation>
    </message>
    <message>
        <source>db Error (logs)</source>
        <translation>Datenbankfehler (Logs)</translation>
    </message>
</context>
<context>
    <name>GarminDrive</name>
    <message>
        <source>The caches could not be read.</source>
        <translation>Die Caches konnten nicht gelesen werden.</translation>
    </message>
    <message>
        <source>The waypoints could not be read.</source>
        <translation>Die Wegpunkte konnten nicht gelesen werden.</translation>
    </message>
    <message>
        <source>The file could not be written.</source>
        <translation>Die Datei konnte nicht geschrieben werden.</translation>
    </message>
</context>
<context>
    <name>GarminPhotos</name>
    <message>
        <source>The drive is full.</source>
        <translation>Das Laufwerk ist voll.</translation>
    </message>
</context>
<context>
    <name>GpxExportJob</name>
    <message>
        <source>The caches could not be read from the library.</source>
        <translation>Die Caches konnten nicht aus der Bibliothek gelesen werden.</translation>
    </message>
</context>
<context>
    <name>GpxWriter</name>
    <message>
        <source>Error: </source>
        <translation>Fehler: </translation>
    </message>
</context>
<context>
    <name>GroupCommands</name>
    <message>
        <source>Finds</source>
        <translation>Funde</translation>
    </message>
    <message>
        <source>Caches found</source>
        <translation>Gefundene Caches</translation>
    </message>
    <message>
        <source>First find</source>
        <translation>Erster Fund</translation>
    </message>
    <message>
        <source>Newest find</source>
        <translation>Neuester Fund</translation>
    </message>
    <message>
        <source>D/T pairs found (of 81)</source>
        <translation>Gefundene S/G-Paare (von 81)</translation>
    </message>
    <message>
        <source>Difficulty %1</source>
        <translation>Schwierigkeit %1</translation>
    </message>
    <message>
        <source>Terrain %1</source>
        <translation>Gelände %1</translation>
    </message>
    <message>
        <source>The library is only read: the finds of %1 were not kept.</source>
        <translation>Die Bibliothek wird nur gelesen: Die Funde von %1 wurden nicht übernommen.</translation>
    </message>
    <message>
        <source>The library keeps the finds of at most %1 people.</source>
        <translation>Die Bibliothek führt die Funde von höchstens %1 Menschen.</translation>
    </message>
    <message>
        <source>No file was named.</source>
        <translation>Es wurde keine Datei genannt.</translation>
    </message>
    <message>
        <source>%1 finds of %2 (logged as &quot;%3&quot;) from %4</source>
        <translation>%1 Funde von %2 (geloggt als &quot;%3&quot;) aus %4</translation>
    </message>
    <message>
        <source>The library keeps no finds of %1 (it keeps those of: %2).</source>
        <translation>Die Bibliothek führt keine Funde von %1 (sie führt die von: %2).</translation>
    </message>
    <message>
        <source>nobody</source>
        <translation>niemandem</translation>
    </message>
    <message>
        <source>At most %1 people are compared at once.</source>
        <translation>Höchstens %1 Menschen werden auf einmal verglichen.</translation>
    </message>
    <message>
        <source>The library keeps nobody&apos;s finds: import a My Finds file as the finds of a person first.</source>
        <translation>Die Bibliothek führt noch keine fremden Funde: Importiere zuerst eine My-Finds-Datei als die Funde eines Menschen.</translation>
    </message>
</context>
<context>
    <name>GroupFinds</name>
    <message>
        <source>A person needs a name.</source>
        <translation>Ein Mensch braucht einen Namen.</translation>
    </message>
    <message>
        <source>A person&apos;s name has no comma.</source>
        <translation>Der Name eines Menschen enthält kein Komma.</translation>
    </message>
    <message>
        <source>A person&apos;s name has at most 60 characters.</source>
        <translation>Der Name eines Menschen hat höchstens 60 Zeichen.</translation>
    </message>
    <message>
        <source>A person&apos;s name has no control characters.</source>
        <translation>Der Name eines Menschen enthält keine Steuerzeichen.</translation>
    </message>
</context>
<context>
    <name>GsakReader</name>
    <message>
        <source>%1 is damaged: %2</source>
        <translation>%1 ist beschädigt: %2</translation>
    </message>
    <message>
        <source>%1 holds no GSAK database (sqlite.db3).</source>
        <translation>%1 enthält keine GSAK-Datenbank (sqlite.db3).</translation>
    </message>
    <message>
        <source>%1 is no SQLite database.</source>
        <translation>%1 ist keine SQLite-Datenbank.</translation>
    </message>
    <message>
        <source>%1 is damaged: it cannot be read as a SQLite database.</source>
        <translation>%1 ist beschädigt: Die Datei kann nicht als SQLite-Datenbank gelesen werden.</translation>
    </message>
    <message>
        <source>%1 is no GSAK database: it has no table Caches with a code and coordinates.</source>
        <translation>%1 ist keine GSAK-Datenbank: Ihr fehlt die Tabelle Caches mit Code und Koordinaten.</translation>
    </message>
    <message>
        <source>column %1 of %2 (missing)</source>
        <translation>Spalte %1 von %2 (fehlt)</translation>
    </message>
    <message>
        <source>column %1 of Caches (unknown)</source>
        <translation>Spalte %1 von Caches (unbekannt)</translation>
    </message>
    <message>
        <source>column %1 of Caches (missing)</source>
        <translation>Spalte %1 von Caches (fehlt)</translation>
    </message>
    <message>
        <source>table %1 (missing)</source>
        <translation>Tabelle %1 (fehlt)</translation>
    </message>
    <message>
        <source>The caches cannot be read</source>
        <translation>Die Caches können nicht gelesen werden</translation>
    </message>
    <message>
        <source>The table %1 cannot be read</source>
        <translation>Die Tabelle %1 kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>The database cannot be read to its end</source>
        <translation>Die Datenbank kann nicht bis zum Ende gelesen werden</translation>
    </message>
    <message numerus="yes">
        <source>%n value(s) longer than 10 MB, cut</source>
        <translation>
            <numerusform>%n Wert länger als 10 MB, gekürzt</numerusform>
            <numerusform>%n Werte länger als 10 MB, gekürzt</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n date(s) out of range, left empty</source>
        <translation>
            <numerusform>%n Datum außerhalb des gültigen Bereichs, leer gelassen</numerusform>
            <numerusform>%n Daten außerhalb des gültigen Bereichs, leer gelassen</numerusform>
        </translation>
    </message>
    <message>
        <source>custom column &quot;%1&quot; (%2)</source>
        <translation>eigene Spalte &quot;%1&quot; (%2)</translation>
    </message>
    <message>
        <source>named twice</source>
        <translation>doppelt benannt</translation>
    </message>
    <message>
        <source>%1 has unfinished writes beside it (%2), and no private copy could be made to read it with them: %3</source>
        <translation>Neben %1 warten unfertige Schreibvorgänge (%2), und es konnte keine private Kopie gemacht werden, um sie mit ihnen zu lesen: %3</translation>
    </message>
    <message>
        <source>%1 is being written by another program (is GSAK open?): it is not read while that lasts. Import it again when the program has finished.</source>
        <translation>In %1 schreibt gerade ein anderes Programm (ist GSAK offen?): Solange das dauert, wird sie nicht gelesen. Importiere sie noch einmal, wenn das Programm fertig ist.</translation>
    </message>
    <message>
        <source>there is no private temporary folder</source>
        <translation>es gibt keinen privaten temporären Ordner</translation>
    </message>
    <message>
        <source>column %1 of %2 (unknown)</source>
        <translation>Spalte %1 von %2 (unbekannt)</translation>
    </message>
    <message>
        <source>binary data, no text</source>
        <translation>Binärdaten, kein Text</translation>
    </message>
    <message>
        <source>no number of the column&apos;s range</source>
        <translation>keine Zahl im Bereich der Spalte</translation>
    </message>
    <message>
        <source>no code: a number, binary data, blanks or control characters; the row is not read</source>
        <translation>kein Code: eine Zahl, Binärdaten, Leerzeichen oder Steuerzeichen; die Zeile wird nicht gelesen</translation>
    </message>
    <message>
        <source>no whole number; the row is not read</source>
        <translation>keine ganze Zahl; die Zeile wird nicht gelesen</translation>
    </message>
    <message numerus="yes">
        <source>column %1 of %2: %n value(s) left out (%3)</source>
        <translation>
            <numerusform>Spalte %1 von %2: %n Wert ausgelassen (%3)</numerusform>
            <numerusform>Spalte %1 von %2: %n Werte ausgelassen (%3)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>HttpGet</name>
    <message>
        <source>No answer arrived within %1 seconds.</source>
        <translation>Innerhalb von %1 Sekunden kam keine Antwort.</translation>
    </message>
    <message>
        <source>The answer is too large.</source>
        <translation>Die Antwort ist zu groß.</translation>
    </message>
    <message>
        <source>The server answered with status %1.</source>
        <translation>Der Server antwortete mit Status %1.</translation>
    </message>
    <message>
        <source>Not an HTTP answer.</source>
        <translation>Keine HTTP-Antwort.</translation>
    </message>
    <message>
        <source>Not an HTTP address: </source>
        <translation>Keine HTTP-Adresse: </translation>
    </message>
</context>
<context>
    <name>IgnoreCommands</name>
    <message>
        <source>No cache was named to ignore.</source>
        <translation>Es wurde kein Cache zum Ignorieren genannt.</translation>
    </message>
    <message>
        <source>Every cache named is on the ignore list already.</source>
        <translation>Jeder genannte Cache steht schon auf der Ignorierliste.</translation>
    </message>
    <message>
        <source>%1 added to the ignore list: later imports pass them by.</source>
        <translation>%1 auf die Ignorierliste gesetzt: spätere Importe lassen sie aus.</translation>
    </message>
    <message>
        <source>No cache was named to take off the ignore list.</source>
        <translation>Es wurde kein Cache genannt, der von der Ignorierliste soll.</translation>
    </message>
    <message>
        <source>%1 is not on the ignore list.</source>
        <translation>%1 steht nicht auf der Ignorierliste.</translation>
    </message>
    <message>
        <source>%1 taken off the ignore list.</source>
        <translation>%1 von der Ignorierliste genommen.</translation>
    </message>
    <message>
        <source>The ignore list is empty.</source>
        <translation>Die Ignorierliste ist leer.</translation>
    </message>
    <message>
        <source>The ignore list could not be read.</source>
        <translation>Die Ignorierliste konnte nicht gelesen werden.</translation>
    </message>
    <message>
        <source>No cache was named.</source>
        <translation>Es wurde kein Cache genannt.</translation>
    </message>
    <message>
        <source>%1 locked: later refreshes leave their data as it is.</source>
        <translation>%1 gesperrt: spätere Aktualisierungen lassen ihre Daten, wie sie sind.</translation>
    </message>
    <message>
        <source>%1 unlocked: the next refresh brings their data up to date.</source>
        <translation>%1 entsperrt: die nächste Aktualisierung bringt ihre Daten auf den neuesten Stand.</translation>
    </message>
    <message>
        <source>%1 flagged.</source>
        <translation>%1 markiert.</translation>
    </message>
    <message>
        <source>%1 no longer flagged.</source>
        <translation>%1 nicht mehr markiert.</translation>
    </message>
</context>
<context>
    <name>ImageCheck</name>
    <message>
        <source>the image is cut short</source>
        <translation>das Bild ist abgeschnitten</translation>
    </message>
    <message>
        <source>the image&apos;s header gives no size</source>
        <translation>der Kopf des Bildes nennt keine Größe</translation>
    </message>
    <message>
        <source>the image&apos;s header is damaged</source>
        <translation>der Kopf des Bildes ist beschädigt</translation>
    </message>
    <message>
        <source>the drawing declares entities</source>
        <translation>die Zeichnung erklärt Entitäten</translation>
    </message>
    <message>
        <source>this is no image</source>
        <translation>das ist kein Bild</translation>
    </message>
    <message>
        <source>the answer is empty</source>
        <translation>die Antwort ist leer</translation>
    </message>
    <message>
        <source>the image is too large to show (%1 x %2 pixels)</source>
        <translation>das Bild ist zu groß zum Zeigen (%1 x %2 Pixel)</translation>
    </message>
</context>
<context>
    <name>ImageCommands</name>
    <message>
        <source>1 image, %1 MB</source>
        <translation>1 Bild, %1 MB</translation>
    </message>
    <message>
        <source>%1 images, %2 MB</source>
        <translation>%1 Bilder, %2 MB</translation>
    </message>
    <message>
        <source>The image store is empty (%1 dropped).</source>
        <translation>Der Bilderspeicher ist leer (%1 entfernt).</translation>
    </message>
    <message>
        <source>The images kept beside the library (%1, in %2) are not in the backup: they are fetched again when needed.</source>
        <translation>Die neben der Bibliothek aufbewahrten Bilder (%1, in %2) sind nicht in der Sicherung: sie werden bei Bedarf neu geholt.</translation>
    </message>
    <message>
        <source>Their kept images stay with this library: fetch them there when needed.</source>
        <translation>Ihre aufbewahrten Bilder bleiben bei dieser Bibliothek: hole sie dort bei Bedarf.</translation>
    </message>
    <message>
        <source>Caches: %1, the images they name: %2</source>
        <translation>Caches: %1, die Bilder, die sie nennen: %2</translation>
    </message>
    <message>
        <source>Fetched: %1 (%2 MB)</source>
        <translation>Geholt: %1 (%2 MB)</translation>
    </message>
    <message>
        <source>Kept before: %1</source>
        <translation>Schon da: %1</translation>
    </message>
    <message>
        <source>Files of this machine: %1</source>
        <translation>Dateien dieses Rechners: %1</translation>
    </message>
    <message>
        <source>Failed: %1</source>
        <translation>Fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>Cancelled: what was fetched is kept; run it again to go on.</source>
        <translation>Abgebrochen: Was geholt wurde, bleibt; starte es erneut, um fortzufahren.</translation>
    </message>
    <message>
        <source>The list &quot;%1&quot; cannot be read.</source>
        <translation>Die Liste &quot;%1&quot; kann nicht gelesen werden.</translation>
    </message>
</context>
<context>
    <name>ImageFetcher</name>
    <message>
        <source>the address names no host</source>
        <translation>die Adresse nennt keinen Host</translation>
    </message>
    <message>
        <source>%1: addresses are not fetched</source>
        <translation>%1:-Adressen werden nicht geholt</translation>
    </message>
    <message>
        <source>only http and https addresses are fetched</source>
        <translation>nur http- und https-Adressen werden geholt</translation>
    </message>
    <message>
        <source>the address is not valid</source>
        <translation>die Adresse ist ungültig</translation>
    </message>
    <message>
        <source>no answer within 1 second</source>
        <translation>keine Antwort innerhalb 1 Sekunde</translation>
    </message>
    <message>
        <source>no answer within %1 seconds</source>
        <translation>keine Antwort innerhalb %1 Sekunden</translation>
    </message>
    <message>
        <source>%1 lies in a private network</source>
        <translation>%1 liegt in einem privaten Netz</translation>
    </message>
    <message>
        <source>the host %1 is not known</source>
        <translation>der Host %1 ist unbekannt</translation>
    </message>
    <message>
        <source>%1 lies in a private network (%2)</source>
        <translation>%1 liegt in einem privaten Netz (%2)</translation>
    </message>
    <message>
        <source>the image is larger than %1 MB</source>
        <translation>das Bild ist größer als %1 MB</translation>
    </message>
    <message>
        <source>this is no image</source>
        <translation>das ist kein Bild</translation>
    </message>
    <message>
        <source>more than %1 redirects</source>
        <translation>mehr als %1 Weiterleitungen</translation>
    </message>
    <message>
        <source>a redirect to %1 is refused: %2</source>
        <translation>eine Weiterleitung zu %1 wird abgelehnt: %2</translation>
    </message>
    <message>
        <source>the server answered %1 %2</source>
        <translation>der Server antwortete %1 %2</translation>
    </message>
</context>
<context>
    <name>ImageStore</name>
    <message>
        <source>The folder %1 cannot be made.</source>
        <translation>Der Ordner %1 kann nicht angelegt werden.</translation>
    </message>
    <message>
        <source>The image store %1 cannot be opened: %2</source>
        <translation>Der Bilderspeicher %1 kann nicht geöffnet werden: %2</translation>
    </message>
    <message>
        <source>The image cannot be kept in %1: %2</source>
        <translation>Das Bild kann nicht in %1 aufbewahrt werden: %2</translation>
    </message>
    <message>
        <source>The image store cannot be written: %1</source>
        <translation>In den Bilderspeicher kann nicht geschrieben werden: %1</translation>
    </message>
    <message>
        <source>Files of the image store could not be removed (%1), among them %2.</source>
        <translation>Dateien des Bilderspeichers konnten nicht entfernt werden (%1), darunter %2.</translation>
    </message>
</context>
<context>
    <name>ImportSummary</name>
    <message>
        <source>Import of %1 cancelled</source>
        <translation>Import von %1 abgebrochen</translation>
    </message>
    <message>
        <source>%1 new</source>
        <translation>%1 neu</translation>
    </message>
    <message>
        <source>%1 refreshed</source>
        <translation>%1 aktualisiert</translation>
    </message>
    <message>
        <source>%1 skipped</source>
        <translation>%1 übersprungen</translation>
    </message>
    <message>
        <source>%1 not stored</source>
        <translation>%1 nicht gespeichert</translation>
    </message>
    <message>
        <source>%1 cache</source>
        <translation>%1 Cache</translation>
    </message>
    <message>
        <source>%1 caches</source>
        <translation>%1 Caches</translation>
    </message>
    <message>
        <source>%1 waypoint</source>
        <translation>%1 Wegpunkt</translation>
    </message>
    <message>
        <source>%1 waypoints</source>
        <translation>%1 Wegpunkte</translation>
    </message>
    <message>
        <source>No caches</source>
        <translation>Keine Caches</translation>
    </message>
    <message>
        <source>, into the list &quot;%1&quot; (&quot;%2&quot; is the whole library)</source>
        <translation>, in die Liste &quot;%1&quot; (&quot;%2&quot; ist die ganze Bibliothek)</translation>
    </message>
    <message>
        <source>Import of %1 stopped: %2</source>
        <translation>Import von %1 angehalten: %2</translation>
    </message>
    <message>
        <source>%1 from %2</source>
        <translation>%1 aus %2</translation>
    </message>
    <message>
        <source>; not read: %1</source>
        <translation>; nicht gelesen: %1</translation>
    </message>
    <message>
        <source>%1 locked, left as they were</source>
        <translation>%1 gesperrt, unverändert gelassen</translation>
    </message>
    <message>
        <source>%1 ignored</source>
        <translation>%1 ignoriert</translation>
    </message>
</context>
<context>
    <name>ImportUndo</name>
    <message>
        <source>Error: </source>
        <translation>Fehler: </translation>
    </message>
    <message>
        <source>Error: a position could not be indexed.
</source>
        <translation>Fehler: Eine Position konnte nicht in den Index aufgenommen werden.
</translation>
    </message>
</context>
<context>
    <name>LayerFile</name>
    <message>
        <source>it has no text &quot;%1&quot;</source>
        <translation>sie hat keinen Text „%1“</translation>
    </message>
    <message>
        <source>its value is not a text</source>
        <translation>ihr Wert ist kein Text</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no machine&apos;s name</source>
        <translation>„%1“ ist kein Rechnername</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no time</source>
        <translation>„%1“ ist keine Zeitangabe</translation>
    </message>
    <message>
        <source>it names a field this program does not know: &quot;%1&quot;</source>
        <translation>sie nennt eine Angabe, die dieses Programm nicht kennt: „%1“</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not done to the field %2</source>
        <translation>„%1“ gibt es für die Angabe %2 nicht</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no cache&apos;s code</source>
        <translation>„%1“ ist kein Cache-Code</translation>
    </message>
    <message>
        <source>it sets no value</source>
        <translation>sie setzt keinen Wert</translation>
    </message>
    <message>
        <source>the line is too long</source>
        <translation>die Zeile ist zu lang</translation>
    </message>
    <message>
        <source>it is no JSON object</source>
        <translation>sie ist kein JSON-Objekt</translation>
    </message>
    <message>
        <source>Line %1 of %2 is skipped: %3.</source>
        <translation>Zeile %1 von %2 wird übergangen: %3.</translation>
    </message>
    <message>
        <source>%1 more lines of %2 are skipped.</source>
        <translation>%1 weitere Zeilen von %2 werden übergangen.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot name this machine&apos;s file: a name has 1 to 64 letters, digits, &apos;-&apos;, &apos;_&apos; or &apos;.&apos;, and does not begin with &apos;.&apos;.</source>
        <translation>„%1“ kann die Datei dieses Rechners nicht benennen: Ein Name hat 1 bis 64 Buchstaben, Ziffern, „-“, „_“ oder „.“ und beginnt nicht mit „.“.</translation>
    </message>
    <message>
        <source>its place or clock is below zero</source>
        <translation>ihre Stelle oder Uhr liegt unter null</translation>
    </message>
    <message>
        <source>it is a link, which is not followed</source>
        <translation>sie ist ein Link, dem nicht gefolgt wird</translation>
    </message>
    <message>
        <source>it is no regular file</source>
        <translation>sie ist keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>it is larger than %1 MB</source>
        <translation>sie ist größer als %1 MB</translation>
    </message>
    <message>
        <source>%1 is not read: %2.</source>
        <translation>%1 wird nicht gelesen: %2.</translation>
    </message>
    <message>
        <source>a link is in its place; it is not followed nor replaced</source>
        <translation>an ihrer Stelle steht ein Link; ihm wird weder gefolgt, noch wird er ersetzt</translation>
    </message>
    <message>
        <source>a folder is in its place</source>
        <translation>an ihrer Stelle steht ein Ordner</translation>
    </message>
    <message>
        <source>something that is no regular file (a pipe, a device) is in its place</source>
        <translation>an ihrer Stelle steht etwas, das keine gewöhnliche Datei ist (eine Pipe, ein Gerät)</translation>
    </message>
    <message>
        <source>%1 could not be read to its end: %2.</source>
        <translation>%1 konnte nicht bis zu ihrem Ende gelesen werden: %2.</translation>
    </message>
</context>
<context>
    <name>Library</name>
    <message>
        <source>The library &quot;%1&quot; is open in another Trovella.</source>
        <translation>Die Bibliothek „%1“ ist in einem anderen Trovella geöffnet.</translation>
    </message>
    <message>
        <source>Two programs writing one library would lose each other&apos;s changes. You can open it for reading only here.</source>
        <translation>Schreiben zwei Programme in eine Bibliothek, gehen Änderungen verloren. Sie können sie hier nur zum Lesen öffnen.</translation>
    </message>
    <message>
        <source>The library &quot;%1&quot; cannot be made: %2</source>
        <translation>Die Bibliothek „%1“ kann nicht angelegt werden: %2</translation>
    </message>
    <message>
        <source>You can choose another library.</source>
        <translation>Sie können eine andere Bibliothek wählen.</translation>
    </message>
    <message>
        <source>Database Connection Error:
</source>
        <translation>Fehler bei der Datenbankverbindung:
</translation>
    </message>
    <message>
        <source>it lacks </source>
        <translation>es fehlt </translation>
    </message>
    <message>
        <source>The library can only be read, so nothing can be added to it; </source>
        <translation>Die Bibliothek kann nur gelesen werden, daher kann nichts ergänzt werden; </translation>
    </message>
    <message>
        <source>The file is from an older or another program; </source>
        <translation>Die Datei stammt von einer älteren Version oder einem anderen Programm; </translation>
    </message>
    <message>
        <source>it stays as it is. You can choose another library or make a new one.</source>
        <translation>sie bleibt unverändert. Sie können eine andere Bibliothek wählen oder eine neue anlegen.</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
</context>
<context>
    <name>LibraryBackup</name>
    <message>
        <source>the copy could not be closed</source>
        <translation>die Kopie konnte nicht geschlossen werden</translation>
    </message>
    <message>
        <source>A backup never goes over the open library: choose another file.</source>
        <translation>Eine Sicherung wird nie über die geöffnete Bibliothek geschrieben: Wähle eine andere Datei.</translation>
    </message>
    <message>
        <source>No library is open.</source>
        <translation>Es ist keine Bibliothek geöffnet.</translation>
    </message>
    <message>
        <source>%1 is a folder.</source>
        <translation>%1 ist ein Ordner.</translation>
    </message>
    <message>
        <source>The folder %1 does not exist.</source>
        <translation>Den Ordner %1 gibt es nicht.</translation>
    </message>
    <message>
        <source>%1 cannot be written: %2</source>
        <translation>%1 kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>The library cannot be read.</source>
        <translation>Die Bibliothek kann nicht gelesen werden.</translation>
    </message>
    <message>
        <source>A backup replaces only a file: choose another name.</source>
        <translation>Eine Sicherung ersetzt nur eine Datei: Wählen Sie einen anderen Namen.</translation>
    </message>
</context>
<context>
    <name>LibraryCopy</name>
    <message>
        <source>A library cannot be copied into itself.</source>
        <translation>Eine Bibliothek kann nicht in sich selbst kopiert werden.</translation>
    </message>
    <message>
        <source>The library %1 is open for reading only.</source>
        <translation>Die Bibliothek %1 ist nur zum Lesen geöffnet.</translation>
    </message>
    <message>
        <source>The library %1 has changes not yet saved.</source>
        <translation>Die Bibliothek %1 hat noch nicht gespeicherte Änderungen.</translation>
    </message>
</context>
<context>
    <name>LibraryManager</name>
    <message>
        <source>Error Running: </source>
        <translation>Fehler bei der Ausführung: </translation>
    </message>
    <message>
        <source>Error Creating Cachelist.</source>
        <translation>Fehler beim Anlegen der Cacheliste.</translation>
    </message>
    <message>
        <source>Database Error:</source>
        <translation>Datenbankfehler:</translation>
    </message>
    <message>
        <source>Error saving new playlist name.</source>
        <translation>Fehler beim Speichern des neuen Listennamens.</translation>
    </message>
    <message>
        <source>Error: </source>
        <translation>Fehler: </translation>
    </message>
    <message>
        <source>Error deleting logs</source>
        <translation>Fehler beim Löschen der Logs</translation>
    </message>
    <message>
        <source>Lookup error: </source>
        <translation>Fehler bei der Suche: </translation>
    </message>
    <message>
        <source>Query: </source>
        <translation>Abfrage: </translation>
    </message>
    <message>
        <source>Found more than 1 record (%1) with that name: %2</source>
        <translation>Mehr als ein Eintrag (%1) mit diesem Namen gefunden: %2</translation>
    </message>
    <message>
        <source>Error:</source>
        <translation>Fehler:</translation>
    </message>
    <message>
        <source>No temporary folder to unpack into.</source>
        <translation>Kein temporärer Ordner zum Entpacken.</translation>
    </message>
    <message>
        <source>There is no room left in the temporary folder </source>
        <translation>Kein freier Platz mehr im temporären Ordner </translation>
    </message>
    <message>
        <source>The folder </source>
        <translation>Der Ordner </translation>
    </message>
    <message>
        <source> could not be made to unpack into.</source>
        <translation> zum Entpacken konnte nicht angelegt werden.</translation>
    </message>
    <message>
        <source>Unable to load: </source>
        <translation>Laden nicht möglich: </translation>
    </message>
    <message>
        <source>Please send this file to </source>
        <translation>Bitte senden Sie diese Datei an </translation>
    </message>
    <message>
        <source>The database is not connected.</source>
        <translation>Die Datenbank ist nicht verbunden.</translation>
    </message>
    <message>
        <source>Importing File</source>
        <translation>Datei wird importiert</translation>
    </message>
    <message>
        <source>Failed to ImportGPXFile</source>
        <translation>Die GPX-Datei konnte nicht importiert werden</translation>
    </message>
    <message>
        <source>The archive holds no files.</source>
        <translation>Das Archiv enthält keine Dateien.</translation>
    </message>
    <message>
        <source>Failed to import Trovella database file.</source>
        <translation>Die Trovella-Datenbankdatei konnte nicht importiert werden.</translation>
    </message>
    <message>
        <source>The database folder already holds a file named </source>
        <translation>Der Datenbankordner enthält bereits eine Datei namens </translation>
    </message>
    <message>
        <source>Unsupported File</source>
        <translation>Nicht unterstützte Datei</translation>
    </message>
    <message>
        <source>Detected: </source>
        <translation>Erkannt: </translation>
    </message>
    <message>
        <source>Insertion Failed.</source>
        <translation>Einfügen fehlgeschlagen.</translation>
    </message>
</context>
<context>
    <name>LogComposer</name>
    <message>
        <source>%1 characters: the site takes at most %2.</source>
        <translation>%1 Zeichen: die Website nimmt höchstens %2.</translation>
    </message>
    <message>
        <source>%1 blank lines from line %2: the upload keeps one.</source>
        <translation>%1 Leerzeilen ab Zeile %2: das Hochladen lässt eine stehen.</translation>
    </message>
    <message>
        <source>%1 is no placeholder: it is left as typed.</source>
        <translation>%1 ist kein Platzhalter: es bleibt, wie getippt.</translation>
    </message>
    <message>
        <source>The cache is not in the library: its placeholders are empty.</source>
        <translation>Der Cache ist nicht in der Bibliothek: seine Platzhalter bleiben leer.</translation>
    </message>
    <message>
        <source>Line %1 starts like a field note: read back, the draft would end there.</source>
        <translation>Zeile %1 beginnt wie eine Feldnotiz: wieder eingelesen, endete der Entwurf dort.</translation>
    </message>
</context>
<context>
    <name>LogTemplates</name>
    <message>
        <source>The log templates could not be read from %1:
%2</source>
        <translation>Die Log-Vorlagen konnten nicht aus %1 gelesen werden:
%2</translation>
    </message>
    <message>
        <source>The file is too large.</source>
        <translation>Die Datei ist zu groß.</translation>
    </message>
    <message>
        <source>[STORY]

[NOTE]

Found on [DAYOFWEEK], [DATE] at [TIME] as my find number [NUMBER]. Thanks to [OWNER] for [NAME]!</source>
        <translation>[STORY]

[NOTE]

Gefunden am [DAYOFWEEK], [DATE] um [TIME] als mein Fund Nummer [NUMBER]. Danke an [OWNER] für [NAME]!</translation>
    </message>
    <message>
        <source>[STORY]

[NOTE]

Searched on [DAYOFWEEK], [DATE] at [TIME] but did not find it.</source>
        <translation>[STORY]

[NOTE]

Gesucht am [DAYOFWEEK], [DATE] um [TIME], aber nicht gefunden.</translation>
    </message>
    <message>
        <source>[STORY]

[NOTE]

Attended on [DATE] as my find number [NUMBER]. Thanks to [OWNER]!</source>
        <translation>[STORY]

[NOTE]

Teilgenommen am [DATE] als mein Fund Nummer [NUMBER]. Danke an [OWNER]!</translation>
    </message>
    <message>
        <source>[STORY]

[NOTE]

Photo taken on [DATE] at [TIME], my find number [NUMBER].</source>
        <translation>[STORY]

[NOTE]

Foto gemacht am [DATE] um [TIME], mein Fund Nummer [NUMBER].</translation>
    </message>
    <message>
        <source>Found it</source>
        <translation>Gefunden</translation>
    </message>
    <message>
        <source>Didn&apos;t find it</source>
        <translation>Nicht gefunden</translation>
    </message>
    <message>
        <source>Write note</source>
        <translation>Notiz</translation>
    </message>
    <message>
        <source>Needs Maintenance</source>
        <translation>Wartung nötig</translation>
    </message>
    <message>
        <source>Attended</source>
        <translation>Teilgenommen</translation>
    </message>
    <message>
        <source>Webcam Photo Taken</source>
        <translation>Webcam-Foto gemacht</translation>
    </message>
    <message>
        <source>Owner Maintenance</source>
        <translation>Wartung durch den Owner</translation>
    </message>
</context>
<context>
    <name>MyFindsFile</name>
    <message>
        <source>%1 holds no find log.</source>
        <translation>%1 enthält kein Fund-Log.</translation>
    </message>
</context>
<context>
    <name>Notice</name>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>OfflineTiles</name>
    <message>
        <source>Reading a tile of the file does not come to an end.</source>
        <translation>Das Lesen einer Kachel der Datei kommt zu keinem Ende.</translation>
    </message>
    <message>
        <source>Reading the file&apos;s %1 does not come to an end.</source>
        <translation>Das Lesen der Datei (%1) kommt zu keinem Ende.</translation>
    </message>
    <message>
        <source>The file cannot be read.</source>
        <translation>Die Datei kann nicht gelesen werden.</translation>
    </message>
    <message>
        <source>The file is not an MBTiles file.</source>
        <translation>Die Datei ist keine MBTiles-Datei.</translation>
    </message>
    <message>
        <source>The file is not an MBTiles file: it has no metadata.</source>
        <translation>Die Datei ist keine MBTiles-Datei: Sie hat keine Metadaten.</translation>
    </message>
    <message>
        <source>The file is not an MBTiles file: its metadata cannot be read.</source>
        <translation>Die Datei ist keine MBTiles-Datei: Ihre Metadaten können nicht gelesen werden.</translation>
    </message>
    <message>
        <source>The file&apos;s map tiles are no pictures (%1): only raster tiles can be shown.</source>
        <translation>Die Kartenkacheln der Datei sind keine Bilder (%1): Nur Rasterkacheln können angezeigt werden.</translation>
    </message>
</context>
<context>
    <name>OwnFinds</name>
    <message>
        <source>The logs could not be read.
</source>
        <translation>Die Logs konnten nicht gelesen werden.
</translation>
    </message>
    <message>
        <source>The finds could not be marked.
</source>
        <translation>Die Funde konnten nicht markiert werden.
</translation>
    </message>
</context>
<context>
    <name>OwnLogStore</name>
    <message>
        <source>The library is open for reading only.</source>
        <translation>Die Bibliothek ist nur zum Lesen geöffnet.</translation>
    </message>
    <message>
        <source>The log would be nobody&apos;s: set your name in the preferences first.</source>
        <translation>Das Log gehörte niemandem: tragen Sie zuerst Ihren Namen in den Einstellungen ein.</translation>
    </message>
    <message>
        <source>The cache %1 is not in the library.</source>
        <translation>Der Cache %1 ist nicht in der Bibliothek.</translation>
    </message>
    <message>
        <source>The log could not be stored.
</source>
        <translation>Das Log konnte nicht gespeichert werden.
</translation>
    </message>
</context>
<context>
    <name>Preferences</name>
    <message>
        <source>Your preferences could not be saved.
</source>
        <translation>Ihre Einstellungen konnten nicht gespeichert werden.
</translation>
    </message>
    <message>
        <source>An error occured while loading your preferences
would you like to reset your preferences?</source>
        <translation>Beim Laden Ihrer Einstellungen ist ein Fehler aufgetreten.
Möchten Sie Ihre Einstellungen zurücksetzen?</translation>
    </message>
    <message>
        <source>Failed to load Preferences.</source>
        <translation>Einstellungen konnten nicht geladen werden.</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
</context>
<context>
    <name>RegularFile</name>
    <message>
        <source>%1 does not exist.</source>
        <translation>%1 gibt es nicht.</translation>
    </message>
    <message>
        <source>%1 is a folder, not a file.</source>
        <translation>%1 ist ein Ordner, keine Datei.</translation>
    </message>
    <message>
        <source>%1 is a named pipe, not a file.</source>
        <translation>%1 ist eine benannte Pipe, keine Datei.</translation>
    </message>
    <message>
        <source>%1 is a device, not a file.</source>
        <translation>%1 ist ein Gerät, keine Datei.</translation>
    </message>
    <message>
        <source>%1 is a socket, not a file.</source>
        <translation>%1 ist ein Socket, keine Datei.</translation>
    </message>
    <message>
        <source>%1 is a link, not a file.</source>
        <translation>%1 ist eine Verknüpfung, keine Datei.</translation>
    </message>
    <message>
        <source>%1 is not a file.</source>
        <translation>%1 ist keine Datei.</translation>
    </message>
</context>
<context>
    <name>ShapeFile</name>
    <message>
        <source>It holds more than %1 points.</source>
        <translation>Sie enthält mehr als %1 Punkte.</translation>
    </message>
    <message>
        <source>It holds more than %1 track segments, routes and lines.</source>
        <translation>Sie enthält mehr als %1 Tracksegmente, Routen und Linien.</translation>
    </message>
    <message>
        <source>It holds a point that is no place on the earth (line %1).</source>
        <translation>Sie enthält einen Punkt, der nicht auf der Erde liegt (Zeile %1).</translation>
    </message>
    <message>
        <source>Its elements are nested more than %1 deep.</source>
        <translation>Ihre Elemente sind tiefer als %1 Ebenen verschachtelt.</translation>
    </message>
    <message>
        <source>It is neither a GPX nor a KML file.</source>
        <translation>Sie ist weder eine GPX- noch eine KML-Datei.</translation>
    </message>
    <message>
        <source>It holds a document type declaration, which is not read.</source>
        <translation>Sie enthält eine Dokumenttyp-Deklaration, die nicht gelesen wird.</translation>
    </message>
    <message>
        <source>There is not enough memory to read it.</source>
        <translation>Zum Lesen reicht der Speicher nicht.</translation>
    </message>
    <message>
        <source>It cannot be read: </source>
        <translation>Sie kann nicht gelesen werden: </translation>
    </message>
    <message>
        <source>It is larger than %1 MB.</source>
        <translation>Sie ist größer als %1 MB.</translation>
    </message>
    <message>
        <source>It is not well-formed XML: %1 (line %2).</source>
        <translation>Sie ist kein wohlgeformtes XML: %1 (Zeile %2).</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; cannot be used. %2</source>
        <translation>Die Datei „%1“ kann nicht verwendet werden. %2</translation>
    </message>
    <message>
        <source>It holds no polygon: no track, route, set of waypoints or polygon of at least three points.</source>
        <translation>Sie enthält kein Polygon: keinen Track, keine Route, keine Wegpunkte und kein Polygon aus mindestens drei Punkten.</translation>
    </message>
    <message>
        <source>It holds no route: no track, route or line with points.</source>
        <translation>Sie enthält keine Route: keinen Track, keine Route und keine Linie mit Punkten.</translation>
    </message>
</context>
<context>
    <name>ShowCommands</name>
    <message>
        <source>Flagged</source>
        <translation>Markiert</translation>
    </message>
    <message>
        <source>Watched</source>
        <translation>Beobachtet</translation>
    </message>
    <message>
        <source>First to find</source>
        <translation>Erster Finder</translation>
    </message>
    <message>
        <source>Premium</source>
        <translation>Premium</translation>
    </message>
    <message>
        <source>County</source>
        <translation>Landkreis</translation>
    </message>
    <message>
        <source>User Data</source>
        <translation>Benutzerdaten</translation>
    </message>
    <message>
        <source>User 2</source>
        <translation>Benutzer 2</translation>
    </message>
    <message>
        <source>User 3</source>
        <translation>Benutzer 3</translation>
    </message>
    <message>
        <source>User 4</source>
        <translation>Benutzer 4</translation>
    </message>
    <message>
        <source>User Sort</source>
        <translation>Benutzersortierung</translation>
    </message>
    <message>
        <source>Colour</source>
        <translation>Farbe</translation>
    </message>
</context>
<context>
    <name>ShownListRefresh</name>
    <message>
        <source>The database is not connected.</source>
        <translation>Die Datenbank ist nicht verbunden.</translation>
    </message>
</context>
<context>
    <name>SmartListManager</name>
    <message>
        <source>The name &quot;All&quot; stands for the whole library. Please choose another name.</source>
        <translation>Der Name „All“ steht für die ganze Bibliothek. Bitte wählen Sie einen anderen Namen.</translation>
    </message>
    <message>
        <source>Failed to fetch smartcachelist description.</source>
        <translation>Die Beschreibung der intelligenten Liste konnte nicht gelesen werden.</translation>
    </message>
    <message>
        <source>Unable to update SmartCacheList: Failed to find existing.</source>
        <translation>Die intelligente Liste kann nicht aktualisiert werden: Die bestehende wurde nicht gefunden.</translation>
    </message>
    <message>
        <source>Failed to remove old cachelist (beofre inserting the new one</source>
        <translation>Die alte Cacheliste konnte nicht entfernt werden (vor dem Einfügen der neuen</translation>
    </message>
    <message>
        <source>Failed to update record (Smart Cachelist</source>
        <translation>Der Eintrag konnte nicht aktualisiert werden (intelligente Liste</translation>
    </message>
    <message>
        <source>A cache list needs a name.</source>
        <translation>Eine Cacheliste braucht einen Namen.</translation>
    </message>
    <message>
        <source>There is already a cache list named &quot;%1&quot;. Please choose another name.</source>
        <translation>Es gibt bereits eine Cacheliste namens „%1“. Bitte wählen Sie einen anderen Namen.</translation>
    </message>
</context>
<context>
    <name>SmartSql</name>
    <message>
        <source>The places of the smart list could not be found: </source>
        <translation>Die Orte der intelligenten Liste konnten nicht gefunden werden: </translation>
    </message>
    <message>
        <source>Failed to load smart playlist xml description.</source>
        <translation>Die XML-Beschreibung der intelligenten Liste konnte nicht geladen werden.</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; cannot be used. It holds more than %2 rings.</source>
        <translation>Die Datei „%1“ kann nicht verwendet werden. Sie enthält mehr als %2 Ringe.</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; cannot be used. Its route is longer than %2 km.</source>
        <translation>Die Datei „%1“ kann nicht verwendet werden. Ihre Route ist länger als %2 km.</translation>
    </message>
</context>
<context>
    <name>Solver</name>
    <message>
        <source>Its %1 rings are more than %2: it is left out.</source>
        <translation>Seine %1 Ringe sind mehr als %2: Es wird weggelassen.</translation>
    </message>
    <message>
        <source>Its %1 corners are judged by %2 of them, its shape kept.</source>
        <translation>Seine %1 Ecken werden anhand von %2 davon beurteilt, seine Form bleibt erhalten.</translation>
    </message>
    <message>
        <source>a range holds %1 values at most</source>
        <translation>ein Bereich umfasst höchstens %1 Werte</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no range</source>
        <translation>„%1“ ist kein Bereich</translation>
    </message>
    <message>
        <source>a range cannot step by 0</source>
        <translation>ein Bereich kann nicht in Schritten von 0 gehen</translation>
    </message>
    <message>
        <source>the step goes away from the range&apos;s end</source>
        <translation>der Schritt führt vom Ende des Bereichs weg</translation>
    </message>
    <message>
        <source>%1 depends on itself</source>
        <translation>%1 hängt von sich selbst ab</translation>
    </message>
    <message>
        <source>%1 reads a chain of more than %2 variables</source>
        <translation>%1 liest eine Kette von mehr als %2 Variablen</translation>
    </message>
    <message>
        <source>%1 reads variables nested more than %2 deep</source>
        <translation>%1 liest Variablen, die mehr als %2 tief verschachtelt sind</translation>
    </message>
    <message>
        <source>%1 is not set</source>
        <translation>%1 ist nicht gesetzt</translation>
    </message>
    <message>
        <source>the coordinates are not set</source>
        <translation>die Koordinaten sind nicht gesetzt</translation>
    </message>
    <message>
        <source>the ranges give more than %1 candidates: narrow them</source>
        <translation>die Bereiche ergeben mehr als %1 Kandidaten: Grenze sie ein</translation>
    </message>
    <message>
        <source>cancelled</source>
        <translation>abgebrochen</translation>
    </message>
</context>
<context>
    <name>SolverCommands</name>
    <message>
        <source>the condition %1 is not met</source>
        <translation>die Bedingung %1 ist nicht erfüllt</translation>
    </message>
    <message>
        <source>The solver&apos;s sheet of %1 cannot be read.
%2</source>
        <translation>Das Solver-Blatt von %1 kann nicht gelesen werden.
%2</translation>
    </message>
    <message>
        <source>The solver&apos;s sheet of %1 could not be saved.
%2</source>
        <translation>Das Solver-Blatt von %1 konnte nicht gespeichert werden.
%2</translation>
    </message>
    <message>
        <source>The solver&apos;s sheet of %1 is kept.</source>
        <translation>Das Solver-Blatt von %1 ist gespeichert.</translation>
    </message>
    <message>
        <source>%1 is corrected to the candidate.</source>
        <translation>%1 ist auf den Kandidaten korrigiert.</translation>
    </message>
    <message>
        <source>The candidate is the final %1 of %2.</source>
        <translation>Der Kandidat ist das Final %1 von %2.</translation>
    </message>
    <message>
        <source>%1: more digits than its place holds (a letter of the final stands for one digit; a value of several digits goes in brackets: (A)).</source>
        <translation>%1: mehr Ziffern, als die Stelle fasst (ein Buchstabe des Finals steht für eine Ziffer; ein Wert aus mehreren Ziffern steht in Klammern: (A)).</translation>
    </message>
    <message>
        <source>The listing writes the final as %1.</source>
        <translation>Das Listing schreibt das Final als %1.</translation>
    </message>
</context>
<context>
    <name>SolverJob</name>
    <message>
        <source>Reading the formulas: %1 of %2</source>
        <translation>Die Formeln werden gelesen: %1 von %2</translation>
    </message>
    <message>
        <source>Working out the variables: %1 of %2</source>
        <translation>Die Variablen werden berechnet: %1 von %2</translation>
    </message>
    <message>
        <source>Judging the candidates...</source>
        <translation>Die Kandidaten werden beurteilt...</translation>
    </message>
</context>
<context>
    <name>SpatialIndex</name>
    <message>
        <source>The library holds no positions.</source>
        <translation>Die Bibliothek enthält keine Positionen.</translation>
    </message>
    <message>
        <source>The library has no index of positions.</source>
        <translation>Die Bibliothek hat keinen Positionsindex.</translation>
    </message>
</context>
<context>
    <name>StatisticsCommands</name>
    <message>
        <source>The statistics could not be read.</source>
        <translation>Die Statistik konnte nicht gelesen werden.</translation>
    </message>
    <message>
        <source>There is no list named &quot;%1&quot;.</source>
        <translation>Es gibt keine Liste namens „%1“.</translation>
    </message>
    <message>
        <source>The page could not be written to %1: %2</source>
        <translation>Die Seite konnte nicht nach %1 geschrieben werden: %2</translation>
    </message>
    <message>
        <source>The statistics of %1 finds are in %2.</source>
        <translation>Die Statistik von %1 Funden steht in %2.</translation>
    </message>
</context>
<context>
    <name>TemplateExport</name>
    <message>
        <source>Failed to get logs for %1</source>
        <translation>Die Logs von %1 konnten nicht gelesen werden</translation>
    </message>
</context>
<context>
    <name>ThreadParseGPX</name>
    <message>
        <source>Please send this file to </source>
        <translation>Bitte senden Sie diese Datei an </translation>
    </message>
    <message>
        <source>Unable to load: </source>
        <translation>Laden nicht möglich: </translation>
    </message>
    <message>
        <source>The library &quot;%1&quot; is open for reading only, so nothing can be imported into it.</source>
        <translation>Die Bibliothek „%1“ ist nur zum Lesen geöffnet, daher kann nichts in sie importiert werden.</translation>
    </message>
    <message>
        <source>Error: The database is not connected.</source>
        <translation>Fehler: Die Datenbank ist nicht verbunden.</translation>
    </message>
    <message>
        <source>The import of %1 was stopped.</source>
        <translation>Der Import von %1 wurde angehalten.</translation>
    </message>
    <message>
        <source>Stop the Import</source>
        <translation>Import anhalten</translation>
    </message>
    <message>
        <source>Error: </source>
        <translation>Fehler: </translation>
    </message>
    <message>
        <source>Error: the cache list for %1 could not be made.</source>
        <translation>Fehler: Die Cacheliste für %1 konnte nicht angelegt werden.</translation>
    </message>
    <message>
        <source>The import of %1 could not be finished.</source>
        <translation>Der Import von %1 konnte nicht abgeschlossen werden.</translation>
    </message>
    <message>
        <source>The import could not be put into the library &quot;%1&quot;: %2</source>
        <translation>Der Import konnte nicht in die Bibliothek &quot;%1&quot; übernommen werden: %2</translation>
    </message>
</context>
<context>
    <name>TourCommands</name>
    <message>
        <source>&quot;%1&quot; is neither a position nor a cache of the library.</source>
        <translation>„%1“ ist weder eine Position noch ein Cache der Bibliothek.</translation>
    </message>
    <message>
        <source>no coordinates</source>
        <translation>keine Koordinaten</translation>
    </message>
    <message>
        <source>No home is set: give the start.</source>
        <translation>Kein Zuhause eingestellt: Gib den Start an.</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>Zuhause</translation>
    </message>
    <message>
        <source>needs %1 min more, %2 min left</source>
        <translation>braucht %1 Min. mehr, %2 Min. übrig</translation>
    </message>
    <message>
        <source>the last cache</source>
        <translation>dem letzten Cache</translation>
    </message>
    <message>
        <source>To %1: %2 km %3, at %4</source>
        <translation>Nach %1: %2 km %3, um %4</translation>
    </message>
    <message>
        <source>The pinned caches alone take longer than %1 hours.</source>
        <translation>Die festen Caches allein dauern länger als %1 Stunden.</translation>
    </message>
    <message>
        <source>Left out: %1 %2 (%3)</source>
        <translation>Ausgelassen: %1 %2 (%3)</translation>
    </message>
    <message>
        <source>A tour&apos;s order is kept in a list of your own; %1 is none.</source>
        <translation>Die Reihenfolge einer Tour wird in einer eigenen Liste gespeichert; %1 ist keine.</translation>
    </message>
    <message>
        <source>The tour&apos;s order could not be kept.</source>
        <translation>Die Reihenfolge der Tour konnte nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>The tour&apos;s order of %1 is the order of %2.</source>
        <translation>Die Reihenfolge der Tour mit %1 ist die Reihenfolge von %2.</translation>
    </message>
    <message>
        <source>Tour: 1 of %1, the first cache</source>
        <translation>Tour: 1 von %1, der erste Cache</translation>
    </message>
    <message>
        <source>Leg %1 of %2: %3 km from %4, bearing %5° %6</source>
        <translation>Strecke %1 von %2: %3 km von %4, Richtung %5° %6</translation>
    </message>
    <message>
        <source>There is no cache %1 in the list %2.</source>
        <translation>In der Liste %2 gibt es keinen Cache %1.</translation>
    </message>
    <message>
        <source>does not fit in %1 hours</source>
        <translation>passt nicht in %1 Stunden</translation>
    </message>
    <message>
        <source>Drive</source>
        <translation>Fahrt</translation>
    </message>
    <message>
        <source>Walk</source>
        <translation>Fußweg</translation>
    </message>
    <message>
        <source>The minutes at a cache are a number from 0 to 1440.</source>
        <translation>Die Minuten an einem Cache sind eine Zahl von 0 bis 1440.</translation>
    </message>
    <message>
        <source>The minutes at %1 could not be kept.</source>
        <translation>Die Minuten an %1 konnten nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>%1 minutes at %2.</source>
        <translation>%1 Minuten an %2.</translation>
    </message>
    <message>
        <source>%1 takes the minutes of its difficulty and terrain.</source>
        <translation>%1 bekommt wieder die Minuten seiner Schwierigkeit und seines Geländes.</translation>
    </message>
    <message>
        <source>%1 (+%2 d)</source>
        <translation>%1 (+%2 T)</translation>
    </message>
    <message>
        <source>%1, %2, %3 walking, %4 in all.</source>
        <translation>%1, %2, %3 zu Fuß, %4 insgesamt.</translation>
    </message>
    <message>
        <source>%1, %2 driven (%3), %4 walked (%5), %6 in all.</source>
        <translation>%1, %2 gefahren (%3), %4 zu Fuß (%5), %6 insgesamt.</translation>
    </message>
    <message>
        <source>Pinned, but none of the caches planned: %1.</source>
        <translation>Angeheftet, aber keiner der geplanten Caches: %1.</translation>
    </message>
    <message>
        <source>Tour of %1 from %2 to %3: %4</source>
        <translation>Tour durch %1 von %2 nach %3: %4</translation>
    </message>
    <message>
        <source>Setting off at %1.</source>
        <translation>Aufbruch um %1.</translation>
    </message>
</context>
<context>
    <name>TourJob</name>
    <message>
        <source>Reading the caches...</source>
        <translation>Die Caches werden gelesen...</translation>
    </message>
    <message>
        <source>Planning the day through %1...</source>
        <translation>Der Tag durch %1 wird geplant...</translation>
    </message>
</context>
<context>
    <name>TourSheet</name>
    <message>
        <source>Tour of %1</source>
        <translation>Tour durch %1</translation>
    </message>
    <message>
        <source>the last cache</source>
        <translation>dem letzten Cache</translation>
    </message>
    <message>
        <source>No.</source>
        <translation>Nr.</translation>
    </message>
    <message>
        <source>Arrival</source>
        <translation>Ankunft</translation>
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
        <source>D/T</source>
        <translation>S/G</translation>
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
        <source>Hint (ROT13)</source>
        <translation>Hinweis (ROT13)</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Erledigt</translation>
    </message>
    <message>
        <source>To %1: %2 km, at %3.</source>
        <translation>Nach %1: %2 km, um %3.</translation>
    </message>
    <message>
        <source>The day sheet could not be written to %1: %2</source>
        <translation>Das Tagesblatt konnte nicht nach %1 geschrieben werden: %2</translation>
    </message>
    <message>
        <source>The day sheet of %1 is in %2.</source>
        <translation>Das Tagesblatt mit %1 steht in %2.</translation>
    </message>
    <message>
        <source>From %1 to %2: %3</source>
        <translation>Von %1 nach %2: %3</translation>
    </message>
    <message>
        <source>Setting off at %1.</source>
        <translation>Aufbruch um %1.</translation>
    </message>
    <message>
        <source>Left out: %1.</source>
        <translation>Ausgelassen: %1.</translation>
    </message>
    <message>
        <source>Left out: %1; the nearest %2:</source>
        <translation>Ausgelassen: %1; die nächsten %2:</translation>
    </message>
</context>
<context>
    <name>UserColumnCommands</name>
    <message>
        <source>%1 of %2 is set.</source>
        <translation>%1 von %2 ist gesetzt.</translation>
    </message>
    <message>
        <source>User Columns</source>
        <translation>Benutzerspalten</translation>
    </message>
    <message>
        <source>The user columns of %1 are set.</source>
        <translation>Die Benutzerspalten von %1 sind gesetzt.</translation>
    </message>
</context>
<context>
    <name>UserColumns</name>
    <message>
        <source>Number</source>
        <translation>Zahl</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Yes/No</source>
        <translation>Ja/Nein</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
    <message>
        <source>A column needs a name.</source>
        <translation>Eine Spalte braucht einen Namen.</translation>
    </message>
    <message>
        <source>The column name is longer than %1 characters.</source>
        <translation>Der Spaltenname ist länger als %1 Zeichen.</translation>
    </message>
    <message>
        <source>The column name holds a control character.</source>
        <translation>Der Spaltenname enthält ein Steuerzeichen.</translation>
    </message>
    <message>
        <source>The library has no column named %1.</source>
        <translation>Die Bibliothek hat keine Spalte namens %1.</translation>
    </message>
    <message>
        <source>The column %1 is computed and cannot be edited.</source>
        <translation>Die Spalte %1 ist berechnet und kann nicht bearbeitet werden.</translation>
    </message>
    <message>
        <source>The column %1 takes a number.</source>
        <translation>Die Spalte %1 nimmt eine Zahl.</translation>
    </message>
</context>
<context>
    <name>UserWaypoints</name>
    <message>
        <source>The waypoint of the cache %1 could not be saved.</source>
        <translation>Der Wegpunkt des Caches %1 konnte nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>The waypoint&apos;s coordinates are not on the globe: a latitude is at most 90 degrees north or south, a longitude at most 180 degrees east or west.</source>
        <translation>Die Koordinaten des Wegpunkts liegen nicht auf der Erde: Eine Breite ist höchstens 90 Grad Nord oder Süd, eine Länge höchstens 180 Grad Ost oder West.</translation>
    </message>
</context>
<context>
    <name>WhatChangedCommands</name>
    <message>
        <source>No refresh has changed a cache yet.</source>
        <translation>Noch keine Aktualisierung hat einen Cache geändert.</translation>
    </message>
</context>
<context>
    <name>Workspace</name>
    <message>
        <source>Keep This Database</source>
        <translation>Diese Datenbank behalten</translation>
    </message>
    <message>
        <source>Database Connection Error:
</source>
        <translation>Fehler bei der Datenbankverbindung:
</translation>
    </message>
    <message>
        <source>The name &quot;%1&quot; cannot be used for a database.</source>
        <translation>Der Name „%1“ kann nicht für eine Datenbank verwendet werden.</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Open Read Only</source>
        <translation>Nur zum Lesen öffnen</translation>
    </message>
</context>
<context>
    <name>ZipWriter</name>
    <message>
        <source>The file could not be written.</source>
        <translation>Die Datei konnte nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>The archive would be larger than 4 GB.</source>
        <translation>Das Archiv würde größer als 4 GB.</translation>
    </message>
    <message>
        <source>The archive would hold too many files.</source>
        <translation>Das Archiv würde zu viele Dateien enthalten.</translation>
    </message>
    <message>
        <source>The data could not be compressed.</source>
        <translation>Die Daten konnten nicht komprimiert werden.</translation>
    </message>
</context>
<context>
    <name>templateManager</name>
    <message>
        <source>Failed to get contents of Template Directory</source>
        <translation>Der Inhalt des Vorlagenordners konnte nicht gelesen werden</translation>
    </message>
</context>
<context>
    <name>tvDatabase</name>
    <message>
        <source>The file is damaged or is not a Trovella library; it stays as it is. You can choose another library or make a new one.</source>
        <translation>Die Datei ist beschädigt oder keine Trovella-Bibliothek; sie bleibt unverändert. Sie können eine andere Bibliothek wählen oder eine neue anlegen.</translation>
    </message>
    <message>
        <source>Choose Another Database</source>
        <translation>Andere Datenbank wählen</translation>
    </message>
    <message>
        <source>The library &quot;%1&quot; cannot be opened: %2</source>
        <translation>Die Bibliothek „%1“ kann nicht geöffnet werden: %2</translation>
    </message>
    <message>
        <source>You can open it for reading only, choose another database, or try again once the file can be written.</source>
        <translation>Sie können sie nur zum Lesen öffnen, eine andere Datenbank wählen oder es erneut versuchen, sobald die Datei beschreibbar ist.</translation>
    </message>
    <message>
        <source>The library &quot;%1&quot; still cannot be written: %2</source>
        <translation>Die Bibliothek „%1“ kann weiterhin nicht beschrieben werden: %2</translation>
    </message>
    <message>
        <source>The library &quot;%1&quot; cannot be written: %2</source>
        <translation>Die Bibliothek „%1“ kann nicht beschrieben werden: %2</translation>
    </message>
    <message>
        <source>Try Again</source>
        <translation>Erneut versuchen</translation>
    </message>
    <message>
        <source>Read Only</source>
        <translation>Nur lesen</translation>
    </message>
    <message>
        <source>Quit Without Saving</source>
        <translation>Beenden ohne Speichern</translation>
    </message>
    <message>
        <source>The changes to the library </source>
        <translation>Die Änderungen an der Bibliothek </translation>
    </message>
    <message>
        <source> since it was last saved could not be stored: </source>
        <translation> seit dem letzten Speichern konnten nicht gespeichert werden: </translation>
    </message>
    <message>
        <source>The library holds what was saved before.</source>
        <translation>Die Bibliothek enthält den zuletzt gespeicherten Stand.</translation>
    </message>
    <message>
        <source> still could not be saved: </source>
        <translation> konnten weiterhin nicht gespeichert werden: </translation>
    </message>
    <message>
        <source> could not be saved: </source>
        <translation> konnten nicht gespeichert werden: </translation>
    </message>
    <message>
        <source>Another program is using the library file. Close it, then try again. </source>
        <translation>Ein anderes Programm verwendet die Bibliotheksdatei. Schließen Sie es und versuchen Sie es dann erneut. </translation>
    </message>
    <message>
        <source>Otherwise the changes made since the library was last saved are lost.</source>
        <translation>Andernfalls gehen die Änderungen seit dem letzten Speichern der Bibliothek verloren.</translation>
    </message>
    <message>
        <source>Until then the changes are kept here but not yet saved.</source>
        <translation>Bis dahin bleiben die Änderungen hier erhalten, sind aber noch nicht gespeichert.</translation>
    </message>
    <message>
        <source>Another program is using the library file. Close it, then try again. Quitting without saving loses the changes made since the library was last saved; Don&apos;t Quit keeps them here, not yet saved.</source>
        <translation>Ein anderes Programm verwendet die Bibliotheksdatei. Schließen Sie es und versuchen Sie es dann erneut. Beenden ohne Speichern verwirft die Änderungen seit dem letzten Speichern der Bibliothek; Nicht beenden behält sie hier, noch nicht gespeichert.</translation>
    </message>
    <message>
        <source>Don&apos;t Quit</source>
        <translation>Nicht beenden</translation>
    </message>
    <message>
        <source>Database Error:
</source>
        <translation>Datenbankfehler:
</translation>
    </message>
    <message>
        <source>Error Creating Waypoint Table:</source>
        <translation>Fehler beim Anlegen der Wegpunkttabelle:</translation>
    </message>
    <message>
        <source>Error Creating CacheList-1 Table:</source>
        <translation>Fehler beim Anlegen der Tabelle CacheList-1:</translation>
    </message>
    <message>
        <source>Error Creating CacheList-2 Table:</source>
        <translation>Fehler beim Anlegen der Tabelle CacheList-2:</translation>
    </message>
    <message>
        <source>Error Creating Log Table:</source>
        <translation>Fehler beim Anlegen der Log-Tabelle:</translation>
    </message>
    <message>
        <source>Error Creating Solver Table:</source>
        <translation>Fehler beim Anlegen der Solver-Tabelle:</translation>
    </message>
    <message>
        <source>The library could not be cleaned up: </source>
        <translation>Die Bibliothek konnte nicht aufgeräumt werden: </translation>
    </message>
    <message>
        <source>Error: </source>
        <translation>Fehler: </translation>
    </message>
    <message>
        <source>Failed to get coords.
</source>
        <translation>Die Koordinaten konnten nicht gelesen werden.
</translation>
    </message>
    <message>
        <source>Failed to look up lat/lon for the cache listing website.</source>
        <translation>Die Koordinaten für die Webseite des Cache-Listings konnten nicht gefunden werden.</translation>
    </message>
    <message>
        <source>Not Now</source>
        <translation>Nicht jetzt</translation>
    </message>
</context>
</TS>

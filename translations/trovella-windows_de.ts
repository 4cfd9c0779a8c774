<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>AboutTrovella</name>
    <message>
        <source>About Trovella</source>
        <translation>Über Trovella</translation>
    </message>
    <message>
        <source>Copyright © Dovrik. All rights reserved.</source>
        <translation>Copyright © Dovrik. Alle Rechte vorbehalten.</translation>
    </message>
    <message>
        <source>Provided as is, without warranty of any kind.</source>
        <translation>Bereitgestellt wie besehen, ohne jede Gewährleistung.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Version %1 (Build #%2)</source>
        <translation>Version %1 (Build #%2)</translation>
    </message>
    <message>
        <source>Based on %1</source>
        <translation>Basiert auf %1</translation>
    </message>
</context>
<context>
    <name>BigWindow</name>
    <message>
        <source>Description View</source>
        <translation>Beschreibung</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>CacheListPane</name>
    <message>
        <source>Error refreshing distances</source>
        <translation>Fehler beim Aktualisieren der Entfernungen</translation>
    </message>
    <message>
        <source>Tried to update Cache, but couldn&apos;t find it in the table!</source>
        <translation>Der Cache sollte aktualisiert werden, wurde aber in der Tabelle nicht gefunden!</translation>
    </message>
    <message>
        <source>Are you sure you wish delete this cache?</source>
        <translation>Soll dieser Cache wirklich gelöscht werden?</translation>
    </message>
    <message>
        <source>Are you sure you wish delete %1 caches?</source>
        <translation>Sollen diese %1 Caches wirklich gelöscht werden?</translation>
    </message>
    <message>
        <source>(Only Deleting from %1, not the library.)</source>
        <translation>(Nur aus %1 löschen, nicht aus der Bibliothek.)</translation>
    </message>
    <message>
        <source>Delete Failed.  You may need to send your data files to %1</source>
        <translation>Löschen fehlgeschlagen.  Eventuell müssen Sie Ihre Datendateien an %1 senden.</translation>
    </message>
    <message>
        <source> (filtered) </source>
        <translation> (gefiltert) </translation>
    </message>
    <message>
        <source>Library: &quot;%1&quot;</source>
        <translation>Bibliothek: „%1“</translation>
    </message>
    <message>
        <source>Contains %1 cache</source>
        <translation>Enthält %1 Cache</translation>
    </message>
    <message>
        <source>Contains %1 caches</source>
        <translation>Enthält %1 Caches</translation>
    </message>
    <message>
        <source>The home coordinates were not changed: the cache %1 has no usable %2 stored.</source>
        <translation>Die Heimkoordinaten wurden nicht geändert: Für den Cache %1 ist kein brauchbarer Wert %2 gespeichert.</translation>
    </message>
    <message>
        <source>The caches are in %1 already: it is the open library.</source>
        <translation>Die Caches sind bereits in %1: Das ist die geöffnete Bibliothek.</translation>
    </message>
    <message>
        <source>Edit &gt; Undo brings it back.</source>
        <translation>Bearbeiten &gt; Rückgängig holt ihn zurück.</translation>
    </message>
    <message>
        <source>Edit &gt; Undo brings them back.</source>
        <translation>Bearbeiten &gt; Rückgängig holt sie zurück.</translation>
    </message>
</context>
<context>
    <name>ColumnLayouts</name>
    <message>
        <source>Today&apos;s Columns</source>
        <translation>Heutige Spalten</translation>
    </message>
    <message>
        <source>Original Columns</source>
        <translation>Ursprüngliche Spalten</translation>
    </message>
</context>
<context>
    <name>ColumnSelect</name>
    <message>
        <source>Select Displayed Columns</source>
        <translation>Angezeigte Spalten wählen</translation>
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
        <source>Default</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Resets to a default Column list, optimized for speed.</source>
        <translation>Setzt auf eine Standardauswahl an Spalten zurück, auf Geschwindigkeit optimiert.</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Alle auswählen</translation>
    </message>
    <message>
        <source>Clear All</source>
        <translation>Keine auswählen</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>Nach oben</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>Nach unten</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Übernehmen</translation>
    </message>
    <message>
        <source>Today&apos;s Columns</source>
        <translation>Heutige Spalten</translation>
    </message>
    <message>
        <source>Original Columns</source>
        <translation>Ursprüngliche Spalten</translation>
    </message>
    <message>
        <source>Break Up Description Column</source>
        <translation>Beschreibungsspalte aufteilen</translation>
    </message>
    <message>
        <source>miles</source>
        <translation>Meilen</translation>
    </message>
    <message>
        <source>km</source>
        <translation>km</translation>
    </message>
    <message>
        <source>Units:</source>
        <translation>Einheiten:</translation>
    </message>
    <message>
        <source>%1 (with its picture)</source>
        <translation>%1 (mit Bild)</translation>
    </message>
    <message>
        <source>User column</source>
        <translation>Benutzerspalte</translation>
    </message>
    <message>
        <source>User column, computed: %1</source>
        <translation>Benutzerspalte, berechnet: %1</translation>
    </message>
</context>
<context>
    <name>CoreObservers</name>
    <message>
        <source>Importing Caches</source>
        <translation>Caches werden importiert</translation>
    </message>
    <message>
        <source>Updating the Library</source>
        <translation>Die Bibliothek wird aktualisiert</translation>
    </message>
    <message>
        <source>The library&apos;s indexes could not all be made: </source>
        <translation>Die Indizes der Bibliothek konnten nicht alle angelegt werden: </translation>
    </message>
</context>
<context>
    <name>DetailsBrowser</name>
    <message>
        <source>and %1 more</source>
        <translation>und %1 weitere</translation>
    </message>
    <message>
        <source>%1 (%2):</source>
        <translation>%1 (%2):</translation>
    </message>
    <message>
        <source>Attributes:</source>
        <translation>Attribute:</translation>
    </message>
    <message>
        <source>Trackables</source>
        <translation>Trackables</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Reference</source>
        <translation>Referenz</translation>
    </message>
</context>
<context>
    <name>DetailsPane</name>
    <message>
        <source>Personal Note:</source>
        <translation>Persönliche Notiz:</translation>
    </message>
    <message>
        <source>Additional Waypoints</source>
        <translation>Zusätzliche Wegpunkte</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Typ</translation>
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
        <source>Coordinates</source>
        <translation>Koordinaten</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Kommentar</translation>
    </message>
    <message>
        <source>%1 (mine)</source>
        <translation>%1 (eigener)</translation>
    </message>
    <message>
        <source>Changed by the refresh from %1 (%2):</source>
        <translation>Geändert durch die Aktualisierung aus %1 (%2):</translation>
    </message>
    <message>
        <source>%1 on %2 by %3</source>
        <translation>%1 am %2 von %3</translation>
    </message>
    <message>
        <source> (archived)</source>
        <translation> (archiviert)</translation>
    </message>
    <message>
        <source> (disabled)</source>
        <translation> (deaktiviert)</translation>
    </message>
    <message>
        <source>%1 favourites</source>
        <translation>%1 Favoritenpunkte</translation>
    </message>
    <message>
        <source>%1 %2 from home</source>
        <translation>%1 %2 von Zuhause</translation>
    </message>
    <message>
        <source>No hint</source>
        <translation>Kein Hinweis</translation>
    </message>
    <message>
        <source>Hint: %1</source>
        <translation>Hinweis: %1</translation>
    </message>
    <message>
        <source>Encode</source>
        <translation>Verschlüsseln</translation>
    </message>
    <message>
        <source>Decode</source>
        <translation>Entschlüsseln</translation>
    </message>
    <message>
        <source>(computed)</source>
        <translation>(berechnet)</translation>
    </message>
    <message>
        <source>User Columns:</source>
        <translation>Benutzerspalten:</translation>
    </message>
    <message>
        <source>Locked: a refresh leaves this cache as it is.</source>
        <translation>Gesperrt: Eine Aktualisierung lässt diesen Cache, wie er ist.</translation>
    </message>
    <message>
        <source>Images</source>
        <translation>Bilder</translation>
    </message>
    <message>
        <source>Not fetched</source>
        <translation>Nicht geholt</translation>
    </message>
    <message>
        <source>This listing has pictures that are not kept on this computer. Fetch a listing&apos;s pictures from the web whenever a cache is shown?</source>
        <translation>Dieses Listing hat Bilder, die auf diesem Computer nicht aufbewahrt sind. Die Bilder eines Listings aus dem Web holen, sobald ein Cache gezeigt wird?</translation>
    </message>
    <message>
        <source>Yes, when a cache is shown</source>
        <translation>Ja, wenn ein Cache gezeigt wird</translation>
    </message>
    <message>
        <source>No, only when I click Fetch</source>
        <translation>Nein, nur wenn ich auf Holen klicke</translation>
    </message>
</context>
<context>
    <name>DetailsSplitter</name>
    <message>
        <source>Drag to share the height between the list and the details</source>
        <translation>Ziehen, um die Höhe zwischen Liste und Details aufzuteilen</translation>
    </message>
</context>
<context>
    <name>DetailsWaypointMenu</name>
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
        <source>Decode in Solver</source>
        <translation>Im Solver entschlüsseln</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Alle auswählen</translation>
    </message>
    <message>
        <source>Edit User Columns...</source>
        <translation>Benutzerspalten bearbeiten...</translation>
    </message>
</context>
<context>
    <name>Dialogs</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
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
        <source>Select</source>
        <translation>Auswählen</translation>
    </message>
</context>
<context>
    <name>HelpSearch</name>
    <message>
        <source>Search: %1</source>
        <translation>Suche: %1</translation>
    </message>
    <message>
        <source>No page of the manual holds these words.</source>
        <translation>Keine Seite des Handbuchs enthält diese Wörter.</translation>
    </message>
</context>
<context>
    <name>HelpWindow</name>
    <message>
        <source>Trovella Help</source>
        <translation>Trovella-Hilfe</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>Vor</translation>
    </message>
    <message>
        <source>Contents</source>
        <translation>Inhalt</translation>
    </message>
    <message>
        <source>Search the manual</source>
        <translation>Handbuch durchsuchen</translation>
    </message>
</context>
<context>
    <name>LibraryPane</name>
    <message>
        <source>A cache list needs a name.</source>
        <translation>Eine Cache-Liste braucht einen Namen.</translation>
    </message>
    <message>
        <source>The name &quot;All&quot; stands for the whole library. Please choose another name.</source>
        <translation>Der Name „All“ steht für die ganze Bibliothek. Bitte wählen Sie einen anderen Namen.</translation>
    </message>
    <message>
        <source>There is already a cache list named &quot;%1&quot;. Please choose another name.</source>
        <translation>Es gibt bereits eine Cache-Liste namens „%1“. Bitte wählen Sie einen anderen Namen.</translation>
    </message>
    <message>
        <source>Delete the cache list &quot;%1&quot;?</source>
        <translation>Die Cache-Liste „%1“ löschen?</translation>
    </message>
    <message>
        <source>It holds %1 cache; it stays in the library.</source>
        <translation>Sie enthält %1 Cache; er bleibt in der Bibliothek.</translation>
    </message>
    <message>
        <source>It holds %1 caches; they stay in the library.</source>
        <translation>Sie enthält %1 Caches; sie bleiben in der Bibliothek.</translation>
    </message>
    <message>
        <source>Its caches stay in the library.</source>
        <translation>Ihre Caches bleiben in der Bibliothek.</translation>
    </message>
    <message>
        <source>The cache list &quot;%1&quot; no longer exists. Nothing was added to it.</source>
        <translation>Die Cache-Liste „%1“ gibt es nicht mehr. Es wurde nichts hinzugefügt.</translation>
    </message>
    <message>
        <source>There is no cache list to add the caches to. Make one with the + button under the lists, then add the caches to it.</source>
        <translation>Es gibt keine Cache-Liste, zu der die Caches hinzugefügt werden können. Legen Sie mit der Schaltfläche + unter den Listen eine an und fügen Sie die Caches dann hinzu.</translation>
    </message>
    <message>
        <source>Nothing was added: &quot;All&quot; is the whole library, which holds the caches already. Choose a cache list to add them to.</source>
        <translation>Nichts hinzugefügt: „All“ ist die ganze Bibliothek, die die Caches schon enthält. Wählen Sie eine Cache-Liste, zu der sie hinzugefügt werden sollen.</translation>
    </message>
    <message>
        <source>%1 cache added to &quot;%2&quot;</source>
        <translation>%1 Cache zu „%2“ hinzugefügt</translation>
    </message>
    <message>
        <source>%1 caches added to &quot;%2&quot;</source>
        <translation>%1 Caches zu „%2“ hinzugefügt</translation>
    </message>
</context>
<context>
    <name>LongEdits</name>
    <message>
        <source>Undo %1</source>
        <translation>Rückgängig: %1</translation>
    </message>
    <message>
        <source>Redo %1</source>
        <translation>Wiederholen: %1</translation>
    </message>
    <message>
        <source>Copying to %1</source>
        <translation>Kopiere nach %1</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Set Cache As Home Coordinates</source>
        <translation>Cache als Heimkoordinaten setzen</translation>
    </message>
    <message>
        <source>View Logs...</source>
        <translation>Logs anzeigen...</translation>
    </message>
    <message>
        <source>Show Cache in Google Maps</source>
        <translation>Cache in Google Maps zeigen</translation>
    </message>
    <message>
        <source>Visit GC Webpage</source>
        <translation>GC-Webseite besuchen</translation>
    </message>
    <message>
        <source>Copy to Cachelist...</source>
        <translation>In Cache-Liste kopieren...</translation>
    </message>
    <message>
        <source>Copy to Library...</source>
        <translation>In Bibliothek kopieren...</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>New Cache List</source>
        <translation>Neue Cache-Liste</translation>
    </message>
    <message>
        <source>New Smart Cache List</source>
        <translation>Neue intelligente Cache-Liste</translation>
    </message>
    <message>
        <source>Rename Cachelist</source>
        <translation>Cache-Liste umbenennen</translation>
    </message>
    <message>
        <source>Edit Smart Cachelist</source>
        <translation>Intelligente Cache-Liste bearbeiten</translation>
    </message>
    <message>
        <source>Delete Cache List</source>
        <translation>Cache-Liste löschen</translation>
    </message>
    <message>
        <source>Description:</source>
        <translation>Beschreibung:</translation>
    </message>
    <message>
        <source>Logs:</source>
        <translation>Logs:</translation>
    </message>
    <message>
        <source>Decode</source>
        <translation>Entschlüsseln</translation>
    </message>
    <message>
        <source>Shows the hint in plain text, or ciphered again</source>
        <translation>Zeigt den Hinweis im Klartext oder wieder verschlüsselt</translation>
    </message>
    <message>
        <source>From GPS...</source>
        <translation>Vom GPS...</translation>
    </message>
    <message>
        <source>Adds Current Waypoints in your GPS to your Library</source>
        <translation>Fügt die Wegpunkte aus Ihrem GPS der Bibliothek hinzu</translation>
    </message>
    <message>
        <source>Add A New CacheList</source>
        <translation>Neue Cache-Liste anlegen</translation>
    </message>
    <message>
        <source>Deletes the Selected CacheList<byte value="xd"/> (but not the caches)</source>
        <translation>Löscht die gewählte Cache-Liste<byte value="xd"/> (aber nicht die Caches)</translation>
    </message>
    <message>
        <source>Drop Here</source>
        <translation>Hier ablegen</translation>
    </message>
    <message>
        <source>To GPS ...</source>
        <translation>Zum GPS ...</translation>
    </message>
    <message>
        <source>Transfers a CacheList to your GPS</source>
        <translation>Überträgt eine Cache-Liste auf Ihr GPS</translation>
    </message>
    <message>
        <source>Home Coordinates</source>
        <translation>Heimkoordinaten</translation>
    </message>
    <message>
        <source>Partially Functional</source>
        <translation>Teilweise funktionsfähig</translation>
    </message>
    <message>
        <source>Temporary Text</source>
        <translation>Vorläufiger Text</translation>
    </message>
    <message>
        <source>Search:</source>
        <translation>Suchen:</translation>
    </message>
    <message>
        <source>Cache Details</source>
        <translation>Cache-Details</translation>
    </message>
    <message>
        <source>Show Maps ...</source>
        <translation>Karten zeigen ...</translation>
    </message>
    <message>
        <source>Opens the Plotvista viewer</source>
        <translation>Öffnet die Plotvista-Ansicht</translation>
    </message>
    <message>
        <source>Offline Map</source>
        <translation>Offline-Karte</translation>
    </message>
    <message>
        <source>All Displayed Fields</source>
        <translation>Alle angezeigten Felder</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>Your Library Appears Empty....</source>
        <translation>Ihre Bibliothek scheint leer zu sein....</translation>
    </message>
    <message>
        <source>Lock</source>
        <translation>Sperren</translation>
    </message>
    <message>
        <source>Unlock</source>
        <translation>Entsperren</translation>
    </message>
    <message>
        <source>Ignore</source>
        <translation>Ignorieren</translation>
    </message>
</context>
<context>
    <name>MenuBar1</name>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>New Smart Cachelist...</source>
        <translation>Neue intelligente Cache-Liste...</translation>
    </message>
    <message>
        <source>Open...</source>
        <translation>Öffnen...</translation>
    </message>
    <message>
        <source>Export...</source>
        <translation>Exportieren...</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>.GPX File</source>
        <translation>.GPX-Datei</translation>
    </message>
    <message>
        <source>.LOC FIle</source>
        <translation>.LOC-Datei</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Rückgängig</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>&amp;Wiederholen</translation>
    </message>
    <message>
        <source>Cu&amp;t</source>
        <translation>&amp;Ausschneiden</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>&amp;Einfügen</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation>Alles &amp;markieren</translation>
    </message>
    <message>
        <source>Preferences...</source>
        <translation>Einstellungen...</translation>
    </message>
    <message>
        <source>Delete Selected Cache(s)</source>
        <translation>Gewählte Caches löschen</translation>
    </message>
    <message>
        <source>View</source>
        <translation>Ansicht</translation>
    </message>
    <message>
        <source>View Options...</source>
        <translation>Ansichtsoptionen...</translation>
    </message>
    <message>
        <source>Cache Editor...</source>
        <translation>Cache-Editor...</translation>
    </message>
    <message>
        <source>Today&apos;s Columns</source>
        <translation>Heutige Spalten</translation>
    </message>
    <message>
        <source>Original Columns</source>
        <translation>Ursprüngliche Spalten</translation>
    </message>
    <message>
        <source>&amp;Tools</source>
        <translation>E&amp;xtras</translation>
    </message>
    <message>
        <source>&amp;Coordinate Converter...</source>
        <translation>&amp;Koordinatenumrechner...</translation>
    </message>
    <message>
        <source>&amp;Distance Calculator...</source>
        <translation>&amp;Entfernungsrechner...</translation>
    </message>
    <message>
        <source>&amp;Solver...</source>
        <translation>&amp;Solver...</translation>
    </message>
    <message>
        <source>My Finds Statistics...</source>
        <translation>Statistik meiner Funde...</translation>
    </message>
    <message>
        <source>Check For &amp;Updates...</source>
        <translation>Nach &amp;Updates suchen...</translation>
    </message>
    <message>
        <source>Debug...</source>
        <translation>Fehlersuche...</translation>
    </message>
    <message>
        <source>Reset Owner Tags</source>
        <translation>Owner-Markierungen zurücksetzen</translation>
    </message>
    <message>
        <source>Reset Found Symbols</source>
        <translation>Gefunden-Symbole zurücksetzen</translation>
    </message>
    <message>
        <source>Optimize Database</source>
        <translation>Datenbank optimieren</translation>
    </message>
    <message>
        <source>Select Database...</source>
        <translation>Datenbank wählen...</translation>
    </message>
    <message>
        <source>Window</source>
        <translation>Fenster</translation>
    </message>
    <message>
        <source>Plotvistas...</source>
        <translation>Plotvistas...</translation>
    </message>
    <message>
        <source>Close Main Window</source>
        <translation>Hauptfenster schließen</translation>
    </message>
    <message>
        <source>Show Main Window</source>
        <translation>Hauptfenster zeigen</translation>
    </message>
    <message>
        <source>GPS</source>
        <translation>GPS</translation>
    </message>
    <message>
        <source>Get Data From GPS...</source>
        <translation>Daten vom GPS holen...</translation>
    </message>
    <message>
        <source>Send Data To GPS...</source>
        <translation>Daten an GPS senden...</translation>
    </message>
    <message>
        <source>Get Field Notes...</source>
        <translation>Feldnotizen holen...</translation>
    </message>
    <message>
        <source>Known Working Devices...</source>
        <translation>Bewährte Geräte...</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>About Trovella...</source>
        <translation>Über Trovella...</translation>
    </message>
    <message>
        <source>Trovella Help...</source>
        <translation>Trovella-Hilfe...</translation>
    </message>
    <message>
        <source>Trovella Manual...</source>
        <translation>Trovella-Handbuch...</translation>
    </message>
    <message>
        <source>Go To Public Forums...</source>
        <translation>Zum öffentlichen Forum...</translation>
    </message>
    <message>
        <source>Online FAQ...</source>
        <translation>Online-FAQ...</translation>
    </message>
    <message>
        <source>&amp;Undo %1</source>
        <translation>&amp;Rückgängig: %1</translation>
    </message>
    <message>
        <source>&amp;Redo %1</source>
        <translation>&amp;Wiederholen: %1</translation>
    </message>
    <message>
        <source>Challenges...</source>
        <translation>Challenges...</translation>
    </message>
    <message>
        <source>Compose Logs...</source>
        <translation>Logs schreiben...</translation>
    </message>
    <message>
        <source>Plan Tour...</source>
        <translation>Tour planen...</translation>
    </message>
    <message>
        <source>Import Finds Of...</source>
        <translation>Funde importieren von...</translation>
    </message>
    <message>
        <source>Back Up Library...</source>
        <translation>Bibliothek sichern...</translation>
    </message>
    <message>
        <source>Ignore List...</source>
        <translation>Ignorierliste...</translation>
    </message>
    <message>
        <source>Exchange Now</source>
        <translation>Jetzt austauschen</translation>
    </message>
    <message>
        <source>Exchange Conflicts...</source>
        <translation>Austauschkonflikte...</translation>
    </message>
    <message>
        <source>Fetch Images for List...</source>
        <translation>Bilder der Liste holen...</translation>
    </message>
    <message>
        <source>Image Store...</source>
        <translation>Bildspeicher...</translation>
    </message>
</context>
<context>
    <name>PanePictures</name>
    <message>
        <source>Picture not fetched</source>
        <translation>Bild nicht geholt</translation>
    </message>
    <message>
        <source>Fetching...</source>
        <translation>Wird geholt...</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>Wird geladen...</translation>
    </message>
    <message>
        <source>This picture cannot be shown</source>
        <translation>Dieses Bild lässt sich nicht zeigen</translation>
    </message>
    <message>
        <source>Fetch</source>
        <translation>Holen</translation>
    </message>
</context>
<context>
    <name>Pellow1</name>
    <message>
        <source>A fatal error has occured.  Please send a screenshot with this window to %1
%2</source>
        <translation>Ein schwerer Fehler ist aufgetreten.  Bitte senden Sie ein Bildschirmfoto dieses Fensters an %1
%2</translation>
    </message>
    <message>
        <source>An import is running. Stop the import and quit?</source>
        <translation>Ein Import läuft. Import anhalten und beenden?</translation>
    </message>
    <message>
        <source>Stopping it is the same as its Cancel button.</source>
        <translation>Das Anhalten wirkt wie seine Schaltfläche Abbrechen.</translation>
    </message>
    <message>
        <source>Stop Import and Quit</source>
        <translation>Import anhalten und beenden</translation>
    </message>
    <message>
        <source>Don&apos;t Quit</source>
        <translation>Nicht beenden</translation>
    </message>
    <message>
        <source>gpsbabel not found
please contact %1!!
I forgot to add gpsbabel to the app bundle</source>
        <translation>gpsbabel nicht gefunden
bitte wenden Sie sich an %1!!
gpsbabel fehlt im Programmpaket</translation>
    </message>
    <message>
        <source>Error Creating Application Data Folder</source>
        <translation>Fehler beim Anlegen des Programmdatenordners</translation>
    </message>
    <message>
        <source>Help Files Not Found!</source>
        <translation>Hilfedateien nicht gefunden!</translation>
    </message>
    <message>
        <source>Unsupported File Type.</source>
        <translation>Nicht unterstützter Dateityp.</translation>
    </message>
    <message>
        <source>Trovella could not reach the update server, so it could not check for a newer version. Please try again later.</source>
        <translation>Trovella konnte den Update-Server nicht erreichen und daher nicht nach einer neueren Version suchen. Bitte versuchen Sie es später noch einmal.</translation>
    </message>
    <message>
        <source>Your build of Trovella is up to date.</source>
        <translation>Ihr Build von Trovella ist aktuell.</translation>
    </message>
    <message>
        <source>Your version of Trovella is up to date.</source>
        <translation>Ihre Version von Trovella ist aktuell.</translation>
    </message>
    <message>
        <source>Please Select an GPX File</source>
        <translation>Bitte wählen Sie eine GPX-Datei</translation>
    </message>
    <message>
        <source>Select XML File</source>
        <translation>XML-Datei wählen</translation>
    </message>
    <message>
        <source>Select a .LOC file to load.</source>
        <translation>Wählen Sie eine .LOC-Datei zum Laden.</translation>
    </message>
    <message>
        <source>Import .LOC File</source>
        <translation>.LOC-Datei importieren</translation>
    </message>
    <message>
        <source>Unknown Error Loading .LOC Conversion File
Please report this on the Trovella forum: %1</source>
        <translation>Unbekannter Fehler beim Laden der umgewandelten .LOC-Datei
Bitte melden Sie das im Trovella-Forum: %1</translation>
    </message>
    <message>
        <source>Are you sure you want to launch your
web browser to view our online FAQ?</source>
        <translation>Soll wirklich Ihr Webbrowser gestartet
werden, um die Online-FAQ zu zeigen?</translation>
    </message>
    <message>
        <source>Visit The Online FAQ?</source>
        <translation>Online-FAQ besuchen?</translation>
    </message>
    <message>
        <source>Would you like to reset &apos;Owner&apos; tag for caches?
Geocache Name Set To:  %1</source>
        <translation>Soll die Owner-Markierung der Caches zurückgesetzt werden?
Geocaching-Name ist:  %1</translation>
    </message>
    <message>
        <source>This will set the status and icon to &apos;Found.&apos;
Would you like to continue?</source>
        <translation>Damit werden Status und Symbol auf &apos;Gefunden&apos; gesetzt.
Möchten Sie fortfahren?</translation>
    </message>
    <message>
        <source>The library is open for reading only, so it cannot be optimized.</source>
        <translation>Die Bibliothek ist nur zum Lesen geöffnet und kann daher nicht optimiert werden.</translation>
    </message>
    <message>
        <source>Optimization Complete</source>
        <translation>Optimierung abgeschlossen</translation>
    </message>
    <message>
        <source>Cache Files (*.gpx *.loc *.zip *.db3);;GPX Files (*.gpx);;LOC Files (*.loc);;Zip Archives (*.zip);;GSAK Databases (*.db3);;All Files (*)</source>
        <translation>Cache-Dateien (*.gpx *.loc *.zip *.db3);;GPX-Dateien (*.gpx);;LOC-Dateien (*.loc);;Zip-Archive (*.zip);;GSAK-Datenbanken (*.db3);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Choose the folder where your machines meet:</source>
        <translation>Wähle den Ordner, in dem sich deine Rechner treffen:</translation>
    </message>
    <message>
        <source>Files opened later with Trovella cannot be handed to this window (%1); each starts a Trovella of its own.</source>
        <translation>Später mit Trovella geöffnete Dateien können diesem Fenster nicht übergeben werden (%1); jede startet ein eigenes Trovella.</translation>
    </message>
</context>
<context>
    <name>PictureViewer</name>
    <message>
        <source>Picture</source>
        <translation>Bild</translation>
    </message>
    <message>
        <source>Picture: %1</source>
        <translation>Bild: %1</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>Wird geladen...</translation>
    </message>
    <message>
        <source>This picture cannot be shown: %1</source>
        <translation>Dieses Bild lässt sich nicht zeigen: %1</translation>
    </message>
</context>
<context>
    <name>Pictures</name>
    <message>
        <source>Trovella cannot find its Resources folder &quot;%1&quot;, which holds its pictures. Buttons and icons will not be shown.</source>
        <translation>Trovella findet seinen Ressourcenordner „%1“ mit seinen Bildern nicht. Schaltflächen und Symbole werden nicht angezeigt.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; (missing)</source>
        <translation>„%1“ (fehlt)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; (not a readable picture)</source>
        <translation>„%1“ (kein lesbares Bild)</translation>
    </message>
    <message>
        <source>Some pictures of Trovella are missing from its Resources folder &quot;%1&quot;:
%2
The buttons and icons that use them will not be shown.</source>
        <translation>Einige Bilder von Trovella fehlen in seinem Ressourcenordner „%1“:
%2
Die Schaltflächen und Symbole, die sie verwenden, werden nicht angezeigt.</translation>
    </message>
</context>
<context>
    <name>ProgressSheet</name>
    <message>
        <source>Operation In Progress</source>
        <translation>Vorgang läuft</translation>
    </message>
    <message>
        <source>Importing File</source>
        <translation>Datei wird importiert</translation>
    </message>
    <message>
        <source>Please Wait</source>
        <translation>Bitte warten</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>ShownForms</name>
    <message>
        <source>The database is not connected.</source>
        <translation>Die Datenbank ist nicht verbunden.</translation>
    </message>
    <message>
        <source>Query Failed
select distinct %1 from waypoints
%2</source>
        <translation>Abfrage fehlgeschlagen
select distinct %1 from waypoints
%2</translation>
    </message>
    <message>
        <source>No library is open.</source>
        <translation>Keine Bibliothek geöffnet.</translation>
    </message>
    <message>
        <source>Failed to fetch smartcachelist description.</source>
        <translation>Die Beschreibung der intelligenten Cache-Liste konnte nicht gelesen werden.</translation>
    </message>
    <message>
        <source>Not Now</source>
        <translation>Nicht jetzt</translation>
    </message>
</context>
<context>
    <name>StartupExchange</name>
    <message>
        <source>Merging the Other Machines&apos; Changes</source>
        <translation>Änderungen der anderen Rechner werden übernommen</translation>
    </message>
</context>
<context>
    <name>SystemOpen</name>
    <message>
        <source>No web browser was found to open this page.</source>
        <translation>Es wurde kein Webbrowser gefunden, um diese Seite zu öffnen.</translation>
    </message>
    <message>
        <source>Copy Address</source>
        <translation>Adresse kopieren</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>TempLoading</name>
    <message>
        <source>Transfer In Progress</source>
        <translation>Übertragung läuft</translation>
    </message>
    <message>
        <source>Importing File</source>
        <translation>Datei wird importiert</translation>
    </message>
    <message>
        <source>Please Wait</source>
        <translation>Bitte warten</translation>
    </message>
</context>
<context>
    <name>TempTrans</name>
    <message>
        <source>Transfer In Progress</source>
        <translation>Übertragung läuft</translation>
    </message>
    <message>
        <source>Please Wait</source>
        <translation>Bitte warten</translation>
    </message>
    <message>
        <source>This May Take A Few Minutes</source>
        <translation>Das kann einige Minuten dauern</translation>
    </message>
</context>
<context>
    <name>UpdateAvailableWindow</name>
    <message>
        <source>Update Available</source>
        <translation>Update verfügbar</translation>
    </message>
    <message>
        <source>A New Version of Trovella is available!</source>
        <translation>Eine neue Version von Trovella ist verfügbar!</translation>
    </message>
    <message>
        <source>Don&apos;t remind me about this version again</source>
        <translation>Nicht mehr an diese Version erinnern</translation>
    </message>
    <message>
        <source>Visit the Trovella Web Site</source>
        <translation>Trovella-Website besuchen</translation>
    </message>
    <message>
        <source>v%1 is the latest.</source>
        <translation>v%1 ist die neueste.</translation>
    </message>
</context>
<context>
    <name>UpdateBetaAvailableWindow</name>
    <message>
        <source>Beta Update Available</source>
        <translation>Beta-Update verfügbar</translation>
    </message>
    <message>
        <source>A New Build of Trovella is available!</source>
        <translation>Ein neuer Build von Trovella ist verfügbar!</translation>
    </message>
    <message>
        <source>Check Beta and Stable Builds for Updates</source>
        <translation>Beta- und stabile Builds auf Updates prüfen</translation>
    </message>
    <message>
        <source>Don&apos;t remind me about this build again</source>
        <translation>Nicht mehr an diesen Build erinnern</translation>
    </message>
    <message>
        <source>Current Build:  %1</source>
        <translation>Aktueller Build:  %1</translation>
    </message>
    <message>
        <source>Latest Build:  %1</source>
        <translation>Neuester Build:  %1</translation>
    </message>
</context>
<context>
    <name>UpdateWindowParts</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>WelcomeSheet</name>
    <message>
        <source>Welcome to Trovella</source>
        <translation>Willkommen bei Trovella</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Welcome to Trovella.

This appears to be the first time you&apos;ve run Trovella!

Trovella keeps your geocaches in a library on this computer. Import your pocket queries (GPX, LOC or zip files) with File &gt; Open, or open them with Trovella from your file manager, and they appear in the library and in a cache list named after the file.

Terms of use

Trovella is provided as it is, without warranty of any kind. You use it at your own risk; the maker is not liable for any damage or loss of data that may come from its use. Cache descriptions, logs and coordinates belong to their authors and to the listing site they come from; use them only as that site&apos;s terms allow. Always hunt geocaches safely, lawfully and with respect for the land and its owners.

Contact and support

News, downloads and help: %1
Forum: %2
Support: %3

Happy caching!</source>
        <translation>Willkommen bei Trovella.

Sie starten Trovella anscheinend zum ersten Mal!

Trovella bewahrt Ihre Geocaches in einer Bibliothek auf diesem Computer auf. Importieren Sie Ihre Pocket Queries (GPX-, LOC- oder Zip-Dateien) mit Datei &gt; Öffnen oder öffnen Sie sie aus Ihrem Dateimanager mit Trovella: Sie erscheinen dann in der Bibliothek und in einer Cache-Liste, die nach der Datei benannt ist.

Nutzungsbedingungen

Trovella wird bereitgestellt, wie es ist, ohne jede Gewährleistung. Sie nutzen es auf eigene Gefahr; der Hersteller haftet nicht für Schäden oder Datenverluste, die aus seiner Nutzung entstehen können. Cache-Beschreibungen, Logs und Koordinaten gehören ihren Autoren und der Listing-Seite, von der sie stammen; verwenden Sie sie nur so, wie es die Bedingungen dieser Seite erlauben. Suchen Sie Geocaches stets sicher, rechtmäßig und mit Rücksicht auf die Natur und ihre Eigentümer.

Kontakt und Hilfe

Neuigkeiten, Downloads und Hilfe: %1
Forum: %2
Support: %3

Happy Caching!</translation>
    </message>
</context>
<context>
    <name>prefsWindow</name>
    <message>
        <source>Language</source>
        <translation>Sprache</translation>
    </message>
    <message>
        <source>Windows speak:</source>
        <translation>Sprache der Fenster:</translation>
    </message>
    <message>
        <source>The desktop&apos;s language</source>
        <translation>Die Sprache des Desktops</translation>
    </message>
    <message>
        <source>The windows speak the chosen language from Trovella&apos;s next start. Files and exports keep their English texts.</source>
        <translation>Die Fenster sprechen die gewählte Sprache ab dem nächsten Start von Trovella. Dateien und Exporte behalten ihre englischen Texte.</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Home Coordinates</source>
        <translation>Heimkoordinaten</translation>
    </message>
    <message>
        <source>GPS</source>
        <translation>GPS</translation>
    </message>
    <message>
        <source>Use the Degree Symbol &quot;%1&quot; or the letter &quot;d&quot;</source>
        <translation>Das Gradzeichen „%1“ oder den Buchstaben „d“ verwenden</translation>
    </message>
    <message>
        <source>(GPS Format) Example: N 34%1 92.432&apos;</source>
        <translation>(GPS-Format) Beispiel: N 34%1 92.432&apos;</translation>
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
        <source>Geocaching Name:</source>
        <translation>Geocaching-Name:</translation>
    </message>
    <message>
        <source>Interface</source>
        <translation>Schnittstelle</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>Serial</source>
        <translation>Seriell</translation>
    </message>
    <message>
        <source>Serial Port:</source>
        <translation>Serielle Schnittstelle:</translation>
    </message>
    <message>
        <source>Protocol:</source>
        <translation>Protokoll:</translation>
    </message>
    <message>
        <source>Automatically Check for Updates to Trovella</source>
        <translation>Automatisch nach Updates für Trovella suchen</translation>
    </message>
    <message>
        <source>Include Beta Builds</source>
        <translation>Beta-Builds einbeziehen</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Übernehmen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Finder Id:</source>
        <translation>Finder-ID:</translation>
    </message>
    <message>
        <source>Your member number on the geocaching site, as the logs of a pocket query give it for their finder. With the name it tells your own logs apart.</source>
        <translation>Ihre Mitgliedsnummer auf der Geocaching-Seite, wie die Logs einer Pocket Query sie für ihren Finder angeben. Mit dem Namen unterscheidet sie Ihre eigenen Logs.</translation>
    </message>
    <message>
        <source>Exchange</source>
        <translation>Austausch</translation>
    </message>
    <message>
        <source>Exchange folder:</source>
        <translation>Austauschordner:</translation>
    </message>
    <message>
        <source>Choose...</source>
        <translation>Wählen...</translation>
    </message>
    <message>
        <source>This machine&apos;s name:</source>
        <translation>Name dieses Rechners:</translation>
    </message>
    <message>
        <source>Your machines meet in this folder (one a file sync program or a USB stick keeps). When a folder is set, Trovella merges the other machines&apos; finds, notes, corrections and lists when it starts, and writes this machine&apos;s when it quits. Empty: no exchange.</source>
        <translation>In diesem Ordner treffen sich Ihre Rechner (einem, den ein Synchronisationsprogramm oder ein USB-Stick abgleicht). Ist ein Ordner eingestellt, übernimmt Trovella beim Start die Funde, Notizen, Korrekturen und Listen der anderen Rechner und schreibt beim Beenden die dieses Rechners. Leer: kein Austausch.</translation>
    </message>
    <message>
        <source>Choose the folder where your machines meet:</source>
        <translation>Wähle den Ordner, in dem sich deine Rechner treffen:</translation>
    </message>
    <message>
        <source>Images</source>
        <translation>Bilder</translation>
    </message>
    <message>
        <source>Fetch a listing&apos;s images from the web:</source>
        <translation>Die Bilder eines Listings aus dem Web holen:</translation>
    </message>
    <message>
        <source>When a cache is shown</source>
        <translation>Wenn ein Cache gezeigt wird</translation>
    </message>
    <message>
        <source>Ask once</source>
        <translation>Einmal fragen</translation>
    </message>
    <message>
        <source>Never (only when I click Fetch)</source>
        <translation>Nie (nur wenn ich auf Holen klicke)</translation>
    </message>
    <message>
        <source>Images fetched are kept beside the library and shown from there without a network. Tools &gt; Image Store... says how much they take and empties it.</source>
        <translation>Geholte Bilder werden neben der Bibliothek aufbewahrt und von dort ohne Netz gezeigt. Extras &gt; Bildspeicher... sagt, wie viel Platz sie brauchen, und leert ihn.</translation>
    </message>
</context>
</TS>

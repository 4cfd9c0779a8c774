<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>AskDuplicate</name>
    <message>
        <source>Some cache names already exist in your database.</source>
        <translation>Einige Cache-Namen gibt es in der Datenbank schon.</translation>
    </message>
    <message>
        <source>Add Caches with new Name</source>
        <translation>Caches mit neuem Namen hinzufügen</translation>
    </message>
    <message>
        <source>Skip Duplicate Caches</source>
        <translation>Doppelte Caches überspringen</translation>
    </message>
    <message>
        <source>Replace Existing Caches</source>
        <translation>Vorhandene Caches ersetzen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>AttributeChooser</name>
    <message>
        <source>Attributes</source>
        <translation>Attribute</translation>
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
    <name>ExportDialog</name>
    <message>
        <source>Export Options</source>
        <translation>Exportoptionen</translation>
    </message>
    <message>
        <source>Send What ...</source>
        <translation>Was senden ...</translation>
    </message>
    <message>
        <source>Entire Library</source>
        <translation>Ganze Bibliothek</translation>
    </message>
    <message>
        <source>Cache List:</source>
        <translation>Cache-Liste:</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Verbindung</translation>
    </message>
    <message>
        <source>USB</source>
        <translation>USB</translation>
    </message>
    <message>
        <source>USB Drive</source>
        <translation>USB-Laufwerk</translation>
    </message>
    <message>
        <source>Serial Port</source>
        <translation>Serieller Port</translation>
    </message>
    <message>
        <source>No Garmin drive found</source>
        <translation>Kein Garmin-Laufwerk gefunden</translation>
    </message>
    <message>
        <source>Protocol</source>
        <translation>Protokoll</translation>
    </message>
    <message>
        <source>Garmin</source>
        <translation>Garmin</translation>
    </message>
    <message>
        <source>GPX</source>
        <translation>GPX</translation>
    </message>
    <message>
        <source>Magellan</source>
        <translation>Magellan</translation>
    </message>
    <message>
        <source>Paperless</source>
        <translation>Papierlos</translation>
    </message>
    <message>
        <source>Stowbook</source>
        <translation>Stowbook</translation>
    </message>
    <message>
        <source>iPod Contacts</source>
        <translation>iPod-Kontakte</translation>
    </message>
    <message>
        <source>iPod Notes</source>
        <translation>iPod-Notizen</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>Automatically Import To Paperless Helper</source>
        <translation>Automatisch in den Papierlos-Helfer importieren</translation>
    </message>
    <message>
        <source>Limit to 200 Caches</source>
        <translation>Auf 200 Caches begrenzen</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>GC Code</source>
        <translation>GC-Code</translation>
    </message>
    <message>
        <source>Long Name</source>
        <translation>Langer Name</translation>
    </message>
    <message>
        <source>Strip GC</source>
        <translation>GC entfernen</translation>
    </message>
    <message>
        <source>Garmin GGZ</source>
        <translation>Garmin GGZ</translation>
    </message>
    <message>
        <source>Save As Defaults</source>
        <translation>Als Standard speichern</translation>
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
        <source>Use a USB to Serial adapter such one from Keyspan.  (The cheaper Prolific units will not work.)</source>
        <translation>Einen USB-Seriell-Adapter verwenden, etwa einen von Keyspan.  (Die billigeren Prolific-Adapter funktionieren nicht.)</translation>
    </message>
    <message>
        <source>Use only if you do not use an adapter to connect your USB cable between the Mac and the GPS Unit.</source>
        <translation>Nur wählen, wenn das USB-Kabel ohne Adapter zwischen Computer und GPS-Gerät steckt.</translation>
    </message>
    <message>
        <source>A Garmin that shows as a drive (most since 2010): the caches go into its GPX folder as one file named after the list.</source>
        <translation>Ein Garmin, das als Laufwerk erscheint (die meisten seit 2010): Die Caches kommen als eine Datei mit dem Namen der Liste in seinen GPX-Ordner.</translation>
    </message>
    <message>
        <source>Most Garmin GPS units use this protocol.</source>
        <translation>Die meisten Garmin-GPS-Geräte verwenden dieses Protokoll.</translation>
    </message>
    <message>
        <source>Only select this if you have a StreetPilot and Garmin does not work</source>
        <translation>Nur wählen, wenn Sie einen StreetPilot haben und Garmin nicht funktioniert</translation>
    </message>
    <message>
        <source>Serial units and USB-based eXplorist units.</source>
        <translation>Serielle Geräte und eXplorist-Geräte mit USB.</translation>
    </message>
    <message>
        <source>Export caches into format for Stowbook (Palm application.)</source>
        <translation>Caches im Format für Stowbook exportieren (Palm-Programm.)</translation>
    </message>
    <message>
        <source>Sync with iTunes, &quot;Contacts&quot; will have your caches!</source>
        <translation>Mit iTunes synchronisieren, dann stehen die Caches in „Kontakte“!</translation>
    </message>
    <message>
        <source>Enable &quot;Disk Mode&quot; in iTunes to put full cache information into the iPod&apos;s &quot;Notes&quot; section.</source>
        <translation>„Festplattenmodus“ in iTunes einschalten, um die vollständigen Cache-Angaben in die „Notizen“ des iPod zu legen.</translation>
    </message>
    <message>
        <source>When checked, hotsync manager will load for Stowbook and Address Book for iPod Contacts.</source>
        <translation>Wenn angekreuzt, startet der HotSync Manager für Stowbook und das Adressbuch für iPod-Kontakte.</translation>
    </message>
    <message>
        <source>Magellan eXplorist Only supports 200 caches, per file.</source>
        <translation>Magellan eXplorist unterstützt nur 200 Caches pro Datei.</translation>
    </message>
    <message>
        <source>Removes the first two letters of the cache name.  Use this for GPS units that do not support more than 7 letter names (Yellow eTrex, for example.)</source>
        <translation>Entfernt die ersten beiden Buchstaben des Cache-Namens.  Für GPS-Geräte, die höchstens 7 Zeichen lange Namen kennen (zum Beispiel das gelbe eTrex.)</translation>
    </message>
    <message>
        <source>Sends the caches to the Garmin drive as a GGZ file (Garmin/GGZ), which geocaching Garmins read faster and in larger numbers than GPX files.</source>
        <translation>Sendet die Caches als GGZ-Datei auf das Garmin-Laufwerk (Garmin/GGZ); Geocaching-Garmins lesen sie schneller und in größerer Zahl als GPX-Dateien.</translation>
    </message>
    <message>
        <source>By Default, Trovella exports the &quot;GCxxxx&quot; name as the cache&apos;s name.  Some Geocaching devices can support long names.  Use the &quot;Long Name&quot; option to give caches a full text name.</source>
        <translation>Standardmäßig exportiert Trovella den Namen „GCxxxx“ als Namen des Caches.  Manche Geocaching-Geräte kennen lange Namen.  Mit „Langer Name“ erhalten die Caches ihren vollen Namen.</translation>
    </message>
    <message>
        <source>Magellans do not support more than 200 caches.
Would you like to limit export to 200?</source>
        <translation>Magellans unterstützen höchstens 200 Caches.
Export auf 200 begrenzen?</translation>
    </message>
    <message>
        <source>Photos</source>
        <translation>Fotos</translation>
    </message>
    <message>
        <source>Up to:</source>
        <translation>Bis zu:</translation>
    </message>
    <message>
        <source> MB</source>
        <translation> MB</translation>
    </message>
    <message>
        <source>Sends the photos of the caches kept on this computer too (JPEG only) into Garmin/GeocachePhotos, where the Garmin shows them with the cache; spoilers apart.</source>
        <translation>Sendet auch die auf diesem Computer aufbewahrten Fotos der Caches (nur JPEG) nach Garmin/GeocachePhotos, wo das Garmin sie beim Cache zeigt; Spoiler getrennt.</translation>
    </message>
    <message>
        <source>The most the photos take on the Garmin: spoilers first, then the others in the list&apos;s order; a photo that does not fit is left out.</source>
        <translation>Wie viel Platz die Fotos auf dem Garmin höchstens belegen: zuerst die Spoiler, dann die übrigen in der Reihenfolge der Liste; ein Foto, das nicht mehr passt, wird ausgelassen.</translation>
    </message>
</context>
<context>
    <name>ExportManager</name>
    <message>
        <source>The caches could not be written for the GPS receiver:</source>
        <translation>Die Caches konnten nicht für das GPS-Gerät geschrieben werden:</translation>
    </message>
    <message>
        <source>The temporary folder could not be used.</source>
        <translation>Der temporäre Ordner konnte nicht verwendet werden.</translation>
    </message>
    <message>
        <source>Export Error: cmd not set.</source>
        <translation>Exportfehler: Befehl nicht gesetzt.</translation>
    </message>
    <message>
        <source>gpsbabel was not found</source>
        <translation>gpsbabel wurde nicht gefunden</translation>
    </message>
    <message>
        <source> at </source>
        <translation> unter </translation>
    </message>
    <message>
        <source>No GPS connection is chosen.</source>
        <translation>Keine GPS-Verbindung gewählt.</translation>
    </message>
    <message>
        <source>Choose USB, or a serial port from the list, and try again.</source>
        <translation>USB oder einen seriellen Port aus der Liste wählen und erneut versuchen.</translation>
    </message>
    <message>
        <source>The serial port %1 does not exist.</source>
        <translation>Den seriellen Port %1 gibt es nicht.</translation>
    </message>
    <message>
        <source>Connect the receiver (or its adapter), or choose another port, and try again.</source>
        <translation>Das Gerät (oder seinen Adapter) anschließen oder einen anderen Port wählen und erneut versuchen.</translation>
    </message>
    <message>
        <source>Error Code: </source>
        <translation>Fehlercode: </translation>
    </message>
    <message>
        <source>
gpsbabel could not be started.</source>
        <translation>
gpsbabel konnte nicht gestartet werden.</translation>
    </message>
    <message>
        <source>
gpsbabel did not finish in time and was stopped.</source>
        <translation>
gpsbabel wurde nicht rechtzeitig fertig und wurde angehalten.</translation>
    </message>
    <message>
        <source>This gpsbabel has no Magellan eXplorist format (&quot;maggeo&quot;), so it cannot write caches to an eXplorist or read them from one.</source>
        <translation>Dieses gpsbabel hat kein Magellan-eXplorist-Format („maggeo“) und kann daher keine Caches auf einen eXplorist schreiben oder von ihm lesen.</translation>
    </message>
    <message>
        <source>No program on this computer opened %1.
</source>
        <translation>Kein Programm auf diesem Computer hat %1 geöffnet.
</translation>
    </message>
    <message>
        <source>Unable to proceed, no name or type</source>
        <translation>Fortfahren nicht möglich: kein Name oder Typ</translation>
    </message>
    <message>
        <source>Would you like to import these into HotSync Manager?</source>
        <translation>Diese in den HotSync Manager importieren?</translation>
    </message>
    <message>
        <source>The temporary folder could not be made, so the Stowbook file was not created.</source>
        <translation>Der temporäre Ordner konnte nicht angelegt werden, daher wurde die Stowbook-Datei nicht erstellt.</translation>
    </message>
    <message>
        <source>the Stowbook file for HotSync Manager</source>
        <translation>die Stowbook-Datei für den HotSync Manager</translation>
    </message>
    <message>
        <source>Where should the Palm File (PRC) to Go?</source>
        <translation>Wohin soll die Palm-Datei (PRC)?</translation>
    </message>
    <message>
        <source>An error occured during conversion: the caches could not be written to </source>
        <translation>Fehler bei der Umwandlung: Die Caches konnten nicht geschrieben werden nach </translation>
    </message>
    <message>
        <source>quillet: the converter program was not found.</source>
        <translation>quillet: Das Umwandlungsprogramm wurde nicht gefunden.</translation>
    </message>
    <message>
        <source>An error occured during conversion (%1):</source>
        <translation>Fehler bei der Umwandlung (%1):</translation>
    </message>
    <message>
        <source>The Stowbook file was not created:</source>
        <translation>Die Stowbook-Datei wurde nicht erstellt:</translation>
    </message>
    <message>
        <source>A GPX file is being exported. Wait until it is written, or cancel it, before you start another.</source>
        <translation>Eine GPX-Datei wird gerade exportiert. Warten, bis sie geschrieben ist, oder sie abbrechen, bevor ein weiterer Export beginnt.</translation>
    </message>
    <message>
        <source>Where should the exported library go?</source>
        <translation>Wohin soll die exportierte Bibliothek?</translation>
    </message>
    <message>
        <source>Exporting %1</source>
        <translation>Exportiere %1</translation>
    </message>
    <message>
        <source>Caches</source>
        <translation>Caches</translation>
    </message>
    <message>
        <source>A file is being exported. Wait until it is written, or cancel it, before you start another.</source>
        <translation>Eine Datei wird gerade exportiert. Warten, bis sie geschrieben ist, oder sie abbrechen, bevor ein weiterer Export beginnt.</translation>
    </message>
    <message>
        <source>The %1 template &quot;%2&quot; was not found in %3.
Nothing was exported.</source>
        <translation>Die %1-Vorlage „%2“ wurde in %3 nicht gefunden.
Es wurde nichts exportiert.</translation>
    </message>
    <message>
        <source>The database is not connected.</source>
        <translation>Die Datenbank ist nicht verbunden.</translation>
    </message>
    <message>
        <source>error creating text file</source>
        <translation>Fehler beim Erstellen der Textdatei</translation>
    </message>
    <message>
        <source>
The export was stopped.</source>
        <translation>
Der Export wurde abgebrochen.</translation>
    </message>
    <message>
        <source>Choose directory for export for text export</source>
        <translation>Ordner für den Textexport wählen</translation>
    </message>
    <message>
        <source>Trovella Text Export</source>
        <translation>Trovella-Textexport</translation>
    </message>
    <message>
        <source>Do you want to delete all old Notes first?

This action will delete all the notes on your iPod
not just caches.

It will not affect Photos, Calendar, Video, or Music</source>
        <translation>Zuerst alle alten Notizen löschen?

Dabei werden alle Notizen auf dem iPod gelöscht,
nicht nur Caches.

Fotos, Kalender, Videos und Musik bleiben unberührt</translation>
    </message>
    <message>
        <source>Deleting %1 file(s)</source>
        <translation>Lösche %1 Datei(en)</translation>
    </message>
    <message>
        <source>Please connect your iPod now.
iTunes may need to finish sync first.</source>
        <translation>Bitte jetzt den iPod anschließen.
iTunes muss eventuell erst die Synchronisierung beenden.</translation>
    </message>
    <message>
        <source>Unable to build query for  iPod Notes Export
</source>
        <translation>Abfrage für den Export der iPod-Notizen nicht möglich
</translation>
    </message>
    <message>
        <source>%1 caches exported.
Make sure you eject your iPod
before disconnecting.</source>
        <translation>%1 Caches exportiert.
Den iPod vor dem Trennen
auswerfen.</translation>
    </message>
    <message>
        <source>Failed to get logs for %1</source>
        <translation>Logs für %1 konnten nicht gelesen werden</translation>
    </message>
    <message>
        <source>Unable to complete text file export
</source>
        <translation>Textexport konnte nicht abgeschlossen werden
</translation>
    </message>
    <message>
        <source>Failed to create vCard Text File</source>
        <translation>vCard-Datei konnte nicht erstellt werden</translation>
    </message>
    <message>
        <source>Would you like to import these into Address Book?

Contact Sync must be turned on in iTunes
for iPod Paperless Caching</source>
        <translation>Diese in das Adressbuch importieren?

Für papierloses Cachen mit dem iPod muss
die Kontaktsynchronisierung in iTunes eingeschaltet sein</translation>
    </message>
    <message>
        <source>The temporary folder could not be made, so the contacts were not exported.</source>
        <translation>Der temporäre Ordner konnte nicht angelegt werden, daher wurden die Kontakte nicht exportiert.</translation>
    </message>
    <message>
        <source>the contacts file (vCard) for the address book</source>
        <translation>die Kontaktdatei (vCard) für das Adressbuch</translation>
    </message>
    <message>
        <source>Where should the vCard Go?</source>
        <translation>Wohin soll die vCard?</translation>
    </message>
    <message>
        <source>Where would you like to save the HTML?</source>
        <translation>Wo soll die HTML-Seite gespeichert werden?</translation>
    </message>
    <message>
        <source>HTML Export</source>
        <translation>HTML-Export</translation>
    </message>
    <message>
        <source>&quot;%1&quot; already exists. Do you want to replace it?</source>
        <translation>„%1“ gibt es schon. Ersetzen?</translation>
    </message>
    <message>
        <source>The file is saved as:
</source>
        <translation>Die Datei ist gespeichert als:
</translation>
    </message>
</context>
<context>
    <name>FieldNotesImport</name>
    <message>
        <source>No Garmin with field notes is connected. Select a field notes file (geocache_visits.txt).</source>
        <translation>Kein Garmin mit Feldnotizen angeschlossen. Eine Feldnotiz-Datei (geocache_visits.txt) wählen.</translation>
    </message>
    <message>
        <source>Field notes (*.txt);;All files (*)</source>
        <translation>Feldnotizen (*.txt);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Get Field Notes</source>
        <translation>Feldnotizen holen</translation>
    </message>
    <message>
        <source>

From </source>
        <translation>

Aus </translation>
    </message>
    <message>
        <source>the %1: </source>
        <translation>dem %1: </translation>
    </message>
    <message>
        <source>Compose Logs...</source>
        <translation>Logs schreiben...</translation>
    </message>
</context>
<context>
    <name>FileExportDialog</name>
    <message>
        <source>Export Options</source>
        <translation>Exportoptionen</translation>
    </message>
    <message>
        <source>Export What ...</source>
        <translation>Was exportieren ...</translation>
    </message>
    <message>
        <source>Cache List:</source>
        <translation>Cache-Liste:</translation>
    </message>
    <message>
        <source>Entire Library</source>
        <translation>Ganze Bibliothek</translation>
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
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>GPX File</source>
        <translation>GPX-Datei</translation>
    </message>
    <message>
        <source>Stowbook</source>
        <translation>Stowbook</translation>
    </message>
    <message>
        <source>iPod Notes</source>
        <translation>iPod-Notizen</translation>
    </message>
    <message>
        <source>vCard (iPod Contacts)</source>
        <translation>vCard (iPod-Kontakte)</translation>
    </message>
    <message>
        <source>HTML</source>
        <translation>HTML</translation>
    </message>
    <message>
        <source>Text Files</source>
        <translation>Textdateien</translation>
    </message>
    <message>
        <source>Garmin GGZ</source>
        <translation>Garmin GGZ</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>Automatically Launch Paperless Helper</source>
        <translation>Papierlos-Helfer automatisch starten</translation>
    </message>
    <message>
        <source>Limit to 200 Caches</source>
        <translation>Auf 200 Caches begrenzen</translation>
    </message>
    <message>
        <source>Strip GC from GC Code</source>
        <translation>GC vom GC-Code entfernen</translation>
    </message>
    <message>
        <source>GC Code</source>
        <translation>GC-Code</translation>
    </message>
    <message>
        <source>Long Name</source>
        <translation>Langer Name</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Template:</source>
        <translation>Vorlage:</translation>
    </message>
    <message>
        <source>When checked, hotsync manager will load for Stowbook , Address Book for iPod Contacts, and Safari for HTML.</source>
        <translation>Wenn angekreuzt, startet der HotSync Manager für Stowbook, das Adressbuch für iPod-Kontakte und der Browser für HTML.</translation>
    </message>
    <message>
        <source>An option to limit the export size.  For more control over export, use a Smart Cachelist.</source>
        <translation>Begrenzt den Umfang des Exports.  Mehr Kontrolle bietet eine intelligente Liste.</translation>
    </message>
    <message>
        <source>Removes the first two letters of the cache name, if they start with &quot;GC&quot;.</source>
        <translation>Entfernt die ersten beiden Buchstaben des Cache-Namens, wenn er mit „GC“ beginnt.</translation>
    </message>
    <message>
        <source>By Default, Trovella exports the &quot;GCxxxx&quot; name as the cache&apos;s name.  Use the &quot;Long Name&quot; option to give caches a full text name.</source>
        <translation>Standardmäßig exportiert Trovella den Namen „GCxxxx“ als Namen des Caches.  Mit „Langer Name“ erhalten die Caches ihren vollen Namen.</translation>
    </message>
    <message>
        <source>A zip of GPX files with an index, for Garmins that read GGZ files (copy it into Garmin/GGZ on the unit).</source>
        <translation>Ein ZIP aus GPX-Dateien mit Index, für Garmins, die GGZ-Dateien lesen (auf dem Gerät nach Garmin/GGZ kopieren).</translation>
    </message>
    <message>
        <source>Trovella supports templates when exporting certain files.  These templates can be customized for your personal use.</source>
        <translation>Trovella verwendet beim Export mancher Dateien Vorlagen.  Diese Vorlagen lassen sich für den eigenen Gebrauch anpassen.</translation>
    </message>
    <message>
        <source>None Loaded!</source>
        <translation>Keine geladen!</translation>
    </message>
</context>
<context>
    <name>GPSrImport</name>
    <message>
        <source>Get Data From GPS</source>
        <translation>Daten vom GPS holen</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Verbindung</translation>
    </message>
    <message>
        <source>Serial Port</source>
        <translation>Serieller Port</translation>
    </message>
    <message>
        <source>USB</source>
        <translation>USB</translation>
    </message>
    <message>
        <source>Protocol</source>
        <translation>Protokoll</translation>
    </message>
    <message>
        <source>Garmin</source>
        <translation>Garmin</translation>
    </message>
    <message>
        <source>GPX</source>
        <translation>GPX</translation>
    </message>
    <message>
        <source>Only select this if you have a StreetPilot and Garmin does not work</source>
        <translation>Nur wählen, wenn Sie einen StreetPilot haben und Garmin nicht funktioniert</translation>
    </message>
    <message>
        <source>Magellan</source>
        <translation>Magellan</translation>
    </message>
</context>
<context>
    <name>GarminManager</name>
    <message>
        <source>Eject the drive before you disconnect the Garmin.</source>
        <translation>Das Laufwerk auswerfen, bevor das Garmin getrennt wird.</translation>
    </message>
    <message>
        <source>Sending %1</source>
        <translation>Sende %1</translation>
    </message>
    <message>
        <source>Caches</source>
        <translation>Caches</translation>
    </message>
    <message>
        <source>A file is being written. Wait until it is written, or cancel it, before you start another. Nothing was sent.</source>
        <translation>Eine Datei wird gerade geschrieben. Warten, bis sie geschrieben ist, oder sie abbrechen, bevor ein weiterer Vorgang beginnt. Es wurde nichts gesendet.</translation>
    </message>
    <message>
        <source>The caches were not sent: gpsbabel wrote them into a file named &quot;usb:&quot; instead of to a GPS receiver.</source>
        <translation>Die Caches wurden nicht gesendet: gpsbabel hat sie in eine Datei namens „usb:“ geschrieben statt auf ein GPS-Gerät.</translation>
    </message>
    <message>
        <source>The GPX protocol cannot reach a receiver on this system; choose Garmin.</source>
        <translation>Mit dem GPX-Protokoll ist auf diesem System kein Gerät erreichbar; Garmin wählen.</translation>
    </message>
</context>
<context>
    <name>ImportManager</name>
    <message>
        <source>Transfer Failed</source>
        <translation>Übertragung fehlgeschlagen</translation>
    </message>
    <message>
        <source>No GPS protocol is chosen (with Magellan, also choose USB or a serial port).</source>
        <translation>Kein GPS-Protokoll gewählt (bei Magellan auch USB oder einen seriellen Port wählen).</translation>
    </message>
    <message>
        <source>The temporary folder could not be made.</source>
        <translation>Der temporäre Ordner konnte nicht angelegt werden.</translation>
    </message>
    <message>
        <source>gpsbabel finished, but wrote no waypoints file.</source>
        <translation>gpsbabel ist fertig, hat aber keine Wegpunktdatei geschrieben.</translation>
    </message>
</context>
<context>
    <name>LibraryFlows</name>
    <message>
        <source>Back up the library to:</source>
        <translation>Die Bibliothek sichern nach:</translation>
    </message>
    <message>
        <source>Back Up Library</source>
        <translation>Bibliothek sichern</translation>
    </message>
    <message>
        <source>Import Finds Of</source>
        <translation>Funde importieren von</translation>
    </message>
    <message>
        <source>Whose My Finds file is it? (a name of up to 60 characters, no comma)</source>
        <translation>Wessen My-Finds-Datei ist es? (ein Name mit bis zu 60 Zeichen, ohne Komma)</translation>
    </message>
    <message>
        <source>The My Finds file of %1:</source>
        <translation>Die My-Finds-Datei von %1:</translation>
    </message>
    <message>
        <source>My Finds (*.gpx *.zip);;All files (*)</source>
        <translation>My Finds (*.gpx *.zip);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Import Finds Of %1</source>
        <translation>Funde importieren von %1</translation>
    </message>
    <message>
        <source>Backing Up %1</source>
        <translation>Sichere %1</translation>
    </message>
</context>
<context>
    <name>MagellanManager</name>
    <message>
        <source>Did not find an eXplorist Device.  Please connect before proceeding.</source>
        <translation>Kein eXplorist-Gerät gefunden.  Bitte vor dem Fortfahren anschließen.</translation>
    </message>
    <message>
        <source>File already exists, overwrite it?</source>
        <translation>Die Datei gibt es schon. Überschreiben?</translation>
    </message>
    <message>
        <source>The caches were not sent to the eXplorist.</source>
        <translation>Die Caches wurden nicht an den eXplorist gesendet.</translation>
    </message>
    <message>
        <source> Sends to Magellan receivers on a serial port still work.</source>
        <translation> Senden an Magellan-Geräte über einen seriellen Port funktioniert weiterhin.</translation>
    </message>
    <message>
        <source>Used Command</source>
        <translation>Verwendeter Befehl</translation>
    </message>
    <message>
        <source>The caches were not sent to the eXplorist: the file could not be written.</source>
        <translation>Die Caches wurden nicht an den eXplorist gesendet: Die Datei konnte nicht geschrieben werden.</translation>
    </message>
</context>
<context>
    <name>MagellanStampEntry</name>
    <message>
        <source>Enter eXplorist File Name</source>
        <translation>eXplorist-Dateinamen eingeben</translation>
    </message>
    <message>
        <source>Enter a file name which will show up in your eXplorist</source>
        <translation>Einen Dateinamen eingeben, der im eXplorist erscheint</translation>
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
    <name>PeopleChooser</name>
    <message>
        <source>Found by</source>
        <translation>Gefunden von</translation>
    </message>
    <message>
        <source>The library keeps nobody&apos;s finds yet: File &gt; Import Finds Of... keeps them.</source>
        <translation>Die Bibliothek führt noch keine fremden Funde: Datei &gt; Funde importieren von... übernimmt sie.</translation>
    </message>
    <message>
        <source>The people whose finds the library keeps:</source>
        <translation>Die Menschen, deren Funde die Bibliothek führt:</translation>
    </message>
</context>
<context>
    <name>Printing</name>
    <message>
        <source>Templates Not Loaded.</source>
        <translation>Vorlagen nicht geladen.</translation>
    </message>
    <message>
        <source>Missing in </source>
        <translation>Es fehlt in </translation>
    </message>
    <message>
        <source>No page was written.</source>
        <translation>Es wurde keine Seite geschrieben.</translation>
    </message>
    <message>
        <source>error: </source>
        <translation>Fehler: </translation>
    </message>
    <message>
        <source>The HTML page could not be written:</source>
        <translation>Die HTML-Seite konnte nicht geschrieben werden:</translation>
    </message>
</context>
<context>
    <name>SheetWork</name>
    <message>
        <source>Please Wait</source>
        <translation>Bitte warten</translation>
    </message>
</context>
<context>
    <name>SmartCacheListWindow</name>
    <message>
        <source>Smart Cachelist</source>
        <translation>Intelligente Liste</translation>
    </message>
    <message>
        <source>Match</source>
        <translation>Erfüllt</translation>
    </message>
    <message>
        <source>All</source>
        <translation>alle</translation>
    </message>
    <message>
        <source>Any</source>
        <translation>eine</translation>
    </message>
    <message>
        <source>of the following criteria:</source>
        <translation>der folgenden Bedingungen:</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Choose...</source>
        <translation>Wählen...</translation>
    </message>
    <message>
        <source>Add A New CacheList</source>
        <translation>Neue Bedingung hinzufügen</translation>
    </message>
    <message>
        <source>Deletes the Selected CacheList
 (but not the caches)</source>
        <translation>Entfernt die letzte Bedingung
 (nicht die Caches)</translation>
    </message>
    <message>
        <source>Limit to</source>
        <translation>Begrenzen auf</translation>
    </message>
    <message>
        <source>caches</source>
        <translation>Caches</translation>
    </message>
    <message>
        <source>Live Updating</source>
        <translation>Laufend aktualisieren</translation>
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
        <source>YYYY-MM-DD</source>
        <translation>JJJJ-MM-TT</translation>
    </message>
    <message>
        <source>days</source>
        <translation>Tage</translation>
    </message>
    <message>
        <source>points</source>
        <translation>Punkte</translation>
    </message>
    <message>
        <source>none chosen</source>
        <translation>keine gewählt</translation>
    </message>
    <message>
        <source>GC code</source>
        <translation>GC-Code</translation>
    </message>
    <message>
        <source>less than</source>
        <translation>weniger als</translation>
    </message>
    <message>
        <source>within</source>
        <translation>innerhalb</translation>
    </message>
    <message>
        <source>Unable to load SmartPlaylist, it is corrupted.</source>
        <translation>Die intelligente Liste kann nicht geladen werden, sie ist beschädigt.</translation>
    </message>
    <message>
        <source>Type the day as YYYY-MM-DD, as in 2021-03-01.</source>
        <translation>Den Tag als JJJJ-MM-TT eingeben, z. B. 2021-03-01.</translation>
    </message>
    <message>
        <source>Type the number of days, 1 or more.</source>
        <translation>Die Anzahl der Tage eingeben, 1 oder mehr.</translation>
    </message>
    <message>
        <source>Type the number of favourite points, 0 or more.</source>
        <translation>Die Anzahl der Favoritenpunkte eingeben, 0 oder mehr.</translation>
    </message>
    <message>
        <source>Choose at least one attribute.</source>
        <translation>Mindestens ein Attribut wählen.</translation>
    </message>
    <message>
        <source>Type the code of the cache to measure from.</source>
        <translation>Den Code des Caches eingeben, von dem aus gemessen wird.</translation>
    </message>
    <message>
        <source>The file of the %1 is still being read.</source>
        <translation>Die Datei für %1 wird noch gelesen.</translation>
    </message>
    <message>
        <source>polygon</source>
        <translation>das Polygon</translation>
    </message>
    <message>
        <source>route</source>
        <translation>die Route</translation>
    </message>
    <message>
        <source>Choose the file of the %1 (GPX or KML).</source>
        <translation>Die Datei für %1 wählen (GPX oder KML).</translation>
    </message>
    <message>
        <source>Choose the polygon&apos;s file</source>
        <translation>Datei des Polygons wählen</translation>
    </message>
    <message>
        <source>Choose the route&apos;s file</source>
        <translation>Datei der Route wählen</translation>
    </message>
    <message>
        <source>GPX or KML (*.gpx *.kml);;All files (*)</source>
        <translation>GPX oder KML (*.gpx *.kml);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Reading &quot;%1&quot;...</source>
        <translation>Lese „%1“...</translation>
    </message>
    <message>
        <source>User column: %1</source>
        <translation>Benutzerspalte: %1</translation>
    </message>
    <message>
        <source>Choose at least one person.</source>
        <translation>Wähle mindestens einen Menschen.</translation>
    </message>
</context>
<context>
    <name>SmartListNameDialog</name>
    <message>
        <source>New Smart Cachelist</source>
        <translation>Neue intelligente Liste</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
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
    <name>SmartListTerms</name>
    <message>
        <source>GC Code</source>
        <translation>GC-Code</translation>
    </message>
    <message>
        <source>Country</source>
        <translation>Land</translation>
    </message>
    <message>
        <source>Difficulty</source>
        <translation>Schwierigkeit</translation>
    </message>
    <message>
        <source>Hint</source>
        <translation>Hinweis</translation>
    </message>
    <message>
        <source>Long Description</source>
        <translation>Lange Beschreibung</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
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
        <source>Short Description</source>
        <translation>Kurzbeschreibung</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Region</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Terrain</source>
        <translation>Gelände</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>Not in Last Refresh</source>
        <translation>Nicht in letzter Aktualisierung</translation>
    </message>
    <message>
        <source>Distance from Home</source>
        <translation>Entfernung von Zuhause</translation>
    </message>
    <message>
        <source>Distance from a point</source>
        <translation>Entfernung von einem Punkt</translation>
    </message>
    <message>
        <source>Distance from a cache</source>
        <translation>Entfernung von einem Cache</translation>
    </message>
    <message>
        <source>Inside the polygon</source>
        <translation>Innerhalb des Polygons</translation>
    </message>
    <message>
        <source>Along the route</source>
        <translation>Entlang der Route</translation>
    </message>
    <message>
        <source>Attributes</source>
        <translation>Attribute</translation>
    </message>
    <message>
        <source>Placed</source>
        <translation>Versteckt</translation>
    </message>
    <message>
        <source>Last Found by anyone</source>
        <translation>Zuletzt gefunden (von allen)</translation>
    </message>
    <message>
        <source>Found by me</source>
        <translation>Von mir gefunden</translation>
    </message>
    <message>
        <source>Last Log</source>
        <translation>Letztes Log</translation>
    </message>
    <message>
        <source>DNF by me</source>
        <translation>DNF von mir</translation>
    </message>
    <message>
        <source>Corrected coordinates</source>
        <translation>Korrigierte Koordinaten</translation>
    </message>
    <message>
        <source>Personal note</source>
        <translation>Persönliche Notiz</translation>
    </message>
    <message>
        <source>User waypoints</source>
        <translation>Eigene Wegpunkte</translation>
    </message>
    <message>
        <source>Trackables</source>
        <translation>Trackables</translation>
    </message>
    <message>
        <source>Favourite points</source>
        <translation>Favoritenpunkte</translation>
    </message>
    <message>
        <source>Owner is me</source>
        <translation>Owner bin ich</translation>
    </message>
    <message>
        <source>is</source>
        <translation>ist</translation>
    </message>
    <message>
        <source>is not</source>
        <translation>ist nicht</translation>
    </message>
    <message>
        <source>contains</source>
        <translation>enthält</translation>
    </message>
    <message>
        <source>does not contain</source>
        <translation>enthält nicht</translation>
    </message>
    <message>
        <source>is greater than</source>
        <translation>ist größer als</translation>
    </message>
    <message>
        <source>is less than</source>
        <translation>ist kleiner als</translation>
    </message>
    <message>
        <source>of the file</source>
        <translation>aus der Datei</translation>
    </message>
    <message>
        <source>within</source>
        <translation>innerhalb</translation>
    </message>
    <message>
        <source>has all of</source>
        <translation>hat alle von</translation>
    </message>
    <message>
        <source>has none of</source>
        <translation>hat keines von</translation>
    </message>
    <message>
        <source>has any of</source>
        <translation>hat eines von</translation>
    </message>
    <message>
        <source>before</source>
        <translation>vor</translation>
    </message>
    <message>
        <source>after</source>
        <translation>nach</translation>
    </message>
    <message>
        <source>within the last</source>
        <translation>in den letzten</translation>
    </message>
    <message>
        <source>never</source>
        <translation>nie</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>ja</translation>
    </message>
    <message>
        <source>no</source>
        <translation>nein</translation>
    </message>
    <message>
        <source>at least</source>
        <translation>mindestens</translation>
    </message>
    <message>
        <source>is empty</source>
        <translation>ist leer</translation>
    </message>
    <message>
        <source>Found by</source>
        <translation>Gefunden von</translation>
    </message>
    <message>
        <source>none of</source>
        <translation>keinem von</translation>
    </message>
    <message>
        <source>any of</source>
        <translation>einem von</translation>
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
        <source>County</source>
        <translation>Landkreis</translation>
    </message>
    <message>
        <source>Colour</source>
        <translation>Farbe</translation>
    </message>
    <message>
        <source>User flag</source>
        <translation>Benutzermarkierung</translation>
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
        <source>Locked</source>
        <translation>Gesperrt</translation>
    </message>
    <message>
        <source>User sort</source>
        <translation>Benutzersortierung</translation>
    </message>
</context>
<context>
    <name>frmCopyToLibrary</name>
    <message>
        <source>Copy to Library</source>
        <translation>In Bibliothek kopieren</translation>
    </message>
    <message>
        <source>Copy the selected caches to:</source>
        <translation>Die gewählten Caches kopieren nach:</translation>
    </message>
    <message>
        <source>Other File...</source>
        <translation>Andere Datei...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Choose the library to copy the caches to.</source>
        <translation>Die Bibliothek wählen, in die die Caches kopiert werden.</translation>
    </message>
    <message>
        <source>Trovella Libraries (*.rsd);;All Files (*)</source>
        <translation>Trovella-Bibliotheken (*.rsd);;Alle Dateien (*)</translation>
    </message>
</context>
<context>
    <name>frmSelectDB</name>
    <message>
        <source>An import is running. Databases can be chosen, renamed or deleted once it has ended.</source>
        <translation>Ein Import läuft. Datenbanken können gewählt, umbenannt oder gelöscht werden, sobald er beendet ist.</translation>
    </message>
    <message>
        <source>Select Database</source>
        <translation>Datenbank wählen</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Database</source>
        <translation>Datenbank</translation>
    </message>
    <message>
        <source>Active</source>
        <translation>Aktiv</translation>
    </message>
    <message>
        <source>Ask at Startup</source>
        <translation>Beim Start fragen</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>Wählen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Deletes a Database</source>
        <translation>Löscht eine Datenbank</translation>
    </message>
    <message>
        <source>Create a new database</source>
        <translation>Eine neue Datenbank anlegen</translation>
    </message>
    <message>
        <source>Opens at start-up: &quot;%1&quot;</source>
        <translation>Öffnet beim Start: „%1“</translation>
    </message>
    <message>
        <source>Serious error:  #S21</source>
        <translation>Schwerer Fehler:  #S21</translation>
    </message>
    <message>
        <source>&quot;%1&quot; can not be used as a database name. A name must not be empty, be at most 50 characters long and hold none of &apos; . : /</source>
        <translation>„%1“ kann nicht als Datenbankname verwendet werden. Ein Name darf nicht leer sein, höchstens 50 Zeichen lang sein und keines von &apos; . : / enthalten</translation>
    </message>
    <message>
        <source>File already seems to exist.</source>
        <translation>Die Datei scheint schon zu existieren.</translation>
    </message>
    <message>
        <source>Database creation file.</source>
        <translation>Die Datenbank konnte nicht angelegt werden.</translation>
    </message>
    <message>
        <source>Name Change Failed.
There already is a database named &quot;%1&quot;.</source>
        <translation>Umbenennen fehlgeschlagen.
Es gibt schon eine Datenbank namens „%1“.</translation>
    </message>
    <message>
        <source>Name Change Failed.
</source>
        <translation>Umbenennen fehlgeschlagen.
</translation>
    </message>
    <message>
        <source>Name Change Failed.</source>
        <translation>Umbenennen fehlgeschlagen.</translation>
    </message>
    <message>
        <source>Unable to locate library file.</source>
        <translation>Die Bibliotheksdatei wurde nicht gefunden.</translation>
    </message>
    <message>
        <source>The open database can not be deleted. Select another database first.</source>
        <translation>Die geöffnete Datenbank kann nicht gelöscht werden. Zuerst eine andere Datenbank wählen.</translation>
    </message>
    <message>
        <source>Delete can not be undone.</source>
        <translation>Löschen kann nicht rückgängig gemacht werden.</translation>
    </message>
    <message>
        <source>Unable to delete the library file.</source>
        <translation>Die Bibliotheksdatei konnte nicht gelöscht werden.</translation>
    </message>
    <message>
        <source>No Database has been selected.</source>
        <translation>Es wurde keine Datenbank gewählt.</translation>
    </message>
</context>
<context>
    <name>frmSelectPlaylist</name>
    <message>
        <source>Select Playlist</source>
        <translation>Liste wählen</translation>
    </message>
    <message>
        <source>Select List:</source>
        <translation>Liste wählen:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Select a Playlist before continuing</source>
        <translation>Vor dem Fortfahren eine Liste wählen</translation>
    </message>
</context>
<context>
    <name>frmWhatChanged</name>
    <message>
        <source>What Changed</source>
        <translation>Was sich geändert hat</translation>
    </message>
    <message>
        <source>Cache</source>
        <translation>Cache</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>Änderung</translation>
    </message>
    <message>
        <source>Select in List</source>
        <translation>In Liste auswählen</translation>
    </message>
    <message>
        <source>Make List</source>
        <translation>Liste anlegen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>What changed in %1 (%2): %3 %4</source>
        <translation>Änderungen durch %1 (%2): %3 %4</translation>
    </message>
    <message>
        <source>cache</source>
        <translation>Cache</translation>
    </message>
    <message>
        <source>caches</source>
        <translation>Caches</translation>
    </message>
    <message>
        <source>%1 selected in the list.</source>
        <translation>%1 in der Liste ausgewählt.</translation>
    </message>
    <message>
        <source>%1 of %2 selected: the others are not in the list shown.</source>
        <translation>%1 von %2 ausgewählt: Die anderen sind nicht in der gezeigten Liste.</translation>
    </message>
    <message>
        <source>The list &quot;%1&quot; holds the %2 %3.</source>
        <translation>Die Liste „%1“ enthält die %2 %3.</translation>
    </message>
</context>
</TS>

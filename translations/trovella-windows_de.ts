<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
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
</context>
</TS>

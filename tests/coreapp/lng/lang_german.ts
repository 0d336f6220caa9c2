<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>QObject</name>
    <message>
        <source>Setting</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Radio</source>
        <translation>Rundfunk</translation>
    </message>
</context>
<context>
    <name>ZovHub</name>
    <message>
        <source>Front Camera</source>
        <translation>Frontkamera</translation>
    </message>
    <message>
        <source>Right Camera</source>
        <translation>Rechte Kamera</translation>
    </message>
</context>
</TS>

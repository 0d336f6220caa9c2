<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>QObject</name>
    <message>
        <source>Setting</source>
        <translation>Einstellungen</translation>
    </message>
</context>
<context>
    <name>SettingWindow</name>
    <message>
        <source>Language</source>
        <translation>Sprache</translation>
    </message>
    <message>
        <source>SysInfo</source>
        <translation>Systeminfo</translation>
    </message>
</context>
<context>
    <name>SetSysInfoPanel</name>
    <message>
        <source>Software :</source>
        <translation>Software:</translation>
    </message>
    <message>
        <source>Factory reset</source>
        <translation>Werkseinstellungen</translation>
    </message>
</context>
</TS>

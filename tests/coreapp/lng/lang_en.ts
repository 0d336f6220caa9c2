<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>QObject</name>
    <message>
        <source>Setting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Radio</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ZovHub</name>
    <message>
        <source>Front Camera</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Right Camera</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>

<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>QObject</name>
    <message>
        <source>Setting</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Radio</source>
        <translation>收音机</translation>
    </message>
</context>
<context>
    <name>ZovHub</name>
    <message>
        <source>Front Camera</source>
        <translation>前摄像头</translation>
    </message>
    <message>
        <source>Right Camera</source>
        <translation>右摄像头</translation>
    </message>
</context>
</TS>

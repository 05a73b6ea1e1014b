<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>CommandLine</name>
    <message numerus="yes">
        <source>Frame %1 is out of range: the file has %n frame(s).</source>
        <translation>
            <numerusform>Frame %1 is out of range: the file has %n frame.</numerusform>
            <numerusform>Frame %1 is out of range: the file has %n frames.</numerusform>
        </translation>
    </message>
</context>
</TS>

<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>AnalysisController</name>
    <message>
        <source>Analysis</source>
        <translation>Analyse</translation>
    </message>
    <message>
        <source>Show &amp;Analysis</source>
        <translation>&amp;Analyse zeigen</translation>
    </message>
    <message>
        <source>Ctrl+Shift+A</source>
        <translation>Ctrl+Shift+A</translation>
    </message>
</context>
<context>
    <name>AnalysisWindow</name>
    <message>
        <source>Static beam</source>
        <translation>Stehender Strahl</translation>
    </message>
    <message>
        <source>Flicker below 25 Hz</source>
        <translation>Flimmern unter 25 Hz</translation>
    </message>
    <message>
        <source>Jump over half the field</source>
        <translation>Sprung über das halbe Feld</translation>
    </message>
    <message>
        <source>Lit points without colour</source>
        <translation>Sichtbare Punkte ohne Farbe</translation>
    </message>
    <message>
        <source>Frame</source>
        <translation>Frame</translation>
    </message>
    <message>
        <source>Points</source>
        <translation>Punkte</translation>
    </message>
    <message>
        <source>Lit</source>
        <translation>Sichtbar</translation>
    </message>
    <message>
        <source>Blanked</source>
        <translation>Dunkelgetastet</translation>
    </message>
    <message>
        <source>Lit black</source>
        <translation>Sichtbar schwarz</translation>
    </message>
    <message>
        <source>Min X</source>
        <translation>Min. X</translation>
    </message>
    <message>
        <source>Max X</source>
        <translation>Max. X</translation>
    </message>
    <message>
        <source>Min Y</source>
        <translation>Min. Y</translation>
    </message>
    <message>
        <source>Max Y</source>
        <translation>Max. Y</translation>
    </message>
    <message>
        <source>Min Z</source>
        <translation>Min. Z</translation>
    </message>
    <message>
        <source>Max Z</source>
        <translation>Max. Z</translation>
    </message>
    <message>
        <source>Lit path</source>
        <translation>Sichtbarer Weg</translation>
    </message>
    <message>
        <source>Blanked path</source>
        <translation>Dunkelgetasteter Weg</translation>
    </message>
    <message>
        <source>Longest move</source>
        <translation>Längster Sprung</translation>
    </message>
    <message>
        <source>Longest dwell</source>
        <translation>Längstes Verweilen</translation>
    </message>
    <message>
        <source>Scan ms</source>
        <translation>Scan ms</translation>
    </message>
    <message>
        <source>Refresh Hz</source>
        <translation>Wiederholrate Hz</translation>
    </message>
    <message>
        <source>Warnings</source>
        <translation>Warnungen</translation>
    </message>
    <message>
        <source>Only frames with warnings</source>
        <translation>Nur Frames mit Warnungen</translation>
    </message>
</context>
<context>
    <name>AnimationEncoders</name>
    <message>
        <source>Video export is not available: %1</source>
        <translation>Der Videoexport ist nicht verfügbar: %1</translation>
    </message>
</context>
<context>
    <name>CheckDialog</name>
    <message>
        <source>Check File - %1</source>
        <translation>Datei prüfen - %1</translation>
    </message>
    <message>
        <source>No problems found.</source>
        <translation>Keine Probleme gefunden.</translation>
    </message>
    <message>
        <source>Offset</source>
        <translation>Offset</translation>
    </message>
    <message>
        <source>Kind</source>
        <translation>Art</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Text</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Viewer for laser-show frame files (ILDA, pictures, catalogs, animations).</source>
        <translation>Betrachter für Lasershow-Framedateien (ILDA, Bilder, Kataloge, Animationen).</translation>
    </message>
    <message>
        <source>Print the sections of &lt;file&gt; and exit.</source>
        <translation>Die Abschnitte von &lt;file&gt; ausgeben und beenden.</translation>
    </message>
    <message>
        <source>Print every point of every frame of &lt;file&gt; and exit.</source>
        <translation>Jeden Punkt jedes Frames von &lt;file&gt; ausgeben und beenden.</translation>
    </message>
    <message>
        <source>Print the scan figures and warnings of every frame of &lt;file&gt; and exit.</source>
        <translation>Die Scan-Kennzahlen und Warnungen jedes Frames von &lt;file&gt; ausgeben und beenden.</translation>
    </message>
    <message>
        <source>Draw one frame of &lt;file&gt; as the views show it into a PNG image and exit.</source>
        <translation>Einen Frame von &lt;file&gt; so, wie die Ansichten ihn zeigen, in ein PNG-Bild zeichnen und beenden.</translation>
    </message>
    <message>
        <source>The frame to render, from 1 (default 1).</source>
        <translation>Der zu zeichnende Frame, ab 1 (Vorgabe 1).</translation>
    </message>
    <message>
        <source>The view to render: front, side, top, perspective or all (default front).</source>
        <translation>Die zu zeichnende Ansicht: front, side, top, perspective oder all (Vorgabe front).</translation>
    </message>
    <message>
        <source>The image size in pixels (default 650x650).</source>
        <translation>Die Bildgröße in Pixeln (Vorgabe 650x650).</translation>
    </message>
    <message>
        <source>Render the blanked moves too.</source>
        <translation>Auch die dunkelgetasteten Wege zeichnen.</translation>
    </message>
    <message>
        <source>Render no dots on the points.</source>
        <translation>Keine Punktmarken auf die Punkte zeichnen.</translation>
    </message>
    <message>
        <source>Write the frames of &lt;file&gt; as one ILDA file (-o) and exit.</source>
        <translation>Die Frames von &lt;file&gt; als eine ILDA-Datei (-o) schreiben und beenden.</translation>
    </message>
    <message>
        <source>The ILDA format --convert writes: 0, 1, 4 or 5 (default 4 when any point has a z other than 0, else 5).</source>
        <translation>Das ILDA-Format, das --convert schreibt: 0, 1, 4 oder 5 (Vorgabe 4, wenn ein Punkt ein z ungleich 0 hat, sonst 5).</translation>
    </message>
    <message>
        <source>Check &lt;file&gt; against the ILDA standard and exit.</source>
        <translation>&lt;file&gt; gegen den ILDA-Standard prüfen und beenden.</translation>
    </message>
    <message>
        <source>The file to open.</source>
        <translation>Die zu öffnende Datei.</translation>
    </message>
    <message>
        <source>Use --stats alone, without --info, --dump or --render.</source>
        <translation>--stats allein verwenden, ohne --info, --dump oder --render.</translation>
    </message>
    <message>
        <source>No file given.</source>
        <translation>Keine Datei angegeben.</translation>
    </message>
    <message>
        <source>Invalid scan rate: %1 (use %2 to %3 points per second)</source>
        <translation>Ungültige Scanrate: %1 (%2 bis %3 Punkte pro Sekunde verwenden)</translation>
    </message>
    <message>
        <source>--scan-rate goes only with --stats.</source>
        <translation>--scan-rate gibt es nur zusammen mit --stats.</translation>
    </message>
    <message>
        <source>Use only one of --info, --dump and --render.</source>
        <translation>Nur eine der Optionen --info, --dump und --render verwenden.</translation>
    </message>
    <message>
        <source>Use only one of --info and --dump.
</source>
        <translation>Nur eine der Optionen --info und --dump verwenden.
</translation>
    </message>
    <message>
        <source>No file given.
</source>
        <translation>Keine Datei angegeben.
</translation>
    </message>
    <message>
        <source>Use only one of --info, --dump, --stats, --render, --convert and --check.</source>
        <translation>Nur eine der Optionen --info, --dump, --stats, --render, --convert und --check verwenden.</translation>
    </message>
    <message>
        <source>No output file given (-o OUT.ild).</source>
        <translation>Keine Ausgabedatei angegeben (-o OUT.ild).</translation>
    </message>
    <message>
        <source>Invalid format: %1 (use 0, 1, 4 or 5)</source>
        <translation>Ungültiges Format: %1 (0, 1, 4 oder 5 verwenden)</translation>
    </message>
    <message>
        <source>--format goes only with --convert.</source>
        <translation>--format gibt es nur zusammen mit --convert.</translation>
    </message>
    <message>
        <source>No output image given (-o OUT.png).</source>
        <translation>Kein Ausgabebild angegeben (-o OUT.png).</translation>
    </message>
    <message>
        <source>Invalid frame number: %1</source>
        <translation>Ungültige Frame-Nummer: %1</translation>
    </message>
    <message>
        <source>Unknown view: %1 (use front, side, top, perspective or all)</source>
        <translation>Unbekannte Ansicht: %1 (front, side, top, perspective oder all verwenden)</translation>
    </message>
    <message>
        <source>Invalid size: %1 (use WxH, each from 1 to %2)</source>
        <translation>Ungültige Größe: %1 (BxH verwenden, jeweils 1 bis %2)</translation>
    </message>
    <message>
        <source>--%1 goes only with --render.</source>
        <translation>--%1 gibt es nur zusammen mit --render.</translation>
    </message>
    <message>
        <source>Unknown view: %1</source>
        <translation>Unbekannte Ansicht: %1</translation>
    </message>
    <message numerus="yes">
        <source>Frame %1 is out of range: the file has %n frame(s).</source>
        <translation>
            <numerusform>Frame %1 liegt außerhalb des Bereichs: Die Datei hat %n Frame.</numerusform>
            <numerusform>Frame %1 liegt außerhalb des Bereichs: Die Datei hat %n Frames.</numerusform>
        </translation>
    </message>
    <message>
        <source>Cannot write the image %1.</source>
        <translation>Das Bild %1 kann nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>Write the thumbnail of &lt;file&gt; (its first frame with lit points, seen from the front) as a PNG image to &lt;image&gt; and exit; used as: --thumbnail -s &lt;size&gt; &lt;file&gt; &lt;image&gt;.</source>
        <translation>Das Vorschaubild von &lt;file&gt; (ihr erster Frame mit sichtbaren Punkten, von vorne gesehen) als PNG-Bild nach &lt;image&gt; schreiben und beenden; Aufruf: --thumbnail -s &lt;size&gt; &lt;file&gt; &lt;image&gt;.</translation>
    </message>
    <message>
        <source>The thumbnail's width and height in pixels (default 256).</source>
        <translation>Breite und Höhe des Vorschaubilds in Pixeln (Vorgabe 256).</translation>
    </message>
    <message>
        <source>Use --thumbnail without --info, --dump, --stats, --render, --convert and --check.</source>
        <translation>--thumbnail ohne --info, --dump, --stats, --render, --convert und --check verwenden.</translation>
    </message>
    <message>
        <source>--thumbnail needs a file and an output image: --thumbnail -s SIZE FILE OUT.png</source>
        <translation>--thumbnail braucht eine Datei und ein Ausgabebild: --thumbnail -s SIZE FILE OUT.png</translation>
    </message>
    <message>
        <source>Invalid thumbnail size: %1 (use 1 to %2)</source>
        <translation>Ungültige Vorschaugröße: %1 (1 bis %2 verwenden)</translation>
    </message>
    <message>
        <source>-s goes only with --thumbnail.</source>
        <translation>-s gibt es nur zusammen mit --thumbnail.</translation>
    </message>
    <message>
        <source>Render the lit segments as light (the beam look).</source>
        <translation>Die sichtbaren Strecken als Licht zeichnen (Strahldarstellung).</translation>
    </message>
    <message>
        <source>Use only one of --frame and --frames.</source>
        <translation>Nur eine der Optionen --frame und --frames verwenden.</translation>
    </message>
    <message>
        <source>Invalid frames: %1 (use all, A-B or N)</source>
        <translation>Ungültige Frames: %1 (all, A-B oder N verwenden)</translation>
    </message>
    <message>
        <source>--fps and --scan-rate go only with an animation (.gif, .mp4, .webm).</source>
        <translation>--fps und --scan-rate gibt es nur zusammen mit einer Animation (.gif, .mp4, .webm).</translation>
    </message>
    <message>
        <source>Invalid frame rate: %1 (use %2 to %3)</source>
        <translation>Ungültige Framerate: %1 (%2 bis %3 verwenden)</translation>
    </message>
    <message>
        <source>Invalid scan rate: %1 (use %2 to %3)</source>
        <translation>Ungültige Scanrate: %1 (%2 bis %3 verwenden)</translation>
    </message>
    <message>
        <source>Several frames need a number pattern in the output name (such as frame%04d.png) or an animation (.gif, .mp4, .webm): %1</source>
        <translation>Mehrere Frames brauchen ein Nummernmuster im Ausgabenamen (etwa frame%04d.png) oder eine Animation (.gif, .mp4, .webm): %1</translation>
    </message>
    <message>
        <source>The image --render writes (.png, .jpg or .jpeg; several frames: see --frames), or the file --convert writes.</source>
        <translation>Das Bild, das --render schreibt (.png, .jpg oder .jpeg; mehrere Frames: siehe --frames), oder die Datei, die --convert schreibt.</translation>
    </message>
    <message>
        <source>Export cancelled.</source>
        <translation>Export abgebrochen.</translation>
    </message>
    <message>
        <source>quorvane-thumbnailer needs a file and an output image: quorvane-thumbnailer -s SIZE FILE OUT.png</source>
        <translation>quorvane-thumbnailer braucht eine Datei und ein Ausgabebild: quorvane-thumbnailer -s SIZE FILE OUT.png</translation>
    </message>
    <message>
        <source>Use --%1 alone, without --%2.</source>
        <translation>--%1 allein verwenden, ohne --%2.</translation>
    </message>
    <message>
        <source>Use only one of --play and --dacs.</source>
        <translation>Nur eines von --play und --dacs verwenden.</translation>
    </message>
    <message>
        <source>--%1 goes only with --play.</source>
        <translation>--%1 gibt es nur zusammen mit --play.</translation>
    </message>
    <message>
        <source>--dacs takes no file.</source>
        <translation>--dacs nimmt keine Datei.</translation>
    </message>
    <message>
        <source>Invalid wait: %1 (use 0 to %2 milliseconds)</source>
        <translation>Ungültige Wartezeit: %1 (0 bis %2 Millisekunden verwenden)</translation>
    </message>
    <message>
        <source>--wait goes only with --dacs.</source>
        <translation>--wait gibt es nur zusammen mit --dacs.</translation>
    </message>
    <message>
        <source>--play takes one file: --play FILE --dac etherdream://HOST[:PORT]</source>
        <translation>--play nimmt eine Datei: --play DATEI --dac etherdream://HOST[:PORT]</translation>
    </message>
    <message>
        <source>No DAC given (--dac etherdream://HOST[:PORT], idn://HOST[:PORT][/SERVICE] or helios://NAME).</source>
        <translation>Kein DAC angegeben (--dac etherdream://HOST[:PORT], idn://HOST[:PORT][/SERVICE] oder helios://NAME).</translation>
    </message>
    <message>
        <source>Use only one of --once and --loop.</source>
        <translation>Nur eines von --once und --loop verwenden.</translation>
    </message>
    <message>
        <source>Invalid loop count: %1 (use 1 or more)</source>
        <translation>Ungültige Anzahl Durchläufe: %1 (1 oder mehr verwenden)</translation>
    </message>
    <message>
        <source>The scan rate --stats assumes, in points per second (default 30000); with --render, the rate that times an animation's frames; with --play, the rate the DAC scans at (1000 to 100000).</source>
        <translation>Die Scanrate, die --stats annimmt, in Punkten pro Sekunde (Vorgabe 30000); mit --render die Rate, nach der die Frames einer Animation dauern; mit --play die Rate, mit der der DAC scannt (1000 bis 100000).</translation>
    </message>
    <message>
        <source>How long --dacs listens, in milliseconds (default 1500).</source>
        <translation>Wie lange --dacs lauscht, in Millisekunden (Vorgabe 1500).</translation>
    </message>
    <message>
        <source>Let --play light the laser (also clears a DAC's emergency stop); without it every point goes out dark.</source>
        <translation>--play den Laser leuchten lassen (hebt auch den Not-Halt eines DACs auf); ohne diese Option geht jeder Punkt dunkel hinaus.</translation>
    </message>
    <message>
        <source>Play the frames once, then stop.</source>
        <translation>Die Frames einmal abspielen, dann anhalten.</translation>
    </message>
    <message>
        <source>Play the frames &lt;n&gt; times, then stop (default: until Ctrl+C).</source>
        <translation>Die Frames &lt;n&gt;-mal abspielen, dann anhalten (Vorgabe: bis Strg+C).</translation>
    </message>
    <message>
        <source>The frames to render or to play (--play): all, A-B or N. Several frames need an output name with one number pattern, %d or %0Nd for at least N digits with N from 1 to 9 (frame%04d.png; %% stands for %), or an animation (.gif, .mp4, .webm).</source>
        <translation>Die zu zeichnenden oder abzuspielenden (--play) Frames: all, A-B oder N. Mehrere Frames brauchen einen Ausgabenamen mit einem Nummernmuster, %d oder %0Nd für mindestens N Ziffern mit N von 1 bis 9 (frame%04d.png; %% steht für %), oder eine Animation (.gif, .mp4, .webm).</translation>
    </message>
    <message>
        <source>Frames per second of an animation or of --play, from 1 to 120 (default 30). A GIF shows at most 50 frames per second and passes over the others.</source>
        <translation>Frames pro Sekunde einer Animation oder von --play, 1 bis 120 (Vorgabe 30). Ein GIF zeigt höchstens 50 Frames pro Sekunde und übergeht die übrigen.</translation>
    </message>
    <message>
        <source>Cannot listen for DACs: %1</source>
        <translation>Kann nicht nach DACs lauschen: %1</translation>
    </message>
    <message>
        <source>The file has no frames to play.</source>
        <translation>Die Datei hat keine Frames zum Abspielen.</translation>
    </message>
    <message>
        <source>Play &lt;file&gt; on a laser DAC (--dac) without a window: dark unless --arm, until the end (--once, --loop) or Ctrl+C, ending with the stop command. The projector profile saved in the window for that DAC applies. Exit status 0 when played, 1 on a fault of the DAC, 2 on a usage error.</source>
        <translation>&lt;file&gt; ohne Fenster auf einem Laser-DAC (--dac) abspielen: dunkel ohne --arm, bis zum Ende (--once, --loop) oder Strg+C, zuletzt mit dem Stoppbefehl. Das im Fenster für diesen DAC gespeicherte Projektorprofil gilt. Rückgabewert 0 nach dem Abspielen, 1 bei einem Fehler des DACs, 2 bei falscher Verwendung.</translation>
    </message>
    <message>
        <source>The projector profile of this DAC caps the scan rate at %1 points per second.</source>
        <translation>Das Projektorprofil dieses DACs begrenzt die Scanrate auf %1 Punkte pro Sekunde.</translation>
    </message>
    <message>
        <source>List the laser DACs heard on the network and the Helios DACs plugged in by USB (protocol, address, name, maximum rate, buffer, state) and exit.</source>
        <translation>Die im Netz gehörten Laser-DACs und die per USB angeschlossenen Helios-DACs auflisten (Protokoll, Adresse, Name, Höchstrate, Puffer, Zustand) und beenden.</translation>
    </message>
    <message>
        <source>The DAC --play plays on: etherdream://HOST[:PORT], idn://HOST[:PORT][/SERVICE] or helios://NAME (a Helios USB DAC by the name --dacs lists; helios:// alone: the first one plugged in).</source>
        <translation>Der DAC, auf dem --play abspielt: etherdream://HOST[:PORT], idn://HOST[:PORT][/SERVICE] oder helios://NAME (ein Helios-USB-DAC unter dem Namen, den --dacs auflistet; helios:// allein: der erste angeschlossene).</translation>
    </message>
    <message>
        <source>Conversion cancelled.</source>
        <translation>Konvertierung abgebrochen.</translation>
    </message>
</context>
<context>
    <name>DacInfo</name>
    <message>
        <source>Invalid DAC address: %1 (use etherdream://HOST[:PORT] or idn://HOST[:PORT][/SERVICE])</source>
        <translation>Ungültige DAC-Adresse: %1 (etherdream://HOST[:PORT] oder idn://HOST[:PORT][/SERVICE] verwenden)</translation>
    </message>
    <message>
        <source>Invalid DAC address: %1 (use helios://NAME)</source>
        <translation>Ungültige DAC-Adresse: %1 (helios://NAME verwenden)</translation>
    </message>
    <message>
        <source>Unknown kind of DAC: %1 (use etherdream://HOST[:PORT], idn://HOST[:PORT][/SERVICE] or helios://NAME)</source>
        <translation>Unbekannte Art von DAC: %1 (etherdream://HOST[:PORT], idn://HOST[:PORT][/SERVICE] oder helios://NAME verwenden)</translation>
    </message>
</context>
<context>
    <name>DesktopController</name>
    <message>
        <source>Nex&amp;t File</source>
        <translation>&amp;Nächste Datei</translation>
    </message>
    <message>
        <source>Ctrl+PgDown</source>
        <translation>Ctrl+PgDown</translation>
    </message>
    <message>
        <source>Pre&amp;vious File</source>
        <translation>&amp;Vorherige Datei</translation>
    </message>
    <message>
        <source>Ctrl+PgUp</source>
        <translation>Ctrl+PgUp</translation>
    </message>
    <message>
        <source>File status</source>
        <translation>Dateistatus</translation>
    </message>
    <message>
        <source>%1 is gone; the views show it as last read.</source>
        <translation>%1 ist nicht mehr vorhanden; die Ansichten zeigen den zuletzt gelesenen Stand.</translation>
    </message>
    <message>
        <source>%1 could not be read again: %2 The views show it as last read.</source>
        <translation>%1 konnte nicht erneut gelesen werden: %2 Die Ansichten zeigen den zuletzt gelesenen Stand.</translation>
    </message>
</context>
<context>
    <name>EtherDreamSession</name>
    <message>
        <source>The DAC sent a reply the protocol does not allow.</source>
        <translation>Der DAC hat eine Antwort gesendet, die das Protokoll nicht erlaubt.</translation>
    </message>
    <message>
        <source>The DAC reports an emergency stop.</source>
        <translation>Der DAC meldet einen Not-Aus.</translation>
    </message>
    <message>
        <source>The DAC refused the command '%1'.</source>
        <translation>Der DAC hat den Befehl '%1' abgelehnt.</translation>
    </message>
    <message>
        <source>The DAC ran out of points (underflow).</source>
        <translation>Dem DAC sind die Punkte ausgegangen (Unterlauf).</translation>
    </message>
    <message>
        <source>The DAC stopped answering.</source>
        <translation>Der DAC antwortet nicht mehr.</translation>
    </message>
    <message>
        <source>The DAC refused points for a second: its buffer stays full.</source>
        <translation>Der DAC hat eine Sekunde lang Punkte abgelehnt: Sein Puffer bleibt voll.</translation>
    </message>
    <message>
        <source>The DAC reports %1 points in a buffer that holds %2.</source>
        <translation>Der DAC meldet %1 Punkte in einem Puffer, der %2 fasst.</translation>
    </message>
    <message>
        <source>The DAC reports a point rate it was not given: %1 per second.</source>
        <translation>Der DAC meldet eine Punktrate, die ihm nicht vorgegeben wurde: %1 pro Sekunde.</translation>
    </message>
</context>
<context>
    <name>Export</name>
    <message>
        <source>Cannot write '%1': %2</source>
        <translation>'%1' kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>No frames to write.</source>
        <translation>Keine Frames zum Schreiben.</translation>
    </message>
    <message>
        <source>Cannot write %1: unknown animation format.</source>
        <translation>%1 kann nicht geschrieben werden: unbekanntes Animationsformat.</translation>
    </message>
    <message>
        <source>Cannot write %1: the size does not suit a GIF.</source>
        <translation>%1 kann nicht geschrieben werden: Die Größe passt nicht für ein GIF.</translation>
    </message>
    <message>
        <source>the size does not suit a video.</source>
        <translation>die Größe passt nicht für ein Video.</translation>
    </message>
    <message>
        <source>the encoder %1 is missing.</source>
        <translation>der Encoder %1 fehlt.</translation>
    </message>
    <message>
        <source>the encoder %1 does not take its options.</source>
        <translation>der Encoder %1 nimmt seine Optionen nicht an.</translation>
    </message>
    <message>
        <source>Cannot write %1: use a name ending in .png, .jpg or .jpeg for an image, such a name with a number pattern (frame%04d.png) for a series of images, or a name ending in .gif, .mp4 or .webm for an animation.</source>
        <translation>%1 kann nicht geschrieben werden: Verwenden Sie einen Namen auf .png, .jpg oder .jpeg für ein Bild, einen solchen Namen mit Nummernmuster (frame%04d.png) für eine Bildserie oder einen Namen auf .gif, .mp4 oder .webm für eine Animation.</translation>
    </message>
    <message>
        <source>Cannot write %1: use one number pattern (%d or %04d), and %% for a literal %.</source>
        <translation>%1 kann nicht geschrieben werden: Verwenden Sie ein einziges Nummernmuster (%d oder %04d) und %% für ein wörtliches %.</translation>
    </message>
</context>
<context>
    <name>ExportController</name>
    <message>
        <source>&amp;Export Image...</source>
        <translation>Bild &amp;exportieren...</translation>
    </message>
    <message>
        <source>Export A&amp;nimation...</source>
        <translation>&amp;Animation exportieren...</translation>
    </message>
    <message>
        <source>&amp;Beam Look</source>
        <translation>Strahl&amp;darstellung</translation>
    </message>
    <message>
        <source>Quorvane</source>
        <translation>Quorvane</translation>
    </message>
    <message>
        <source>There are no frames to export.</source>
        <translation>Es gibt keine Frames zum Exportieren.</translation>
    </message>
    <message>
        <source>Exporting %1...</source>
        <translation>%1 wird exportiert...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Export Animation</source>
        <translation>Animation exportieren</translation>
    </message>
</context>
<context>
    <name>ExportDialog</name>
    <message>
        <source>Export Image</source>
        <translation>Bild exportieren</translation>
    </message>
    <message>
        <source>Export Animation</source>
        <translation>Animation exportieren</translation>
    </message>
    <message>
        <source>&amp;Browse...</source>
        <translation>&amp;Durchsuchen...</translation>
    </message>
    <message>
        <source>&amp;File:</source>
        <translation>Da&amp;tei:</translation>
    </message>
    <message>
        <source>to</source>
        <translation>bis</translation>
    </message>
    <message>
        <source>F&amp;rames:</source>
        <translation>F&amp;rames:</translation>
    </message>
    <message>
        <source>&amp;Window size (%1 x %2)</source>
        <translation>&amp;Fenstergröße (%1 x %2)</translation>
    </message>
    <message>
        <source>&amp;Custom:</source>
        <translation>&amp;Eigene:</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>Größe:</translation>
    </message>
    <message>
        <source> fps</source>
        <translation> fps</translation>
    </message>
    <message>
        <source>Frame r&amp;ate:</source>
        <translation>Framer&amp;ate:</translation>
    </message>
    <message>
        <source>Time frames by the &amp;scan rate:</source>
        <translation>Frames nach der &amp;Scanrate takten:</translation>
    </message>
    <message>
        <source> pps</source>
        <translation> pps</translation>
    </message>
    <message>
        <source>GIF Animation (*.gif);;MP4 Video (*.mp4);;WebM Video (*.webm);;PNG Images (*.png)</source>
        <translation>GIF-Animation (*.gif);;MP4-Video (*.mp4);;WebM-Video (*.webm);;PNG-Bilder (*.png)</translation>
    </message>
    <message>
        <source>PNG Image (*.png);;JPEG Image (*.jpg *.jpeg)</source>
        <translation>PNG-Bild (*.png);;JPEG-Bild (*.jpg *.jpeg)</translation>
    </message>
    <message>
        <source>Choose a file to write.</source>
        <translation>Eine Datei zum Schreiben wählen.</translation>
    </message>
    <message>
        <source>Use a name ending in .gif, .mp4 or .webm, or a PNG name with a number pattern such as frame%04d.png for one image per frame.</source>
        <translation>Einen Namen mit der Endung .gif, .mp4 oder .webm verwenden, oder einen PNG-Namen mit Nummernmuster wie frame%04d.png für ein Bild pro Frame.</translation>
    </message>
    <message>
        <source>Use a name ending in .png, .jpg or .jpeg.</source>
        <translation>Einen Namen mit der Endung .png, .jpg oder .jpeg verwenden.</translation>
    </message>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 existiert bereits.
Soll die Datei ersetzt werden?</translation>
    </message>
</context>
<context>
    <name>FileWriteController</name>
    <message>
        <source>ILDA Format 0, 3D Indexed Color (*.ild *.ilda)</source>
        <translation>ILDA-Format 0, 3D, indizierte Farbe (*.ild *.ilda)</translation>
    </message>
    <message>
        <source>ILDA Format 1, 2D Indexed Color (*.ild *.ilda)</source>
        <translation>ILDA-Format 1, 2D, indizierte Farbe (*.ild *.ilda)</translation>
    </message>
    <message>
        <source>ILDA Format 4, 3D True Color (*.ild *.ilda)</source>
        <translation>ILDA-Format 4, 3D, Echtfarben (*.ild *.ilda)</translation>
    </message>
    <message>
        <source>ILDA Format 5, 2D True Color (*.ild *.ilda)</source>
        <translation>ILDA-Format 5, 2D, Echtfarben (*.ild *.ilda)</translation>
    </message>
    <message>
        <source>Save &amp;As...</source>
        <translation>Speichern &amp;unter...</translation>
    </message>
    <message>
        <source>Ctrl+Shift+S</source>
        <translation>Ctrl+Shift+S</translation>
    </message>
    <message>
        <source>&amp;Check File...</source>
        <translation>Datei &amp;prüfen...</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>Speichern unter</translation>
    </message>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 existiert bereits.
Soll die Datei ersetzt werden?</translation>
    </message>
    <message>
        <source>ILDA format %1 cannot hold everything that was loaded:</source>
        <translation>ILDA-Format %1 kann nicht alles fassen, was geladen wurde:</translation>
    </message>
</context>
<context>
    <name>FrameFiguresLabel</name>
    <message>
        <source>Points: 0</source>
        <translation>Punkte: 0</translation>
    </message>
    <message>
        <source>Points: %1 · %2 ms · %3 Hz</source>
        <translation>Punkte: %1 · %2 ms · %3 Hz</translation>
    </message>
    <message>
        <source>Warnings</source>
        <translation>Warnungen</translation>
    </message>
</context>
<context>
    <name>Helios</name>
    <message>
        <source>The Helios DAC plays %1 to %2 points per second, not %3.</source>
        <translation>Der Helios-DAC spielt %1 bis %2 Punkte pro Sekunde, nicht %3.</translation>
    </message>
</context>
<context>
    <name>IdnSession</name>
    <message>
        <source>The IDN unit sent a reply the protocol does not allow.</source>
        <translation>Die IDN-Einheit hat eine Antwort gesendet, die das Protokoll nicht erlaubt.</translation>
    </message>
    <message>
        <source>The IDN unit reports a malfunction.</source>
        <translation>Die IDN-Einheit meldet eine Störung.</translation>
    </message>
    <message>
        <source>The IDN unit is offline.</source>
        <translation>Die IDN-Einheit ist nicht betriebsbereit.</translation>
    </message>
    <message>
        <source>The IDN unit excludes this computer.</source>
        <translation>Die IDN-Einheit schließt diesen Computer aus.</translation>
    </message>
    <message>
        <source>The IDN unit is occupied by another client.</source>
        <translation>Die IDN-Einheit ist von einem anderen Client belegt.</translation>
    </message>
    <message>
        <source>The IDN unit has no laser projector service %1.</source>
        <translation>Die IDN-Einheit hat keinen Laserprojektor-Dienst %1.</translation>
    </message>
    <message>
        <source>The IDN unit offers no laser projector.</source>
        <translation>Die IDN-Einheit bietet keinen Laserprojektor an.</translation>
    </message>
    <message>
        <source>The IDN unit refused the stream's data.</source>
        <translation>Die IDN-Einheit hat die Daten des Datenstroms abgelehnt.</translation>
    </message>
    <message>
        <source>The IDN unit reports an error (code 0x%1).</source>
        <translation>Die IDN-Einheit meldet einen Fehler (Code 0x%1).</translation>
    </message>
    <message>
        <source>The IDN unit stopped answering.</source>
        <translation>Die IDN-Einheit antwortet nicht mehr.</translation>
    </message>
</context>
<context>
    <name>IldaChecker</name>
    <message>
        <source>%1 has a byte outside printable Latin-1 (%2)</source>
        <translation>%1 hat ein Byte außerhalb des druckbaren Latin-1 (%2)</translation>
    </message>
    <message>
        <source>, on %1 points of this frame</source>
        <translation>, bei %1 Punkten dieses Frames</translation>
    </message>
    <message>
        <source>last-point bit (status bit 7) set on point %1 of %2, before the frame's last point</source>
        <translation>Letzter-Punkt-Bit (Statusbit 7) bei Punkt %1 von %2 gesetzt, vor dem letzten Punkt des Frames</translation>
    </message>
    <message>
        <source>status bits 0 to 5 are not zero (status %1)</source>
        <translation>Statusbits 0 bis 5 sind nicht null (Status %1)</translation>
    </message>
    <message>
        <source>colour index %1 is above 63 with no palette section for projector %2: default palettes of readers differ above 63</source>
        <translation>Farbindex %1 liegt über 63, ohne Palettenabschnitt für Projektor %2: Die Standardpaletten der Leseprogramme unterscheiden sich über 63</translation>
    </message>
    <message>
        <source>last-point bit (status bit 7) missing on the frame's last point</source>
        <translation>Letzter-Punkt-Bit (Statusbit 7) fehlt beim letzten Punkt des Frames</translation>
    </message>
    <message>
        <source>total frames %1 does not match the %2 frames of projector %3</source>
        <translation>Gesamtzahl der Frames %1 passt nicht zu den %2 Frames von Projektor %3</translation>
    </message>
    <message>
        <source> (%1 frames with a wrong total)</source>
        <translation> (%1 Frames mit falscher Gesamtzahl)</translation>
    </message>
    <message>
        <source>no "ILDA" signature where a section header must begin: the file is empty</source>
        <translation>keine „ILDA“-Signatur, wo ein Abschnittskopf beginnen muss: Die Datei ist leer</translation>
    </message>
    <message>
        <source>section header cut short: the file ends after %1 of its 32 bytes</source>
        <translation>Abschnittskopf abgeschnitten: Die Datei endet nach %1 seiner 32 Bytes</translation>
    </message>
    <message>
        <source>no "ILDA" signature where a section header must begin (found %1)</source>
        <translation>keine „ILDA“-Signatur, wo ein Abschnittskopf beginnen muss (gefunden: %1)</translation>
    </message>
    <message>
        <source>reserved bytes 4 to 6 of the header are not zero (%1): readers must not test them, but this program's own reader reads the format code as 32 bits over bytes 4 to 7 and will refuse the file</source>
        <translation>reservierte Bytes 4 bis 6 des Kopfes sind nicht null (%1): Leseprogramme dürfen sie nicht prüfen, aber der Leser dieses Programms liest den Formatcode als 32 Bit über die Bytes 4 bis 7 und wird die Datei ablehnen</translation>
    </message>
    <message>
        <source>reserved byte 31 of the header is not zero (%1): readers must not test it</source>
        <translation>reserviertes Byte 31 des Kopfes ist nicht null (%1): Leseprogramme dürfen es nicht prüfen</translation>
    </message>
    <message>
        <source>name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>company name</source>
        <translation>Firmenname</translation>
    </message>
    <message>
        <source>unknown format code %1: its records cannot be read or skipped</source>
        <translation>unbekannter Formatcode %1: Seine Datensätze können weder gelesen noch übersprungen werden</translation>
    </message>
    <message>
        <source>%1 bytes after the end-of-file section: readers stop at that section</source>
        <translation>%1 Bytes nach dem Dateiende-Abschnitt: Leseprogramme hören bei diesem Abschnitt auf</translation>
    </message>
    <message>
        <source>palette section with %1 colours: a palette holds 2 to 256</source>
        <translation>Palettenabschnitt mit %1 Farben: Eine Palette hat 2 bis 256</translation>
    </message>
    <message>
        <source>frame number %1 out of sequence: %2 expected after the previous frame of projector %3</source>
        <translation>Frame-Nummer %1 außer der Reihe: %2 erwartet nach dem vorigen Frame von Projektor %3</translation>
    </message>
    <message>
        <source>section cut short: its %1 records need %2 bytes after the header, the file ends after %3</source>
        <translation>Abschnitt abgeschnitten: Seine %1 Datensätze brauchen %2 Bytes nach dem Kopf, die Datei endet nach %3</translation>
    </message>
    <message>
        <source>Error reading file: %1</source>
        <translation>Fehler beim Lesen der Datei: %1</translation>
    </message>
    <message>
        <source>no end-of-file section (a header with 0 records) at the end of the file</source>
        <translation>kein Dateiende-Abschnitt (ein Kopf mit 0 Datensätzen) am Ende der Datei</translation>
    </message>
    <message>
        <source>Cannot open '%1': %2</source>
        <translation>'%1' kann nicht geöffnet werden: %2</translation>
    </message>
    <message>
        <source>error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>%1 errors, %2 warnings</source>
        <translation>%1 Fehler, %2 Warnungen</translation>
    </message>
    <message>
        <source>total frames %1 in a palette section: palettes have 0 there</source>
        <translation>Gesamtzahl der Frames %1 in einem Palettenabschnitt: Paletten haben dort 0</translation>
    </message>
</context>
<context>
    <name>IldaView</name>
    <message>
        <source>Front</source>
        <translation>Vorne</translation>
    </message>
    <message>
        <source>Side</source>
        <translation>Seite</translation>
    </message>
    <message>
        <source>Top</source>
        <translation>Oben</translation>
    </message>
    <message>
        <source>Perspective</source>
        <translation>Perspektive</translation>
    </message>
    <message>
        <source>All points blanked: Options &gt; Show Blanked Lines</source>
        <translation>Alle Punkte dunkelgetastet: Optionen &gt; Dunkelgetastete Linien zeigen</translation>
    </message>
</context>
<context>
    <name>IldaWriter</name>
    <message>
        <source>Cannot write the file: %1</source>
        <translation>Die Datei kann nicht geschrieben werden: %1</translation>
    </message>
    <message>
        <source>ILDA files cannot be written in format %1: use 0, 1, 4 or 5.</source>
        <translation>ILDA-Dateien können nicht im Format %1 geschrieben werden: 0, 1, 4 oder 5 verwenden.</translation>
    </message>
    <message>
        <source>An ILDA file holds at most %1 frames; this one has %2.</source>
        <translation>Eine ILDA-Datei fasst höchstens %1 Frames; diese hat %2.</translation>
    </message>
    <message>
        <source>z dropped: %1 points have a z other than 0, which format %2 (2D) cannot hold</source>
        <translation>z weggelassen: %1 Punkte haben ein z ungleich 0, das Format %2 (2D) nicht fassen kann</translation>
    </message>
    <message>
        <source>names cut: %1 names or company names were longer than 8 characters</source>
        <translation>Namen gekürzt: %1 Namen oder Firmennamen waren länger als 8 Zeichen</translation>
    </message>
    <message>
        <source>characters replaced: %1 names or company names had characters outside printable Latin-1, written as ?</source>
        <translation>Zeichen ersetzt: %1 Namen oder Firmennamen hatten Zeichen außerhalb des druckbaren Latin-1, als ? geschrieben</translation>
    </message>
    <message>
        <source>colours approximated: %1 points, whose %2 colours do not fit a palette of 256; each took the nearest of 256 colours chosen by median cut</source>
        <translation>Farben angenähert: %1 Punkte, deren %2 Farben nicht in eine Palette von 256 passen; jeder erhielt die nächste von 256 durch Median-Cut gewählten Farben</translation>
    </message>
    <message>
        <source>frames without points: %1, each written as one blanked black point at the origin</source>
        <translation>Frames ohne Punkte: %1, jeder als ein dunkelgetasteter schwarzer Punkt im Ursprung geschrieben</translation>
    </message>
    <message>
        <source>points beyond 32,768 in a frame, dropped when read: %1</source>
        <translation>Punkte über 32.768 in einem Frame, beim Lesen weggelassen: %1</translation>
    </message>
    <message>
        <source>projector numbers set to 0: %1 frames</source>
        <translation>Projektornummern auf 0 gesetzt: %1 Frames</translation>
    </message>
</context>
<context>
    <name>InfoWindow</name>
    <message>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Company</source>
        <translation>Firma</translation>
    </message>
    <message>
        <source>Records</source>
        <translation>Datensätze</translation>
    </message>
    <message>
        <source>Projector</source>
        <translation>Projektor</translation>
    </message>
</context>
<context>
    <name>LaserController</name>
    <message>
        <source>&amp;Devices...</source>
        <translation>&amp;Geräte...</translation>
    </message>
    <message>
        <source>&amp;Arm Output</source>
        <translation>&amp;Ausgabe scharf schalten</translation>
    </message>
    <message>
        <source>&amp;Projector Profile...</source>
        <translation>&amp;Projektorprofil...</translation>
    </message>
    <message>
        <source>&amp;Laser</source>
        <translation>&amp;Laser</translation>
    </message>
    <message>
        <source>Laser output</source>
        <translation>Laserausgabe</translation>
    </message>
    <message>
        <source>Stop Laser</source>
        <translation>Laser stoppen</translation>
    </message>
    <message>
        <source>Reconnect</source>
        <translation>Neu verbinden</translation>
    </message>
    <message>
        <source>&amp;Reconnect</source>
        <translation>&amp;Neu verbinden</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>The laser output on %1 stopped: %2</source>
        <translation>Die Laserausgabe auf %1 wurde beendet: %2</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>%1 · not connected</source>
        <translation>%1 · nicht verbunden</translation>
    </message>
    <message>
        <source>%1 · connecting</source>
        <translation>%1 · verbindet</translation>
    </message>
    <message>
        <source>%1 · %2</source>
        <translation>%1 · %2</translation>
    </message>
    <message>
        <source>fault</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>%1 kpps</source>
        <translation>%1 kpps</translation>
    </message>
    <message>
        <source>%1 %</source>
        <translation>%1 %</translation>
    </message>
    <message>
        <source>dark</source>
        <translation>dunkel</translation>
    </message>
    <message>
        <source>Static beam blanked</source>
        <translation>Stehender Strahl dunkelgetastet</translation>
    </message>
    <message>
        <source>armed</source>
        <translation>scharf</translation>
    </message>
    <message>
        <source>%1 · %2 · %3 · %4</source>
        <translation>%1 · %2 · %3 · %4</translation>
    </message>
    <message>
        <source>not connected</source>
        <translation>nicht verbunden</translation>
    </message>
    <message>
        <source>connecting</source>
        <translation>verbindet</translation>
    </message>
    <message>
        <source>%1 cannot be used: %2</source>
        <translation>%1 kann nicht verwendet werden: %2</translation>
    </message>
    <message>
        <source>DACs that announce themselves cannot be heard here (port %1 is taken); enter their address.</source>
        <translation>DACs, die sich selbst ankündigen, sind hier nicht zu hören (Port %1 ist belegt); geben Sie ihre Adresse ein.</translation>
    </message>
</context>
<context>
    <name>LaserDevicesDialog</name>
    <message>
        <source>Laser Devices</source>
        <translation>Lasergeräte</translation>
    </message>
    <message>
        <source>Protocol</source>
        <translation>Protokoll</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Adresse</translation>
    </message>
    <message>
        <source>Firmware</source>
        <translation>Firmware</translation>
    </message>
    <message>
        <source>Maximum Rate</source>
        <translation>Höchstrate</translation>
    </message>
    <message>
        <source>Buffer</source>
        <translation>Puffer</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Zustand</translation>
    </message>
    <message>
        <source>&amp;Address:</source>
        <translation>&amp;Adresse:</translation>
    </message>
    <message>
        <source>A&amp;dd</source>
        <translation>&amp;Hinzufügen</translation>
    </message>
    <message>
        <source>&amp;Use</source>
        <translation>&amp;Verwenden</translation>
    </message>
    <message>
        <source>&amp;Reconnect</source>
        <translation>&amp;Neu verbinden</translation>
    </message>
    <message>
        <source>&amp;Stop Using</source>
        <translation>Nicht &amp;mehr verwenden</translation>
    </message>
    <message>
        <source>Idle</source>
        <translation>Leerlauf</translation>
    </message>
    <message>
        <source>Prepared</source>
        <translation>Vorbereitet</translation>
    </message>
    <message>
        <source>Playing</source>
        <translation>Spielt</translation>
    </message>
    <message>
        <source>Warming up</source>
        <translation>Wärmt auf</translation>
    </message>
    <message>
        <source>Cooling down</source>
        <translation>Kühlt ab</translation>
    </message>
    <message>
        <source>Emergency stop</source>
        <translation>Not-Aus</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>Offline</translation>
    </message>
    <message>
        <source>Ether Dream</source>
        <translation>Ether Dream</translation>
    </message>
    <message>
        <source>%1 points/s</source>
        <translation>%1 Punkte/s</translation>
    </message>
    <message>
        <source>%1 points</source>
        <translation>%1 Punkte</translation>
    </message>
    <message>
        <source>In use: %1</source>
        <translation>In Gebrauch: %1</translation>
    </message>
    <message>
        <source>HOST[:PORT] or idn://HOST[:PORT][/SERVICE]</source>
        <translation>HOST[:PORT] oder idn://HOST[:PORT][/SERVICE]</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Bereit</translation>
    </message>
    <message>
        <source>Occupied</source>
        <translation>Belegt</translation>
    </message>
    <message>
        <source>Excluded</source>
        <translation>Ausgeschlossen</translation>
    </message>
    <message>
        <source>Malfunction</source>
        <translation>Störung</translation>
    </message>
    <message>
        <source>IDN</source>
        <translation>IDN</translation>
    </message>
    <message>
        <source>Helios (USB)</source>
        <translation>Helios (USB)</translation>
    </message>
    <message>
        <source>No access (in use, or the udev rule is missing)</source>
        <translation>Kein Zugriff (in Gebrauch, oder die udev-Regel fehlt)</translation>
    </message>
    <message>
        <source>USB: %1</source>
        <translation>USB: %1</translation>
    </message>
</context>
<context>
    <name>LaserOutput</name>
    <message>
        <source>Cannot reach the DAC at %1: %2</source>
        <translation>Der DAC unter %1 ist nicht erreichbar: %2</translation>
    </message>
    <message>
        <source>The DAC closed the connection.</source>
        <translation>Der DAC hat die Verbindung geschlossen.</translation>
    </message>
    <message>
        <source>The connection to the DAC failed: %1</source>
        <translation>Die Verbindung zum DAC ist fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>no answer</source>
        <translation>keine Antwort</translation>
    </message>
    <message>
        <source>nothing listens there</source>
        <translation>dort empfängt niemand</translation>
    </message>
    <message>
        <source>Unknown kind of DAC: %1</source>
        <translation>Unbekannte Art von DAC: %1</translation>
    </message>
    <message>
        <source>No Helios DAC is plugged in.</source>
        <translation>Kein Helios-DAC ist angeschlossen.</translation>
    </message>
    <message>
        <source>Cannot open the Helios DAC at USB %1: %2</source>
        <translation>Der Helios-DAC an USB %1 kann nicht geöffnet werden: %2</translation>
    </message>
    <message>
        <source>No Helios DAC named %1 could be opened (%2).</source>
        <translation>Kein Helios-DAC namens %1 konnte geöffnet werden (%2).</translation>
    </message>
    <message>
        <source>No Helios DAC named %1 is plugged in.</source>
        <translation>Kein Helios-DAC namens %1 ist angeschlossen.</translation>
    </message>
    <message>
        <source>the device took %1 of %2 bytes</source>
        <translation>das Gerät hat %1 von %2 Bytes angenommen</translation>
    </message>
    <message>
        <source>no Helios DAC is plugged in at USB %1</source>
        <translation>an USB %1 ist kein Helios-DAC angeschlossen</translation>
    </message>
    <message>
        <source>no permission to use the USB device (is the udev rule installed?)</source>
        <translation>keine Berechtigung für das USB-Gerät (ist die udev-Regel installiert?)</translation>
    </message>
    <message>
        <source>another program is using it</source>
        <translation>ein anderes Programm verwendet es</translation>
    </message>
    <message>
        <source>The Helios DAC was disconnected.</source>
        <translation>Der Helios-DAC wurde getrennt.</translation>
    </message>
    <message>
        <source>The Helios DAC stopped answering.</source>
        <translation>Der Helios-DAC antwortet nicht mehr.</translation>
    </message>
    <message>
        <source>The Helios DAC stopped taking frames.</source>
        <translation>Der Helios-DAC nimmt keine Frames mehr an.</translation>
    </message>
    <message>
        <source>The Helios DAC did not take the frame in time.</source>
        <translation>Der Helios-DAC hat den Frame nicht rechtzeitig angenommen.</translation>
    </message>
    <message>
        <source>Sending to the Helios DAC failed: %1</source>
        <translation>Das Senden an den Helios-DAC ist fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>The laser output runs at normal priority (the system allows no higher): on a busy machine the DAC may run dry.</source>
        <translation>Die Laserausgabe läuft mit normaler Priorität (das System erlaubt keine höhere): Auf einem ausgelasteten Rechner können dem DAC die Punkte ausgehen.</translation>
    </message>
    <message>
        <source>The program stopped responding; the laser output was darkened.</source>
        <translation>Das Programm reagierte nicht mehr; die Laserausgabe wurde dunkel geschaltet.</translation>
    </message>
</context>
<context>
    <name>LaserProfileDialog</name>
    <message>
        <source>Projector Profile - %1</source>
        <translation>Projektorprofil - %1</translation>
    </message>
    <message>
        <source> %</source>
        <translation> %</translation>
    </message>
    <message>
        <source>Flip &amp;X</source>
        <translation>&amp;X spiegeln</translation>
    </message>
    <message>
        <source>Flip &amp;Y</source>
        <translation>&amp;Y spiegeln</translation>
    </message>
    <message>
        <source>S&amp;wap X and Y</source>
        <translation>X und Y &amp;tauschen</translation>
    </message>
    <message>
        <source>Geometry</source>
        <translation>Geometrie</translation>
    </message>
    <message>
        <source>&amp;Size:</source>
        <translation>&amp;Größe:</translation>
    </message>
    <message>
        <source>Offset X:</source>
        <translation>Versatz X:</translation>
    </message>
    <message>
        <source>Offset Y:</source>
        <translation>Versatz Y:</translation>
    </message>
    <message>
        <source>Keystone</source>
        <translation>Trapezkorrektur</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>Y</source>
        <translation>Y</translation>
    </message>
    <message>
        <source>Bottom left:</source>
        <translation>Unten links:</translation>
    </message>
    <message>
        <source>Bottom right:</source>
        <translation>Unten rechts:</translation>
    </message>
    <message>
        <source>Top left:</source>
        <translation>Oben links:</translation>
    </message>
    <message>
        <source>Top right:</source>
        <translation>Oben rechts:</translation>
    </message>
    <message>
        <source>Colour</source>
        <translation>Farbe</translation>
    </message>
    <message>
        <source>Scale</source>
        <translation>Skalierung</translation>
    </message>
    <message>
        <source>Minimum lit level</source>
        <translation>Mindesthelligkeit</translation>
    </message>
    <message>
        <source>Red:</source>
        <translation>Rot:</translation>
    </message>
    <message>
        <source>Green:</source>
        <translation>Grün:</translation>
    </message>
    <message>
        <source>Blue:</source>
        <translation>Blau:</translation>
    </message>
    <message>
        <source> points</source>
        <translation> Punkte</translation>
    </message>
    <message>
        <source>Colour &amp;delay:</source>
        <translation>Farb&amp;verzögerung:</translation>
    </message>
    <message>
        <source>Scanning</source>
        <translation>Scannen</translation>
    </message>
    <message>
        <source> points/s</source>
        <translation> Punkte/s</translation>
    </message>
    <message>
        <source>&amp;Maximum scan rate:</source>
        <translation>&amp;Höchste Scanrate:</translation>
    </message>
    <message>
        <source>Allow static beams</source>
        <translation>Stehende Strahlen erlauben</translation>
    </message>
    <message>
        <source>The current frame through the profile</source>
        <translation>Der aktuelle Frame durch das Profil</translation>
    </message>
</context>
<context>
    <name>LoadProgress</name>
    <message>
        <source>Loading %1</source>
        <translation>%1 wird geladen</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Quorvane</source>
        <translation>Quorvane</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>&amp;Open...</source>
        <translation>Ö&amp;ffnen...</translation>
    </message>
    <message>
        <source>Ctrl+O</source>
        <translation>Ctrl+O</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>Ctrl+Q</source>
        <translation>Ctrl+Q</translation>
    </message>
    <message>
        <source>Zoom &amp;In</source>
        <translation>&amp;Vergrößern</translation>
    </message>
    <message>
        <source>Ctrl++</source>
        <translation>Ctrl++</translation>
    </message>
    <message>
        <source>Zoom &amp;Out</source>
        <translation>Ver&amp;kleinern</translation>
    </message>
    <message>
        <source>Ctrl+-</source>
        <translation>Ctrl+-</translation>
    </message>
    <message>
        <source>&amp;Reset</source>
        <translation>&amp;Zurücksetzen</translation>
    </message>
    <message>
        <source>Ctrl+0</source>
        <translation>Ctrl+0</translation>
    </message>
    <message>
        <source>&amp;Front</source>
        <translation>V&amp;orne</translation>
    </message>
    <message>
        <source>Ctrl+F</source>
        <translation>Ctrl+F</translation>
    </message>
    <message>
        <source>&amp;Side</source>
        <translation>&amp;Seite</translation>
    </message>
    <message>
        <source>Ctrl+S</source>
        <translation>Ctrl+S</translation>
    </message>
    <message>
        <source>&amp;Top</source>
        <translation>O&amp;ben</translation>
    </message>
    <message>
        <source>Ctrl+T</source>
        <translation>Ctrl+T</translation>
    </message>
    <message>
        <source>&amp;Perspective</source>
        <translation>&amp;Perspektive</translation>
    </message>
    <message>
        <source>Ctrl+P</source>
        <translation>Ctrl+P</translation>
    </message>
    <message>
        <source>&amp;All</source>
        <translation>&amp;Alle</translation>
    </message>
    <message>
        <source>Ctrl+A</source>
        <translation>Ctrl+A</translation>
    </message>
    <message>
        <source>&amp;First</source>
        <translation>&amp;Erster</translation>
    </message>
    <message>
        <source>&amp;Previous</source>
        <translation>&amp;Vorheriger</translation>
    </message>
    <message>
        <source>&amp;Next</source>
        <translation>&amp;Nächster</translation>
    </message>
    <message>
        <source>&amp;Last</source>
        <translation>&amp;Letzter</translation>
    </message>
    <message>
        <source>Show &amp;Blanked Lines</source>
        <translation>&amp;Dunkelgetastete Linien zeigen</translation>
    </message>
    <message>
        <source>Ctrl+B</source>
        <translation>Ctrl+B</translation>
    </message>
    <message>
        <source>Show &amp;Dots</source>
        <translation>&amp;Punktmarken zeigen</translation>
    </message>
    <message>
        <source>Ctrl+D</source>
        <translation>Ctrl+D</translation>
    </message>
    <message>
        <source>Show &amp;Information</source>
        <translation>&amp;Information zeigen</translation>
    </message>
    <message>
        <source>&amp;About Quorvane...</source>
        <translation>&amp;Über Quorvane...</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <source>&amp;Frame</source>
        <translation>&amp;Frame</translation>
    </message>
    <message>
        <source>&amp;Options</source>
        <translation>&amp;Optionen</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>+</source>
        <translation>+</translation>
    </message>
    <message>
        <source>-</source>
        <translation>-</translation>
    </message>
    <message>
        <source>I</source>
        <translation>I</translation>
    </message>
    <message>
        <source>Ctrl+I</source>
        <translation>Ctrl+I</translation>
    </message>
    <message>
        <source>Alt+Return</source>
        <translation>Alt+Return</translation>
    </message>
    <message>
        <source>Alt+Enter</source>
        <translation>Alt+Enter</translation>
    </message>
    <message>
        <source>Esc</source>
        <translation>Esc</translation>
    </message>
    <message>
        <source>Open File</source>
        <translation>Datei öffnen</translation>
    </message>
    <message>
        <source>ILDA Format Files (*.ild *.ilda);;All Files (*.*)</source>
        <translation>ILDA-Dateien (*.ild *.ilda);;Alle Dateien (*.*)</translation>
    </message>
    <message>
        <source>- / -</source>
        <translation>- / -</translation>
    </message>
    <message>
        <source>%1 / %2</source>
        <translation>%1 / %2</translation>
    </message>
    <message>
        <source>Quorvane 2024/11/05</source>
        <translation>Quorvane 2024/11/05</translation>
    </message>
    <message>
        <source>Qt %1 - %2 - %3 bit</source>
        <translation>Qt %1 - %2 - %3 Bit</translation>
    </message>
    <message>
        <source>About Quorvane</source>
        <translation>Über Quorvane</translation>
    </message>
    <message>
        <source>&amp;%1 %2</source>
        <translation>&amp;%1 %2</translation>
    </message>
    <message>
        <source>Frame</source>
        <translation>Frame</translation>
    </message>
    <message>
        <source>Frame position</source>
        <translation>Frame-Position</translation>
    </message>
    <message>
        <source>No frame loaded</source>
        <translation>Kein Frame geladen</translation>
    </message>
    <message>
        <source>Frame %1 of %2</source>
        <translation>Frame %1 von %2</translation>
    </message>
    <message>
        <source>Frame %1 of %2: %3</source>
        <translation>Frame %1 von %2: %3</translation>
    </message>
</context>
<context>
    <name>OutputFile</name>
    <message>
        <source>'%1' is the file being read.</source>
        <translation>'%1' ist die Datei, die gelesen wird.</translation>
    </message>
    <message>
        <source>Cannot write '%1': it is not a regular file.</source>
        <translation>'%1' kann nicht geschrieben werden: Es ist keine gewöhnliche Datei.</translation>
    </message>
    <message>
        <source>Cannot write '%1': it is read-only.</source>
        <translation>'%1' kann nicht geschrieben werden: Die Datei ist schreibgeschützt.</translation>
    </message>
    <message>
        <source>Cannot write '%1': %2</source>
        <translation>'%1' kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>it is a link in a shared folder, made by another user.</source>
        <translation>es ist ein Link in einem gemeinsamen Ordner, angelegt von einem anderen Benutzer.</translation>
    </message>
</context>
<context>
    <name>PlaybackController</name>
    <message>
        <source>%1 kpps · %2 Hz</source>
        <translation>%1 kpps · %2 Hz</translation>
    </message>
    <message>
        <source>%1 · %2 skipped</source>
        <translation>%1 · %2 übersprungen</translation>
    </message>
    <message>
        <source>%1 fps</source>
        <translation>%1 fps</translation>
    </message>
    <message>
        <source>&amp;Pause</source>
        <translation>&amp;Pause</translation>
    </message>
    <message>
        <source>&amp;Play</source>
        <translation>Abs&amp;pielen</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>Space</translation>
    </message>
    <message>
        <source>By &amp;Frame Rate</source>
        <translation>Nach &amp;Framerate</translation>
    </message>
    <message>
        <source>By &amp;Scan Rate</source>
        <translation>Nach &amp;Scanrate</translation>
    </message>
    <message>
        <source>Frame &amp;Rate...</source>
        <translation>Frame&amp;rate...</translation>
    </message>
    <message>
        <source>Scan R&amp;ate...</source>
        <translation>Scanr&amp;ate...</translation>
    </message>
    <message>
        <source>Fas&amp;ter</source>
        <translation>Sch&amp;neller</translation>
    </message>
    <message>
        <source>]</source>
        <translation>]</translation>
    </message>
    <message>
        <source>Slo&amp;wer</source>
        <translation>Langsa&amp;mer</translation>
    </message>
    <message>
        <source>[</source>
        <translation>[</translation>
    </message>
    <message>
        <source>&amp;Loop</source>
        <translation>Sch&amp;leife</translation>
    </message>
    <message>
        <source>Play &amp;Once</source>
        <translation>&amp;Einmal abspielen</translation>
    </message>
    <message>
        <source>&amp;Bounce</source>
        <translation>&amp;Hin und her</translation>
    </message>
    <message>
        <source>Frame Rate</source>
        <translation>Framerate</translation>
    </message>
    <message>
        <source>Frames per second:</source>
        <translation>Frames pro Sekunde:</translation>
    </message>
    <message>
        <source>Scan Rate</source>
        <translation>Scanrate</translation>
    </message>
    <message>
        <source>Points per second:</source>
        <translation>Punkte pro Sekunde:</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>No file specified!</source>
        <translation>Keine Datei angegeben!</translation>
    </message>
    <message>
        <source>Cannot open '%1'!</source>
        <translation>'%1' kann nicht geöffnet werden!</translation>
    </message>
    <message>
        <source>Unknown file version!</source>
        <translation>Unbekannte Dateiversion!</translation>
    </message>
    <message>
        <source>Unknown file format!</source>
        <translation>Unbekanntes Dateiformat!</translation>
    </message>
    <message>
        <source>Brennix Picture (True Color)</source>
        <translation>Brennix-Bild (Echtfarben)</translation>
    </message>
    <message>
        <source>Brennix Picture (Indexed Color)</source>
        <translation>Brennix-Bild (indizierte Farbe)</translation>
    </message>
    <message>
        <source>Invalid data section (Format 0)!</source>
        <translation>Ungültiger Datenabschnitt (Format 0)!</translation>
    </message>
    <message>
        <source>Invalid data section (Format 1)!</source>
        <translation>Ungültiger Datenabschnitt (Format 1)!</translation>
    </message>
    <message>
        <source>Invalid data section (Format 2)!</source>
        <translation>Ungültiger Datenabschnitt (Format 2)!</translation>
    </message>
    <message>
        <source>Invalid data section (Format 4)!</source>
        <translation>Ungültiger Datenabschnitt (Format 4)!</translation>
    </message>
    <message>
        <source>Invalid data section (Format 5)!</source>
        <translation>Ungültiger Datenabschnitt (Format 5)!</translation>
    </message>
    <message>
        <source>0 = 3D Coordinates with Indexed Color</source>
        <translation>0 = 3D-Koordinaten mit indizierter Farbe</translation>
    </message>
    <message>
        <source>1 = 2D Coordinates with Indexed Color</source>
        <translation>1 = 2D-Koordinaten mit indizierter Farbe</translation>
    </message>
    <message>
        <source>2 = Color Palette for Indexed Color Frames</source>
        <translation>2 = Farbpalette für Frames mit indizierter Farbe</translation>
    </message>
    <message>
        <source>4 = 3D Coordinates with True Color</source>
        <translation>4 = 3D-Koordinaten mit Echtfarben</translation>
    </message>
    <message>
        <source>5 = 2D Coordinates with True Color</source>
        <translation>5 = 2D-Koordinaten mit Echtfarben</translation>
    </message>
    <message>
        <source>No ILDA header found!</source>
        <translation>Kein ILDA-Kopf gefunden!</translation>
    </message>
    <message>
        <source>Error reading file!</source>
        <translation>Fehler beim Lesen der Datei!</translation>
    </message>
    <message>
        <source>Invalid ILDA header!</source>
        <translation>Ungültiger ILDA-Kopf!</translation>
    </message>
    <message>
        <source>Unknown format (%1)!</source>
        <translation>Unbekanntes Format (%1)!</translation>
    </message>
    <message>
        <source>Not enough memory to load '%1'!</source>
        <translation>Nicht genug Speicher, um '%1' zu laden!</translation>
    </message>
</context>
<context>
    <name>SourceFile</name>
    <message>
        <source>it is not a regular file</source>
        <translation>keine gewöhnliche Datei</translation>
    </message>
</context>
</TS>
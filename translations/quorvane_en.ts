<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>AnalysisController</name>
    <message>
        <source>Analysis</source>
        <translation>Analysis</translation>
    </message>
    <message>
        <source>Show &amp;Analysis</source>
        <translation>Show &amp;Analysis</translation>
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
        <translation>Static beam</translation>
    </message>
    <message>
        <source>Flicker below 25 Hz</source>
        <translation>Flicker below 25 Hz</translation>
    </message>
    <message>
        <source>Jump over half the field</source>
        <translation>Jump over half the field</translation>
    </message>
    <message>
        <source>Lit points without colour</source>
        <translation>Lit points without colour</translation>
    </message>
    <message>
        <source>Frame</source>
        <translation>Frame</translation>
    </message>
    <message>
        <source>Points</source>
        <translation>Points</translation>
    </message>
    <message>
        <source>Lit</source>
        <translation>Lit</translation>
    </message>
    <message>
        <source>Blanked</source>
        <translation>Blanked</translation>
    </message>
    <message>
        <source>Lit black</source>
        <translation>Lit black</translation>
    </message>
    <message>
        <source>Min X</source>
        <translation>Min X</translation>
    </message>
    <message>
        <source>Max X</source>
        <translation>Max X</translation>
    </message>
    <message>
        <source>Min Y</source>
        <translation>Min Y</translation>
    </message>
    <message>
        <source>Max Y</source>
        <translation>Max Y</translation>
    </message>
    <message>
        <source>Min Z</source>
        <translation>Min Z</translation>
    </message>
    <message>
        <source>Max Z</source>
        <translation>Max Z</translation>
    </message>
    <message>
        <source>Lit path</source>
        <translation>Lit path</translation>
    </message>
    <message>
        <source>Blanked path</source>
        <translation>Blanked path</translation>
    </message>
    <message>
        <source>Longest move</source>
        <translation>Longest move</translation>
    </message>
    <message>
        <source>Longest dwell</source>
        <translation>Longest dwell</translation>
    </message>
    <message>
        <source>Scan ms</source>
        <translation>Scan ms</translation>
    </message>
    <message>
        <source>Refresh Hz</source>
        <translation>Refresh Hz</translation>
    </message>
    <message>
        <source>Warnings</source>
        <translation>Warnings</translation>
    </message>
    <message>
        <source>Only frames with warnings</source>
        <translation>Only frames with warnings</translation>
    </message>
</context>
<context>
    <name>AnimationEncoders</name>
    <message>
        <source>Video export is not available: %1</source>
        <translation>Video export is not available: %1</translation>
    </message>
</context>
<context>
    <name>CheckDialog</name>
    <message>
        <source>Check File - %1</source>
        <translation>Check File - %1</translation>
    </message>
    <message>
        <source>No problems found.</source>
        <translation>No problems found.</translation>
    </message>
    <message>
        <source>Offset</source>
        <translation>Offset</translation>
    </message>
    <message>
        <source>Kind</source>
        <translation>Kind</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Text</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message numerus="yes">
        <source>Frame %1 is out of range: the file has %n frame(s).</source>
        <translation>
            <numerusform>Frame %1 is out of range: the file has %n frame.</numerusform>
            <numerusform>Frame %1 is out of range: the file has %n frames.</numerusform>
        </translation>
    </message>
    <message>
        <source>Use --%1 alone, without --%2.</source>
        <translation>Use --%1 alone, without --%2.</translation>
    </message>
    <message>
        <source>Use only one of --play and --dacs.</source>
        <translation>Use only one of --play and --dacs.</translation>
    </message>
    <message>
        <source>--%1 goes only with --play.</source>
        <translation>--%1 goes only with --play.</translation>
    </message>
    <message>
        <source>--dacs takes no file.</source>
        <translation>--dacs takes no file.</translation>
    </message>
    <message>
        <source>Invalid wait: %1 (use 0 to %2 milliseconds)</source>
        <translation>Invalid wait: %1 (use 0 to %2 milliseconds)</translation>
    </message>
    <message>
        <source>--wait goes only with --dacs.</source>
        <translation>--wait goes only with --dacs.</translation>
    </message>
    <message>
        <source>--play takes one file: --play FILE --dac etherdream://HOST[:PORT]</source>
        <translation>--play takes one file: --play FILE --dac etherdream://HOST[:PORT]</translation>
    </message>
    <message>
        <source>No DAC given (--dac etherdream://HOST[:PORT], idn://HOST[:PORT][/SERVICE] or helios://NAME).</source>
        <translation>No DAC given (--dac etherdream://HOST[:PORT], idn://HOST[:PORT][/SERVICE] or helios://NAME).</translation>
    </message>
    <message>
        <source>Use only one of --once and --loop.</source>
        <translation>Use only one of --once and --loop.</translation>
    </message>
    <message>
        <source>Invalid loop count: %1 (use 1 or more)</source>
        <translation>Invalid loop count: %1 (use 1 or more)</translation>
    </message>
    <message>
        <source>Viewer for laser-show frame files (ILDA, pictures, catalogs, animations).</source>
        <translation>Viewer for laser-show frame files (ILDA, pictures, catalogs, animations).</translation>
    </message>
    <message>
        <source>Print the sections of &lt;file&gt; and exit.</source>
        <translation>Print the sections of &lt;file&gt; and exit.</translation>
    </message>
    <message>
        <source>Print every point of every frame of &lt;file&gt; and exit.</source>
        <translation>Print every point of every frame of &lt;file&gt; and exit.</translation>
    </message>
    <message>
        <source>Print the scan figures and warnings of every frame of &lt;file&gt; and exit.</source>
        <translation>Print the scan figures and warnings of every frame of &lt;file&gt; and exit.</translation>
    </message>
    <message>
        <source>The scan rate --stats assumes, in points per second (default 30000); with --render, the rate that times an animation&apos;s frames; with --play, the rate the DAC scans at (1000 to 100000).</source>
        <translation>The scan rate --stats assumes, in points per second (default 30000); with --render, the rate that times an animation&apos;s frames; with --play, the rate the DAC scans at (1000 to 100000).</translation>
    </message>
    <message>
        <source>Draw one frame of &lt;file&gt; as the views show it into a PNG image and exit.</source>
        <translation>Draw one frame of &lt;file&gt; as the views show it into a PNG image and exit.</translation>
    </message>
    <message>
        <source>The image --render writes (.png, .jpg or .jpeg; several frames: see --frames), or the file --convert writes.</source>
        <translation>The image --render writes (.png, .jpg or .jpeg; several frames: see --frames), or the file --convert writes.</translation>
    </message>
    <message>
        <source>The frame to render, from 1 (default 1).</source>
        <translation>The frame to render, from 1 (default 1).</translation>
    </message>
    <message>
        <source>The view to render: front, side, top, perspective or all (default front).</source>
        <translation>The view to render: front, side, top, perspective or all (default front).</translation>
    </message>
    <message>
        <source>The image size in pixels (default 650x650).</source>
        <translation>The image size in pixels (default 650x650).</translation>
    </message>
    <message>
        <source>Render the blanked moves too.</source>
        <translation>Render the blanked moves too.</translation>
    </message>
    <message>
        <source>Render no dots on the points.</source>
        <translation>Render no dots on the points.</translation>
    </message>
    <message>
        <source>Write the frames of &lt;file&gt; as one ILDA file (-o) and exit.</source>
        <translation>Write the frames of &lt;file&gt; as one ILDA file (-o) and exit.</translation>
    </message>
    <message>
        <source>The ILDA format --convert writes: 0, 1, 4 or 5 (default 4 when any point has a z other than 0, else 5).</source>
        <translation>The ILDA format --convert writes: 0, 1, 4 or 5 (default 4 when any point has a z other than 0, else 5).</translation>
    </message>
    <message>
        <source>Check &lt;file&gt; against the ILDA standard and exit.</source>
        <translation>Check &lt;file&gt; against the ILDA standard and exit.</translation>
    </message>
    <message>
        <source>List the laser DACs heard on the network and the Helios DACs plugged in by USB (protocol, address, name, maximum rate, buffer, state) and exit.</source>
        <translation>List the laser DACs heard on the network and the Helios DACs plugged in by USB (protocol, address, name, maximum rate, buffer, state) and exit.</translation>
    </message>
    <message>
        <source>How long --dacs listens, in milliseconds (default 1500).</source>
        <translation>How long --dacs listens, in milliseconds (default 1500).</translation>
    </message>
    <message>
        <source>Play &lt;file&gt; on a laser DAC (--dac) without a window: dark unless --arm, until the end (--once, --loop) or Ctrl+C, ending with the stop command. The projector profile saved in the window for that DAC applies. Exit status 0 when played, 1 on a fault of the DAC, 2 on a usage error.</source>
        <translation>Play &lt;file&gt; on a laser DAC (--dac) without a window: dark unless --arm, until the end (--once, --loop) or Ctrl+C, ending with the stop command. The projector profile saved in the window for that DAC applies. Exit status 0 when played, 1 on a fault of the DAC, 2 on a usage error.</translation>
    </message>
    <message>
        <source>The DAC --play plays on: etherdream://HOST[:PORT], idn://HOST[:PORT][/SERVICE] or helios://NAME (a Helios USB DAC by the name --dacs lists; helios:// alone: the first one plugged in).</source>
        <translation>The DAC --play plays on: etherdream://HOST[:PORT], idn://HOST[:PORT][/SERVICE] or helios://NAME (a Helios USB DAC by the name --dacs lists; helios:// alone: the first one plugged in).</translation>
    </message>
    <message>
        <source>Let --play light the laser (also clears a DAC&apos;s emergency stop); without it every point goes out dark.</source>
        <translation>Let --play light the laser (also clears a DAC&apos;s emergency stop); without it every point goes out dark.</translation>
    </message>
    <message>
        <source>Play the frames once, then stop.</source>
        <translation>Play the frames once, then stop.</translation>
    </message>
    <message>
        <source>Play the frames &lt;n&gt; times, then stop (default: until Ctrl+C).</source>
        <translation>Play the frames &lt;n&gt; times, then stop (default: until Ctrl+C).</translation>
    </message>
    <message>
        <source>The file to open.</source>
        <translation>The file to open.</translation>
    </message>
    <message>
        <source>Use --stats alone, without --info, --dump or --render.</source>
        <translation>Use --stats alone, without --info, --dump or --render.</translation>
    </message>
    <message>
        <source>No file given.</source>
        <translation>No file given.</translation>
    </message>
    <message>
        <source>Invalid scan rate: %1 (use %2 to %3 points per second)</source>
        <translation>Invalid scan rate: %1 (use %2 to %3 points per second)</translation>
    </message>
    <message>
        <source>--scan-rate goes only with --stats.</source>
        <translation>--scan-rate goes only with --stats.</translation>
    </message>
    <message>
        <source>Use --thumbnail without --info, --dump, --stats, --render, --convert and --check.</source>
        <translation>Use --thumbnail without --info, --dump, --stats, --render, --convert and --check.</translation>
    </message>
    <message>
        <source>--thumbnail needs a file and an output image: --thumbnail -s SIZE FILE OUT.png</source>
        <translation>--thumbnail needs a file and an output image: --thumbnail -s SIZE FILE OUT.png</translation>
    </message>
    <message>
        <source>Invalid thumbnail size: %1 (use 1 to %2)</source>
        <translation>Invalid thumbnail size: %1 (use 1 to %2)</translation>
    </message>
    <message>
        <source>-s goes only with --thumbnail.</source>
        <translation>-s goes only with --thumbnail.</translation>
    </message>
    <message>
        <source>Use only one of --info, --dump and --render.</source>
        <translation>Use only one of --info, --dump and --render.</translation>
    </message>
    <message>
        <source>Use only one of --info and --dump.
</source>
        <translation>Use only one of --info and --dump.
</translation>
    </message>
    <message>
        <source>No file given.
</source>
        <translation>No file given.
</translation>
    </message>
    <message>
        <source>--format goes only with --convert.</source>
        <translation>--format goes only with --convert.</translation>
    </message>
    <message>
        <source>Use only one of --info, --dump, --stats, --render, --convert and --check.</source>
        <translation>Use only one of --info, --dump, --stats, --render, --convert and --check.</translation>
    </message>
    <message>
        <source>No output file given (-o OUT.ild).</source>
        <translation>No output file given (-o OUT.ild).</translation>
    </message>
    <message>
        <source>Invalid format: %1 (use 0, 1, 4 or 5)</source>
        <translation>Invalid format: %1 (use 0, 1, 4 or 5)</translation>
    </message>
    <message>
        <source>No output image given (-o OUT.png).</source>
        <translation>No output image given (-o OUT.png).</translation>
    </message>
    <message>
        <source>Invalid frame number: %1</source>
        <translation>Invalid frame number: %1</translation>
    </message>
    <message>
        <source>Unknown view: %1 (use front, side, top, perspective or all)</source>
        <translation>Unknown view: %1 (use front, side, top, perspective or all)</translation>
    </message>
    <message>
        <source>Invalid size: %1 (use WxH, each from 1 to %2)</source>
        <translation>Invalid size: %1 (use WxH, each from 1 to %2)</translation>
    </message>
    <message>
        <source>--%1 goes only with --render.</source>
        <translation>--%1 goes only with --render.</translation>
    </message>
    <message>
        <source>Unknown view: %1</source>
        <translation>Unknown view: %1</translation>
    </message>
    <message>
        <source>Cannot write the image %1.</source>
        <translation>Cannot write the image %1.</translation>
    </message>
    <message>
        <source>Conversion cancelled.</source>
        <translation>Conversion cancelled.</translation>
    </message>
    <message>
        <source>Cannot listen for DACs: %1</source>
        <translation>Cannot listen for DACs: %1</translation>
    </message>
    <message>
        <source>The file has no frames to play.</source>
        <translation>The file has no frames to play.</translation>
    </message>
    <message>
        <source>The projector profile of this DAC caps the scan rate at %1 points per second.</source>
        <translation>The projector profile of this DAC caps the scan rate at %1 points per second.</translation>
    </message>
    <message>
        <source>Invalid frames: %1 (use all, A-B or N)</source>
        <translation>Invalid frames: %1 (use all, A-B or N)</translation>
    </message>
    <message>
        <source>Invalid frame rate: %1 (use %2 to %3)</source>
        <translation>Invalid frame rate: %1 (use %2 to %3)</translation>
    </message>
    <message>
        <source>Invalid scan rate: %1 (use %2 to %3)</source>
        <translation>Invalid scan rate: %1 (use %2 to %3)</translation>
    </message>
    <message>
        <source>The frames to render or to play (--play): all, A-B or N. Several frames need an output name with one number pattern, %d or %0Nd for at least N digits with N from 1 to 9 (frame%04d.png; %% stands for %), or an animation (.gif, .mp4, .webm).</source>
        <translation>The frames to render or to play (--play): all, A-B or N. Several frames need an output name with one number pattern, %d or %0Nd for at least N digits with N from 1 to 9 (frame%04d.png; %% stands for %), or an animation (.gif, .mp4, .webm).</translation>
    </message>
    <message>
        <source>Frames per second of an animation or of --play, from 1 to 120 (default 30). A GIF shows at most 50 frames per second and passes over the others.</source>
        <translation>Frames per second of an animation or of --play, from 1 to 120 (default 30). A GIF shows at most 50 frames per second and passes over the others.</translation>
    </message>
    <message>
        <source>Render the lit segments as light (the beam look).</source>
        <translation>Render the lit segments as light (the beam look).</translation>
    </message>
    <message>
        <source>Use only one of --frame and --frames.</source>
        <translation>Use only one of --frame and --frames.</translation>
    </message>
    <message>
        <source>--fps and --scan-rate go only with an animation (.gif, .mp4, .webm).</source>
        <translation>--fps and --scan-rate go only with an animation (.gif, .mp4, .webm).</translation>
    </message>
    <message>
        <source>Several frames need a number pattern in the output name (such as frame%04d.png) or an animation (.gif, .mp4, .webm): %1</source>
        <translation>Several frames need a number pattern in the output name (such as frame%04d.png) or an animation (.gif, .mp4, .webm): %1</translation>
    </message>
    <message>
        <source>Export cancelled.</source>
        <translation>Export cancelled.</translation>
    </message>
    <message>
        <source>Write the thumbnail of &lt;file&gt; (its first frame with lit points, seen from the front) as a PNG image to &lt;image&gt; and exit; used as: --thumbnail -s &lt;size&gt; &lt;file&gt; &lt;image&gt;.</source>
        <translation>Write the thumbnail of &lt;file&gt; (its first frame with lit points, seen from the front) as a PNG image to &lt;image&gt; and exit; used as: --thumbnail -s &lt;size&gt; &lt;file&gt; &lt;image&gt;.</translation>
    </message>
    <message>
        <source>The thumbnail&apos;s width and height in pixels (default 256).</source>
        <translation>The thumbnail&apos;s width and height in pixels (default 256).</translation>
    </message>
    <message>
        <source>quorvane-thumbnailer needs a file and an output image: quorvane-thumbnailer -s SIZE FILE OUT.png</source>
        <translation>quorvane-thumbnailer needs a file and an output image: quorvane-thumbnailer -s SIZE FILE OUT.png</translation>
    </message>
</context>
<context>
    <name>DacInfo</name>
    <message>
        <source>Invalid DAC address: %1 (use helios://NAME)</source>
        <translation>Invalid DAC address: %1 (use helios://NAME)</translation>
    </message>
    <message>
        <source>Unknown kind of DAC: %1 (use etherdream://HOST[:PORT], idn://HOST[:PORT][/SERVICE] or helios://NAME)</source>
        <translation>Unknown kind of DAC: %1 (use etherdream://HOST[:PORT], idn://HOST[:PORT][/SERVICE] or helios://NAME)</translation>
    </message>
    <message>
        <source>Invalid DAC address: %1 (use etherdream://HOST[:PORT] or idn://HOST[:PORT][/SERVICE])</source>
        <translation>Invalid DAC address: %1 (use etherdream://HOST[:PORT] or idn://HOST[:PORT][/SERVICE])</translation>
    </message>
</context>
<context>
    <name>DesktopController</name>
    <message>
        <source>Nex&amp;t File</source>
        <translation>Nex&amp;t File</translation>
    </message>
    <message>
        <source>Ctrl+PgDown</source>
        <translation>Ctrl+PgDown</translation>
    </message>
    <message>
        <source>Pre&amp;vious File</source>
        <translation>Pre&amp;vious File</translation>
    </message>
    <message>
        <source>Ctrl+PgUp</source>
        <translation>Ctrl+PgUp</translation>
    </message>
    <message>
        <source>File status</source>
        <translation>File status</translation>
    </message>
    <message>
        <source>%1 is gone; the views show it as last read.</source>
        <translation>%1 is gone; the views show it as last read.</translation>
    </message>
    <message>
        <source>%1 could not be read again: %2 The views show it as last read.</source>
        <translation>%1 could not be read again: %2 The views show it as last read.</translation>
    </message>
</context>
<context>
    <name>EtherDreamSession</name>
    <message>
        <source>The DAC sent a reply the protocol does not allow.</source>
        <translation>The DAC sent a reply the protocol does not allow.</translation>
    </message>
    <message>
        <source>The DAC ran out of points (underflow).</source>
        <translation>The DAC ran out of points (underflow).</translation>
    </message>
    <message>
        <source>The DAC reports an emergency stop.</source>
        <translation>The DAC reports an emergency stop.</translation>
    </message>
    <message>
        <source>The DAC refused points for a second: its buffer stays full.</source>
        <translation>The DAC refused points for a second: its buffer stays full.</translation>
    </message>
    <message>
        <source>The DAC refused the command &apos;%1&apos;.</source>
        <translation>The DAC refused the command &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>The DAC reports %1 points in a buffer that holds %2.</source>
        <translation>The DAC reports %1 points in a buffer that holds %2.</translation>
    </message>
    <message>
        <source>The DAC reports a point rate it was not given: %1 per second.</source>
        <translation>The DAC reports a point rate it was not given: %1 per second.</translation>
    </message>
    <message>
        <source>The DAC stopped answering.</source>
        <translation>The DAC stopped answering.</translation>
    </message>
</context>
<context>
    <name>Export</name>
    <message>
        <source>Cannot write %1: use a name ending in .png, .jpg or .jpeg for an image, such a name with a number pattern (frame%04d.png) for a series of images, or a name ending in .gif, .mp4 or .webm for an animation.</source>
        <translation>Cannot write %1: use a name ending in .png, .jpg or .jpeg for an image, such a name with a number pattern (frame%04d.png) for a series of images, or a name ending in .gif, .mp4 or .webm for an animation.</translation>
    </message>
    <message>
        <source>Cannot write %1: use one number pattern (%d or %04d), and %% for a literal %.</source>
        <translation>Cannot write %1: use one number pattern (%d or %04d), and %% for a literal %.</translation>
    </message>
    <message>
        <source>No frames to write.</source>
        <translation>No frames to write.</translation>
    </message>
    <message>
        <source>Cannot write %1: unknown animation format.</source>
        <translation>Cannot write %1: unknown animation format.</translation>
    </message>
    <message>
        <source>Cannot write &apos;%1&apos;: %2</source>
        <translation>Cannot write &apos;%1&apos;: %2</translation>
    </message>
    <message>
        <source>the size does not suit a video.</source>
        <translation>the size does not suit a video.</translation>
    </message>
    <message>
        <source>the encoder %1 is missing.</source>
        <translation>the encoder %1 is missing.</translation>
    </message>
    <message>
        <source>the encoder %1 does not take its options.</source>
        <translation>the encoder %1 does not take its options.</translation>
    </message>
    <message>
        <source>Cannot write %1: the size does not suit a GIF.</source>
        <translation>Cannot write %1: the size does not suit a GIF.</translation>
    </message>
</context>
<context>
    <name>ExportController</name>
    <message>
        <source>&amp;Export Image...</source>
        <translation>&amp;Export Image...</translation>
    </message>
    <message>
        <source>Export A&amp;nimation...</source>
        <translation>Export A&amp;nimation...</translation>
    </message>
    <message>
        <source>&amp;Beam Look</source>
        <translation>&amp;Beam Look</translation>
    </message>
    <message>
        <source>Quorvane</source>
        <translation>Quorvane</translation>
    </message>
    <message>
        <source>There are no frames to export.</source>
        <translation>There are no frames to export.</translation>
    </message>
    <message>
        <source>Exporting %1...</source>
        <translation>Exporting %1...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Export Animation</source>
        <translation>Export Animation</translation>
    </message>
</context>
<context>
    <name>ExportDialog</name>
    <message>
        <source>Export Image</source>
        <translation>Export Image</translation>
    </message>
    <message>
        <source>Export Animation</source>
        <translation>Export Animation</translation>
    </message>
    <message>
        <source>&amp;Browse...</source>
        <translation>&amp;Browse...</translation>
    </message>
    <message>
        <source>&amp;File:</source>
        <translation>&amp;File:</translation>
    </message>
    <message>
        <source>to</source>
        <translation>to</translation>
    </message>
    <message>
        <source>F&amp;rames:</source>
        <translation>F&amp;rames:</translation>
    </message>
    <message>
        <source>&amp;Window size (%1 x %2)</source>
        <translation>&amp;Window size (%1 x %2)</translation>
    </message>
    <message>
        <source>&amp;Custom:</source>
        <translation>&amp;Custom:</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>Size:</translation>
    </message>
    <message>
        <source> fps</source>
        <translation> fps</translation>
    </message>
    <message>
        <source>Frame r&amp;ate:</source>
        <translation>Frame r&amp;ate:</translation>
    </message>
    <message>
        <source>Time frames by the &amp;scan rate:</source>
        <translation>Time frames by the &amp;scan rate:</translation>
    </message>
    <message>
        <source> pps</source>
        <translation> pps</translation>
    </message>
    <message>
        <source>GIF Animation (*.gif);;MP4 Video (*.mp4);;WebM Video (*.webm);;PNG Images (*.png)</source>
        <translation>GIF Animation (*.gif);;MP4 Video (*.mp4);;WebM Video (*.webm);;PNG Images (*.png)</translation>
    </message>
    <message>
        <source>PNG Image (*.png);;JPEG Image (*.jpg *.jpeg)</source>
        <translation>PNG Image (*.png);;JPEG Image (*.jpg *.jpeg)</translation>
    </message>
    <message>
        <source>Choose a file to write.</source>
        <translation>Choose a file to write.</translation>
    </message>
    <message>
        <source>Use a name ending in .gif, .mp4 or .webm, or a PNG name with a number pattern such as frame%04d.png for one image per frame.</source>
        <translation>Use a name ending in .gif, .mp4 or .webm, or a PNG name with a number pattern such as frame%04d.png for one image per frame.</translation>
    </message>
    <message>
        <source>Use a name ending in .png, .jpg or .jpeg.</source>
        <translation>Use a name ending in .png, .jpg or .jpeg.</translation>
    </message>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 already exists.
Do you want to replace it?</translation>
    </message>
</context>
<context>
    <name>FileWriteController</name>
    <message>
        <source>ILDA Format 0, 3D Indexed Color (*.ild *.ilda)</source>
        <translation>ILDA Format 0, 3D Indexed Color (*.ild *.ilda)</translation>
    </message>
    <message>
        <source>ILDA Format 1, 2D Indexed Color (*.ild *.ilda)</source>
        <translation>ILDA Format 1, 2D Indexed Color (*.ild *.ilda)</translation>
    </message>
    <message>
        <source>ILDA Format 4, 3D True Color (*.ild *.ilda)</source>
        <translation>ILDA Format 4, 3D True Color (*.ild *.ilda)</translation>
    </message>
    <message>
        <source>ILDA Format 5, 2D True Color (*.ild *.ilda)</source>
        <translation>ILDA Format 5, 2D True Color (*.ild *.ilda)</translation>
    </message>
    <message>
        <source>Save &amp;As...</source>
        <translation>Save &amp;As...</translation>
    </message>
    <message>
        <source>Ctrl+Shift+S</source>
        <translation>Ctrl+Shift+S</translation>
    </message>
    <message>
        <source>&amp;Check File...</source>
        <translation>&amp;Check File...</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>Save As</translation>
    </message>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 already exists.
Do you want to replace it?</translation>
    </message>
    <message>
        <source>ILDA format %1 cannot hold everything that was loaded:</source>
        <translation>ILDA format %1 cannot hold everything that was loaded:</translation>
    </message>
</context>
<context>
    <name>FrameFiguresLabel</name>
    <message>
        <source>Warnings</source>
        <translation>Warnings</translation>
    </message>
    <message>
        <source>Points: 0</source>
        <translation>Points: 0</translation>
    </message>
    <message>
        <source>Points: %1 · %2 ms · %3 Hz</source>
        <translation>Points: %1 · %2 ms · %3 Hz</translation>
    </message>
</context>
<context>
    <name>Helios</name>
    <message>
        <source>The Helios DAC plays %1 to %2 points per second, not %3.</source>
        <translation>The Helios DAC plays %1 to %2 points per second, not %3.</translation>
    </message>
</context>
<context>
    <name>IdnSession</name>
    <message>
        <source>The IDN unit sent a reply the protocol does not allow.</source>
        <translation>The IDN unit sent a reply the protocol does not allow.</translation>
    </message>
    <message>
        <source>The IDN unit reports a malfunction.</source>
        <translation>The IDN unit reports a malfunction.</translation>
    </message>
    <message>
        <source>The IDN unit is offline.</source>
        <translation>The IDN unit is offline.</translation>
    </message>
    <message>
        <source>The IDN unit excludes this computer.</source>
        <translation>The IDN unit excludes this computer.</translation>
    </message>
    <message>
        <source>The IDN unit is occupied by another client.</source>
        <translation>The IDN unit is occupied by another client.</translation>
    </message>
    <message>
        <source>The IDN unit has no laser projector service %1.</source>
        <translation>The IDN unit has no laser projector service %1.</translation>
    </message>
    <message>
        <source>The IDN unit offers no laser projector.</source>
        <translation>The IDN unit offers no laser projector.</translation>
    </message>
    <message>
        <source>The IDN unit refused the stream&apos;s data.</source>
        <translation>The IDN unit refused the stream&apos;s data.</translation>
    </message>
    <message>
        <source>The IDN unit reports an error (code 0x%1).</source>
        <translation>The IDN unit reports an error (code 0x%1).</translation>
    </message>
    <message>
        <source>The IDN unit stopped answering.</source>
        <translation>The IDN unit stopped answering.</translation>
    </message>
</context>
<context>
    <name>IldaChecker</name>
    <message>
        <source>%1 has a byte outside printable Latin-1 (%2)</source>
        <translation>%1 has a byte outside printable Latin-1 (%2)</translation>
    </message>
    <message>
        <source>, on %1 points of this frame</source>
        <translation>, on %1 points of this frame</translation>
    </message>
    <message>
        <source>last-point bit (status bit 7) set on point %1 of %2, before the frame&apos;s last point</source>
        <translation>last-point bit (status bit 7) set on point %1 of %2, before the frame&apos;s last point</translation>
    </message>
    <message>
        <source>status bits 0 to 5 are not zero (status %1)</source>
        <translation>status bits 0 to 5 are not zero (status %1)</translation>
    </message>
    <message>
        <source>colour index %1 is above 63 with no palette section for projector %2: default palettes of readers differ above 63</source>
        <translation>colour index %1 is above 63 with no palette section for projector %2: default palettes of readers differ above 63</translation>
    </message>
    <message>
        <source>last-point bit (status bit 7) missing on the frame&apos;s last point</source>
        <translation>last-point bit (status bit 7) missing on the frame&apos;s last point</translation>
    </message>
    <message>
        <source>total frames %1 does not match the %2 frames of projector %3</source>
        <translation>total frames %1 does not match the %2 frames of projector %3</translation>
    </message>
    <message>
        <source> (%1 frames with a wrong total)</source>
        <translation> (%1 frames with a wrong total)</translation>
    </message>
    <message>
        <source>frame number %1 out of sequence: %2 expected after the previous frame of projector %3</source>
        <translation>frame number %1 out of sequence: %2 expected after the previous frame of projector %3</translation>
    </message>
    <message>
        <source>no &quot;ILDA&quot; signature where a section header must begin: the file is empty</source>
        <translation>no &quot;ILDA&quot; signature where a section header must begin: the file is empty</translation>
    </message>
    <message>
        <source>section header cut short: the file ends after %1 of its 32 bytes</source>
        <translation>section header cut short: the file ends after %1 of its 32 bytes</translation>
    </message>
    <message>
        <source>no &quot;ILDA&quot; signature where a section header must begin (found %1)</source>
        <translation>no &quot;ILDA&quot; signature where a section header must begin (found %1)</translation>
    </message>
    <message>
        <source>reserved bytes 4 to 6 of the header are not zero (%1): readers must not test them, but this program&apos;s own reader reads the format code as 32 bits over bytes 4 to 7 and will refuse the file</source>
        <translation>reserved bytes 4 to 6 of the header are not zero (%1): readers must not test them, but this program&apos;s own reader reads the format code as 32 bits over bytes 4 to 7 and will refuse the file</translation>
    </message>
    <message>
        <source>reserved byte 31 of the header is not zero (%1): readers must not test it</source>
        <translation>reserved byte 31 of the header is not zero (%1): readers must not test it</translation>
    </message>
    <message>
        <source>name</source>
        <translation>name</translation>
    </message>
    <message>
        <source>company name</source>
        <translation>company name</translation>
    </message>
    <message>
        <source>unknown format code %1: its records cannot be read or skipped</source>
        <translation>unknown format code %1: its records cannot be read or skipped</translation>
    </message>
    <message>
        <source>%1 bytes after the end-of-file section: readers stop at that section</source>
        <translation>%1 bytes after the end-of-file section: readers stop at that section</translation>
    </message>
    <message>
        <source>palette section with %1 colours: a palette holds 2 to 256</source>
        <translation>palette section with %1 colours: a palette holds 2 to 256</translation>
    </message>
    <message>
        <source>total frames %1 in a palette section: palettes have 0 there</source>
        <translation>total frames %1 in a palette section: palettes have 0 there</translation>
    </message>
    <message>
        <source>section cut short: its %1 records need %2 bytes after the header, the file ends after %3</source>
        <translation>section cut short: its %1 records need %2 bytes after the header, the file ends after %3</translation>
    </message>
    <message>
        <source>Error reading file: %1</source>
        <translation>Error reading file: %1</translation>
    </message>
    <message>
        <source>no end-of-file section (a header with 0 records) at the end of the file</source>
        <translation>no end-of-file section (a header with 0 records) at the end of the file</translation>
    </message>
    <message>
        <source>Cannot open &apos;%1&apos;: %2</source>
        <translation>Cannot open &apos;%1&apos;: %2</translation>
    </message>
    <message>
        <source>error</source>
        <translation>error</translation>
    </message>
    <message>
        <source>warning</source>
        <translation>warning</translation>
    </message>
    <message>
        <source>%1 errors, %2 warnings</source>
        <translation>%1 errors, %2 warnings</translation>
    </message>
</context>
<context>
    <name>IldaView</name>
    <message>
        <source>All points blanked: Options &gt; Show Blanked Lines</source>
        <translation>All points blanked: Options &gt; Show Blanked Lines</translation>
    </message>
    <message>
        <source>Side</source>
        <translation>Side</translation>
    </message>
    <message>
        <source>Top</source>
        <translation>Top</translation>
    </message>
    <message>
        <source>Perspective</source>
        <translation>Perspective</translation>
    </message>
    <message>
        <source>Front</source>
        <translation>Front</translation>
    </message>
</context>
<context>
    <name>IldaWriter</name>
    <message>
        <source>Cannot write the file: %1</source>
        <translation>Cannot write the file: %1</translation>
    </message>
    <message>
        <source>ILDA files cannot be written in format %1: use 0, 1, 4 or 5.</source>
        <translation>ILDA files cannot be written in format %1: use 0, 1, 4 or 5.</translation>
    </message>
    <message>
        <source>An ILDA file holds at most %1 frames; this one has %2.</source>
        <translation>An ILDA file holds at most %1 frames; this one has %2.</translation>
    </message>
    <message>
        <source>z dropped: %1 points have a z other than 0, which format %2 (2D) cannot hold</source>
        <translation>z dropped: %1 points have a z other than 0, which format %2 (2D) cannot hold</translation>
    </message>
    <message>
        <source>names cut: %1 names or company names were longer than 8 characters</source>
        <translation>names cut: %1 names or company names were longer than 8 characters</translation>
    </message>
    <message>
        <source>characters replaced: %1 names or company names had characters outside printable Latin-1, written as ?</source>
        <translation>characters replaced: %1 names or company names had characters outside printable Latin-1, written as ?</translation>
    </message>
    <message>
        <source>colours approximated: %1 points, whose %2 colours do not fit a palette of 256; each took the nearest of 256 colours chosen by median cut</source>
        <translation>colours approximated: %1 points, whose %2 colours do not fit a palette of 256; each took the nearest of 256 colours chosen by median cut</translation>
    </message>
    <message>
        <source>frames without points: %1, each written as one blanked black point at the origin</source>
        <translation>frames without points: %1, each written as one blanked black point at the origin</translation>
    </message>
    <message>
        <source>points beyond 32,768 in a frame, dropped when read: %1</source>
        <translation>points beyond 32,768 in a frame, dropped when read: %1</translation>
    </message>
    <message>
        <source>projector numbers set to 0: %1 frames</source>
        <translation>projector numbers set to 0: %1 frames</translation>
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
        <translation>Company</translation>
    </message>
    <message>
        <source>Records</source>
        <translation>Records</translation>
    </message>
    <message>
        <source>Projector</source>
        <translation>Projector</translation>
    </message>
</context>
<context>
    <name>LaserController</name>
    <message>
        <source>&amp;Devices...</source>
        <translation>&amp;Devices...</translation>
    </message>
    <message>
        <source>&amp;Arm Output</source>
        <translation>&amp;Arm Output</translation>
    </message>
    <message>
        <source>&amp;Reconnect</source>
        <translation>&amp;Reconnect</translation>
    </message>
    <message>
        <source>&amp;Projector Profile...</source>
        <translation>&amp;Projector Profile...</translation>
    </message>
    <message>
        <source>&amp;Laser</source>
        <translation>&amp;Laser</translation>
    </message>
    <message>
        <source>Laser output</source>
        <translation>Laser output</translation>
    </message>
    <message>
        <source>Stop Laser</source>
        <translation>Stop Laser</translation>
    </message>
    <message>
        <source>Reconnect</source>
        <translation>Reconnect</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>The laser output on %1 stopped: %2</source>
        <translation>The laser output on %1 stopped: %2</translation>
    </message>
    <message>
        <source>fault</source>
        <translation>fault</translation>
    </message>
    <message>
        <source>%1 · not connected</source>
        <translation>%1 · not connected</translation>
    </message>
    <message>
        <source>%1 · connecting</source>
        <translation>%1 · connecting</translation>
    </message>
    <message>
        <source>%1 · %2</source>
        <translation>%1 · %2</translation>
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
        <translation>dark</translation>
    </message>
    <message>
        <source>armed</source>
        <translation>armed</translation>
    </message>
    <message>
        <source>Static beam blanked</source>
        <translation>Static beam blanked</translation>
    </message>
    <message>
        <source>%1 · %2 · %3 · %4</source>
        <translation>%1 · %2 · %3 · %4</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>not connected</source>
        <translation>not connected</translation>
    </message>
    <message>
        <source>connecting</source>
        <translation>connecting</translation>
    </message>
    <message>
        <source>%1 cannot be used: %2</source>
        <translation>%1 cannot be used: %2</translation>
    </message>
    <message>
        <source>DACs that announce themselves cannot be heard here (port %1 is taken); enter their address.</source>
        <translation>DACs that announce themselves cannot be heard here (port %1 is taken); enter their address.</translation>
    </message>
</context>
<context>
    <name>LaserDevicesDialog</name>
    <message>
        <source>Laser Devices</source>
        <translation>Laser Devices</translation>
    </message>
    <message>
        <source>Protocol</source>
        <translation>Protocol</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>Firmware</source>
        <translation>Firmware</translation>
    </message>
    <message>
        <source>Maximum Rate</source>
        <translation>Maximum Rate</translation>
    </message>
    <message>
        <source>Buffer</source>
        <translation>Buffer</translation>
    </message>
    <message>
        <source>State</source>
        <translation>State</translation>
    </message>
    <message>
        <source>HOST[:PORT] or idn://HOST[:PORT][/SERVICE]</source>
        <translation>HOST[:PORT] or idn://HOST[:PORT][/SERVICE]</translation>
    </message>
    <message>
        <source>&amp;Address:</source>
        <translation>&amp;Address:</translation>
    </message>
    <message>
        <source>A&amp;dd</source>
        <translation>A&amp;dd</translation>
    </message>
    <message>
        <source>&amp;Use</source>
        <translation>&amp;Use</translation>
    </message>
    <message>
        <source>&amp;Reconnect</source>
        <translation>&amp;Reconnect</translation>
    </message>
    <message>
        <source>&amp;Stop Using</source>
        <translation>&amp;Stop Using</translation>
    </message>
    <message>
        <source>Ether Dream</source>
        <translation>Ether Dream</translation>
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
        <source>Idle</source>
        <translation>Idle</translation>
    </message>
    <message>
        <source>Prepared</source>
        <translation>Prepared</translation>
    </message>
    <message>
        <source>Playing</source>
        <translation>Playing</translation>
    </message>
    <message>
        <source>Warming up</source>
        <translation>Warming up</translation>
    </message>
    <message>
        <source>Cooling down</source>
        <translation>Cooling down</translation>
    </message>
    <message>
        <source>Emergency stop</source>
        <translation>Emergency stop</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>Offline</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Ready</translation>
    </message>
    <message>
        <source>Occupied</source>
        <translation>Occupied</translation>
    </message>
    <message>
        <source>Excluded</source>
        <translation>Excluded</translation>
    </message>
    <message>
        <source>Malfunction</source>
        <translation>Malfunction</translation>
    </message>
    <message>
        <source>No access (in use, or the udev rule is missing)</source>
        <translation>No access (in use, or the udev rule is missing)</translation>
    </message>
    <message>
        <source>USB: %1</source>
        <translation>USB: %1</translation>
    </message>
    <message>
        <source>%1 points/s</source>
        <translation>%1 points/s</translation>
    </message>
    <message>
        <source>%1 points</source>
        <translation>%1 points</translation>
    </message>
    <message>
        <source>In use: %1</source>
        <translation>In use: %1</translation>
    </message>
</context>
<context>
    <name>LaserOutput</name>
    <message>
        <source>Cannot reach the DAC at %1: %2</source>
        <translation>Cannot reach the DAC at %1: %2</translation>
    </message>
    <message>
        <source>The DAC closed the connection.</source>
        <translation>The DAC closed the connection.</translation>
    </message>
    <message>
        <source>The connection to the DAC failed: %1</source>
        <translation>The connection to the DAC failed: %1</translation>
    </message>
    <message>
        <source>no answer</source>
        <translation>no answer</translation>
    </message>
    <message>
        <source>The Helios DAC was disconnected.</source>
        <translation>The Helios DAC was disconnected.</translation>
    </message>
    <message>
        <source>The Helios DAC stopped answering.</source>
        <translation>The Helios DAC stopped answering.</translation>
    </message>
    <message>
        <source>The Helios DAC stopped taking frames.</source>
        <translation>The Helios DAC stopped taking frames.</translation>
    </message>
    <message>
        <source>The Helios DAC did not take the frame in time.</source>
        <translation>The Helios DAC did not take the frame in time.</translation>
    </message>
    <message>
        <source>Sending to the Helios DAC failed: %1</source>
        <translation>Sending to the Helios DAC failed: %1</translation>
    </message>
    <message>
        <source>No Helios DAC is plugged in.</source>
        <translation>No Helios DAC is plugged in.</translation>
    </message>
    <message>
        <source>Cannot open the Helios DAC at USB %1: %2</source>
        <translation>Cannot open the Helios DAC at USB %1: %2</translation>
    </message>
    <message>
        <source>No Helios DAC named %1 could be opened (%2).</source>
        <translation>No Helios DAC named %1 could be opened (%2).</translation>
    </message>
    <message>
        <source>No Helios DAC named %1 is plugged in.</source>
        <translation>No Helios DAC named %1 is plugged in.</translation>
    </message>
    <message>
        <source>the device took %1 of %2 bytes</source>
        <translation>the device took %1 of %2 bytes</translation>
    </message>
    <message>
        <source>no Helios DAC is plugged in at USB %1</source>
        <translation>no Helios DAC is plugged in at USB %1</translation>
    </message>
    <message>
        <source>no permission to use the USB device (is the udev rule installed?)</source>
        <translation>no permission to use the USB device (is the udev rule installed?)</translation>
    </message>
    <message>
        <source>another program is using it</source>
        <translation>another program is using it</translation>
    </message>
    <message>
        <source>nothing listens there</source>
        <translation>nothing listens there</translation>
    </message>
    <message>
        <source>The laser output runs at normal priority (the system allows no higher): on a busy machine the DAC may run dry.</source>
        <translation>The laser output runs at normal priority (the system allows no higher): on a busy machine the DAC may run dry.</translation>
    </message>
    <message>
        <source>Unknown kind of DAC: %1</source>
        <translation>Unknown kind of DAC: %1</translation>
    </message>
    <message>
        <source>The program stopped responding; the laser output was darkened.</source>
        <translation>The program stopped responding; the laser output was darkened.</translation>
    </message>
</context>
<context>
    <name>LaserProfileDialog</name>
    <message>
        <source>Projector Profile - %1</source>
        <translation>Projector Profile - %1</translation>
    </message>
    <message>
        <source> %</source>
        <translation> %</translation>
    </message>
    <message>
        <source>Flip &amp;X</source>
        <translation>Flip &amp;X</translation>
    </message>
    <message>
        <source>Flip &amp;Y</source>
        <translation>Flip &amp;Y</translation>
    </message>
    <message>
        <source>S&amp;wap X and Y</source>
        <translation>S&amp;wap X and Y</translation>
    </message>
    <message>
        <source>Geometry</source>
        <translation>Geometry</translation>
    </message>
    <message>
        <source>&amp;Size:</source>
        <translation>&amp;Size:</translation>
    </message>
    <message>
        <source>Offset X:</source>
        <translation>Offset X:</translation>
    </message>
    <message>
        <source>Offset Y:</source>
        <translation>Offset Y:</translation>
    </message>
    <message>
        <source>Keystone</source>
        <translation>Keystone</translation>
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
        <translation>Bottom left:</translation>
    </message>
    <message>
        <source>Bottom right:</source>
        <translation>Bottom right:</translation>
    </message>
    <message>
        <source>Top left:</source>
        <translation>Top left:</translation>
    </message>
    <message>
        <source>Top right:</source>
        <translation>Top right:</translation>
    </message>
    <message>
        <source>Colour</source>
        <translation>Colour</translation>
    </message>
    <message>
        <source>Scale</source>
        <translation>Scale</translation>
    </message>
    <message>
        <source>Minimum lit level</source>
        <translation>Minimum lit level</translation>
    </message>
    <message>
        <source>Red:</source>
        <translation>Red:</translation>
    </message>
    <message>
        <source>Green:</source>
        <translation>Green:</translation>
    </message>
    <message>
        <source>Blue:</source>
        <translation>Blue:</translation>
    </message>
    <message>
        <source> points</source>
        <translation> points</translation>
    </message>
    <message>
        <source>Colour &amp;delay:</source>
        <translation>Colour &amp;delay:</translation>
    </message>
    <message>
        <source>Scanning</source>
        <translation>Scanning</translation>
    </message>
    <message>
        <source> points/s</source>
        <translation> points/s</translation>
    </message>
    <message>
        <source>&amp;Maximum scan rate:</source>
        <translation>&amp;Maximum scan rate:</translation>
    </message>
    <message>
        <source>Allow static beams</source>
        <translation>Allow static beams</translation>
    </message>
    <message>
        <source>The current frame through the profile</source>
        <translation>The current frame through the profile</translation>
    </message>
</context>
<context>
    <name>LoadProgress</name>
    <message>
        <source>Loading %1</source>
        <translation>Loading %1</translation>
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
        <translation>&amp;Open...</translation>
    </message>
    <message>
        <source>Ctrl+O</source>
        <translation>Ctrl+O</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>Ctrl+Q</source>
        <translation>Ctrl+Q</translation>
    </message>
    <message>
        <source>Zoom &amp;In</source>
        <translation>Zoom &amp;In</translation>
    </message>
    <message>
        <source>Ctrl++</source>
        <translation>Ctrl++</translation>
    </message>
    <message>
        <source>Zoom &amp;Out</source>
        <translation>Zoom &amp;Out</translation>
    </message>
    <message>
        <source>Ctrl+-</source>
        <translation>Ctrl+-</translation>
    </message>
    <message>
        <source>&amp;Reset</source>
        <translation>&amp;Reset</translation>
    </message>
    <message>
        <source>Ctrl+0</source>
        <translation>Ctrl+0</translation>
    </message>
    <message>
        <source>&amp;Front</source>
        <translation>&amp;Front</translation>
    </message>
    <message>
        <source>Ctrl+F</source>
        <translation>Ctrl+F</translation>
    </message>
    <message>
        <source>&amp;Side</source>
        <translation>&amp;Side</translation>
    </message>
    <message>
        <source>Ctrl+S</source>
        <translation>Ctrl+S</translation>
    </message>
    <message>
        <source>&amp;Top</source>
        <translation>&amp;Top</translation>
    </message>
    <message>
        <source>Ctrl+T</source>
        <translation>Ctrl+T</translation>
    </message>
    <message>
        <source>&amp;Perspective</source>
        <translation>&amp;Perspective</translation>
    </message>
    <message>
        <source>Ctrl+P</source>
        <translation>Ctrl+P</translation>
    </message>
    <message>
        <source>&amp;All</source>
        <translation>&amp;All</translation>
    </message>
    <message>
        <source>Ctrl+A</source>
        <translation>Ctrl+A</translation>
    </message>
    <message>
        <source>&amp;First</source>
        <translation>&amp;First</translation>
    </message>
    <message>
        <source>&amp;Previous</source>
        <translation>&amp;Previous</translation>
    </message>
    <message>
        <source>&amp;Next</source>
        <translation>&amp;Next</translation>
    </message>
    <message>
        <source>&amp;Last</source>
        <translation>&amp;Last</translation>
    </message>
    <message>
        <source>Show &amp;Blanked Lines</source>
        <translation>Show &amp;Blanked Lines</translation>
    </message>
    <message>
        <source>Ctrl+B</source>
        <translation>Ctrl+B</translation>
    </message>
    <message>
        <source>Show &amp;Dots</source>
        <translation>Show &amp;Dots</translation>
    </message>
    <message>
        <source>Ctrl+D</source>
        <translation>Ctrl+D</translation>
    </message>
    <message>
        <source>Show &amp;Information</source>
        <translation>Show &amp;Information</translation>
    </message>
    <message>
        <source>&amp;About Quorvane...</source>
        <translation>&amp;About Quorvane...</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>&amp;Frame</source>
        <translation>&amp;Frame</translation>
    </message>
    <message>
        <source>&amp;Options</source>
        <translation>&amp;Options</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Help</translation>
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
        <source>Frame</source>
        <translation>Frame</translation>
    </message>
    <message>
        <source>Frame position</source>
        <translation>Frame position</translation>
    </message>
    <message>
        <source>No frame loaded</source>
        <translation>No frame loaded</translation>
    </message>
    <message>
        <source>Frame %1 of %2</source>
        <translation>Frame %1 of %2</translation>
    </message>
    <message>
        <source>Frame %1 of %2: %3</source>
        <translation>Frame %1 of %2: %3</translation>
    </message>
    <message>
        <source>Open File</source>
        <translation>Open File</translation>
    </message>
    <message>
        <source>ILDA Format Files (*.ild *.ilda);;All Files (*.*)</source>
        <translation>ILDA Format Files (*.ild *.ilda);;All Files (*.*)</translation>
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
        <translation>Qt %1 - %2 - %3 bit</translation>
    </message>
    <message>
        <source>About Quorvane</source>
        <translation>About Quorvane</translation>
    </message>
    <message>
        <source>&amp;%1 %2</source>
        <translation>&amp;%1 %2</translation>
    </message>
</context>
<context>
    <name>OutputFile</name>
    <message>
        <source>it is a link in a shared folder, made by another user.</source>
        <translation>it is a link in a shared folder, made by another user.</translation>
    </message>
    <message>
        <source>Cannot write &apos;%1&apos;: %2</source>
        <translation>Cannot write &apos;%1&apos;: %2</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is the file being read.</source>
        <translation>&apos;%1&apos; is the file being read.</translation>
    </message>
    <message>
        <source>Cannot write &apos;%1&apos;: it is not a regular file.</source>
        <translation>Cannot write &apos;%1&apos;: it is not a regular file.</translation>
    </message>
    <message>
        <source>Cannot write &apos;%1&apos;: it is read-only.</source>
        <translation>Cannot write &apos;%1&apos;: it is read-only.</translation>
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
        <translation>%1 · %2 skipped</translation>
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
        <translation>&amp;Play</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>Space</translation>
    </message>
    <message>
        <source>By &amp;Frame Rate</source>
        <translation>By &amp;Frame Rate</translation>
    </message>
    <message>
        <source>By &amp;Scan Rate</source>
        <translation>By &amp;Scan Rate</translation>
    </message>
    <message>
        <source>Frame &amp;Rate...</source>
        <translation>Frame &amp;Rate...</translation>
    </message>
    <message>
        <source>Scan R&amp;ate...</source>
        <translation>Scan R&amp;ate...</translation>
    </message>
    <message>
        <source>Fas&amp;ter</source>
        <translation>Fas&amp;ter</translation>
    </message>
    <message>
        <source>]</source>
        <translation>]</translation>
    </message>
    <message>
        <source>Slo&amp;wer</source>
        <translation>Slo&amp;wer</translation>
    </message>
    <message>
        <source>[</source>
        <translation>[</translation>
    </message>
    <message>
        <source>&amp;Loop</source>
        <translation>&amp;Loop</translation>
    </message>
    <message>
        <source>Play &amp;Once</source>
        <translation>Play &amp;Once</translation>
    </message>
    <message>
        <source>&amp;Bounce</source>
        <translation>&amp;Bounce</translation>
    </message>
    <message>
        <source>Frame Rate</source>
        <translation>Frame Rate</translation>
    </message>
    <message>
        <source>Frames per second:</source>
        <translation>Frames per second:</translation>
    </message>
    <message>
        <source>Scan Rate</source>
        <translation>Scan Rate</translation>
    </message>
    <message>
        <source>Points per second:</source>
        <translation>Points per second:</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>No file specified!</source>
        <translation>No file specified!</translation>
    </message>
    <message>
        <source>Cannot open &apos;%1&apos;!</source>
        <translation>Cannot open &apos;%1&apos;!</translation>
    </message>
    <message>
        <source>Unknown file version!</source>
        <translation>Unknown file version!</translation>
    </message>
    <message>
        <source>Unknown file format!</source>
        <translation>Unknown file format!</translation>
    </message>
    <message>
        <source>Brennix Picture (True Color)</source>
        <translation>Brennix Picture (True Color)</translation>
    </message>
    <message>
        <source>Brennix Picture (Indexed Color)</source>
        <translation>Brennix Picture (Indexed Color)</translation>
    </message>
    <message>
        <source>Invalid data section (Format 0)!</source>
        <translation>Invalid data section (Format 0)!</translation>
    </message>
    <message>
        <source>Invalid data section (Format 1)!</source>
        <translation>Invalid data section (Format 1)!</translation>
    </message>
    <message>
        <source>Invalid data section (Format 2)!</source>
        <translation>Invalid data section (Format 2)!</translation>
    </message>
    <message>
        <source>Invalid data section (Format 4)!</source>
        <translation>Invalid data section (Format 4)!</translation>
    </message>
    <message>
        <source>Invalid data section (Format 5)!</source>
        <translation>Invalid data section (Format 5)!</translation>
    </message>
    <message>
        <source>0 = 3D Coordinates with Indexed Color</source>
        <translation>0 = 3D Coordinates with Indexed Color</translation>
    </message>
    <message>
        <source>1 = 2D Coordinates with Indexed Color</source>
        <translation>1 = 2D Coordinates with Indexed Color</translation>
    </message>
    <message>
        <source>2 = Color Palette for Indexed Color Frames</source>
        <translation>2 = Color Palette for Indexed Color Frames</translation>
    </message>
    <message>
        <source>4 = 3D Coordinates with True Color</source>
        <translation>4 = 3D Coordinates with True Color</translation>
    </message>
    <message>
        <source>5 = 2D Coordinates with True Color</source>
        <translation>5 = 2D Coordinates with True Color</translation>
    </message>
    <message>
        <source>No ILDA header found!</source>
        <translation>No ILDA header found!</translation>
    </message>
    <message>
        <source>Error reading file!</source>
        <translation>Error reading file!</translation>
    </message>
    <message>
        <source>Invalid ILDA header!</source>
        <translation>Invalid ILDA header!</translation>
    </message>
    <message>
        <source>Unknown format (%1)!</source>
        <translation>Unknown format (%1)!</translation>
    </message>
    <message>
        <source>Not enough memory to load &apos;%1&apos;!</source>
        <translation>Not enough memory to load &apos;%1&apos;!</translation>
    </message>
</context>
<context>
    <name>SourceFile</name>
    <message>
        <source>it is not a regular file</source>
        <translation>it is not a regular file</translation>
    </message>
</context>
</TS>

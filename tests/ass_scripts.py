"""The parts of an ASS script that tests build their scripts from."""

SCRIPT_INFO = "[Script Info]\nScriptType: v4.00+\n\n"
STYLE_FORMAT = (
    "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, "
    "Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, "
    "Shadow, Alignment, MarginL, MarginR, MarginV, Encoding\n"
)


def style(name):
    return (
        f"Style: {name},Arial,20,&H00FFFFFF,&H000000FF,&H00000000,&H00000000,0,0,0,0,100,100,0,0,1,2,2,2,10,10,10,1\n"
    )


STYLES = "[V4+ Styles]\n" + STYLE_FORMAT + style("Default") + "\n"
EVENTS_FORMAT = "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
EVENTS = "[Events]\n" + EVENTS_FORMAT
DIALOGUE_FIELDS = "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,"

# Everything before the first event: with the default style, and without styles.
HEAD = SCRIPT_INFO + STYLES + EVENTS
BARE_HEAD = SCRIPT_INFO + EVENTS

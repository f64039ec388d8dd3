"""WebVTT files for property tests: a header with or without text and
metadata, comment, style and region blocks, cues with or without identifiers
in both time forms, with cue settings and markup, one or more empty lines
between blocks, any line end, with or without a byte order mark. Every file
is one that players read the same way: no line of a comment or a cue text
holds "-->", and no cue text holds an empty line."""

from hypothesis import strategies as st

BOM = b"\xef\xbb\xbf"

HEADER_LINES = st.sampled_from([b"WEBVTT", b"WEBVTT - Episode 1", b"WEBVTT\tcaptions", b"WEBVTT "])
METADATA = st.lists(st.sampled_from([b"Kind: captions", b"Language: en", b"X-TIMESTAMP-MAP=LOCAL:00:00:00.000"]))
COMMENTS = st.sampled_from(
    [[b"NOTE"], [b"NOTE one line"], [b"NOTE\ttab"], [b"NOTE", b"two", b"lines"], [b"NOTE a", b"  indented b"]]
)
# Style and region blocks, which stand before the first cue.
DEFINITIONS = st.sampled_from(
    [
        [b"STYLE", b"::cue {", b"  color: yellow;", b"}"],
        [b"STYLE", b"::cue(.loud) { font-weight: bold; }"],
        [b"REGION", b"id:fred", b"width:40%", b"lines:3"],
        [b"REGION ", b"id:bill regionanchor:100%,100%"],
    ]
)
IDENTIFIERS = st.sampled_from([b"1", b"42", b"intro", b"cue-7 part 2", b"NOTE", b"STYLE", b"\xe5\xad\x97\xe5\xb9\x95"])
SETTINGS = st.sampled_from([b"", b" align:start", b" position:10% line:0", b"\tvertical:rl size:50%", b" region:fred"])
ARROWS = st.sampled_from([b" --> ", b"\t-->\t", b"  -->  ", b" -->\t"])
# Lines of cue text that are none of the other kinds: not empty, no "-->".
TEXT_LINES = st.sampled_from(
    [
        b"Hello there.",
        b"<v Bob>Hi!</v>",
        b"<c.yellow.bg_blue>colour</c> &amp; <i>light</i>",
        b"<ruby>\xe6\xbc\xa2<rt>kan</rt></ruby> &lt;3 &nbsp;x &#169;",
        b"<lang en-GB>colour</lang> <b>bold</b> <u>under</u>",
        b"One <00:00:01.500>two <00:02.000>three",
        b"  indented",
        b" ",
        b"1",
        b"NOTE this is text",
        b"STYLE",
        b"00:01.000",
        b"a -> b",
    ]
)


def time_text(milliseconds, short):
    """`milliseconds` as MM:SS.mmm when `short` and under an hour, else as
    HH:MM:SS.mmm (more hour digits when needed)."""
    hours, rest = divmod(milliseconds, 3_600_000)
    minutes, rest = divmod(rest, 60_000)
    seconds, fraction = divmod(rest, 1000)
    if short and hours == 0:
        return b"%02d:%02d.%03d" % (minutes, seconds, fraction)
    return b"%02d:%02d:%02d.%03d" % (hours, minutes, seconds, fraction)


TIMES = st.integers(0, 3_600_000 * 2) | st.integers(0, 3_600_000 * 150)


@st.composite
def vtt_files(draw):
    """Files of the shapes above, and the cues they hold as (identifier,
    start_ms, end_ms, text lines); the identifier is b"" for none."""
    lines = [draw(HEADER_LINES), *draw(METADATA)]
    blocks = [draw(DEFINITIONS | COMMENTS) for _ in range(draw(st.integers(0, 2)))]
    cues = []
    for _ in range(draw(st.integers(0, 6))):
        if draw(st.integers(0, 3)) == 0:
            blocks.append(draw(COMMENTS))
        identifier = draw(st.just(b"") | IDENTIFIERS)
        start, end = draw(TIMES), draw(TIMES)
        timings = time_text(start, draw(st.booleans())) + draw(ARROWS) + time_text(end, draw(st.booleans()))
        texts = draw(st.lists(TEXT_LINES, max_size=3))
        blocks.append(([identifier] if identifier else []) + [timings + draw(SETTINGS)] + texts)
        cues.append((identifier, start, end, texts))
    if draw(st.booleans()):
        blocks.append(draw(COMMENTS))
    for block in blocks:
        lines += [b""] * draw(st.integers(1, 3)) + block
    lines += [b""] * draw(st.integers(0, 2))
    line_end = draw(st.sampled_from([b"\n", b"\r\n", b"\r"]))
    content = line_end.join(lines) + draw(st.sampled_from([b"", line_end]))
    return (BOM if draw(st.booleans()) else b"") + content, cues

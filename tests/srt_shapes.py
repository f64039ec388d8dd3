"""SubRip files with the shapes real ones have, for property tests: numbers
missing or out of order, malformed arrows, blank lines anywhere, any line
end, with or without a byte order mark."""

from hypothesis import strategies as st

BOM = b"\xef\xbb\xbf"

# Lines of text that are none of the other kinds: not blank, not a number
# alone, no time line.
PLAIN_TEXT = st.sampled_from(
    [b"The colour", b"- Hi!", b"-- > no", b"12 Monkeys", b"  indented", b"a -> b", b"<i>x</i>", b"1:2:3,4"]
)
# Time lines as real files write them: (line, start, end).
TIME_LINES = st.sampled_from(
    [
        (b"00:00:01,000 --> 00:00:02,000", b"00:00:01,000", b"00:00:02,000"),
        (b"00:00:03,000 - > 00:00:04,000", b"00:00:03,000", b"00:00:04,000"),
        (b"00:00:05,000->00:00:06,000", b"00:00:05,000", b"00:00:06,000"),
        (b"  00:00:07,5 -- > 00:00:8,250 X1:1", b"00:00:07,5", b"00:00:8,250"),
        (b"00:00:09,000  -->  00:00:10,000", b"00:00:09,000", b"00:00:10,000"),
        (b"\t00:01:41,04 --> 00:00:013,567", b"00:01:41,04", b"00:00:013,567"),
        (b"00:00:11:890 -> 00:00:12.000", b"00:00:11:890", b"00:00:12.000"),
        (b"             --> 02:00:10,901", b"", b"02:00:10,901"),
    ]
)


@st.composite
def real_files(draw):
    """Files with the shapes real ones have, and the cues they hold as
    (number, start, end, text lines)."""
    cues, lines = [], [b""] * draw(st.integers(0, 2))
    number = 0
    for index in range(draw(st.integers(0, 6))):
        if index:
            # No blank line between two cues, or one or more.
            lines += [b""] * draw(st.integers(0, 2))
        given = draw(st.none() | st.integers(1, 300))
        number = number + 1 if given is None else given
        if given is not None:
            lines.append(b"%d" % given)
        time_line, start, end = draw(TIME_LINES)
        lines.append(time_line)
        texts = draw(st.lists(PLAIN_TEXT, max_size=3))
        for position, text in enumerate(texts):
            if position:
                lines += draw(st.sampled_from([[], [], [b""], [b" "], [b"", b"\t", b""]]))
            lines.append(text)
        cues.append((number, start, end, texts))
    lines += [b""] * draw(st.integers(0, 2))
    line_end = draw(st.sampled_from([b"\n", b"\r\n", b"\r"]))
    content = line_end.join(lines) + draw(st.sampled_from([b"", line_end]))
    return (BOM if draw(st.booleans()) else b"") + content, cues

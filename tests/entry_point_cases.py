"""Inputs for the file entry points' differential test: hand-made
shapes and seeded generated SubRip and ASS files. `write_expected` records
what the entry points give for each (run against the module before a change
to the engine; the test compares the module after it)."""

import json
import os
import random
import sys

from ass_scripts import BARE_HEAD, DIALOGUE_FIELDS, HEAD

WORDS = {
    "-(san|chan|kun)\\b": "",
    "\\bsensei\\b": "teacher",
    "colour": "color",
    "pos": "X",
    "n": "m",
    "\\s+": " ",
}

SHAPES = {
    "crlf-dialogue.srt": b"1\r\n00:00:01,000 --> 00:00:02,000\r\n- Tanaka-san?\r\n- Sensei!\r\n\r\n"
    b"2\r\n00:00:03,000 --> 00:00:04,000\r\nNothing\r\n",
    "coordinates-bom.srt": b"\xef\xbb\xbf1\n00:00:01,000 --> 00:00:02,000 X1:100 X2:600 Y1:20 Y2:50\ncolour\n",
    "cr-no-final-end.srt": b"1\r00:00:01,000 --> 00:00:02,000\rcolour\rsensei\r\r2\r00:00:03,000 --> 00:00:04,000\rx",
    "blank-lines-repeated-numbers.srt": b"\n\n1\n00:00:01,000 --> 00:00:02,000\ncolour\n\n\n\n"
    b"1\n00:00:03,000 --> 00:00:04,000\n<i>pos</i> {\\an8}n\n\n\n",
    "utf-16.srt": "1\r\n00:00:01,000 --> 00:00:02,000\r\nÉcole-san\r\n".encode("utf-16"),
    "markup.ass": (HEAD + DIALOGUE_FIELDS + "{\\pos(10,20)\\blur2}Oni-chan\\Nblur n pos\n").encode(),
    "crlf-no-final-end.ass": (BARE_HEAD + DIALOGUE_FIELDS + "Sensei, the colour\n" + DIALOGUE_FIELDS + "x")
    .replace("\n", "\r\n")
    .encode(),
    "utf-16.ass": (HEAD + DIALOGUE_FIELDS + "Kun-kun\n").encode("utf-16"),
}

SRT_TEXTS = ["The colour", "- Hi-san!", "-- > no", "12 Monkeys", "  indented", "<i>pos</i>", "1:2:3,4", "sensei n"]
SRT_TIMES = ["00:00:01,000 --> 00:00:02,000", "00:00:03,000 - > 00:00:04,000", "  00:00:07,5 -- > 00:00:8,250 X1:1"]
ASS_TEXTS = ["The colour", "{\\i1}colour{\\i0}", "a,b,,c", "", "\\Nsensei\\h", "{unclosed n"]


def generated_srt(rng):
    lines = [""] * rng.randint(0, 2)
    for index in range(rng.randint(0, 5)):
        if index:
            lines += [""] * rng.randint(0, 2)
        if rng.random() < 0.8:
            lines.append(str(rng.randint(1, 40)))
        lines.append(rng.choice(SRT_TIMES))
        for position in range(rng.randint(0, 3)):
            if position and rng.random() < 0.3:
                lines.append(rng.choice(["", " "]))
            lines.append(rng.choice(SRT_TEXTS))
    line_end = rng.choice(["\n", "\r\n", "\r"])
    text = line_end.join(lines) + rng.choice(["", line_end])
    return (b"\xef\xbb\xbf" if rng.random() < 0.3 else b"") + text.encode()


def generated_ass(rng):
    lines = ["[Script Info]", "ScriptType: v4.00+", "", "[Events]"]
    lines.append("Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text")
    for _ in range(rng.randint(0, 5)):
        kind = rng.choice(["Dialogue:", "Comment:", "  Dialogue:"])
        lines.append(kind + DIALOGUE_FIELDS.removeprefix("Dialogue:") + rng.choice(ASS_TEXTS))
    line_end = rng.choice(["\n", "\r\n"])
    return (line_end.join(lines) + rng.choice(["", line_end])).encode()


def cases():
    """{file name: bytes}: the shapes and 12 generated files of each kind."""
    rng = random.Random(19)
    files = dict(SHAPES)
    for k in range(12):
        files[f"generated-{k:02}.srt"] = generated_srt(rng)
        files[f"generated-{k:02}.ass"] = generated_ass(rng)
    return files


def run_entry_points(folder, name, data, words_path):
    """{mode: [result name, result bytes or None]} for both entry points on
    `data` written as `name` in `folder` (the working directory)."""
    from c_vernifier import cue_rewrite

    (folder / name).write_bytes(data)
    found = {}
    previous = os.getcwd()
    os.chdir(folder)
    try:
        for mode, entry in (("overwrite", cue_rewrite.overwrite_subs), ("modify", cue_rewrite.cue_rewrite_py)):
            try:
                result = entry(name, str(words_path))
            except Exception as error:  # the file entry points raise for some inputs
                found[mode] = [f"{type(error).__name__}: {error}", None]
                continue
            found[mode] = [result, (folder / result).read_bytes().decode("latin-1") if result else None]
            if result:
                os.remove(folder / result)
    finally:
        os.chdir(previous)
    return found


# Inputs the entry points refuse or report on their streams.
REFUSED = {
    "not-utf8.srt": b"1\n00:00:01,000 --> 00:00:02,000\ncaf\xe9\n",
    "zero-byte.srt": b"1\n00:00:01,000 --> 00:00:02,000\na\x00b\n",
    "not-utf8.ass": (HEAD + DIALOGUE_FIELDS + "caf").encode() + b"\xe9\n",
    "zero-byte.ass": (HEAD + DIALOGUE_FIELDS + "a").encode() + b"\x00b\n",
    "not-a-script.ass": b"plain text\n",
    "two-formats.ass": (HEAD + "Format: Layer, Start, Text\n" + DIALOGUE_FIELDS + "colour\n").encode(),
}


def run_with_streams(folder, name, data, words_path):
    """run_entry_points's results with what the process's descriptors 1 and 2
    received meanwhile and the files besides the input left in `folder`:
    {mode: [...], "stdout": str, "stderr": str, "left": [names]}."""
    import tempfile

    sys.stdout.flush()
    sys.stderr.flush()
    saved = [os.dup(1), os.dup(2)]
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        os.dup2(out.fileno(), 1)
        os.dup2(err.fileno(), 2)
        try:
            found = run_entry_points(folder, name, data, words_path)
        finally:
            os.dup2(saved[0], 1)
            os.dup2(saved[1], 2)
            os.close(saved[0])
            os.close(saved[1])
        for key, stream in (("stdout", out), ("stderr", err)):
            stream.seek(0)
            found[key] = stream.read().decode("latin-1")
    found["left"] = sorted(entry.name for entry in folder.iterdir() if entry.name != name)
    return found


def write_messages(target):
    """Writes what the entry points print for every case and refused input
    to `target`/messages.json."""
    import pathlib
    import tempfile

    target = pathlib.Path(target)
    recorded = {}
    with tempfile.TemporaryDirectory() as work:
        work = pathlib.Path(work)
        words = work / "words.json"
        words.write_text(json.dumps(WORDS))
        for name, data in {**cases(), **REFUSED}.items():
            folder = work / "case"
            folder.mkdir()
            recorded[name] = run_with_streams(folder, name, data, words)
            for leftover in folder.iterdir():
                leftover.unlink()
            folder.rmdir()
    (target / "messages.json").write_text(json.dumps(recorded, indent=1, sort_keys=True) + "\n")


def write_expected(target):
    """Writes every case's input and the entry points' results to `target`."""
    import pathlib
    import tempfile

    target = pathlib.Path(target)
    with tempfile.TemporaryDirectory() as work:
        work = pathlib.Path(work)
        words = work / "words.json"
        words.write_text(json.dumps(WORDS))
        expected = {name: run_entry_points(work, name, data, words) for name, data in cases().items()}
    (target / "expected.json").write_text(json.dumps(expected, indent=1, sort_keys=True) + "\n")


if __name__ == "__main__":
    if sys.argv[1:2] == ["--messages"]:
        write_messages(sys.argv[2])
    else:
        write_expected(sys.argv[1])

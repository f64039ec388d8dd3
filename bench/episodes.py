"""Synthetic fan-translated episodes and words files for the rewrite benchmark.

Everything is drawn from `random.Random` with fixed seeds, so a workload is the
same bytes on every run and every machine.
"""

import json
import random

NAMES = [
    "Tanaka",
    "Sakura",
    "Hinata",
    "Kazuma",
    "Megumin",
    "Rin",
    "Yuki",
    "Haruto",
    "Aoi",
    "Sota",
    "Mio",
    "Ren",
    "Kaito",
    "Hana",
    "Daichi",
    "Nanami",
]
HONORIFICS = ["san", "chan", "kun", "sama", "senpai", "sensei", "dono", "tan"]
FAMILY = {
    "onii-chan": "big brother",
    "onee-san": "big sister",
    "nii-san": "brother",
    "nee-chan": "sis",
    "okaa-san": "mom",
    "otou-san": "dad",
    "ojou-sama": "milady",
}
TERMS = {
    "baka": "idiot",
    "nakama": "comrades",
    "itadakimasu": "thanks for the food",
    "sugoi": "amazing",
    "kawaii": "cute",
    "yokai": "spirit",
    "shinigami": "death god",
    "isekai": "other world",
    "bento": "lunch box",
    "onigiri": "rice ball",
    "dojo": "training hall",
    "katana": "sword",
    "matsuri": "festival",
    "gomen": "sorry",
    "arigatou": "thank you",
}
PHRASES = [
    "wake up, we're late again",
    "the festival starts at nine",
    "did you finish the homework?",
    "I won't lose this time!",
    "this is my ninja way",
    "don't look at me like that",
    "we have to protect the village",
    "where did everyone go?",
    "it's not like I care",
    "leave this to me",
    "the train leaves in five minutes",
    "you forgot your lunch again",
    "I'll never forgive you",
    "that's the strongest technique",
    "let's go to the beach",
    "the student council wants to see you",
    "is that a new sword?",
    "run, it's coming back!",
    "I made too much curry",
    "what a beautiful sunset",
]
SYLLABLES = [
    "ka",
    "ki",
    "ku",
    "ko",
    "sa",
    "shi",
    "su",
    "to",
    "na",
    "ni",
    "mo",
    "ha",
    "ya",
    "ri",
    "ro",
    "wa",
    "mi",
    "ta",
    "ne",
    "yo",
    "ra",
    "ke",
    "no",
    "se",
]
BOM = "\ufeff"
# How many made-up words the episodes use; the rest only appear in words files.
SPOKEN_COINAGES = 60

EPISODE_SEED = 20_000
WORDS_SEED = 1_000
MIXES = ("plain", "boundary", "regex")


def coinages(count):
    """Made-up place and technique names: the long tail of a large words file."""
    rng = random.Random(7)
    found, seen = [], set()
    while len(found) < count:
        word = "".join(rng.choice(SYLLABLES) for _ in range(rng.randint(3, 4)))
        if word not in seen:
            seen.add(word)
            found.append(word)
    return found


def _line(rng, spoken):
    name = rng.choice(NAMES)
    pick = rng.random()
    if pick < 0.35:
        return f"{name}-{rng.choice(HONORIFICS)}, {rng.choice(PHRASES)}"
    if pick < 0.55:
        return f"{rng.choice(list(FAMILY)).capitalize()}, {rng.choice(PHRASES)}"
    if pick < 0.75:
        return f"{rng.choice(PHRASES).capitalize()}, {rng.choice(list(TERMS))}!"
    if pick < 0.9:
        return f"We meet at {rng.choice(spoken).capitalize()}, {name}-{rng.choice(HONORIFICS)}."
    return rng.choice(PHRASES).capitalize()


def cue_lines(count):
    """[(start ms, end ms, [text lines], italic)] for an episode of `count` cues."""
    rng = random.Random(EPISODE_SEED + count)
    spoken = coinages(SPOKEN_COINAGES)
    cues, start = [], 0
    for _ in range(count):
        start += rng.randint(300, 2500)
        end = start + rng.randint(900, 4000)
        lines = [_line(rng, spoken) for _ in range(2 if rng.random() < 0.4 else 1)]
        cues.append((start, end, lines, rng.random() < 0.15))
    return cues


def _srt_time(ms):
    return f"{ms // 3_600_000:02}:{ms // 60_000 % 60:02}:{ms // 1000 % 60:02},{ms % 1000:03}"


def _ass_time(ms):
    return f"{ms // 3_600_000}:{ms // 60_000 % 60:02}:{ms // 1000 % 60:02}.{ms // 10 % 100:02}"


def srt_lines(lines, italic):
    """A cue's text lines as the SubRip episode writes them: italics as <i> around the first."""
    return [f"<i>{lines[0]}</i>"] + lines[1:] if italic else lines


def srt_episode(count):
    """The episode as SubRip bytes: a byte order mark, LF line ends, italics as <i>."""
    blocks = []
    for number, (start, end, lines, italic) in enumerate(cue_lines(count), start=1):
        lines = srt_lines(lines, italic)
        blocks.append(f"{number}\n{_srt_time(start)} --> {_srt_time(end)}\n" + "\n".join(lines) + "\n")
    return (BOM + "\n".join(blocks)).encode("utf-8")


def _vtt_time(ms):
    return f"{ms // 3_600_000:02}:{ms // 60_000 % 60:02}:{ms // 1000 % 60:02}.{ms % 1000:03}"


def vtt_episode(count):
    """The same episode as WebVTT bytes, as a downloader writes it: a header
    with metadata, no identifiers, settings on each timings line, italics as
    <i>."""
    blocks = ["WEBVTT\nKind: captions\nLanguage: en\n"]
    for start, end, lines, italic in cue_lines(count):
        text = "\n".join(srt_lines(lines, italic))
        blocks.append(f"{_vtt_time(start)} --> {_vtt_time(end)} align:start position:0%\n{text}\n")
    return "\n".join(blocks).encode("utf-8")


ASS_HEADER = """[Script Info]
; Script generated for the c_vernifier benchmark
Title: Episode
ScriptType: v4.00+
WrapStyle: 0
PlayResX: 1920
PlayResY: 1080

[V4+ Styles]
Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, \
Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, \
Alignment, MarginL, MarginR, MarginV, Encoding
Style: Default,Arial,72,&H00FFFFFF,&H000000FF,&H00000000,&H80000000,0,0,0,0,100,100,0,0,1,3,1,2,60,60,50,1

[Events]
Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text
"""


def ass_episode(count):
    """The same episode as an ASS script: italics as {\\i1}, line breaks as \\N."""
    events = []
    for start, end, lines, italic in cue_lines(count):
        text = "\\N".join(lines)
        if italic:
            text = "{\\i1}" + text + "{\\i0}"
        events.append(f"Dialogue: 0,{_ass_time(start)},{_ass_time(end)},Default,,0,0,0,,{text}\n")
    return (ASS_HEADER + "".join(events)).encode("utf-8")


def _vocabulary(total):
    """(word, replacement) pairs: frequent words first, then the long tail."""
    pairs = list(FAMILY.items()) + list(TERMS.items())
    pairs += [(f"{name}-{hon}", name) for name in NAMES for hon in HONORIFICS]
    pairs += [(f"-{hon}", "") for hon in HONORIFICS]
    pairs += [(word, word.capitalize() + "-ya") for word in coinages(max(total - len(pairs), SPOKEN_COINAGES))]
    return pairs


def _bounded(word, rng):
    """The word with a word boundary on one side or both (never next to a hyphen)."""
    left = r"\b" if word[0].isalnum() else ""
    right = r"\b"
    side = rng.random()
    if left and side < 0.3:
        return left + word
    if side < 0.6:
        return word + right
    return left + word + right


EXPRESSIONS = [
    (r"(^|\W){word}\b", "$1{value}"),
    (r"\b({name})-({hon}|{hon2})\b", "$1"),
    (r"\b{word}(s|es)?\b", "{value}"),
    (r"[{first}]{rest}\b", "{value}"),
    (r"\b(\w+)-{hon}\b", "$1"),
    (r"\b({word}|{word2})\b", "{value}"),
]


def _expression(k, rng, pairs):
    word, value = rng.choice(pairs)
    word = word.strip("-") or "baka"
    word2 = rng.choice(pairs)[0].strip("-") or "sugoi"
    pattern, replacement = EXPRESSIONS[k % len(EXPRESSIONS)]
    fields = {
        "word": word,
        "word2": word2,
        "value": value,
        "name": rng.choice(NAMES),
        "hon": rng.choice(HONORIFICS),
        "hon2": rng.choice(HONORIFICS),
        "first": word[0].lower() + word[0].upper(),
        "rest": word[1:],
    }
    return pattern.format(**fields), replacement.format(**fields)


def words_table(keys, mix):
    """The words file's members, in file order, for `keys` entries of `mix`."""
    if mix not in MIXES:
        raise ValueError(f"unknown words mix {mix!r}")
    rng = random.Random(WORDS_SEED + keys)
    pairs = _vocabulary(keys)
    # A small file holds the frequent words; a large one adds the long tail.
    chosen = pairs[:keys] if keys <= len(pairs) else pairs
    table = {}
    for k, (word, value) in enumerate(chosen):
        if mix == "regex" and k % 10 == 9:
            pattern, replacement = _expression(k, rng, pairs)
        elif mix == "plain":
            pattern, replacement = word, value
        else:
            pattern, replacement = _bounded(word, rng), value
        table.setdefault(pattern, replacement)
    filler = 0
    while len(table) < keys:  # expressions can coincide; top up with plain coinages
        table.setdefault(f"zz{filler}", "")
        filler += 1
    members = list(table.items())
    rng.shuffle(members)
    return dict(members)


def words_file(keys, mix):
    return json.dumps(words_table(keys, mix), ensure_ascii=False, indent=1).encode("utf-8")

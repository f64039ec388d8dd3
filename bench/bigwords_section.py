"""Big word lists: Rewriter.rewrite_many with thousands of plain keys
(`\\bword\\b` -> `WORD`) beside what a Python user writes for a big list, a
pyahocorasick automaton over the lower-cased text plus a word-boundary check.
Both give the same texts; the package's cost should barely grow with the
number of keys."""

import json
import random
import sys

from bench import report
from bench.timing import best_times
from c_vernifier import Rewriter

try:
    import ahocorasick
except ImportError:  # the benchmark extra is not installed: that peer is left out
    ahocorasick = None

SIZES = (20, 200, 1_000, 5_000, 20_000)
QUICK_SIZES = (20, 200)
CUES = 3_000
VOCABULARY = 40_000
SEED = 28
# The package's cost at 5,000 keys against its cost at 200.
GROWTH_TARGET = 3.0


def vocabulary():
    """Distinct made-up lower-case ASCII words."""
    rng = random.Random(SEED)
    letters = "abcdefghijklmnopqrstuvwxyz"
    words, seen = [], set()
    while len(words) < VOCABULARY:
        word = "".join(rng.choice(letters) for _ in range(rng.randint(3, 9)))
        if word not in seen:
            seen.add(word)
            words.append(word)
    return words


def cue_texts(words, count):
    """Cues of 6 to 14 words, some capitalised, with commas and full stops."""
    rng = random.Random(SEED + count)
    texts = []
    for _ in range(count):
        picked = [rng.choice(words) for _ in range(rng.randint(6, 14))]
        picked[0] = picked[0].capitalize()
        texts.append(" ".join(picked[:4]) + ", " + " ".join(picked[4:]) + ".")
    return texts


def words_for(words, keys):
    rng = random.Random(SEED * keys)
    return {rf"\b{word}\b": word.upper() for word in rng.sample(words, keys)}


# --- the Python user's script -------------------------------------------------


def _is_word(char):
    return char.isascii() and (char.isalnum() or char == "_")


def build_automaton(table):
    """The automaton over the keys' words (lower case), each with its replacement."""
    automaton = ahocorasick.Automaton()
    for key, value in table.items():
        word = key[2:-2].lower()
        automaton.add_word(word, (len(word), value))
    automaton.make_automaton()
    return automaton


def rewrite_with(automaton, text):
    """Every whole-word occurrence replaced, left to right."""
    lowered = text.lower()
    pieces, last = [], 0
    for end, (length, value) in automaton.iter(lowered):
        start = end + 1 - length
        if start < last:
            continue
        if start > 0 and _is_word(text[start - 1]) or end + 1 < len(text) and _is_word(text[end + 1]):
            continue
        pieces += [text[last:start], value]
        last = end + 1
    return "".join(pieces) + text[last:] if pieces else text


# ------------------------------------------------------------------------------


def run(options, out, sizes=SIZES, cues=CUES):
    words = vocabulary()
    texts = cue_texts(words, cues)
    rows, costs, met = [], {}, True
    for keys in sizes:
        table = words_for(words, keys)
        path = f"bigwords-{keys}.json"
        with open(path, "w", encoding="utf-8") as stream:
            json.dump(table, stream)
        rewriter = Rewriter(path)
        runners = {"package": lambda r=rewriter: r.rewrite_many(texts)}
        if ahocorasick is not None:
            automaton = build_automaton(table)
            runners["script"] = lambda a=automaton: [rewrite_with(a, text) for text in texts]

        def check(results, keys=keys):
            if results.get("script", results["package"]) != results["package"]:
                raise report.Mismatch(f"big words x {keys}: the pyahocorasick script's texts differ")

        times = best_times(runners, check, options.budget, options.rounds)
        print(f"  bigwords x {keys}: done", file=sys.stderr, flush=True)
        if options.check_only:
            continue
        costs[keys] = times["package"] / cues
        script = times.get("script")
        ahead = script is None or times["package"] < script
        met &= ahead
        rows.append(
            [
                f"{keys:,}",
                report.micro(costs[keys]),
                report.micro(script / cues) if script else "-",
                report.ratio(script, times["package"]) if script else "-",
                report.verdict(ahead, "package ahead"),
            ]
        )
    print(
        f"Big word lists: rewrite_many over {cues:,} cues of 6-14 words, keys `\\bword\\b` -> `WORD`, beside a "
        "pyahocorasick script (automaton over the lower-cased text plus a word-boundary check); same texts.\n",
        file=out,
    )
    if not rows:
        return True
    report.table(["plain keys", "package", "pyahocorasick script", "package ahead by", "target"], rows, out)
    if 200 in costs and 5_000 in costs:
        growth = costs[5_000] / costs[200]
        met &= growth <= GROWTH_TARGET
        print(f"\nCost at 5,000 keys / cost at 200: {growth:.2f}× (target ≤ {GROWTH_TARGET:g}×)\n", file=out)
    return met

"""How `--encoding auto` does on subtitle files in legacy code pages.

Per code page: how many guesses were kept and right, kept and wrong, or
refused, beside what each detector alone would have made of the same files
(right or wrong, by the decoded text). The target: no kept guess is wrong.
"""

import time
from collections import Counter, defaultdict

from bench import report
from bench.legacy_texts import samples
from c_vernifier import encoding_guess
from c_vernifier.encodings import EncodingProblem


def _outcome(sample):
    try:
        codec = encoding_guess.guess(sample.data)
    except EncodingProblem:
        return "refused"
    return "right" if sample.data.decode(codec) == sample.text else "wrong"


def _alone(reading, sample):
    return "right" if reading.text == sample.text else "wrong"


def run(options, out):
    counts = defaultdict(Counter)
    guessing = 0.0
    made = samples()
    for sample in made:
        tally = counts[sample.codec]
        tally["files"] += 1
        started = time.perf_counter()
        outcome = _outcome(sample)
        guessing += time.perf_counter() - started
        tally[outcome] += 1
        first, second = encoding_guess.readings(sample.data)
        tally[f"chardet {_alone(first, sample)}"] += 1
        tally[f"uchardet {_alone(second, sample)}"] += 1
    columns = ["files", "right", "wrong", "refused", "chardet right", "chardet wrong", "uchardet right"]
    columns.append("uchardet wrong")
    rows = [[codec, *(tally[column] for column in columns)] for codec, tally in counts.items()]
    total = sum(counts.values(), Counter())
    rows.append(["all", *(total[column] for column in columns)])
    report.table(["code page", *columns], rows, out)
    print(
        f"{len(made)} files; a guess (both detectors) took {report.seconds(guessing / len(made))} a file.\n", file=out
    )
    met = total["wrong"] == 0
    print(report.verdict(met, "no kept guess is wrong") + "\n", file=out)
    return met

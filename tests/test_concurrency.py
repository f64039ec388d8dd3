"""Rewrites running at the same time, in processes sharing one working directory
and in threads of one process, give what the same calls give one after another,
and leave no scratch copy behind."""

import json
import os
import subprocess
import sys
import textwrap
import threading

import pytest

import ass_scripts
from c_vernifier import cue_align, cue_rewrite

PROCESSES = 8
ROUNDS = 50
THREADS = 8
THREAD_ROUNDS = 20

WORDS = {"(^|\\W)onii-chan\\b": "$1big brother", "-(san|chan|kun)\\b": "", "\\bsensei\\b": "the teacher"}

ASS_HEADER = ass_scripts.HEAD


def srt_text(worker):
    """A small SubRip file whose texts differ from worker to worker."""
    cues = [
        f"{n}\n00:00:0{n},000 --> 00:00:0{n},900\nOnii-chan, worker {worker} line {n}!\nSensei-san says hi."
        for n in range(1, 4)
    ]
    return "\n\n" + "\n\n".join(cues) + "\n\n"


def ass_text(worker):
    events = [
        f"Dialogue: 0,0:00:0{n}.00,0:00:0{n}.90,Default,,0,0,0,,Tanaka-kun {worker}: onii-chan {n}" for n in range(1, 4)
    ]
    return ASS_HEADER + "\n".join(events) + "\n"


def write_episodes(directory, workers):
    (directory / "words.json").write_text(json.dumps(WORDS))
    for worker in range(workers):
        (directory / f"w{worker}.srt").write_text(srt_text(worker), encoding="utf-8")
        (directory / f"w{worker}.ass").write_text(ass_text(worker), encoding="utf-8")


REWRITES = [("overwrite_subs", "srt"), ("overwrite_subs", "ass"), ("cue_rewrite_py", "srt"), ("cue_rewrite_py", "ass")]


def rewrite_all(worker):
    """Each rewrite of one worker's files, read back at once (both modify modes
    write the same JSON name); returns {"function subfile": [name, bytes]}."""
    results = {}
    for function, extension in REWRITES:
        subfile = f"w{worker}.{extension}"
        name = getattr(cue_rewrite, function)(subfile, "words.json")
        with open(name, "rb") as result:
            results[f"{function} {subfile}"] = [name, result.read()]
    return results


@pytest.fixture
def shared_dir(tmp_path, monkeypatch):
    """A working directory holding a user's own "cleaned_sub.srt", and a TMPDIR
    of its own for the scratch copies."""
    work = tmp_path / "work"
    scratch = tmp_path / "scratch"
    work.mkdir()
    scratch.mkdir()
    (work / "cleaned_sub.srt").write_bytes(b"the user's own file")
    monkeypatch.setenv("TMPDIR", str(scratch))
    monkeypatch.chdir(work)
    return work


def assert_nothing_left_behind(work, workers):
    assert os.listdir(os.environ["TMPDIR"]) == []
    expected = {"words.json", "cleaned_sub.srt"}
    for worker in range(workers):
        expected |= {
            f"w{worker}.srt",
            f"w{worker}.ass",
            f"[Vernified] w{worker}.srt",
            f"[Vernified] w{worker}.ass",
            f"[Vernified] w{worker}.json",
        }
    assert set(os.listdir(work)) == expected
    assert (work / "cleaned_sub.srt").read_bytes() == b"the user's own file"


# Waits for "go" on standard input so that all workers start together, then
# rewrites its own files ROUNDS times, checking each result against the
# expected bytes; prints the number of mismatches and the first one.
WORKER = textwrap.dedent(
    """
    import json, sys
    from c_vernifier import cue_rewrite
    worker, rounds, expected_path = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    with open(expected_path) as f:
        expected = json.load(f)
    calls = [(function, f"w{worker}.{extension}") for function, extension in %r]
    sys.stdin.readline()
    mismatches, first = 0, None
    for _ in range(rounds):
        for function, subfile in calls:
            name = getattr(cue_rewrite, function)(subfile, "words.json")
            got = [name, open(name, "rb").read().decode("latin-1") if name else None]
            if got != expected[f"{function} {subfile}"]:
                mismatches += 1
                first = first or [function, subfile, got]
    print(json.dumps([mismatches, first]))
"""
    % (REWRITES,)
)


def test_processes_sharing_a_working_directory(shared_dir, tmp_path, capfd):
    write_episodes(shared_dir, PROCESSES)
    expected = {}
    for worker in range(PROCESSES):
        expected.update(rewrite_all(worker))
    for name, _ in expected.values():
        if os.path.exists(name):
            os.remove(name)
    expected_path = tmp_path / "expected.json"
    expected_path.write_text(
        json.dumps({call: [name, data.decode("latin-1")] for call, (name, data) in expected.items()})
    )
    capfd.readouterr()

    workers = [
        subprocess.Popen(
            [sys.executable, "-c", WORKER, str(worker), str(ROUNDS), str(expected_path)],
            stdin=subprocess.PIPE,
            stdout=subprocess.PIPE,
            stderr=subprocess.PIPE,
            text=True,
        )
        for worker in range(PROCESSES)
    ]
    try:
        for worker in workers:
            worker.stdin.write("go\n")
            worker.stdin.flush()
        outcomes = [worker.communicate(timeout=300) for worker in workers]
    finally:
        for worker in workers:
            if worker.poll() is None:
                worker.kill()
                worker.wait()

    for number, (worker, (out, err)) in enumerate(zip(workers, outcomes)):
        assert worker.returncode == 0, f"worker {number}: {err}"
        # The ASS overwrite mode prints where the events' Format line is.
        assert "Error" not in err and "Could not" not in err, err
        mismatches, first = json.loads(out.splitlines()[-1])
        assert mismatches == 0, f"worker {number}: {mismatches} results differ, first: {first}"
    assert_nothing_left_behind(shared_dir, PROCESSES)


def run_in_threads(task, threads=THREADS):
    """Runs task(index) on `threads` threads started together; returns their
    results in thread order, or raises the first failure."""
    barrier = threading.Barrier(threads)
    results = [None] * threads
    errors = []

    def run(index):
        try:
            barrier.wait()
            results[index] = task(index)
        except BaseException as error:  # handed to the test below
            errors.append(error)

    workers = [threading.Thread(target=run, args=(index,)) for index in range(threads)]
    interval = sys.getswitchinterval()
    sys.setswitchinterval(1e-5)
    try:
        for worker in workers:
            worker.start()
        for worker in workers:
            worker.join()
    finally:
        sys.setswitchinterval(interval)
    if errors:
        raise errors[0]
    return results


def test_rewrites_from_threads(shared_dir, capfd):
    write_episodes(shared_dir, THREADS)
    sequential = [rewrite_all(worker) for worker in range(THREADS)]
    concurrent = run_in_threads(lambda worker: [rewrite_all(worker) for _ in range(THREAD_ROUNDS)])
    for worker, rounds in enumerate(concurrent):
        assert all(results == sequential[worker] for results in rounds), worker
    assert_nothing_left_behind(shared_dir, THREADS)
    capfd.readouterr()


VARIANTS = {"honorifics": {f"entry{n}": {"forms": [f"-e{n}", f"e{n}"], "other": [f"o{n}"]} for n in range(50)}}
LOOKUPS = [(f"-e{n}", "forms") for n in range(0, 60, 3)] + [(f"o{n}", "other") for n in range(0, 60, 7)]


def track(count, offset, step):
    return [
        {
            "start": n * step + offset,
            "end": n * step + offset + step + (n % 3) * 400,
            "text": f"cue {n} ✓",
            "original": f"cue\\N{n}",
            "nl": 1 + n % 2,
        }
        for n in range(count)
    ]


TRACK_A = track(300, 0, 900)
TRACK_B = track(250, 350, 1100)
QUERIES = [(n * 500, n * 500 + (n % 7) * 300) for n in range(120)]


def pairing_and_lookups(index):
    return (
        cue_align.find_intersections(TRACK_A, TRACK_B),
        [index.find_overlapping_intervals(start, end) for start, end in QUERIES],
        [cue_rewrite.find_key_by_string_wrapper(VARIANTS, target, name) for target, name in LOOKUPS],
    )


def test_pairing_lookups_and_one_shared_index_from_threads():
    index = cue_align.PyIntervalSearch(TRACK_A)
    sequential = pairing_and_lookups(index)
    assert sequential[0] and any(sequential[1]) and any(sequential[2])
    concurrent = run_in_threads(lambda _: [pairing_and_lookups(index) for _ in range(3)])
    for rounds in concurrent:
        assert all(results == sequential for results in rounds)


def rewriter_work(rewriter, texts):
    """Every way of using one Rewriter, including a failing call."""
    bad_text_raised = False
    try:
        rewriter.rewrite_many(["é", *texts[:2], "é"])
    except ValueError:
        bad_text_raised = True
    return (
        rewriter.rewrite_many(texts),
        [rewriter.rewrite(text) for text in texts],
        [rewriter.changes(text) for text in texts],
        bad_text_raised,
    )


def test_threads_sharing_one_rewriter_give_the_sequential_results():
    from c_vernifier import Rewriter

    # Long texts need more stack than a thread has: they are rewritten on
    # helper threads of their own while the other threads go on.
    rewriter = Rewriter.from_mapping({**WORDS, "q.*": "Q", "\\xa9": "", "o": "0"})
    batches = [
        [f"Onii-chan, worker {worker} line {n}! Sensei-san says hi." for n in range(20)]
        + ["xq " * (20_000 + worker * 5000)]
        for worker in range(THREADS)
    ]
    sequential = [rewriter_work(rewriter, batch) for batch in batches]
    assert all(result[3] for result in sequential)
    assert sequential[0][0][-1] == "xQ" and sequential[0][0][0] == "big br0ther, w0rker 0 line 0! the teacher says hi."
    concurrent = run_in_threads(lambda worker: [rewriter_work(rewriter, batches[worker]) for _ in range(4)])
    for worker, rounds in enumerate(concurrent):
        assert all(results == sequential[worker] for results in rounds), worker


def test_rewrite_many_holds_its_texts_while_other_threads_drop_them():
    # The texts are read without being copied and rewritten without the lock:
    # each must outlive the list that held it, which other threads refill in
    # place meanwhile, dropping the last other reference to every text.
    from c_vernifier import Rewriter

    class Text(str):
        pass

    pieces = [("Tanaka-san", str), ("Émilie-chan", str), ("ünter", Text), ("♪ sensei", str)]

    def fresh(round_):
        return [kind(f"{round_} {prefix} {n} onii-chan") for n in range(300) for prefix, kind in pieces]

    rewriter = Rewriter.from_mapping(WORDS)
    expected = {round_: [rewriter.rewrite(text) for text in fresh(round_)] for round_ in range(THREAD_ROUNDS)}
    shared = fresh(0)

    def task(index):
        if index % 2:
            for round_ in range(THREAD_ROUNDS):
                shared[:] = fresh(round_)
            return []
        results = [rewriter.rewrite_many(shared) for _ in range(THREAD_ROUNDS)]
        return [result == expected[int(result[0].split()[0])] for result in results]

    assert all(all(outcomes) for outcomes in run_in_threads(task))

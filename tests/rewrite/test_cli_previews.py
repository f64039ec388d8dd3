"""A dry run previews every file whatever exists at its result's name, and
says which results exist and would be skipped without --force."""

import json
import shutil

from conftest import EXAMPLES, WORDS, tree, vernify

CHANGED = "would rewrite ep01.srt -> [Vernified] ep01.srt: 5 of 6 cues changed"


def test_a_dry_run_after_a_run_previews_the_same(tmp_path):
    shutil.copy(EXAMPLES / "ep01.srt", tmp_path / "ep01.srt")
    first = vernify("overwrite", WORDS, "ep01.srt", "--dry-run", "--diff", cwd=tmp_path)
    assert vernify("overwrite", WORDS, "ep01.srt", cwd=tmp_path).returncode == 0
    before = tree(tmp_path)
    again = vernify("overwrite", WORDS, "ep01.srt", "--dry-run", "--diff", cwd=tmp_path)
    assert (again.returncode, again.stderr) == (0, "")
    assert again.stdout.splitlines()[0] == CHANGED + "; [Vernified] ep01.srt exists: skipped without --force"
    assert again.stdout.splitlines()[1:] == first.stdout.splitlines()[1:]
    forced = vernify("overwrite", WORDS, "ep01.srt", "--dry-run", "--force", cwd=tmp_path)
    assert forced.stdout.splitlines()[0] == CHANGED
    summary = json.loads(vernify("overwrite", WORDS, "ep01.srt", "--dry-run", "--json", cwd=tmp_path).stdout)
    assert summary["files"][0]["status"] == "changed" and summary["skipped"] == 0
    assert "exists: skipped without --force" in summary["files"][0]["message"]
    assert tree(tmp_path) == before

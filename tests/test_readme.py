"""Every example in the README and the docs pages runs as written and prints
what the page shows, and every link between the pages leads somewhere."""

import doctest
import os
import re
import shlex
import shutil
import subprocess
import sys
import urllib.parse

import pytest

from conftest import EXAMPLES, ROOT

README = ROOT / "README.md"
DOCS = ROOT / "docs"
PAGES = [README, *sorted(DOCS.glob("*.md"))]


def page_id(page):
    return str(page.relative_to(ROOT))


@pytest.fixture
def example_copy(tmp_path, monkeypatch):
    work = tmp_path / "examples"
    shutil.copytree(EXAMPLES, work)
    monkeypatch.chdir(work)
    return work


@pytest.mark.parametrize("page", [p for p in PAGES if "```pycon" in p.read_text(encoding="utf-8")], ids=page_id)
def test_python_examples(example_copy, page):
    # Each page's examples share one namespace and one copy of the examples,
    # in page order. A closing code fence ends an example's expected output,
    # as a blank line would.
    source = page.read_text(encoding="utf-8")
    text = re.sub(r"^```.*$", "", source, flags=re.M)
    test = doctest.DocTestParser().get_doctest(text, {}, page.name, str(page), 0)
    runner = doctest.DocTestRunner(optionflags=doctest.ELLIPSIS)
    runner.run(test)
    result = runner.summarize(verbose=False)
    # Every pycon block holds at least one example the parser found.
    assert result.attempted >= source.count("```pycon")
    assert result.failed == 0


def console_sessions():
    """(page, command, expected output lines, output may go on) for each `$ ` line."""
    for page in PAGES:
        text = page.read_text(encoding="utf-8")
        for block in re.findall(r"```console\n(.*?)```", text, flags=re.S):
            for session in re.split(r"^\$ ", block, flags=re.M)[1:]:
                command, *output = session.rstrip("\n").split("\n")
                truncated = bool(output) and output[-1] == "..."
                yield pytest.param(
                    command, output[:-1] if truncated else output, truncated, id=f"{page_id(page)}: {command}"
                )


@pytest.mark.parametrize("command,expected,truncated", list(console_sessions()))
def test_console_examples(example_copy, command, expected, truncated):
    argv = shlex.split(command)
    assert argv[0] == "vernify"
    env = {k: v for k, v in os.environ.items() if k not in ("COLUMNS", "PAIR_MARGIN")}
    proc = subprocess.run(
        [sys.executable, "-m", "c_vernifier", *argv[1:]], capture_output=True, text=True, env=env, timeout=300
    )
    assert proc.returncode == 0, proc.stderr
    lines = proc.stdout.splitlines()
    assert (lines[: len(expected)] if truncated else lines) == expected


def without_fences(text):
    return re.sub(r"^```.*?^```", "", text, flags=re.M | re.S)


def anchors(page):
    """The anchors of a page's headings, made as GitHub makes them."""
    seen = {}
    found = set()
    for heading in re.findall(r"^#{1,6} +(.+?) *#*$", without_fences(page.read_text(encoding="utf-8")), flags=re.M):
        slug = re.sub(r"[^\w\- ]", "", heading.replace("`", "").strip().lower()).replace(" ", "-")
        count = seen.get(slug, 0)
        seen[slug] = count + 1
        found.add(slug if count == 0 else f"{slug}-{count}")
    return found


def links(page):
    """(target, the file it names, anchor) of each relative link and image of a page."""
    # Code blocks and inline code hold no links.
    prose = re.sub(r"`[^`\n]*`", "", without_fences(page.read_text(encoding="utf-8")))
    for target in re.findall(r"!?\[[^\]]*\]\(([^)\s]+)\)", prose):
        parts = urllib.parse.urlsplit(target)
        if parts.scheme or parts.netloc:
            continue
        path = page if not parts.path else (page.parent / urllib.parse.unquote(parts.path)).resolve()
        yield target, path, parts.fragment


def broken_links(page):
    bad = []
    for target, path, anchor in links(page):
        if not path.exists():
            bad.append(f"{target}: no such file")
        elif anchor and path.suffix == ".md" and anchor not in anchors(path):
            bad.append(f"{target}: no heading with that anchor in {path.name}")
    return bad


@pytest.mark.parametrize("page", PAGES, ids=page_id)
def test_links_lead_to_a_file_and_heading(page):
    assert broken_links(page) == []


@pytest.mark.parametrize(
    "link,broken",
    [
        ("[a](other.md)", False),
        ("[a](other.md#second-part)", False),
        ("[a](#top-notes)", False),
        ("![a](sub/pic%20one.png)", False),
        ("[a](https://example.org/missing.md)", False),
        ("`[a](missing.md)`", False),
        ("[a](missing.md)", True),
        ("[a](other.md#third-part)", True),
        ("[a](#other)", True),
        ("![a](sub/pic.png)", True),
    ],
)
def test_broken_links_are_found(tmp_path, link, broken):
    (tmp_path / "sub").mkdir()
    (tmp_path / "sub" / "pic one.png").write_bytes(b"")
    (tmp_path / "other.md").write_text("# Other\n\n## Second part\n", encoding="utf-8")
    page = tmp_path / "page.md"
    page.write_text(f"# Top: notes\n\nSee {link}.\n", encoding="utf-8")
    assert bool(broken_links(page)) == broken


def test_every_docs_page_has_a_title_and_is_linked_from_the_readme():
    linked = {path for _, path, _ in links(README)}
    for page in PAGES[1:]:
        first, blank, opening = page.read_text(encoding="utf-8").split("\n")[:3]
        assert first.startswith("# ") and not blank and opening, f"{page.name}: a title, then an opening sentence"
        assert page.resolve() in linked, f"{page.name} is not linked from README.md"


@pytest.mark.parametrize(
    "markdown,expected",
    [
        ("# Command line: `vernify`\n", {"command-line-vernify"}),
        (
            "## The file modes: where results go, and what is printed\n",
            {"the-file-modes-where-results-go-and-what-is-printed"},
        ),
        ("## Notes\n## Notes\n```sh\n# not a heading\n```\n", {"notes", "notes-1"}),
    ],
)
def test_anchors_are_made_as_github_makes_them(tmp_path, markdown, expected):
    page = tmp_path / "page.md"
    page.write_text(markdown, encoding="utf-8")
    assert anchors(page) == expected

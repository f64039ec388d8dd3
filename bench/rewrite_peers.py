"""What a user would write instead of c_vernifier.cue_rewrite.

`python_rewrite` reads and writes bytes with the `re` module, producing the
same files as the package; `pysubs2_rewrite` loads and saves through pysubs2
and returns the rewritten cue texts, since pysubs2 lays files out its own way.
Both compile each pattern once per file and apply the patterns in the byte
order of the keys, matching ASCII letters without regard to case.
"""

import json
import re

BOM = b"\xef\xbb\xbf"
_DOLLAR = re.compile(r"\$(\$|&|\d{1,2})")


def python_template(value):
    """The words file's replacement ($&, $1, $$) as an `re` template."""

    def convert(match):
        token = match.group(1)
        if token == "$":
            return "$"
        return r"\g<0>" if token == "&" else rf"\g<{int(token)}>"

    return _DOLLAR.sub(convert, value.replace("\\", "\\\\"))


def compile_rules(words_path, as_bytes=True):
    """[(compiled pattern, template)] in the byte order of the keys."""
    with open(words_path, encoding="utf-8") as stream:
        table = json.load(stream) or {}
    rules = []
    for key in sorted(table, key=lambda k: k.encode("utf-8")):
        value = table[key]
        value = "" if value is None else value if isinstance(value, str) else json.dumps(value)
        template = python_template(value)
        if as_bytes:
            rules.append((re.compile(key.encode("utf-8"), re.IGNORECASE), template.encode("utf-8")))
        else:
            rules.append((re.compile(key, re.IGNORECASE | re.ASCII), template))
    return rules


def apply_rules(text, rules):
    for pattern, template in rules:
        text = pattern.sub(template, text)
    return text


def result_name(subfile, modify):
    name = "[Vernified] " + subfile
    return name[: name.rfind(".")] + ".json" if modify else name


def jsoncpp_document(texts):
    """The modify mode's JSON as the package writes it: members sorted by
    name bytes, two-blank indentation, " : " after names, no final line end."""
    if not texts:
        return b"null"
    members = sorted(texts.items(), key=lambda item: item[0].encode("utf-8"))
    body = ",\n".join(
        f"  {json.dumps(name, ensure_ascii=False)} : {json.dumps(text, ensure_ascii=False)}" for name, text in members
    )
    return ("{\n" + body + "\n}").encode("utf-8")


def _srt_cues(data):
    """[(number, start, end, text)] of well-formed SubRip bytes; the cue's
    lines are joined by one blank, as the package does before rewriting."""
    cues = []
    for block in re.split(rb"\n[ \t]*\n", data.replace(b"\r", b"").strip(b"\n")):
        lines = block.split(b"\n")
        fields = lines[1].split(b" ")
        cues.append((int(lines[0]), fields[0], fields[2], b" ".join(lines[2:])))
    return cues


def _rewrite_srt(data, rules, modify):
    bom = data.startswith(BOM)
    cues = _srt_cues(data[3:] if bom else data)
    if modify:
        return jsoncpp_document({str(number): apply_rules(text, rules).decode("utf-8") for number, _, _, text in cues})
    blocks = [
        b"%d\n%s --> %s\n%s" % (number, start, end, apply_rules(text, rules)) for number, start, end, text in cues
    ]
    return (BOM if bom else b"") + b"\n\n".join(blocks)


def _ass_events(data):
    """Yields (line, fields part or None, text) for each line of an ASS script;
    the text field follows as many commas as the events' Format line has."""
    in_events, commas = False, None
    lines = data.split(b"\n")
    if lines and lines[-1] == b"":
        lines.pop()
    for line in lines:
        stripped = line.rstrip(b"\r")
        if stripped.startswith(b"["):
            in_events = stripped == b"[Events]"
        elif in_events and stripped.startswith(b"Format:"):
            commas = stripped.count(b",")
        elif in_events and commas and stripped.startswith(b"Dialogue:"):
            parts = line.split(b",", commas)
            if len(parts) > commas:
                yield line, b",".join(parts[:commas]) + b",", parts[commas]
                continue
        yield line, None, None


def _rewrite_ass(data, rules, modify):
    if modify:
        texts, position = {}, 0
        for _, fields, text in _ass_events(data):
            if fields is not None:
                position += 1
                texts[str(position)] = apply_rules(text, rules).decode("utf-8")
        return jsoncpp_document(texts)
    out = [line if fields is None else fields + apply_rules(text, rules) for line, fields, text in _ass_events(data)]
    return b"\n".join(out) + b"\n"


def python_rewrite(subfile, words, modify):
    """Rewrites `subfile` like the package's overwrite (or modify) mode and
    writes the result under the peer's own name; returns that name."""
    rules = compile_rules(words)
    with open(subfile, "rb") as stream:
        data = stream.read()
    rewrite = _rewrite_ass if subfile.endswith(".ass") else _rewrite_srt
    out = "[Python] " + result_name(subfile, modify)[len("[Vernified] ") :]
    with open(out, "wb") as stream:
        stream.write(rewrite(data, rules, modify))
    return out


def pysubs2_rewrite(subfile, words, modify):
    """Loads `subfile` with pysubs2, rewrites every dialogue text, saves the
    file (or the texts as JSON); returns the rewritten texts in cue order."""
    import pysubs2

    rules = compile_rules(words, as_bytes=False)
    srt = subfile.endswith(".srt")
    options = {"keep_html_tags": True} if srt else {}
    subs = pysubs2.load(subfile, encoding="utf-8-sig", **options)
    texts = []
    for event in subs.events:
        if event.is_comment:
            continue
        # The package joins a SubRip cue's lines with a blank before rewriting.
        event.text = apply_rules(event.text.replace("\\N", " ") if srt else event.text, rules)
        texts.append(event.text)
    out = "[pysubs2] " + result_name(subfile, modify)[len("[Vernified] ") :]
    if modify:
        with open(out, "w", encoding="utf-8") as stream:
            json.dump({str(k): text for k, text in enumerate(texts, start=1)}, stream, ensure_ascii=False, indent=2)
    else:
        subs.save(out, encoding="utf-8", **({"keep_ssa_tags": True} if srt else {}))
    return texts


def package_texts(result_path):
    """The rewritten cue texts in a result file of the package, in cue order."""
    with open(result_path, "rb") as stream:
        data = stream.read()
    if result_path.endswith(".json"):
        document = json.loads(data) or {}
        return [document[name] for name in sorted(document, key=int)]
    if result_path.endswith(".ass"):
        return [text.rstrip(b"\r").decode("utf-8") for _, fields, text in _ass_events(data) if fields is not None]
    return [text.decode("utf-8") for _, _, _, text in _srt_cues(data.removeprefix(BOM))]

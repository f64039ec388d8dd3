"""Markdown tables and the figure formats every section prints."""


class Mismatch(Exception):
    """A peer produced a different result than the package: the run stops."""


def table(headers, rows, out):
    """Prints a Markdown table with padded columns; numbers align right."""
    cells = [[str(c) for c in row] for row in rows]
    widths = [max([len(h)] + [len(r[k]) for r in cells]) for k, h in enumerate(headers)]
    right = [bool(cells) and all(_numeric(r[k]) for r in cells) for k in range(len(headers))]

    def line(values):
        padded = [v.rjust(w) if r else v.ljust(w) for v, w, r in zip(values, widths, right)]
        return "| " + " | ".join(padded) + " |"

    print(line(headers), file=out)
    print(
        "|" + "|".join(("-" * (w + 1) + ":") if r else ("-" * (w + 2)) for w, r in zip(widths, right)) + "|", file=out
    )
    for row in cells:
        print(line(row), file=out)
    print(file=out, flush=True)


def _numeric(text):
    return text[:1].isdigit() or text == "–"


def seconds(value):
    if value >= 1:
        return f"{value:.2f} s"
    if value >= 1e-3:
        return f"{value * 1e3:.1f} ms"
    return f"{value * 1e6:.0f} µs"


def micro(value):
    return f"{value * 1e6:.2f} µs" if value < 1e-4 else f"{value * 1e6:.0f} µs"


def ratio(peer, package):
    value = peer / package
    return f"{value:.2f}×" if value < 0.1 else f"{value:.1f}×"


def verdict(met, target):
    return f"{target}: {'yes' if met else 'NO'}"


def count(value):
    return f"{value:,}"


def size(n_bytes):
    return f"{n_bytes / 2**20:.1f} MiB" if n_bytes >= 2**20 else f"{n_bytes / 2**10:.0f} KiB"

"""``python -m c_vernifier``: the ``vernify`` command."""

from c_vernifier.cli import main

# Worker processes are spawned and import this module under another name.
if __name__ == "__main__":
    raise SystemExit(main())

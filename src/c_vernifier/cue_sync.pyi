from collections.abc import Iterable

DEFAULT_MIN_SHARE: float
DEFAULT_MIN_SCORE: float

def overlap_groups(
    a: Iterable[tuple[int, int]], b: Iterable[tuple[int, int]], min_share: float = ...
) -> list[tuple[list[int], list[int]]]: ...
def sync_map(
    reference: Iterable[tuple[int, int]],
    target: Iterable[tuple[int, int]],
    *,
    cuts: bool = True,
    framerate: bool = True,
) -> tuple[list[tuple[int | None, int | None, float, float]], float]: ...

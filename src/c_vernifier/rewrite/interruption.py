"""Stopping a batch on SIGINT or SIGTERM between files, never within one.

While :func:`stop_requests` is open the signals only note that a stop was
asked for; the batch checks the note between files, so a file being written
is finished and one not started is not begun. Worker processes ignore both
signals (:func:`ignore_stop_signals`): a terminal's Ctrl-C reaches every
process of its group, and the parent alone decides. Processes started
within :func:`signals_held` begin with both signals blocked, so none arrives
before a worker has set itself up, and the parent's are delivered after.
"""

from __future__ import annotations

import contextlib
import signal
import threading
from collections.abc import Iterator
from types import FrameType

__all__ = ["SIGNALS", "StopRequest", "ignore_stop_signals", "signals_held", "stop_requests"]

SIGNALS = (signal.SIGINT, signal.SIGTERM)


class StopRequest:
    """The first stop signal received, if any."""

    def __init__(self) -> None:
        self.signal: int | None = None

    def __bool__(self) -> bool:
        return self.signal is not None

    def note(self, number: int, frame: FrameType | None) -> None:
        if self.signal is None:
            self.signal = number


@contextlib.contextmanager
def stop_requests() -> Iterator[StopRequest]:
    """Notes SIGINT and SIGTERM instead of acting on them, for the duration."""
    request = StopRequest()
    if threading.current_thread() is not threading.main_thread():  # handlers belong to the main thread
        yield request
        return
    previous = {number: signal.signal(number, request.note) for number in SIGNALS}
    try:
        yield request
    finally:
        for number, handler in previous.items():
            signal.signal(number, handler)


@contextlib.contextmanager
def signals_held() -> Iterator[None]:
    """Blocks SIGINT and SIGTERM in this thread for the duration; threads and
    processes started meanwhile inherit the block."""
    previous = signal.pthread_sigmask(signal.SIG_BLOCK, SIGNALS)
    try:
        yield
    finally:
        signal.pthread_sigmask(signal.SIG_SETMASK, previous)


def ignore_stop_signals() -> None:
    """Set-up of a worker process: SIGINT and SIGTERM are ignored, then let through."""
    for number in SIGNALS:
        signal.signal(number, signal.SIG_IGN)
    signal.pthread_sigmask(signal.SIG_UNBLOCK, SIGNALS)

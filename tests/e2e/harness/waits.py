"""Bounded waits: every wait of the tests has a deadline, so that a program that freezes fails its
case instead of hanging the run."""

import time


class Failure(AssertionError):
    """What a check found wrong, in words that name it."""


def wait_until(predicate, seconds, what):
    """predicate's first true result within SECONDS, tried every hundredth of a second at first and
    every tenth later; else Failure(WHAT, a text or a function that gives one)."""
    end = time.monotonic() + seconds
    pause = 0.01
    while True:
        result = predicate()
        if result:
            return result
        if time.monotonic() >= end:
            raise Failure(what() if callable(what) else what)
        time.sleep(pause)
        pause = min(0.1, pause * 1.5)


def ended_within(process, seconds, what):
    """The exit code of PROCESS once it has ended, within SECONDS; else Failure naming WHAT."""
    try:
        return process.wait(seconds)
    except Exception:  # subprocess.TimeoutExpired
        raise Failure(f"{what}: still running after {seconds} s")

"""What the end-to-end tests written in Python share: a failure, a bounded wait, and the end of a
run that shows every log of a failed one before its scratch folder goes."""

import os
import shutil
import sys
import time


class Failure(Exception):
    """What a check found wrong, in words that name it."""


def wait_until(predicate, seconds, what):
    """predicate's first true result within seconds, tried every tenth of a second; else Failure(what)."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        result = predicate()
        if result:
            return result
        time.sleep(0.1)
    raise Failure(what)


def finish(work, failures):
    """Ends a run: on failure the last lines of each log in work and its folders and the failures on
    standard error; then work goes. Returns whether the run failed."""
    if failures:
        logs = sorted(os.path.join(folder, name) for folder, _, names in os.walk(work) for name in names
                      if name.endswith(".log"))
        for log in logs:
            with open(log, errors="replace") as text:
                print(f"--- {os.path.relpath(log, work)}", file=sys.stderr)
                sys.stderr.writelines(text.readlines()[-30:])
        print("FAILED:\n  " + "\n  ".join(failures), file=sys.stderr)
    shutil.rmtree(work, ignore_errors=True)
    return bool(failures)

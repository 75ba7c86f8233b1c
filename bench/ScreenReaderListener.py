"""Listens on the accessibility bus as a screen reader does, for the benchmarks: it subscribes to
the events that a screen reader follows and, for each, asks the program for the name and the
states of the object it came from, as a screen reader does before it speaks.
Runs until it is ended. Usage: ScreenReaderListener.py READY_FILE
"""

import sys

import pyatspi


def follow(event):
    try:
        event.source.name
        event.source.getState()
    except Exception:  # the object may be gone
        pass


for kind in ("focus:", "object:state-changed:focused", "object:state-changed:selected",
             "object:children-changed", "object:selection-changed", "object:property-change"):
    pyatspi.Registry.registerEventListener(follow, kind)
open(sys.argv[1], "w").close()
pyatspi.Registry.start()

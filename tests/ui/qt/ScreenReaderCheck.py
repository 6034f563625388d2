#!/usr/bin/env python3
"""The editor's window as a screen reader finds it through AT-SPI, the desktop's accessibility bus.

Starts the editor's probe on the display and the session bus it is given, and checks, as a
screen reader would see them: the rows' names are one list of 20 items, each named by its number
and name, described by its state and placed in the list; the list tells keyboard users how to
reach a track's commands; a row's menu opened from the keyboard starts on its first item that can
be chosen; and restoring a track tells the reader of the row's new name and state once, and of no
other row. The keys are pressed through the X server, as a user's would be.

Usage: ScreenReaderCheck.py PROBE ROWS-JSON CATALOGUE-JSON
  ROWS-JSON: the game folder's rows as `grvx3-soundtrack list --json` gives them;
  CATALOGUE-JSON: the stock titles as `grvx3-soundtrack catalogue --json` gives them.
"""
import json
import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

probe, rows_file, catalogue_file = sys.argv[1:4]
with open(rows_file, encoding="utf-8") as f:
    rows = json.load(f)
with open(catalogue_file, encoding="utf-8") as f:
    titles = {entry["slot"]: entry["title"] for entry in json.load(f)}
STOCK = "1"  # a row's state in the list command's output
RESTORED_ROW = 8  # the ninth row: replaced, with a backup of its stock file

failures = []


def check(passed, what):
    print(("ok:   " if passed else "FAIL: ") + what, flush=True)
    if not passed:
        failures.append(what)
    return passed


# Every event as it came: its type, and the source's role, name, description and place, read when
# the event is taken in.
events = []


def take(event):
    try:
        source = event.source
        events.append((event.type, source.getRole(), source.name, source.description,
                       source.getIndexInParent()))
    except Exception as error:  # a source gone before it was read
        events.append((event.type, None, None, None, str(error)))


def pump(seconds, until=lambda: False):
    """Hands the bus's messages to the listeners for up to `seconds`, or until `until()` holds."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    while True:
        while context.pending():
            context.iteration(False)
        if until():
            return True
        if time.monotonic() >= deadline:
            return False
        time.sleep(0.02)


def xdotool(*args):
    return subprocess.run(["xdotool", *args], check=True, timeout=20, capture_output=True,
                          text=True).stdout


def key(name):
    xdotool("key", name)


def wait_for_focus(role, since, seconds=10):
    """The last object of `role` that took the focus after event number `since`."""
    def found():
        return [e for e in events[since:] if e[0].startswith("focus") and e[1] == role]
    pump(seconds, lambda: bool(found()))
    hits = found()
    return hits[-1] if hits else None


pyatspi.Registry.registerEventListener(
    take, "focus:", "object:property-change:accessible-name",
    "object:property-change:accessible-description")

editor = subprocess.Popen([probe], env=dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"))
try:
    app = None

    def editor_on_bus():
        global app
        for candidate in pyatspi.Registry.getDesktop(0):
            if candidate is not None and candidate.name == "grvx3-soundtrack-editor":
                app = candidate
        return app is not None and app.childCount > 0

    if not check(pump(30, editor_on_bus), "the editor is on the accessibility bus"):
        sys.exit(1)
    tracks = None

    def list_shown():
        global tracks
        tracks = pyatspi.findDescendant(app, lambda o: o.getRole() == pyatspi.ROLE_LIST)
        return tracks is not None and tracks.childCount == len(rows)

    check(pump(10, list_shown), "the rows' names are a list of 20 items")
    if tracks is None:
        sys.exit(1)
    hint = tracks.description
    check("Shift+F10" in hint and "Menu key" in hint,
          f"the list's description names Shift+F10 and the Menu key: {hint!r}")

    def spoken(row):
        return f"{row['slot']:02d}, {row['caption']}"

    def state(row):
        return "stock" if row["state"] == STOCK else "replaced"

    for i, row in enumerate(rows):
        item = tracks[i]
        if not check(item is not None and item.getRole() == pyatspi.ROLE_LIST_ITEM,
                     f"item {i + 1} is a list item"):
            continue
        check(item.name == spoken(row), f"item {i + 1} is named {item.name!r}")
        check(item.description == state(row), f"item {i + 1} is heard as {item.description!r}")
        # A reader tells an item's place from its index among the list's children.
        check(item.getIndexInParent() == i and item.parent == tracks,
              f"item {i + 1} is {i + 1} of {tracks.childCount}")
        check(item.getState().contains(pyatspi.STATE_FOCUSABLE), f"item {i + 1} can take the focus")

    # The keyboard: once the window takes the X server's focus, the list's first row has it, and
    # Down moves down the list.
    mark = len(events)
    window = xdotool("search", "--sync", "--onlyvisible", "--name",
                     "^GRVX3 Soundtrack Editor$").split()[0]
    xdotool("windowfocus", "--sync", window)
    first = wait_for_focus(pyatspi.ROLE_LIST_ITEM, mark)
    check(first is not None and first[2:5] == (spoken(rows[0]), state(rows[0]), 0),
          f"the window's focus is on the first row: {first}")
    for _ in range(RESTORED_ROW):
        mark = len(events)
        key("Down")
        wait_for_focus(pyatspi.ROLE_LIST_ITEM, mark)
    row = rows[RESTORED_ROW]
    landed = [e for e in events if e[0].startswith("focus") and e[1] == pyatspi.ROLE_LIST_ITEM]
    check(bool(landed) and landed[-1][2:5] == (spoken(row), "replaced", RESTORED_ROW),
          f"Down leads to row {RESTORED_ROW + 1}, heard as replaced: "
          f"{landed[-1] if landed else None}")

    mark = len(events)
    key("shift+F10")
    opened = wait_for_focus(pyatspi.ROLE_MENU_ITEM, mark)
    check(opened is not None and opened[2] == "Change Track",
          f"Shift+F10 opens the row's menu on its first item: {opened}")
    mark = len(events)
    key("Down")
    restore = wait_for_focus(pyatspi.ROLE_MENU_ITEM, mark)
    check(restore is not None and restore[2] == "Restore Track", f"Down takes {restore}")

    mark = len(events)
    key("Return")

    def described():
        return [e for e in events[mark:] if e[0] == "object:property-change:accessible-description"]

    pump(10, lambda: bool(described()))
    # Whatever else the restore sends comes within this time.
    pump(2)
    changes = [e for e in events[mark:] if e[0].startswith("object:property-change")]
    title = f"{row['slot']:02d}, {titles[row['slot']]}"
    check([e[0] for e in described()] == ["object:property-change:accessible-description"],
          f"the restore sends one change of state: {described()}")
    check(all(e[2:5] == (title, "stock", RESTORED_ROW) for e in changes),
          f"every change is of row {RESTORED_ROW + 1}, now {title!r} and stock: {changes}")
    check(len([e for e in changes if e[0].endswith("accessible-name")]) == 1,
          "the row's new name is sent once, and no unchanged name with it")
    back = [e for e in events[mark:] if e[0].startswith("focus") and e[1] == pyatspi.ROLE_LIST_ITEM]
    check(bool(back) and back[-1][2:5] == (title, "stock", RESTORED_ROW),
          f"the focus comes back to the row, heard as it now stands: {back[-1] if back else None}")
finally:
    editor.terminate()
    try:
        editor.wait(timeout=10)
    except subprocess.TimeoutExpired:
        editor.kill()
        editor.wait()

print(f"{len(failures)} failed" if failures else "all passed")
sys.exit(1 if failures else 0)

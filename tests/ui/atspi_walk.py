#!/usr/bin/env python3
"""Looks at a running program the way a screen reader does, over AT-SPI.

Usage: atspi_walk.py PID

Finds the application of process PID on the accessibility bus, walks its
accessible tree and prints one line per object:
    NODE <depth> <role> <name> <description> <labelled-by names, joined by '|'> <showing|hidden>
then registers for text changes and prints READY. From then on every text
change of the application's objects is printed as
    TEXT <insert|delete> <object's role> <object's name> <changed text>
until stdin closes. Fields are separated by tabs; tabs and newlines in texts
become spaces. Exits 3 when the application does not appear within 30 s.
"""

import sys
import time

import pyatspi
from gi.repository import GLib


def clean(text):
    return (text or "").replace("\t", " ").replace("\n", " ")


def find_application(pid, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and app.get_process_id() == pid:
                    return app
            except Exception:  # an application that went away meanwhile
                continue
        time.sleep(0.1)
    return None


def labelled_by(accessible):
    names = []
    for relation in accessible.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            for i in range(relation.getNTargets()):
                names.append(clean(relation.getTarget(i).name))
    return "|".join(names)


def walk(accessible, depth, out):
    showing = accessible.getState().contains(pyatspi.STATE_SHOWING)
    out.append("\t".join(["NODE", str(depth), accessible.getRoleName(), clean(accessible.name),
                          clean(accessible.description), labelled_by(accessible),
                          "showing" if showing else "hidden"]))
    # The file list's rows are not controls; their count depends on the folder.
    if accessible.getRole() in (pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_TABLE,
                                pyatspi.ROLE_LIST):
        return
    for i in range(accessible.childCount):
        child = accessible.getChildAtIndex(i)
        if child is not None:
            walk(child, depth + 1, out)


def main():
    pid = int(sys.argv[1])
    app = find_application(pid, 30)
    if app is None:
        print("NOAPP", flush=True)
        return 3
    lines = []
    for i in range(app.childCount):
        window = app.getChildAtIndex(i)
        if window is not None:
            walk(window, 0, lines)
    print("\n".join(lines), flush=True)

    def on_text(event):
        try:
            if event.source.get_process_id() != pid:
                return
            kind = "insert" if event.type.endswith("insert") else "delete"
            print("\t".join(["TEXT", kind, event.source.getRoleName(), clean(event.source.name),
                             clean(str(event.any_data))]), flush=True)
        except Exception as error:  # keep listening; say what went wrong
            print("ERROR\t" + clean(str(error)), flush=True)

    pyatspi.Registry.registerEventListener(on_text, "object:text-changed")

    def on_stdin(source, condition):
        if condition & (GLib.IO_HUP | GLib.IO_ERR) or not sys.stdin.readline():
            pyatspi.Registry.stop()
            return False
        return True

    GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP | GLib.IO_ERR, on_stdin)
    print("READY", flush=True)
    pyatspi.Registry.start()
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""An independent drag-and-drop peer for the tests: a GTK 3 window whose left
half is a drag source and right half a drop target.

  gtk_dnd_peer.py X Y OUT [--text FILE | --uris FILE]

The window is placed at X, Y. A drop on the right half writes what arrived to
OUT and prints "gtk-drop TYPE ACTION BYTES". A drag from the left half offers
the text of FILE (UTF8_STRING, text/plain;charset=utf-8) or the URIs of FILE
(text/uri-list, one a line) and prints "gtk-drag-end ACTION" when it ends.
"""
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, Gtk  # noqa: E402

ACTIONS = {Gdk.DragAction.COPY: "copy", Gdk.DragAction.MOVE: "move", Gdk.DragAction.LINK: "link"}


def say(line):
    print(line, flush=True)


def main():
    x, y, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    mode, path = (sys.argv[4], sys.argv[5]) if len(sys.argv) > 5 else ("--text", None)
    payload = open(path, "rb").read() if path else b"from gtk"

    window = Gtk.Window(title="GTK Peer")
    window.set_default_size(300, 200)
    window.move(x, y)
    box = Gtk.Box(spacing=0, homogeneous=True)
    window.add(box)

    source = Gtk.EventBox()
    source.add(Gtk.Label(label="source"))
    targets = Gtk.TargetList.new([])
    if mode == "--uris":
        targets.add_uri_targets(0)
    else:
        targets.add_text_targets(0)
    source.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], Gdk.DragAction.COPY | Gdk.DragAction.MOVE)
    source.drag_source_set_target_list(targets)

    def on_get(_widget, _context, data, _info, _time):
        if mode == "--uris":
            data.set_uris(payload.decode().split())
        else:
            data.set_text(payload.decode(), -1)

    def on_end(_widget, context):
        say("gtk-drag-end %s" % ACTIONS.get(context.get_selected_action(), "none"))

    source.connect("drag-data-get", on_get)
    source.connect("drag-end", on_end)
    box.pack_start(source, True, True, 0)

    target = Gtk.EventBox()
    target.add(Gtk.Label(label="target"))
    target.drag_dest_set(Gtk.DestDefaults.ALL, [], Gdk.DragAction.COPY | Gdk.DragAction.MOVE)
    target.drag_dest_add_text_targets()
    target.drag_dest_add_uri_targets()

    def on_received(_widget, context, _x, _y, data, _info, time):
        raw = data.get_data() or b""
        open(out, "wb").write(raw)
        say("gtk-drop %s %s %d" % (data.get_target().name(), ACTIONS.get(context.get_selected_action(), "none"),
                                  len(raw)))

    target.connect("drag-data-received", on_received)
    box.pack_start(target, True, True, 0)

    window.connect("destroy", Gtk.main_quit)
    window.connect("map-event", lambda *_: say("gtk-ready"))
    window.show_all()
    Gtk.main()


if __name__ == "__main__":
    main()

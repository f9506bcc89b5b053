"""Files dropped on an X window as a file manager drops them: the drag-and-drop protocol (XDND,
version 5) spoken from a window of its own on the same display.

The source owns the XdndSelection, sends XdndEnter offering text/uri-list, XdndPosition over the
middle of the window, waits for the target's XdndStatus, and, when the target accepts, sends
XdndDrop, hands it the files' URIs (file:///path, percent-encoded, each ending in CR LF) when it asks for the
selection, and waits for XdndFinished.

    result = drop_files(":5", 0x1e00002, "/tmp/x/mes mots é.voc")
    result.accepted, result.delivered, result.finished
"""
import collections
import select
import time
import urllib.parse

from Xlib import X, Xatom, display
from Xlib.protocol import event

VERSION = 5

# accepted: the target's XdndStatus accepted the drop; delivered: it asked for the URI list and
# got it; finished: its XdndFinished came, saying it took the drop (success).
Dropped = collections.namedtuple("Dropped", "accepted delivered finished")


def file_uri(path):
    """file:///path with every byte outside the unreserved characters and "/" percent-encoded."""
    return "file://" + urllib.parse.quote(path.encode() if isinstance(path, str) else path, safe="/")


def drop_files(display_name, target, *paths, timeout=30.0):
    """Drops the files (one or more, dragged together) on the window `target` (its X id, or the
    number as text)."""
    d = display.Display(display_name)
    try:
        return _Drag(d, int(target, 0) if isinstance(target, str) else target, timeout).drop(
            "".join(file_uri(p) + "\r\n" for p in paths).encode())
    finally:
        d.close()


class _Drag:
    def __init__(self, d, target, timeout):
        self.d = d
        self.root = d.screen().root
        self.target = d.create_resource_object("window", target)
        self.deadline = time.monotonic() + timeout
        self.atom = lambda name: d.intern_atom(name)
        self.uri_list = self.atom("text/uri-list")
        self.source = self.root.create_window(-10, -10, 1, 1, 0, X.CopyFromParent)
        self.delivered = False

    def send(self, kind, *data):
        """One XDND client message to the target: the source window, then up to four words."""
        words = [self.source.id] + list(data) + [0] * (4 - len(data))
        self.target.send_event(event.ClientMessage(window=self.target, client_type=self.atom(kind),
                                                   data=(32, words)), event_mask=0)
        self.d.flush()

    def wait_for(self, kind):
        """The data of the next `kind` message to the source, answering selection requests
        meanwhile; None at the deadline."""
        want = self.atom(kind)
        while True:
            while self.d.pending_events():
                e = self.d.next_event()
                if e.type == X.SelectionRequest:
                    self.answer(e)
                elif e.type == X.ClientMessage and e.client_type == want:
                    return e.data[1]
            left = self.deadline - time.monotonic()
            if left <= 0:
                return None
            select.select([self.d.fileno()], [], [], left)

    def answer(self, e):
        """The target asks for the selection: the URI list, or the list of what is offered."""
        prop = e.property or e.target
        if e.target == self.uri_list:
            e.requestor.change_property(prop, self.uri_list, 8, self.data)
            self.delivered = True
        elif e.target == self.atom("TARGETS"):
            e.requestor.change_property(prop, Xatom.ATOM, 32, [self.atom("TARGETS"), self.uri_list])
        else:
            prop = X.NONE
        e.requestor.send_event(event.SelectionNotify(time=e.time, requestor=e.requestor, selection=e.selection,
                                                     target=e.target, property=prop), event_mask=0)
        self.d.flush()

    def drop(self, data):
        self.data = data
        aware = self.target.get_full_property(self.atom("XdndAware"), Xatom.ATOM)
        if not aware or not aware.value:
            return Dropped(False, False, False)
        version = min(VERSION, aware.value[0])
        self.source.set_selection_owner(self.atom("XdndSelection"), X.CurrentTime)
        geometry = self.target.get_geometry()
        middle = self.root.translate_coords(self.target, geometry.width // 2, geometry.height // 2)
        copy = self.atom("XdndActionCopy")
        self.send("XdndEnter", version << 24, self.uri_list, 0, 0)
        self.send("XdndPosition", 0, (middle.x << 16) | middle.y, X.CurrentTime, copy)
        status = self.wait_for("XdndStatus")
        if status is None or not status[1] & 1:
            self.send("XdndLeave")
            return Dropped(False, False, False)
        self.send("XdndDrop", 0, X.CurrentTime)
        finished = self.wait_for("XdndFinished")
        return Dropped(True, self.delivered, finished is not None and (version < 5 or bool(finished[1] & 1)))

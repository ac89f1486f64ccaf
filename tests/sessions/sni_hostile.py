#!/usr/bin/python3
"""A hostile or broken peer of a status notifier item, for tests.

    sni_hostile.py calls SERVICE        the table of wrongly typed and
                                        oversized calls on the item and menu
    sni_hostile.py flood SERVICE ID N   one EventGroup of N "clicked" on ID
    sni_hostile.py watch MODE LOG       a watcher that is broken: MODE is
                                        "silent" (never answers a
                                        registration), "refuse" (answers with
                                        an error) or "hostless" (takes the
                                        item but has no host)

"calls" sends each call of its table with exactly the signature written
there (dbus-python's low-level messages, no introspection), checks the
answer (an error of the name given, or a reply of the signature given) and
that the item still answers Ping after it; it prints one line per call and
exits 1 when any failed. "watch" logs "registering" for each registration
it receives.
"""
import signal
import sys
import time

import dbus
import dbus.lowlevel
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

ITEM_PATH = "/StatusNotifierItem"
MENU_PATH = "/StatusNotifierMenu"
ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"
PROPS = "org.freedesktop.DBus.Properties"
WATCHER = "org.kde.StatusNotifierWatcher"
INVALID = "org.freedesktop.DBus.Error.InvalidArgs"
UNKNOWN = "org.freedesktop.DBus.Error.UnknownMethod"

def _typed(value, signature):
    """A value that dbus-python sends as a variant of that signature."""
    kinds = {"i": dbus.Int32, "u": dbus.UInt32, "s": dbus.String, "b": dbus.Boolean, "d": dbus.Double,
             "y": dbus.Byte, "x": dbus.Int64, "o": dbus.ObjectPath, "g": dbus.Signature}
    if signature in kinds:
        return kinds[signature](value, variant_level=1)
    if signature.startswith("a{"):
        return dbus.Dictionary(value, signature=signature[2:-1], variant_level=1)
    if signature.startswith("a"):
        return dbus.Array(value, signature=signature[1:], variant_level=1)
    return dbus.Struct(value, signature=signature[1:-1], variant_level=1)


EVENT = (dbus.Int32(254), "hovered", dbus.Int32(0, variant_level=1), dbus.UInt32(0))

# path, interface, member, signature, arguments, the error wanted (None:
# a reply) and, for a reply, the signature it must have.
TABLE = [
    # EventGroup: every wrong signature found to crash, and more.
    (MENU_PATH, MENU, "EventGroup", "ai", [[254]], INVALID, None),
    (MENU_PATH, MENU, "EventGroup", "a(i)", [[(254,)]], INVALID, None),
    (MENU_PATH, MENU, "EventGroup", "a(isv)", [[(254, "clicked", dbus.Int32(0, variant_level=1))]], INVALID, None),
    (MENU_PATH, MENU, "EventGroup", "a(iiii)", [[(254, 1, 2, 3)]], INVALID, None),
    (MENU_PATH, MENU, "EventGroup", "a(sssu)", [[("a", "b", "c", 0)]], INVALID, None),
    (MENU_PATH, MENU, "EventGroup", "av", [[dbus.Int32(1, variant_level=1)]], INVALID, None),
    (MENU_PATH, MENU, "EventGroup", "aai", [[[254]]], INVALID, None),
    (MENU_PATH, MENU, "EventGroup", "a{is}", [{254: "clicked"}], INVALID, None),
    (MENU_PATH, MENU, "EventGroup", "", [], INVALID, None),
    (MENU_PATH, MENU, "EventGroup", "a(isvu)i", [[EVENT], 1], INVALID, None),
    # The right signature with hostile contents: variants of every kind,
    # unknown ids, an empty list.
    (MENU_PATH, MENU, "EventGroup", "a(isvu)", [[]], None, "ai"),
    (MENU_PATH, MENU, "EventGroup", "a(isvu)",
     [[(254, "hovered", _typed([(1, 2, b"xy")], "a(iiay)"), 0),
       (254, "hovered", _typed({"k": dbus.Int32(1, variant_level=1)}, "a{sv}"), 0),
       (254, "hovered", _typed((1, "s"), "(is)"), 0),
       (254, "hovered", _typed([[1, 2], [3]], "aai"), 0),
       (-1, "clicked", dbus.Int32(0, variant_level=1), 0),
       (2 ** 31 - 1, "clicked", dbus.Int32(0, variant_level=1), 0)]], None, "ai"),
    # GetGroupProperties and AboutToShowGroup.
    (MENU_PATH, MENU, "GetGroupProperties", "a(ii)as", [[(1, 2)], []], INVALID, None),
    (MENU_PATH, MENU, "GetGroupProperties", "aaias", [[[1]], []], INVALID, None),
    (MENU_PATH, MENU, "GetGroupProperties", "avas", [[dbus.Int32(1, variant_level=1)], []], INVALID, None),
    (MENU_PATH, MENU, "GetGroupProperties", "aiai", [[1], [1]], INVALID, None),
    (MENU_PATH, MENU, "GetGroupProperties", "ai", [[1]], INVALID, None),
    (MENU_PATH, MENU, "AboutToShowGroup", "a(i)", [[(0,)]], INVALID, None),
    (MENU_PATH, MENU, "AboutToShowGroup", "as", [["0"]], INVALID, None),
    # The other menu methods.
    (MENU_PATH, MENU, "GetLayout", "", [], INVALID, None),
    (MENU_PATH, MENU, "GetLayout", "ii", [0, -1], INVALID, None),
    (MENU_PATH, MENU, "GetLayout", "uias", [0, -1, []], INVALID, None),
    (MENU_PATH, MENU, "GetLayout", "iiai", [0, -1, [1]], INVALID, None),
    (MENU_PATH, MENU, "GetLayout", "iias", [7777, -1, []], INVALID, None),
    (MENU_PATH, MENU, "GetProperty", "ii", [1, 2], INVALID, None),
    (MENU_PATH, MENU, "GetProperty", "is", [1, "no-such"], INVALID, None),
    (MENU_PATH, MENU, "Event", "isv", [254, "clicked", dbus.Int32(0, variant_level=1)], INVALID, None),
    (MENU_PATH, MENU, "Event", "isvuu", [254, "hovered", dbus.Int32(0, variant_level=1), 0, 0], INVALID, None),
    (MENU_PATH, MENU, "AboutToShow", "s", ["0"], INVALID, None),
    (MENU_PATH, MENU, "AboutToShow", "i", [0], None, "b"),
    (MENU_PATH, MENU, "NoSuchMethod", "", [], UNKNOWN, None),
    # The item.
    (ITEM_PATH, ITEM, "Activate", "", [], INVALID, None),
    (ITEM_PATH, ITEM, "Activate", "i", [1], INVALID, None),
    (ITEM_PATH, ITEM, "Activate", "ss", ["1", "2"], INVALID, None),
    (ITEM_PATH, ITEM, "SecondaryActivate", "iii", [1, 2, 3], INVALID, None),
    (ITEM_PATH, ITEM, "ContextMenu", "(ii)", [(1, 2)], INVALID, None),
    (ITEM_PATH, ITEM, "ContextMenu", "uu", [1, 2], INVALID, None),
    (ITEM_PATH, ITEM, "Scroll", "ii", [1, 2], INVALID, None),
    (ITEM_PATH, ITEM, "Scroll", "is", [1, "vertical"], None, ""),
    # The common interfaces, on both objects.
    (ITEM_PATH, PROPS, "Get", "s", [ITEM], INVALID, None),
    (ITEM_PATH, PROPS, "Get", "sv", [ITEM, dbus.String("Id", variant_level=1)], INVALID, None),
    (ITEM_PATH, PROPS, "Get", "ss", [ITEM, "Id"], None, "v"),
    (ITEM_PATH, PROPS, "GetAll", "i", [1], INVALID, None),
    (MENU_PATH, PROPS, "GetAll", "as", [[MENU]], INVALID, None),
    (MENU_PATH, PROPS, "Set", "ss", [MENU, "Version"], INVALID, None),
    (MENU_PATH, "org.freedesktop.DBus.Introspectable", "Introspect", "s", ["x"], INVALID, None),
    (MENU_PATH, "org.freedesktop.DBus.Peer", "Ping", "i", [1], None, ""),  # libdbus answers Ping itself
]


def call(bus, service, path, interface, member, signature, args, timeout=10):
    message = dbus.lowlevel.MethodCallMessage(service, path, interface, member)
    if signature:
        message.append(*args, signature=signature)
    return bus.send_message_with_reply_and_block(message, timeout)


def answered(bus, service):
    try:
        call(bus, service, ITEM_PATH, "org.freedesktop.DBus.Peer", "Ping", "", [], timeout=5)
        return True
    except dbus.exceptions.DBusException:
        return False


def run_table(service):
    bus = dbus.SessionBus()
    failures = 0
    cases = list(TABLE)
    # Huge lists: 400,000 ids (one id given over and over, then as many
    # unknown ones) answered in full with each known entry once.
    many = dbus.Array([1] * 400000, signature="i")
    unknown = dbus.Array(range(100000, 500000), signature="i")
    cases.append((MENU_PATH, MENU, "GetGroupProperties", "aias", [many, []], None, "a(ia{sv})"))
    cases.append((MENU_PATH, MENU, "GetGroupProperties", "aias", [unknown, []], None, "a(ia{sv})"))
    cases.append((MENU_PATH, MENU, "AboutToShowGroup", "ai", [unknown], None, "aiai"))
    for path, interface, member, signature, args, error, reply_signature in cases:
        name = "%s %s(%s)" % (path, member, signature)
        if len(args) and hasattr(args[0], "__len__") and len(args[0]) > 1000:
            name += " with %d ids" % len(args[0])
        try:
            reply = call(bus, service, path, interface, member, signature, args)
            if error is not None:
                print("FAIL %s: answered, wanted %s" % (name, error))
                failures += 1
            elif reply.get_signature() != reply_signature:
                print("FAIL %s: the answer is (%s), wanted (%s)" % (name, reply.get_signature(), reply_signature))
                failures += 1
            else:
                got = reply.get_args_list()
                if member == "GetGroupProperties" and args[0] is many and [int(e[0]) for e in got[0]] != [1]:
                    print("FAIL %s: the answer is not entry 1 once" % name)
                    failures += 1
                elif member == "GetGroupProperties" and args[0] is unknown and len(got[0]) != 0:
                    print("FAIL %s: unknown ids were answered" % name)
                    failures += 1
                else:
                    print("ok   %s: answered (%s)" % (name, reply_signature))
        except dbus.exceptions.DBusException as e:
            if e.get_dbus_name() == error:
                print("ok   %s: %s" % (name, error))
            else:
                print("FAIL %s: %s (%s), wanted %s" % (name, e.get_dbus_name(), e.get_dbus_message(), error))
                failures += 1
        if not answered(bus, service):
            print("FAIL %s: the item no longer answers" % name)
            return 1
    return 1 if failures else 0


def flood(service, entry, count):
    bus = dbus.SessionBus()
    events = dbus.Array([(dbus.Int32(entry), "clicked", dbus.Int32(0, variant_level=1), dbus.UInt32(0))] * count,
                        signature="(isvu)")
    call(bus, service, MENU_PATH, MENU, "EventGroup", "a(isvu)", [events], timeout=30)
    return 0


class BrokenWatcher(dbus.service.Object):
    def __init__(self, bus, mode, log):
        super().__init__(bus, "/StatusNotifierWatcher")
        self.mode = mode
        self.log = log
        self.held = []  # unanswered registrations

    @dbus.service.method(WATCHER, in_signature="s", out_signature="", async_callbacks=("ok", "error"))
    def RegisterStatusNotifierItem(self, service, ok, error):
        self.log.write("%d\tregistering\t%s\n" % (int(time.monotonic() * 1000), service))
        self.log.flush()
        if self.mode == "silent":
            self.held.append(ok)
        elif self.mode == "refuse":
            error(dbus.exceptions.DBusException("no", name="org.freedesktop.DBus.Error.AccessDenied"))
        else:
            ok()

    @dbus.service.method(PROPS, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        if name == "IsStatusNotifierHostRegistered":
            # The silent and the refusing watcher claim a host: the item
            # must not take the claim for a shown icon.
            return dbus.Boolean(self.mode != "hostless")
        if name == "RegisteredStatusNotifierItems":
            return dbus.Array([], signature="s")
        return dbus.Int32(0)


def watch(mode, log_path):
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    log = open(log_path, "a", encoding="utf-8")
    watcher = BrokenWatcher(bus, mode, log)
    name = dbus.service.BusName(WATCHER, bus, do_not_queue=True)
    log.write("%d\tready\n" % int(time.monotonic() * 1000))
    log.flush()
    loop = GLib.MainLoop()
    for sig in (signal.SIGTERM, signal.SIGINT):
        GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, sig, lambda: loop.quit() or False)
    loop.run()
    del watcher, name
    return 0


def main(argv):
    if len(argv) == 2 and argv[0] == "calls":
        return run_table(argv[1])
    if len(argv) == 3 and argv[0] == "watch" and argv[1] in ("silent", "refuse", "hostless"):
        return watch(argv[1], argv[2])
    if len(argv) == 4 and argv[0] == "flood":
        return flood(argv[1], int(argv[2]), int(argv[3]))
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

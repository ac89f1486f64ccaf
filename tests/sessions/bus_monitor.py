#!/usr/bin/python3
"""What a real notification area asks a tray icon over D-Bus, and what it is
told: a monitor of a private session bus, and the questions the desktop
scripts ask of its log and of the bus.

    bus_monitor.py watch LOG       become a monitor of the session bus and
                                   log what happens on the item, menu and
                                   watcher interfaces to LOG
    bus_monitor.py items           the watcher's registered items, one a
                                   line (none, and status 0, without one)
    bus_monitor.py owner NAME      status 0 when NAME is on the bus; prints
                                   the unique name that owns it
    bus_monitor.py menu LOG OWNER [--pictures]
                                   the menu exported by bus name OWNER as the
                                   host that read it last sees it now

The log has one line per event, tab-separated: milliseconds of
CLOCK_MONOTONIC, the event, then its details:

    ready
    call     SENDER DESTINATION PATH INTERFACE MEMBER ARGUMENTS
             (a Properties call counts where its first argument names
             one of the three interfaces)
    error    SENDER DESTINATION ERROR-NAME MESSAGE
    layout   CALLER SENDER ENTRIES
    props    CALLER SENDER ENTRIES
    updated  SENDER ENTRIES
    signal   SENDER PATH INTERFACE MEMBER

ARGUMENTS and ENTRIES are JSON. "layout" is the answer to a GetLayout of the
whole menu (parent 0): the entries under the root as a list of
{"id", properties...}; "props" an answer to GetGroupProperties, "updated"
the entries of an ItemsPropertiesUpdated signal, both a list of
{"id", properties...}.

"menu" replays the log as a dbusmenu client does: the latest whole layout
the host fetched, then every property change announced or fetched after it.
It prints one line per visible entry: "separator", or "entry", a tab and the
label with its mnemonic marks taken out (and with "--pictures", a tab and
the size in bytes of the entry's picture, 0 for none); status 1 when no host
has fetched that menu.
"""
import json
import os
import sys
import time

import dbus
import dbus.lowlevel
import dbus.mainloop.glib
from gi.repository import GLib

WATCHED = ("com.canonical.dbusmenu", "org.kde.StatusNotifierItem", "org.kde.StatusNotifierWatcher")
PROPERTIES = "org.freedesktop.DBus.Properties"
KEPT = ("type", "label", "visible", "enabled", "children-display", "toggle-type", "toggle-state")


def now_ms():
    return time.clock_gettime_ns(time.CLOCK_MONOTONIC) // 1_000_000


def plain(value):
    """A D-Bus value as JSON can hold it; byte arrays (pictures) by size."""
    if isinstance(value, dbus.Array) and value.signature == "y":
        return {"bytes": len(value)}
    if isinstance(value, (dbus.Array, list, dbus.Struct, tuple)):
        return [plain(v) for v in value]
    if isinstance(value, (dbus.Dictionary, dict)):
        return {str(k): plain(v) for k, v in value.items()}
    if isinstance(value, dbus.Boolean):
        return bool(value)
    if isinstance(value, (dbus.Byte, dbus.Int16, dbus.Int32, dbus.Int64, dbus.UInt16, dbus.UInt32, dbus.UInt64)):
        return int(value)
    if isinstance(value, dbus.Double):
        return float(value)
    return str(value)


def entry(item_id, properties):
    kept = {"id": int(item_id)}
    for key, value in properties.items():
        if str(key) in KEPT:
            kept[str(key)] = plain(value)
        elif str(key) == "icon-data":
            kept["icon-data"] = len(value)
    return kept


def watch(log_path):
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.bus.BusConnection(os.environ["DBUS_SESSION_BUS_ADDRESS"])
    log_file = open(log_path, "a", buffering=1)
    pending = {}  # (caller, serial) -> (member, arguments)

    def log(*fields):
        log_file.write("\t".join([str(now_ms())] + [str(f) for f in fields]) + "\n")

    def on_message(_connection, message):
        kind = message.get_type()
        if kind == dbus.lowlevel.MESSAGE_TYPE_METHOD_CALL:
            args = message.get_args_list() if message.get_interface() in WATCHED + (PROPERTIES,) else []
            if message.get_interface() in WATCHED or (args and str(args[0]) in WATCHED):
                log("call", message.get_sender(), message.get_destination(), message.get_path(),
                    message.get_interface(), message.get_member(), json.dumps(plain(args)))
                pending[(message.get_sender(), message.get_serial())] = (message.get_member(), args)
        elif kind == dbus.lowlevel.MESSAGE_TYPE_METHOD_RETURN:
            call = pending.pop((message.get_destination(), message.get_reply_serial()), None)
            if call is not None:
                member, args = call
                result = message.get_args_list()
                if member == "GetLayout" and int(args[0]) == 0 and len(result) == 2:
                    children = [entry(child[0], child[1]) for child in result[1][2]]
                    log("layout", message.get_destination(), message.get_sender(), json.dumps(children))
                elif member == "GetGroupProperties" and result:
                    log("props", message.get_destination(), message.get_sender(),
                        json.dumps([entry(i, p) for i, p in result[0]]))
        elif kind == dbus.lowlevel.MESSAGE_TYPE_ERROR:
            call = pending.pop((message.get_destination(), message.get_reply_serial()), None)
            if call is not None:
                args = message.get_args_list()
                log("error", message.get_sender(), message.get_destination(), message.get_error_name(),
                    args[0] if args else "")
        elif kind == dbus.lowlevel.MESSAGE_TYPE_SIGNAL:
            if message.get_interface() in WATCHED:
                log("signal", message.get_sender(), message.get_path(), message.get_interface(),
                    message.get_member())
                if message.get_member() == "ItemsPropertiesUpdated":
                    updated = message.get_args_list()[0]
                    log("updated", message.get_sender(), json.dumps([entry(i, p) for i, p in updated]))
        # A monitor must send nothing: every message counts as handled, so
        # that no error reply goes out for a call addressed to others.
        return dbus.lowlevel.HANDLER_RESULT_HANDLED

    bus.add_message_filter(on_message)
    monitoring = bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus", introspect=False)
    monitoring.BecomeMonitor(dbus.Array([], signature="s"), dbus.UInt32(0),
                             dbus_interface="org.freedesktop.DBus.Monitoring")
    log("ready")
    GLib.MainLoop().run()


def items():
    bus = dbus.bus.BusConnection(os.environ["DBUS_SESSION_BUS_ADDRESS"])
    try:
        watcher = bus.get_object("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher", introspect=False)
        registered = watcher.Get("org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems",
                                 dbus_interface="org.freedesktop.DBus.Properties")
    except dbus.DBusException:
        return 0
    for item in registered:
        print(item)
    return 0


def owner(name):
    bus = dbus.bus.BusConnection(os.environ["DBUS_SESSION_BUS_ADDRESS"])
    if not bus.name_has_owner(name):
        return 1
    # A unique name (an item registered by its connection) is its own owner.
    print(name if name.startswith(":") else bus.get_name_owner(name))
    return 0


def strip_mnemonic(label):
    return label.replace("__", "\0").replace("_", "").replace("\0", "_")


def menu(log_path, owner, pictures=False):
    view = None
    host = None
    with open(log_path) as log_file:
        for line in log_file:
            fields = line.rstrip("\n").split("\t")
            event = fields[1] if len(fields) > 1 else ""
            if event == "layout" and fields[3] == owner:
                host = fields[2]
                view = {e["id"]: e for e in json.loads(fields[4])}
                order = [e["id"] for e in json.loads(fields[4])]
            elif view is not None and ((event == "props" and fields[2] == host and fields[3] == owner)
                                       or (event == "updated" and fields[2] == owner)):
                for change in json.loads(fields[-1]):
                    if change["id"] in view:
                        view[change["id"]].update(change)
    if view is None:
        print(f"no host fetched the menu of {owner}", file=sys.stderr)
        return 1
    for item_id in order:
        item = view[item_id]
        if not item.get("visible", True):
            continue
        if item.get("type") == "separator":
            print("separator")
        else:
            line = "entry\t" + strip_mnemonic(item.get("label", ""))
            if pictures:
                line += "\t" + str(item.get("icon-data", 0))
            print(line)
    return 0


def main(argv):
    if len(argv) >= 3 and argv[1] == "watch":
        return watch(argv[2])
    if len(argv) == 2 and argv[1] == "items":
        return items()
    if len(argv) == 3 and argv[1] == "owner":
        return owner(argv[2])
    if len(argv) in (4, 5) and argv[1] == "menu" and argv[4:] in ([], ["--pictures"]):
        return menu(argv[2], argv[3], len(argv) == 5)
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))

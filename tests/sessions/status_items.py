#!/usr/bin/python3
"""What a status bar sees of the status notifier items on the session bus,
asked the way a bar asks, for the Wayland desktop tests:

    status_items.py has-name NAME          exit 0 when NAME has an owner
    status_items.py item PID               the item registered with the
                                           watcher by process PID, as
                                           SERVICE PATH; exit 1 if none
    status_items.py items                  every registered item, a line each
    status_items.py menu SERVICE PATH      the entries of the item's menu as
                                           they are, without announcing its
                                           opening: a line each, its label,
                                           or "-" for a separator
    status_items.py about-to-show SERVICE PATH
                                           announce the opening of the menu
    status_items.py click SERVICE PATH LABEL
                                           send "clicked" to the entry of
                                           that label

A registered item is "SERVICE/PATH" or "SERVICE" alone (then its object is
/StatusNotifierItem); its owner is found through the bus's
GetConnectionUnixProcessID.
"""
import sys
import time

import dbus

WATCHER = ("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher")
MENU_IFACE = "com.canonical.dbusmenu"
PROPS_IFACE = "org.freedesktop.DBus.Properties"


def fail(message):
    print(message, file=sys.stderr)
    sys.exit(1)


def bus_object(bus):
    return bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus")


def registered(bus):
    watcher = bus.get_object(*WATCHER)
    names = watcher.Get(WATCHER[0], "RegisteredStatusNotifierItems", dbus_interface=PROPS_IFACE)
    items = []
    for name in names:
        service, slash, path = str(name).partition("/")
        items.append((service, "/" + path if slash else "/StatusNotifierItem"))
    return items


def item_of(bus, pid):
    daemon = bus_object(bus)
    for service, path in registered(bus):
        try:
            owner_pid = daemon.GetConnectionUnixProcessID(service, dbus_interface="org.freedesktop.DBus")
        except dbus.DBusException:
            continue
        if int(owner_pid) == pid:
            return service, path
    return None


def menu_of(bus, service, path):
    item = bus.get_object(service, path)
    menu_path = item.Get("org.kde.StatusNotifierItem", "Menu", dbus_interface=PROPS_IFACE)
    return bus.get_object(service, menu_path)


def entries(menu):
    _, (_, _, children) = menu.GetLayout(0, -1, dbus.Array([], signature="s"), dbus_interface=MENU_IFACE)
    for child in children:
        entry_id, properties, _ = child
        if properties.get("visible", True) is False:
            continue
        if properties.get("type", "standard") == "separator":
            yield entry_id, None
        else:
            yield entry_id, str(properties.get("label", ""))


def main(argv):
    if len(argv) < 2:
        fail(__doc__)
    bus = dbus.SessionBus()
    command = argv[1]
    try:
        if command == "has-name":
            return 0 if bus_object(bus).NameHasOwner(argv[2], dbus_interface="org.freedesktop.DBus") else 1
        if command == "items":
            for service, path in registered(bus):
                print(service, path)
            return 0
        if command == "item":
            found = item_of(bus, int(argv[2]))
            if found is None:
                return 1
            print(*found)
            return 0
        menu = menu_of(bus, argv[2], argv[3])
        if command == "menu":
            for _, label in entries(menu):
                print("-" if label is None else label)
            return 0
        if command == "about-to-show":
            menu.AboutToShow(0, dbus_interface=MENU_IFACE)
            return 0
        if command == "click":
            for entry_id, label in entries(menu):
                if label == argv[4]:
                    menu.Event(entry_id, "clicked", dbus.String("", variant_level=1), dbus.UInt32(int(time.time())),
                               dbus_interface=MENU_IFACE)
                    return 0
            fail("no entry labelled %r in the menu" % argv[4])
    except dbus.DBusException as error:
        fail("%s: %s" % (command, error.get_dbus_message() or error.get_dbus_name()))
    fail("unknown command %r" % command)


if __name__ == "__main__":
    sys.exit(main(sys.argv))

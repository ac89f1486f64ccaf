#!/usr/bin/python3
"""The pictures of a tray icon's exported menu, as a host would draw them.

    menu_pictures.py ITEM FOLDER

ITEM is a registered item as the watcher lists it ("BUS-NAME/PATH"). The
item's Menu property names its dbusmenu object; every entry of the whole
layout that carries an "icon-data" picture (PNG bytes) is written to
FOLDER/ID.png, and "ID LABEL" printed, one a line. Status 1 when the item
or its menu does not answer.
"""
import os
import sys

import dbus


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    owner, _, path = argv[1].partition("/")
    bus = dbus.bus.BusConnection(os.environ["DBUS_SESSION_BUS_ADDRESS"])
    try:
        # An item registered by its bus name alone is at the usual path.
        item = bus.get_object(owner, "/" + (path or "StatusNotifierItem"), introspect=False)
        menu_path = item.Get("org.kde.StatusNotifierItem", "Menu",
                             dbus_interface="org.freedesktop.DBus.Properties")
        menu = bus.get_object(owner, menu_path, introspect=False)
        _, layout = menu.GetLayout(0, -1, dbus.Array([], signature="s"),
                                   dbus_interface="com.canonical.dbusmenu")
    except dbus.DBusException as error:
        print(f"the menu of {argv[1]} did not answer: {error}", file=sys.stderr)
        return 1

    def walk(node):
        item_id, properties, children = node
        if "icon-data" in properties:
            with open(os.path.join(argv[2], f"{int(item_id)}.png"), "wb") as picture:
                picture.write(bytes(properties["icon-data"]))
            print(int(item_id), str(properties.get("label", "")))
        for child in children:
            walk(child)

    walk(layout)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

#!/usr/bin/python3
"""A notification area over D-Bus, for tests: the watcher and host side of
status notifier items, and the calls a host makes on an item and its menu.
It does what the strictest real areas do: it reads the menu's layout when
it wants to show the menu and never announces an opening (AboutToShow), so
an item must hold its entries at all times.

    sni_peer.py watch LOG           be the watcher and a host; log to LOG
    sni_peer.py item                the registered item, as SERVICE PATH
    sni_peer.py tooltip             the item's tip title
    sni_peer.py check-icon XPM      the item's pixmaps against a picture
    sni_peer.py menu-path           the object path of the item's menu
    sni_peer.py layout              print the menu's entries (GetLayout)
    sni_peer.py event ID EVENT      send a menu event ("clicked", "closed")
    sni_peer.py click LABEL         send "clicked" to the entry of that label
    sni_peer.py context-menu X Y    ask the item to show its own menu
    sni_peer.py activate X Y        the primary action (a left click)
    sni_peer.py secondary-activate X Y   the secondary action (a middle click)
    sni_peer.py has-owner NAME      exit 0 when NAME is on the bus

"watch" owns org.kde.StatusNotifierWatcher and answers its introspection
with the properties (a client that builds its interface from introspection
sees no property otherwise), registers a host of its own, records the items
that register and leave, and logs every signal of the items' interface. The
log has one line per event, tab-separated: milliseconds of CLOCK_MONOTONIC,
the event, then its details:

    ready
    registered   SERVICE PATH OWNER
    unregistered SERVICE PATH
    signal       MEMBER SENDER       (the item's and its menu's signals)

The other commands find the item through the watcher's
RegisteredStatusNotifierItems and end with status 1 on a failure, having
said what failed. "layout" prints one line per entry, tab-separated: the
entry's id, then "separator", or "entry", its label as shown (mnemonic marks
taken out) and its icon: "-" for none, else "png WxH" and "alpha" when the
picture has an alpha channel with clear pixels and all others stand out 3:1
on a white and on a dark menu, "no-alpha" otherwise.
"""
import os
import signal
import struct
import sys
import time
import zlib

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

WATCHER_NAME = "org.kde.StatusNotifierWatcher"
WATCHER_PATH = "/StatusNotifierWatcher"
WATCHER_IFACE = "org.kde.StatusNotifierWatcher"
ITEM_IFACE = "org.kde.StatusNotifierItem"
ITEM_PATH = "/StatusNotifierItem"
MENU_IFACE = "com.canonical.dbusmenu"
PROPS_IFACE = "org.freedesktop.DBus.Properties"
BUS_NAME = "org.freedesktop.DBus"

WATCHER_XML = """<!DOCTYPE node PUBLIC "-//freedesktop//DTD D-BUS Object Introspection 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd">
<node>
  <interface name="org.freedesktop.DBus.Introspectable">
    <method name="Introspect"><arg name="xml" type="s" direction="out"/></method>
  </interface>
  <interface name="org.freedesktop.DBus.Properties">
    <method name="Get">
      <arg name="interface" type="s" direction="in"/>
      <arg name="name" type="s" direction="in"/>
      <arg name="value" type="v" direction="out"/>
    </method>
    <method name="GetAll">
      <arg name="interface" type="s" direction="in"/>
      <arg name="values" type="a{sv}" direction="out"/>
    </method>
    <method name="Set">
      <arg name="interface" type="s" direction="in"/>
      <arg name="name" type="s" direction="in"/>
      <arg name="value" type="v" direction="in"/>
    </method>
    <signal name="PropertiesChanged">
      <arg name="interface" type="s"/>
      <arg name="changed" type="a{sv}"/>
      <arg name="invalidated" type="as"/>
    </signal>
  </interface>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
    <signal name="StatusNotifierHostUnregistered"/>
  </interface>
</node>
"""


def now_ms():
    return int(time.clock_gettime(time.CLOCK_MONOTONIC) * 1000)


def fail(message):
    print(message, file=sys.stderr)
    sys.exit(1)


class Watcher(dbus.service.Object):
    def __init__(self, bus, log):
        super().__init__(bus, WATCHER_PATH)
        self.bus = bus
        self.log_file = log
        self.items = []  # (service, path, owner)
        self.hosts = []

    def log(self, *fields):
        self.log_file.write("\t".join([str(now_ms())] + [str(f) for f in fields]) + "\n")
        self.log_file.flush()

    def item_names(self):
        return dbus.Array([service + path for service, path, _ in self.items], signature="s")

    def properties(self):
        return {
            "RegisteredStatusNotifierItems": self.item_names(),
            "IsStatusNotifierHostRegistered": dbus.Boolean(bool(self.hosts)),
            "ProtocolVersion": dbus.Int32(0),
        }

    @dbus.service.method(dbus.INTROSPECTABLE_IFACE, in_signature="", out_signature="s",
                         path_keyword="object_path", connection_keyword="connection")
    def Introspect(self, object_path, connection):
        return WATCHER_XML

    @dbus.service.method(PROPS_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        values = self.properties()
        if interface != WATCHER_IFACE or name not in values:
            raise dbus.exceptions.DBusException("no property %s.%s" % (interface, name),
                                                name="org.freedesktop.DBus.Error.UnknownProperty")
        return values[name]

    @dbus.service.method(PROPS_IFACE, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return self.properties() if interface == WATCHER_IFACE else {}

    @dbus.service.method(PROPS_IFACE, in_signature="ssv", out_signature="")
    def Set(self, interface, name, value):
        raise dbus.exceptions.DBusException("read-only property %s" % name,
                                            name="org.freedesktop.DBus.Error.PropertyReadOnly")

    @dbus.service.signal(PROPS_IFACE, signature="sa{sv}as")
    def PropertiesChanged(self, interface, changed, invalidated):
        pass

    @dbus.service.method(WATCHER_IFACE, in_signature="s", out_signature="", sender_keyword="sender")
    def RegisterStatusNotifierItem(self, service, sender=None):
        # A path alone names an object of the caller's connection.
        if service.startswith("/"):
            service, path = sender, service
        else:
            path = ITEM_PATH
        owner = service if service.startswith(":") else self.bus.get_name_owner(service)
        if any(s == service and p == path for s, p, _ in self.items):
            return
        self.items.append((service, path, owner))
        self.log("registered", service, path, owner)
        self.StatusNotifierItemRegistered(service + path)
        self.PropertiesChanged(WATCHER_IFACE, {"RegisteredStatusNotifierItems": self.item_names()}, [])

    @dbus.service.method(WATCHER_IFACE, in_signature="s", out_signature="", sender_keyword="sender")
    def RegisterStatusNotifierHost(self, service, sender=None):
        if service not in self.hosts:
            self.hosts.append(service)
            self.StatusNotifierHostRegistered()
            self.PropertiesChanged(WATCHER_IFACE, {"IsStatusNotifierHostRegistered": dbus.Boolean(True)}, [])

    @dbus.service.signal(WATCHER_IFACE, signature="s")
    def StatusNotifierItemRegistered(self, item):
        pass

    @dbus.service.signal(WATCHER_IFACE, signature="s")
    def StatusNotifierItemUnregistered(self, item):
        pass

    @dbus.service.signal(WATCHER_IFACE, signature="")
    def StatusNotifierHostRegistered(self):
        pass

    @dbus.service.signal(WATCHER_IFACE, signature="")
    def StatusNotifierHostUnregistered(self):
        pass

    def name_owner_changed(self, name, old_owner, new_owner):
        if new_owner:
            return
        for entry in list(self.items):
            service, path, owner = entry
            if name in (service, owner):
                self.items.remove(entry)
                self.log("unregistered", service, path)
                self.StatusNotifierItemUnregistered(service + path)
                self.PropertiesChanged(WATCHER_IFACE, {"RegisteredStatusNotifierItems": self.item_names()}, [])

    def item_signal(self, *args, **keywords):
        self.log("signal", keywords["member"], keywords["sender"])


def watch(log_path):
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    log = open(log_path, "a", encoding="utf-8")
    watcher = Watcher(bus, log)
    bus.add_signal_receiver(watcher.name_owner_changed, signal_name="NameOwnerChanged",
                            dbus_interface=BUS_NAME, bus_name=BUS_NAME)
    for interface in (ITEM_IFACE, MENU_IFACE):
        bus.add_signal_receiver(watcher.item_signal, dbus_interface=interface,
                                sender_keyword="sender", member_keyword="member")
    watcher_name = dbus.service.BusName(WATCHER_NAME, bus, do_not_queue=True)
    host_name = "org.kde.StatusNotifierHost-%d" % os.getpid()
    host = dbus.service.BusName(host_name, bus, do_not_queue=True)

    loop = GLib.MainLoop()

    def host_registered():
        watcher.log("ready")

    def host_failed(error):
        watcher.log("error", "RegisterStatusNotifierHost: %s" % error)
        loop.quit()

    # The host registers through the bus like any other, once the loop runs
    # to answer it.
    bus.get_object(WATCHER_NAME, WATCHER_PATH, introspect=False).RegisterStatusNotifierHost(
        host_name, dbus_interface=WATCHER_IFACE, reply_handler=host_registered, error_handler=host_failed)
    for sig in (signal.SIGTERM, signal.SIGINT):
        GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, sig, lambda: loop.quit() or False)
    loop.run()
    del watcher_name, host


# ----------------------------------------------------------------------------
# The host's calls on the item.

def session():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    return dbus.SessionBus()


def find_item(bus):
    watcher = bus.get_object(WATCHER_NAME, WATCHER_PATH, introspect=False)
    items = watcher.Get(WATCHER_IFACE, "RegisteredStatusNotifierItems", dbus_interface=PROPS_IFACE)
    if not items:
        fail("no item is registered with the watcher")
    name = str(items[-1])
    slash = name.find("/")
    return (name, ITEM_PATH) if slash < 0 else (name[:slash], name[slash:])


def item_property(bus, name):
    service, path = find_item(bus)
    item = bus.get_object(service, path, introspect=False)
    return item.Get(ITEM_IFACE, name, dbus_interface=PROPS_IFACE)


def menu_object(bus):
    service, path = find_item(bus)
    menu_path = str(item_property(bus, "Menu"))
    if menu_path in ("", "/", "/NO_DBUSMENU"):
        fail("the item exports no menu (Menu is %r)" % menu_path)
    return bus.get_object(service, menu_path, introspect=False)


def read_xpm(path):
    """The picture of an XPM file as rows of ARGB numbers (None: 0)."""
    with open(path, encoding="ascii") as f:
        strings = []
        for line in f:
            line = line.strip()
            if line.startswith('"'):
                strings.append(line[1:line.index('"', 1)])
    width, height, colours, cpp = (int(v) for v in strings[0].split()[:4])
    table = {}
    for entry in strings[1:1 + colours]:
        key, words = entry[:cpp], entry[cpp:].split()
        value = words[words.index("c") + 1]
        table[key] = 0 if value.lower() == "none" else 0xFF000000 | int(value.lstrip("#"), 16)
    rows = strings[1 + colours:1 + colours + height]
    return width, height, [[table[row[x * cpp:(x + 1) * cpp]] for x in range(width)] for row in rows]


def check_icon(xpm):
    """Every pixmap of the item is the picture scaled to its size by nearest
    neighbour, each pixel the source pixel under its centre, transparency
    kept; the 16 x 16 one must be there."""
    bus = session()
    width, height, rows = read_xpm(xpm)
    pixmaps = item_property(bus, "IconPixmap")
    sizes = [(int(w), int(h)) for w, h, _ in pixmaps]
    if (width, height) not in sizes:
        fail("no %dx%d pixmap among %s" % (width, height, sizes))
    faults = 0
    for w, h, data in pixmaps:
        w, h, data = int(w), int(h), bytes(data)
        if len(data) != 4 * w * h:
            fail("the %dx%d pixmap has %d bytes" % (w, h, len(data)))
        for y in range(h):
            sy = (2 * y + 1) * height // (2 * h)
            for x in range(w):
                sx = (2 * x + 1) * width // (2 * w)
                got = int.from_bytes(data[4 * (y * w + x):4 * (y * w + x) + 4], "big")
                want = rows[sy][sx]
                if (got >> 24) == 0 and (want >> 24) == 0:
                    continue
                if got != want:
                    faults += 1
                    if faults <= 5:
                        print("%dx%d pixel (%d, %d): want %08X got %08X" % (w, h, x, y, want, got), file=sys.stderr)
    if faults:
        fail("%d pixels differ from %s" % (faults, os.path.basename(xpm)))
    print("pixmaps %s match %s" % (" ".join("%dx%d" % s for s in sizes), os.path.basename(xpm)))


def png_pixels(data):
    """(width, height, channels, rows of pixel tuples) of an 8-bit,
    non-interlaced PNG; channels is 4 for RGBA, 2 for grey and alpha, 3 or
    1 without alpha. None when the data is not such a PNG."""
    data = bytes(data)
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    at, header, compressed = 8, None, b""
    while at + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            compressed += body
        at += 12 + length
    if header is None:
        return None
    width, height, depth, colour, _, _, interlace = header
    channels = {0: 1, 2: 3, 4: 2, 6: 4}.get(colour)
    if depth != 8 or interlace != 0 or channels is None:
        return width, height, 0, []
    raw = zlib.decompress(compressed)
    stride = width * channels
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rows.append([tuple(line[x * channels:(x + 1) * channels]) for x in range(width)])
        previous = line
    return width, height, channels, rows


def luminance(rgb):
    """Relative luminance of an sRGB colour (WCAG 2.x)."""
    def linear(c):
        c /= 255.0
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (linear(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    hi, lo = max(a, b), min(a, b)
    return (hi + 0.05) / (lo + 0.05)


def picture_kind(data):
    """ "png WxH alpha" when an entry's icon-data has an alpha channel with
    clear pixels, and every pixel that is not clear stands out at least 3:1
    against a white menu and a dark one (#2B2B2B), composited on each; else
    "png WxH no-alpha"."""
    decoded = png_pixels(data)
    if decoded is None:
        return "not-png"
    width, height, channels, rows = decoded
    kind = "no-alpha"
    if channels in (2, 4):
        pixels = [p for row in rows for p in row]
        rgb = (lambda p: (p[0],) * 3) if channels == 2 else (lambda p: p[:3])
        clear = any(p[-1] == 0 for p in pixels)
        shown = [p for p in pixels if p[-1] != 0]

        def stands_out(p, background):
            alpha = p[-1] / 255.0
            over = tuple(alpha * c + (1 - alpha) * g for c, g in zip(rgb(p), background))
            return contrast(luminance(over), luminance(background)) >= 3

        if clear and shown and all(stands_out(p, (255,) * 3) and stands_out(p, (0x2B,) * 3) for p in shown):
            kind = "alpha"
    return "png %dx%d %s" % (width, height, kind)


def shown_label(label):
    """A dbusmenu label as an area shows it: "__" is "_", another "_" marks
    the next letter as the mnemonic and is not shown."""
    out, i = "", 0
    while i < len(label):
        if label[i] == "_":
            if label[i + 1:i + 2] == "_":
                out += "_"
            i += 2 if label[i + 1:i + 2] == "_" else 1
            continue
        out += label[i]
        i += 1
    return out


def layout_lines(menu):
    # An area asks for the whole layout first and shows what it gets.
    _, (root_id, _, children) = menu.GetLayout(0, -1, dbus.Array([], signature="s"), dbus_interface=MENU_IFACE)
    if int(root_id) != 0:
        fail("GetLayout(0) answered entry %d" % root_id)
    lines = []
    for child in children:
        entry_id, props = int(child[0]), child[1]
        if props.get("type") == "separator":
            lines.append("%d\tseparator" % entry_id)
            continue
        icon = picture_kind(props["icon-data"]) if "icon-data" in props else "-"
        lines.append("%d\tentry\t%s\t%s" % (entry_id, shown_label(str(props.get("label", ""))), icon))
    return lines


def send_event(menu, entry_id, event):
    menu.Event(dbus.Int32(entry_id), event, dbus.Int32(0, variant_level=1), dbus.UInt32(0),
               dbus_interface=MENU_IFACE, signature="isvu")


def click(label):
    bus = session()
    menu = menu_object(bus)
    for line in layout_lines(menu):
        fields = line.split("\t")
        if fields[1] == "entry" and fields[2] == label:
            send_event(menu, int(fields[0]), "clicked")
            return
    fail("the menu has no entry %r" % label)


def main(argv):
    if len(argv) < 2:
        fail(__doc__)
    command, args = argv[1], argv[2:]
    try:
        if command == "watch" and len(args) == 1:
            watch(args[0])
        elif command == "item" and not args:
            print("%s %s" % find_item(session()))
        elif command == "tooltip" and not args:
            _, _, title, _ = item_property(session(), "ToolTip")
            print(title)
        elif command == "check-icon" and len(args) == 1:
            check_icon(args[0])
        elif command == "menu-path" and not args:
            print(item_property(session(), "Menu"))
        elif command == "layout" and not args:
            for line in layout_lines(menu_object(session())):
                print(line)
        elif command == "event" and len(args) == 2:
            send_event(menu_object(session()), int(args[0]), args[1])
        elif command == "click" and len(args) == 1:
            click(args[0])
        elif command in ("context-menu", "activate", "secondary-activate") and len(args) == 2:
            bus = session()
            service, path = find_item(bus)
            method = {"context-menu": "ContextMenu", "activate": "Activate",
                      "secondary-activate": "SecondaryActivate"}[command]
            getattr(bus.get_object(service, path, introspect=False), method)(
                dbus.Int32(int(args[0])), dbus.Int32(int(args[1])), dbus_interface=ITEM_IFACE)
        elif command == "has-owner" and len(args) == 1:
            bus = session()
            sys.exit(0 if bus.name_has_owner(args[0]) else 1)
        else:
            fail(__doc__)
    except dbus.exceptions.DBusException as error:
        fail("%s: %s" % (command, error))


if __name__ == "__main__":
    main(sys.argv)

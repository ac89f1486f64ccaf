#!/usr/bin/python3
"""A pointer for a headless wlroots compositor, whose seat has no input
device: a virtual pointer (the compositor's zwlr_virtual_pointer_manager_v1)
made on the Wayland display of WAYLAND_DISPLAY, through the Wayland client
library itself (ctypes, no binding module needed).

    virtual_pointer.py serve

reads commands from standard input, one a line, until its end, keeping the
device from the first to the last (so that what a click opened is not
closed by the pointer's leaving):

    click X Y BUTTON    move the pointer to X, Y of the output (absolute,
                        in its 1024x768 pixels unless WIDTH and HEIGHT say
                        otherwise), press and release BUTTON ("left" or
                        "right"); "clicked" is printed once it is sent

"ready" is printed once the device is made. Exit 77 when the compositor
offers no virtual pointers.
"""
import ctypes
import os
import sys
import time

BUTTONS = {"left": 0x110, "right": 0x111}  # the kernel's BTN_LEFT, BTN_RIGHT

client = ctypes.CDLL("libwayland-client.so.0")


class Message(ctypes.Structure):
    pass


class Interface(ctypes.Structure):
    pass


Message._fields_ = [("name", ctypes.c_char_p), ("signature", ctypes.c_char_p),
                    ("types", ctypes.POINTER(ctypes.POINTER(Interface)))]
Interface._fields_ = [("name", ctypes.c_char_p), ("version", ctypes.c_int),
                      ("method_count", ctypes.c_int), ("methods", ctypes.POINTER(Message)),
                      ("event_count", ctypes.c_int), ("events", ctypes.POINTER(Message))]

seat_interface = Interface.in_dll(client, "wl_seat_interface")
registry_interface = Interface.in_dll(client, "wl_registry_interface")

pointer_interface = Interface()
manager_interface = Interface()
no_types = (ctypes.POINTER(Interface) * 5)()
create_types = (ctypes.POINTER(Interface) * 2)(ctypes.pointer(seat_interface), ctypes.pointer(pointer_interface))


def messages(*entries):
    array = (Message * len(entries))()
    for index, (name, signature, types) in enumerate(entries):
        array[index].name = name
        array[index].signature = signature
        array[index].types = types
    return array


# The requests in the protocol's order: their opcodes are these indices.
pointer_requests = messages(
    (b"motion", b"uff", no_types), (b"motion_absolute", b"uuuuu", no_types), (b"button", b"uuu", no_types),
    (b"axis", b"uuf", no_types), (b"frame", b"", no_types), (b"axis_source", b"u", no_types),
    (b"axis_stop", b"uu", no_types), (b"axis_discrete", b"uufi", no_types), (b"destroy", b"", no_types))
manager_requests = messages((b"create_virtual_pointer", b"?on", create_types), (b"destroy", b"", no_types))
pointer_interface.name, pointer_interface.version = b"zwlr_virtual_pointer_v1", 1
pointer_interface.method_count, pointer_interface.methods = len(pointer_requests), pointer_requests
manager_interface.name, manager_interface.version = b"zwlr_virtual_pointer_manager_v1", 1
manager_interface.method_count, manager_interface.methods = len(manager_requests), manager_requests

client.wl_display_connect.restype = ctypes.c_void_p
client.wl_display_connect.argtypes = [ctypes.c_char_p]
client.wl_proxy_marshal_flags.restype = ctypes.c_void_p
client.wl_proxy_add_listener.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p]
client.wl_display_roundtrip.argtypes = [ctypes.c_void_p]
client.wl_display_flush.argtypes = [ctypes.c_void_p]
client.wl_display_disconnect.argtypes = [ctypes.c_void_p]

MARSHAL_DESTROY = 1


def marshal(proxy, opcode, interface, *args):
    """wl_proxy_marshal_flags at version 1; a new object's proxy, if any."""
    return client.wl_proxy_marshal_flags(ctypes.c_void_p(proxy), ctypes.c_uint32(opcode),
                                         ctypes.byref(interface) if interface is not None else None,
                                         ctypes.c_uint32(1), ctypes.c_uint32(0), *args)


GLOBAL = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_uint32, ctypes.c_char_p, ctypes.c_uint32)
GLOBAL_REMOVE = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_uint32)
found = {}


def on_global(_data, registry, name, interface, _version):
    wanted = {b"wl_seat": seat_interface, b"zwlr_virtual_pointer_manager_v1": manager_interface}
    if interface in wanted and interface not in found:
        # wl_registry.bind: name, then the new object's interface name, version and id.
        found[interface] = marshal(registry, 0, wanted[interface], ctypes.c_uint32(name),
                                   ctypes.c_char_p(interface), ctypes.c_uint32(1), ctypes.c_void_p(None))


def main(argv):
    if argv[1:] != ["serve"]:
        print(__doc__, file=sys.stderr)
        return 2
    width, height = int(os.environ.get("WIDTH", "1024")), int(os.environ.get("HEIGHT", "768"))
    display = client.wl_display_connect(None)
    if not display:
        print("no Wayland display", file=sys.stderr)
        return 1
    registry = marshal(display, 1, registry_interface, ctypes.c_void_p(None))  # wl_display.get_registry
    callbacks = [GLOBAL(on_global), GLOBAL_REMOVE(lambda *_: None)]
    listener = (ctypes.c_void_p * 2)(*[ctypes.cast(callback, ctypes.c_void_p) for callback in callbacks])
    client.wl_proxy_add_listener(registry, listener, None)
    client.wl_display_roundtrip(display)
    if b"zwlr_virtual_pointer_manager_v1" not in found or b"wl_seat" not in found:
        print("the compositor offers no virtual pointer", file=sys.stderr)
        return 77
    pointer = marshal(found[b"zwlr_virtual_pointer_manager_v1"], 0, pointer_interface,
                      ctypes.c_void_p(found[b"wl_seat"]), ctypes.c_void_p(None))
    client.wl_display_roundtrip(display)
    print("ready", flush=True)

    def stamp():
        return ctypes.c_uint32(int(time.monotonic() * 1000) & 0xFFFFFFFF)

    def send(opcode, *args):
        marshal(pointer, opcode, None, stamp(), *[ctypes.c_uint32(value) for value in args])
        marshal(pointer, 4, None)  # frame
        client.wl_display_roundtrip(display)

    for line in sys.stdin:
        words = line.split()
        if len(words) != 4 or words[0] != "click" or words[3] not in BUTTONS:
            print("not a command: %r" % line, file=sys.stderr)
            continue
        x, y, button = int(words[1]), int(words[2]), BUTTONS[words[3]]
        # Two moves: the first lets the compositor find the surface under
        # the pointer and send it an enter event before the button.
        send(1, max(x - 1, 0), y, width, height)
        time.sleep(0.2)
        send(1, x, y, width, height)
        time.sleep(0.2)
        send(2, button, 1)
        time.sleep(0.1)
        send(2, button, 0)
        print("clicked", flush=True)
    marshal(pointer, 8, None)  # destroy
    client.wl_display_roundtrip(display)
    client.wl_display_disconnect(display)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

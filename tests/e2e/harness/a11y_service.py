"""A stand-in for Debian's accessibility bus launcher on the session bus: the name org.a11y.Bus,
accessibility switched on (org.a11y.Status IsEnabled and ScreenReaderEnabled) and ADDRESS handed out
as the accessibility bus. Touches READY once it has the name. Usage: a11y_service.py ADDRESS READY"""

import sys

from gi.repository import Gio, GLib

INTERFACES = """<node>
  <interface name="org.a11y.Bus"><method name="GetAddress"><arg type="s" direction="out"/></method></interface>
  <interface name="org.a11y.Status">
    <property name="IsEnabled" type="b" access="readwrite"/>
    <property name="ScreenReaderEnabled" type="b" access="readwrite"/>
  </interface>
</node>"""

address, ready = sys.argv[1:]
node = Gio.DBusNodeInfo.new_for_xml(INTERFACES)


def call(connection, sender, path, interface, method, parameters, invocation):
    invocation.return_value(GLib.Variant("(s)", (address,)))


def get(connection, sender, path, interface, name):
    return GLib.Variant("b", True)


def acquired(connection, name):
    open(ready, "w").close()


def bus_acquired(connection, name):
    for interface in node.interfaces:
        connection.register_object("/org/a11y/bus", interface, call, get, None)


Gio.bus_own_name(Gio.BusType.SESSION, "org.a11y.Bus", Gio.BusNameOwnerFlags.NONE, bus_acquired, acquired, None)
GLib.MainLoop().run()

#!/usr/bin/env python3
"""A desktop's notification server for the tests, on the bus that
DBUS_SESSION_BUS_ADDRESS names: it owns org.freedesktop.Notifications,
answers as a desktop does, and writes each Notify call it takes to a file
as one line of JSON. Usage: notification_server.py CALLS_FILE READY_FILE"""
import json
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

INTERFACE = "org.freedesktop.Notifications"

calls_file, ready_file = sys.argv[1], sys.argv[2]
dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()


class Server(dbus.service.Object):
    def __init__(self, name):
        super().__init__(name, "/org/freedesktop/Notifications")
        self.next_id = 1

    @dbus.service.method(INTERFACE, in_signature="", out_signature="as")
    def GetCapabilities(self):
        return ["body"]

    @dbus.service.method(INTERFACE, in_signature="", out_signature="ssss")
    def GetServerInformation(self):
        return ("test-notices", "quorvane-tests", "1", "1.2")

    @dbus.service.method(INTERFACE, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app_name, replaces_id, icon, summary, body, actions, hints, timeout):
        with open(calls_file, "a", encoding="utf-8") as out:
            out.write(json.dumps({"app_name": str(app_name), "summary": str(summary), "body": str(body),
                                  "icon": str(icon)}) + "\n")
        self.next_id += 1
        return self.next_id - 1

    @dbus.service.method(INTERFACE, in_signature="u", out_signature="")
    def CloseNotification(self, notification_id):
        pass


name = dbus.service.BusName(INTERFACE, bus, do_not_queue=True)
server = Server(name)
with open(ready_file, "w", encoding="utf-8") as ready:
    ready.write("ready\n")
GLib.MainLoop().run()

#!/usr/bin/env python3
"""A rotctld of the tests' own on 127.0.0.1: it speaks Hamlib's NET rotctl
protocol (what rotctld -m 1 answers, checked by hand against Hamlib 4.5) but
with the values a test chooses: the azimuth range that \\dump_state reports
and the position that p answers. Every other command (P, S, K, ...) is
accepted with "RPRT 0".

    fake_rotctld.py PORT_FILE [--range=MIN,MAX] [--position=AZ,EL]

Listens on a free loopback port, writes its number to PORT_FILE (whole, by a
rename) and serves until it is killed; it ends itself after 600 s.
"""
import argparse
import os
import socket
import threading
import time

parser = argparse.ArgumentParser()
parser.add_argument("port_file")
parser.add_argument("--range", default="-180.000000,450.000000", metavar="MIN,MAX")
parser.add_argument("--position", default="0.00,0.00", metavar="AZ,EL")
args = parser.parse_args()

min_az, max_az = args.range.split(",")
az, el = args.position.split(",")
dump_state = ("1\n1\nmin_az=%s\nmax_az=%s\nmin_el=0.000000\nmax_el=90.000000\n"
              "south_zero=0\nrot_type=AzEl\ndone\n" % (min_az, max_az))
position = "%s\n%s\n" % (az, el)


def answer(command):
    if command in ("\\dump_state", "dump_state"):
        return dump_state
    if command == "p" or command.startswith("\\get_pos"):
        return position
    if command == "_" or command.startswith("\\get_info"):
        return "Test rotator\n"
    return "RPRT 0\n"


def serve(connection):
    with connection:
        pending = b""
        while True:
            try:
                data = connection.recv(4096)
            except OSError:  # the program went away mid-line
                return
            if not data:
                return
            pending += data
            while b"\n" in pending:
                line, pending = pending.split(b"\n", 1)
                try:
                    connection.sendall(answer(line.strip().decode("ascii", "replace")).encode("ascii"))
                except OSError:
                    return


listener = socket.socket()
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind(("127.0.0.1", 0))
listener.listen(8)
listener.settimeout(1)
with open(args.port_file + ".part", "w") as f:
    f.write(str(listener.getsockname()[1]))
os.replace(args.port_file + ".part", args.port_file)
end = time.time() + 600
while time.time() < end:
    try:
        connection, _ = listener.accept()
    except socket.timeout:
        continue
    threading.Thread(target=serve, args=(connection,), daemon=True).start()

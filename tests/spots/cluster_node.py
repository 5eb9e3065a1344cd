#!/usr/bin/env python3
"""A small DX-cluster node for the tests, on 127.0.0.1 only: it speaks the
telnet login ("login: " without a newline, the call read back) and sends
recorded "DX de" lines, one behaviour per connection in turn.

    cluster_node.py PORT_FILE LOG_FILE BEHAVIOUR[,BEHAVIOUR...]

PORT_FILE gets the port it listens on (written once it listens); LOG_FILE
gets a line for each login ("login CALL") and each connection's end. The
behaviours:
    first   login, the first recorded lines, then half a line, and the
            connection closed in the middle of it
    second  login, the second recorded lines, then the connection held open
    close   closed at once, before any prompt
    silent  no prompt, nothing sent, held open until the client leaves
    flood   login, 5 MB without a newline, then one good line, held open
After the last behaviour it accepts no more connections.
"""
import socket
import sys
import time

FIRST = [
    "DX de SM2CEW:    144300.0  OH8K         KP15<>KP24 AU 55a qtf20          1834Z",
    "DX de OH1XT(KP10):  144050.0  SM5EPO       AU 59A qtf 350                  1836Z",
    "WWV de W0MU <18>:   SFI=71, A=5, K=6, Minor storm",
    "DX de DL8EBW:    144360.0  OK1DFC       JO50<FAI>JN79 qtf150 sk          1842Z",
]
HALF = "DX de G4FRE:      50125.0  EA7KW        IO91<ES>IM"
SECOND = [
    "DX de G4FRE:      50125.0  EA7KW        IO91<ES>IM76 599                 1844Z",
    "DX de G3WOS:     144174.0  EA4LU        IO91<>JM19 FT8                   1847Z",
    "DX de LA8AK:      50110.0  GM4JR        JP99>IO77 au 5a                  1851Z",
]
FLOOD_LINE = "DX de OZ1FF:      70200.0  GM4FVM       JO65-IO85 Es big sigs            1905Z"


def log(path, text):
    with open(path, "a") as f:
        f.write(text + "\n")


def send_lines(conn, lines):
    for line in lines:
        conn.sendall((line + "\r\n").encode())


def login(conn, log_path):
    conn.sendall(b"Hello, this is the test node\r\nlogin: ")
    call = b""
    conn.settimeout(60)
    while not call.endswith(b"\n"):
        part = conn.recv(100)
        if not part:
            return False
        call += part
    log(log_path, "login " + call.decode().strip())
    conn.sendall(("Hello " + call.decode().strip() + ", welcome\r\n").encode())
    return True


def hold(conn):
    """Until the client leaves (or ten minutes)."""
    conn.settimeout(600)
    try:
        while conn.recv(1000):
            pass
    except OSError:
        pass


def serve(conn, behaviour, log_path):
    if behaviour == "close":
        return
    if behaviour == "silent":
        hold(conn)
        return
    if not login(conn, log_path):
        return
    if behaviour == "first":
        send_lines(conn, FIRST)
        conn.sendall(HALF.encode())
        time.sleep(0.2)
    elif behaviour == "second":
        send_lines(conn, SECOND)
        hold(conn)
    elif behaviour == "flood":
        chunk = b"x" * 65536
        for _ in range(80):
            conn.sendall(chunk)
        conn.sendall(("\r\n" + FLOOD_LINE + "\r\n").encode())
        hold(conn)


def main():
    port_file, log_path, behaviours = sys.argv[1], sys.argv[2], sys.argv[3].split(",")
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", 0))
    server.listen(4)
    with open(port_file + ".tmp", "w") as f:
        f.write(str(server.getsockname()[1]))
    import os
    os.replace(port_file + ".tmp", port_file)
    for behaviour in behaviours:
        server.settimeout(300)
        conn, _ = server.accept()
        try:
            serve(conn, behaviour, log_path)
        except OSError:
            pass
        finally:
            conn.close()
            log(log_path, "end " + behaviour)
    server.close()


main()

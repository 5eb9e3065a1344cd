#!/usr/bin/env python3
"""Writes the large inputs of one fuzz target: inputs at and just past the
size limits of its reader, too big to keep in the repository and made the
same way every time (no randomness, no clock).

    make-large-inputs.py TARGET FOLDER

FOLDER/replay gets inputs that run-fuzzer.sh runs once each (the feeds at
their download limit: each run of one takes seconds); FOLDER/seeds gets
inputs that also seed the fixed-seed run (the settings and state files at
their limits: small enough to mutate). A target without large inputs gets
empty folders.
"""
import json
import os
import sys

# The limits as the program has them.
FEED_MAX_BYTES = 8 << 20           # app/SkyFeed.cpp sourceMaxBytes
SETTINGS_MAX_BYTES = 64 * 1024     # spaceweather/Settings.h settingsMaxBytes
STATE_MAX_BYTES = 16 * 1024        # base/SavedSettings.h savedSettingsMaxBytes


def fill_lines(head, line, limit):
    """head, then `line` repeated until the text is exactly `limit` bytes."""
    text = head
    while len(text) + len(line) <= limit:
        text += line
    return text + "#" * (limit - len(text) - 1) + "\n" if len(text) < limit else text


def padded(text, limit):
    """The JSON text made exactly `limit` bytes by blanks after its first bracket."""
    assert len(text) <= limit
    return (text[0] + " " * (limit - len(text)) + text[1:]).encode()


def kp_arrays(limit):
    """NOAA's planetary K-index table as arrays, rows up to the limit."""
    rows = ['["time_tag","Kp","a_running","station_count"]']
    size = 2 + len(rows[0])
    k = 0
    while True:
        day, slot = divmod(k, 8)
        row = '["2026-%02d-%02d %02d:00:00.000","%d.33","%d","8"]' % (
            1 + (day // 28) % 5, 1 + day % 28, slot * 3, k % 9, (k * 7) % 400)
        if size + 1 + len(row) > limit:
            break
        rows.append(row)
        size += 1 + len(row)
        k += 1
    return padded("[" + ",".join(rows) + "]", limit)


def zeros(limit):
    """[0,0,...]: the most values for the bytes."""
    return padded("[" + ",".join(["0"] * ((limit - 1) // 2)) + "]", limit)


def ovation():
    """A whole OVATION nowcast: every grid point, as the real file has it (about 1 MB)."""
    points = []
    for lon in range(360):
        for lat in range(-90, 91):
            band = max(0, 12 - abs(abs(lat) - 67))
            points.append([lon, lat, (band * 7 + lon) % 101 if band else 0])
    return json.dumps({
        "Observation Time": "2026-05-28T11:55:00Z",
        "Forecast Time": "2026-05-28T12:30:00Z",
        "Data Format": "[Longitude, Latitude, Aurora]",
        "coordinates": points,
        "type": "MultiPoint",
    }, separators=(",", ":")).encode()


def settings(limit):
    head = "# settings\nkp = http://127.0.0.1:9/kp.json\naurora = http://127.0.0.1:9/ovation.json\n"
    return fill_lines(head, "unknown-key = 1\n", limit).encode()


def state(limit):
    head = ("location = 41.7 -72.7\nheight = 110\nfield = exact\nentry = keyboard\nlive = on\n"
            "map = europe\nwindow = 1024 768\n")
    return fill_lines(head, "later-key = a value a later version writes\n", limit).encode()


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def main():
    target, out = sys.argv[1], sys.argv[2]
    replay, seeds = os.path.join(out, "replay"), os.path.join(out, "seeds")
    os.makedirs(replay, exist_ok=True)
    os.makedirs(seeds, exist_ok=True)
    if target == "space_weather":
        write(replay, "kp-arrays-at-limit.json", kp_arrays(FEED_MAX_BYTES))
        write(replay, "zeros-at-limit.json", zeros(FEED_MAX_BYTES))
        write(replay, "ovation-whole-grid.json", ovation())
        write(seeds, "settings-at-limit.conf", settings(SETTINGS_MAX_BYTES))
        write(seeds, "settings-past-limit.conf", settings(SETTINGS_MAX_BYTES + 1))
        # A line cut at the read limit: the last line has no end.
        write(seeds, "settings-cut-line.conf", settings(SETTINGS_MAX_BYTES)[:-1] + b"kp = http://127.0.0.1:9/x")
    elif target == "state_file":
        write(seeds, "state-at-limit", state(STATE_MAX_BYTES))
        write(seeds, "state-past-limit", state(STATE_MAX_BYTES + 1))
    elif target == "command_line":
        # One argument of 64 KiB, and 63 arguments (the most the target passes).
        write(seeds, "long-argument", b"--map\0" + b"m" * (64 * 1024))
        write(seeds, "many-arguments", b"\0".join([b"--no-mouse"] * 63))


if __name__ == "__main__":
    main()

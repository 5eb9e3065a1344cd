#!/usr/bin/env python3
"""Writes a hostile world atlas for bench/atlas_attack_bench.sh.

    craft_atlas.py zigzag POINTS OUT    one border line zig-zagging between 180 W and 180 E
    craft_atlas.py ring POINTS OUT      one land ring zig-zagging between 90 S and 90 N
    craft_atlas.py dots LINES OUT       that many borders of one point each

Both use the first form of the atlas ("QVATLAS1": land, borders, state lines),
which the program still reads.
"""
import sys


def varint(out, value):
    while value >= 0x80:
        out.append((value & 0x7F) | 0x80)
        value >>= 7
    out.append(value)


def zigzag(v):
    return (v << 1) if v >= 0 else ((-v - 1) << 1) | 1


def main():
    kind, count, path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    out = bytearray(b"QVATLAS1")
    for edge in (-180, -90, 180, 90):
        varint(out, zigzag(edge))
    unit = 10000
    if kind == "ring":
        varint(out, 1)
        varint(out, count)
        previous = (0, 0)
        step = bytearray()
        for k in range(count):
            point = ((k * 3600000) // count - 1800000, 90 * unit if k % 2 else -90 * unit)
            varint(step, zigzag(point[0] - previous[0]))
            varint(step, zigzag(point[1] - previous[1]))
            previous = point
        out += step
        varint(out, 0)  # no borders
    else:
        varint(out, 0)  # no land
    if kind == "ring":
        pass
    elif kind == "zigzag":
        varint(out, 1)
        varint(out, count)
        previous = (0, 0)
        step = bytearray()
        for k in range(count):
            point = (180 * unit if k % 2 else -180 * unit, (k % 1601 - 800) * unit // 10)
            varint(step, zigzag(point[0] - previous[0]))
            varint(step, zigzag(point[1] - previous[1]))
            previous = point
        out += step
    elif kind == "dots":
        varint(out, count)
        one = bytearray()
        varint(one, 1)
        varint(one, zigzag(0))
        varint(one, zigzag(0))
        out += one * count
    else:
        sys.exit("craft_atlas.py: zigzag or dots")
    varint(out, 0)  # no state lines
    with open(path, "wb") as f:
        f.write(out)


main()

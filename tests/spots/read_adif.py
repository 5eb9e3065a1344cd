#!/usr/bin/env python3
"""An ADIF reader of its own, for the tests: prints one tab-separated row per
record (CALL, GRIDSQUARE, MY_GRIDSQUARE, band, PROP_MODE, QSO_DATE, TIME_ON
to the minute, ANT_AZ, MODE or SUBMODE), .adi by its tag lengths, .adx with
Python's XML parser."""
import re
import sys
import xml.etree.ElementTree as ET

BANDS = [(50.0, 54.0, "6m"), (69.9, 70.5, "4m"), (144.0, 148.0, "2m"), (219.0, 225.0, "1.25m"),
         (420.0, 450.0, "70cm"), (1240.0, 1300.0, "23cm")]


def band_of(fields):
    if fields.get("BAND"):
        return fields["BAND"].lower()
    mhz = float(fields["FREQ"])
    for low, high, name in BANDS:
        if low <= mhz <= high:
            return name
    return "?"


def adi_records(data):
    eoh = re.search(r"<eoh>", data, re.I)
    pos = eoh.end() if eoh and not data.lstrip().startswith("<") else 0
    fields = {}
    tag = re.compile(r"<([A-Za-z0-9_]+)(?::(\d+)(?::[A-Za-z])?)?>")
    while True:
        m = tag.search(data, pos)
        if not m:
            return
        name = m.group(1).upper()
        if name == "EOR":
            yield fields
            fields = {}
            pos = m.end()
            continue
        length = int(m.group(2) or 0)
        fields[name] = data[m.end():m.end() + length]
        pos = m.end() + length


def adx_records(data):
    root = ET.fromstring(data)
    for record in root.iter("RECORD"):
        yield {child.tag.upper(): (child.text or "") for child in record}


def main():
    data = open(sys.argv[1], encoding="ascii").read()
    records = adx_records(data) if data.lstrip().startswith("<?xml") else adi_records(data)
    for f in records:
        square = f.get("GRIDSQUARE", "")[:6].upper()
        print("\t".join([f["CALL"].upper(), square, f.get("MY_GRIDSQUARE", "")[:6].upper(), band_of(f),
                         f.get("PROP_MODE", "").upper(), f.get("QSO_DATE", ""), f.get("TIME_ON", "")[:4],
                         f.get("ANT_AZ", ""), (f.get("SUBMODE") or f.get("MODE", "")).upper()]))


main()

#!/usr/bin/env python3
"""Writes a scan-plan CSV file as another program would, straight from the format's row table: two TOFD
channels, a manipulator of two axes, two scan axes, report texts and a scan of 5 A-scans of 8 samples.
LF line ends, and no line feed after the last line.   usage: scanplan_write.py <file.csv>"""
import sys

rows = {}


def put(row, *elements):
    rows[row] = ",".join(str(e) for e in elements)


def quoted(text):
    return '"' + text + '"'


def sample(i, j):
    return (i * 37 + j * 11) % 256 - 128


def percent(b):
    return "%1.2f" % (b * 100 / 128 if b < 0 else b * 100 / 127)


put(0, quoted("UTCSVHDR"))
put(1, 0)
put(2, 10)
put(4, 200)
put(9, 2)
put(10, 3, 5)             # transmitter probe ids
put(11, 4, 6)             # receiver probe ids
put(12, 32.5, 20)         # gain, dB
put(13, "1e-07", 0.0000002)  # pulse width, s
put(14, 200, 150)         # voltage: element 0 is the system's
put(15, 100000000, 50000000)  # digitiser frequency, Hz
put(16, 4, 8)             # averages
put(17, 5920, 3240)       # velocity, m/s
put(18, 1000, 500)        # repetition frequency: element 0 is the system's
put(19, "2.5e-06", 0.000001)  # shoe delay, s
put(20, 1000000, 2000000)     # high-pass, Hz
put(21, 10000000, 15000000)   # low-pass, Hz
put(22, 0, 1)             # rectification type
put(23, 0, 7.5)           # post-rectification frequency, as it stands
put(24, 1, 0)             # gate units: mm, then microseconds
put(25, 0.0125, 0.000005)     # gate 1 start: m, then s
put(26, 0.04, 0.00002)        # gate 1 width
put(27, 20, 35)           # threshold
put(28, 1, 2)             # display mode
put(29, -0.045, -0.03)    # transmitter offset X, m
put(30, 0.045, 0.03)      # receiver offset X, m
put(31, 0.001, 0)         # transmitter offset Y, m
put(32, 0.002, 0)         # receiver offset Y, m
put(33, 60, 70)           # angles
put(34, 60, 70)
put(35, 2, 2)             # probe types
put(36, 2, 3)
put(41, quoted("Acme, Ltd"))  # client (place 5)
put(56, quoted("2026-12-19"))  # date (place 3)
put(59, quoted("Weld cap ground"))  # remarks (place 6)
put(69, 2)
put(70, 0, 2)             # axis units - 3: mm, degrees
put(71, 1, 2)             # encoders
put(72, quoted("Scan"), quoted("Index"))
put(73, 1000, 3600)       # calibration counts
put(74, 2.5, 360)         # calibration distance: m for mm axes, else as it stands
put(75, 1, 0)             # differential inputs
put(76, 0, 1)             # wires reversed
put(77, 1, 0)             # negative direction
put(78, 1, 0)             # drive type
put(89, 2)
put(90, 0, 0)             # scan start
put(91, 0.3, 90)          # scan end
put(92, 0.001, 5)         # scan step
put(93, 0, 1)             # manipulator axis of each scan axis
put(94, 0.0254)           # plate thickness, m
put(199, quoted("SCANDATA"))
put(200, 5)
put(201, 8)
for i in range(5):
    put(202 + i, *(percent(sample(i, j)) for j in range(8)))

last = max(rows)
with open(sys.argv[1], "w", newline="\n") as f:
    f.write("\n".join(rows.get(r, "") for r in range(last + 1)))

#!/usr/bin/env python3
"""Writes the scan-plan filter's 568-byte capabilities record to standard output, built from its table of
little-endian words and floats, with every word the table does not list zero."""
import struct
import sys

record = bytearray(568)


def words(offset, *values):
    for i, v in enumerate(values):
        struct.pack_into("<I", record, offset + 4 * i, v & 0xFFFFFFFF)


def floats(offset, *values):
    for i, v in enumerate(values):
        struct.pack_into("<f", record, offset + 4 * i, v)


words(128, 0x00010000, 0x00010000, 0x00000001, 0, 0x00000001, 0x00000001, 0x00010008, 0x0000FFFF, 6)
floats(164, 175, 87.5, 43.75, 21.875, 10.9375, 5.46875)
floats(228, 4096, 4096)
words(236, 0x01000100, 0x000803E8, 0x02000000, 0x010E0032, 1, 1, 0x0226000F, 5, 0, 0xFFF60003, 0x0000006E)
floats(280, 0.1)
words(284, 8)
floats(288, 0.55, 1, 2, 3.5, 7, 13, 23)
words(356, 8)
floats(360, 0.2, 0.4, 0.7, 1.25, 2.5, 4.25, 8, 15)
words(428, 8)
floats(432, 0.235, 0.45, 1.1, 2.05, 5.1, 10.2, 20.4)
words(500, 0x00100020, 0x00100010, 6, 0x00010000, 0x42400064, 0, 0x00004000, 1)

sys.stdout.buffer.write(bytes(record))

#!/usr/bin/env python3
"""Compares two folders of captures (as tools/captures/capture-levels.sh writes them).

    tools/captures/compare-captures.py BEFORE AFTER [--diff OUTDIR] [--threshold N]

For every PNG present in both folders it prints how many pixels differ by more than N steps
(of 255, in any of red, green and blue; default 3), that share of the picture, and the largest
difference. With --diff it also writes, for each pair, a picture of where they differ: black
where they agree, the difference ten times brighter elsewhere. Exits 1 when a file is missing
from AFTER or the two differ in size. Python 3 standard library only.
"""
import argparse
import pathlib
import struct
import sys
import zlib


def read_png(path):
    """Width, height and rows of RGB bytes of an 8-bit, non-interlaced RGB or RGBA PNG."""
    data = path.read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG file")
    pos, idat, width, height, channels = 8, [], 0, 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace != 0:
                raise ValueError(f"{path}: only 8-bit RGB or RGBA PNGs without interlacing are read")
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
    raw = zlib.decompress(b"".join(idat))
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for x in range(stride):
            left = line[x - channels] if x >= channels else 0
            up = previous[x]
            corner = previous[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + left) & 255
            elif kind == 2:
                line[x] = (line[x] + up) & 255
            elif kind == 3:
                line[x] = (line[x] + ((left + up) >> 1)) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[x] = (line[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        previous = line
        rows.append(bytes(line) if channels == 3 else bytes(b for i, b in enumerate(line) if i % 4 != 3))
    return width, height, rows


def write_png(path, width, height, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + row for row in rows)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b"")
    path.write_bytes(png)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("before", type=pathlib.Path)
    parser.add_argument("after", type=pathlib.Path)
    parser.add_argument("--diff", type=pathlib.Path)
    parser.add_argument("--threshold", type=int, default=3)
    args = parser.parse_args()
    status = 0
    if args.diff:
        args.diff.mkdir(parents=True, exist_ok=True)
    for before in sorted(args.before.glob("*.png")):
        after = args.after / before.name
        if not after.exists():
            print(f"{before.name}: missing from {args.after}")
            status = 1
            continue
        if before.read_bytes() == after.read_bytes():
            print(f"{before.name}: the same picture, byte for byte")
            continue
        w0, h0, rows0 = read_png(before)
        w1, h1, rows1 = read_png(after)
        if (w0, h0) != (w1, h1):
            print(f"{before.name}: {w0}x{h0} before, {w1}x{h1} after")
            status = 1
            continue
        differing, largest, diff_rows = 0, 0, []
        for a, b in zip(rows0, rows1):
            out = bytearray(len(a)) if args.diff else None
            if a != b:
                for i in range(0, len(a), 3):
                    d = max(abs(a[i] - b[i]), abs(a[i + 1] - b[i + 1]), abs(a[i + 2] - b[i + 2]))
                    if d > args.threshold:
                        differing += 1
                    largest = max(largest, d)
                    if out is not None and d > 0:
                        for c in range(3):
                            out[i + c] = min(255, abs(a[i + c] - b[i + c]) * 10)
            if out is not None:
                diff_rows.append(bytes(out))
        share = 100.0 * differing / (w0 * h0)
        print(f"{before.name}: {differing} pixels ({share:.3f} %) differ by more than {args.threshold}; "
              f"largest difference {largest}")
        if args.diff:
            write_png(args.diff / before.name, w0, h0, diff_rows)
    return status


if __name__ == "__main__":
    sys.exit(main())

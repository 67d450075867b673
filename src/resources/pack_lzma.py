#!/usr/bin/env python3
"""Packs a file as ".lzma" (LZMA alone) with its real unpacked size in the
header, the form VynPack.exe keeps its carried programs in (util/lzma_file.h).

Usage: pack_lzma.py INPUT OUTPUT
"""
import lzma
import struct
import sys


def pack(data: bytes) -> bytes:
    # liblzma writes "size unknown" and ends the stream with a marker; the
    # installer's reader wants the size (it allocates once and checks it) and
    # accepts the marker after it.
    packed = bytearray(lzma.compress(data, format=lzma.FORMAT_ALONE,
                                     preset=9 | lzma.PRESET_EXTREME))
    packed[5:13] = struct.pack("<Q", len(data))
    return bytes(packed)


def main() -> int:
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    packed = pack(data)
    # The same bytes back, or the build stops here instead of in the field.
    if lzma.decompress(packed, format=lzma.FORMAT_ALONE) != data:
        print("pack_lzma: round trip failed for " + sys.argv[1], file=sys.stderr)
        return 1
    with open(sys.argv[2], "wb") as f:
        f.write(packed)
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Generates the archive fixtures of the archive reader tests into OUTDIR.

Good 7z archives are made by real 7-Zip (7zz) from one source tree with each
method the payload may use; each gets a manifest of what `7zz x` extracts on
Linux (type, CRC-32, size, read-only flag, path), which the tests compare
with their own extraction. Bad archives are byte-level mutations of real
ones. Zip fixtures come from Python's zipfile, mutated the same way.

Usage: make_archive_fixtures.py OUTDIR
"""
import os
import random
import shutil
import struct
import subprocess
import sys
import zipfile
import zlib

SEVENZIP = shutil.which("7zz") or "7zz"
ENV = dict(os.environ, LC_ALL="C.UTF-8")


def run7z(*args, cwd=None):
    subprocess.run([SEVENZIP, *args], cwd=cwd, env=ENV, check=True, stdout=subprocess.DEVNULL)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def make_tree(root):
    rnd = random.Random(4)
    text = b"".join(b"line %d of the emulator's documentation\r\n" % i for i in range(4000))
    write(f"{root}/docs/readme.txt", text)
    write(f"{root}/docs/notes.txt", text[:5000])
    # Code-like bytes with x86 call/jump opcodes, so BCJ/BCJ2 have work to do.
    code = bytearray()
    for i in range(20000):
        code += bytes([0xE8]) + struct.pack("<i", rnd.randint(-4096, 4096)) + bytes(rnd.randbytes(3))
    write(f"{root}/bin/player.exe", bytes(code))
    write(f"{root}/bin/random.bin", rnd.randbytes(200000))
    write(f"{root}/empty.txt", b"")
    os.chmod(f"{root}/empty.txt", 0o444)
    write(f"{root}/bin/readonly.dat", b"read only data\n")
    os.chmod(f"{root}/bin/readonly.dat", 0o444)
    write(f"{root}/模拟器/数据.txt", "中文内容\n".encode("utf-8") * 50)
    write(f"{root}/Ünïcødé Ωmega.txt", "ünïcødé\n".encode("utf-8"))
    os.makedirs(f"{root}/empty_dir", exist_ok=True)


def manifest(root):
    lines = []
    for dirpath, dirnames, filenames in os.walk(root):
        for d in dirnames:
            rel = os.path.relpath(os.path.join(dirpath, d), root)
            lines.append(f"D\t0\t0\t-\t{rel}")
        for f in filenames:
            p = os.path.join(dirpath, f)
            data = open(p, "rb").read()
            ro = "R" if not (os.stat(p).st_mode & 0o200) else "-"
            rel = os.path.relpath(p, root)
            lines.append(f"F\t{zlib.crc32(data):08x}\t{len(data)}\t{ro}\t{rel}")
    lines.sort(key=lambda l: l.split("\t")[4])
    return "\n".join(lines) + "\n"


def packed_block_sizes(archive):
    """The packed size of each solid block, in the archive's order."""
    listing = subprocess.run([SEVENZIP, "l", "-slt", archive], env=ENV, check=True,
                             capture_output=True, text=True).stdout
    sizes = {}
    for entry in listing.split("\n\n"):
        fields = dict(line.split(" = ", 1) for line in entry.splitlines() if " = " in line)
        if fields.get("Block") and fields.get("Packed Size"):
            sizes[int(fields["Block"])] = int(fields["Packed Size"])
    return [sizes[b] for b in sorted(sizes)]


def start_header_fix(data):
    """Recomputes the CRCs of a 7z start header after the header changed."""
    data = bytearray(data)
    offset, size = struct.unpack_from("<QQ", data, 12)
    header = data[32 + offset:32 + offset + size]
    struct.pack_into("<Q", data, 20, len(header))
    struct.pack_into("<I", data, 28, zlib.crc32(header))
    struct.pack_into("<I", data, 8, zlib.crc32(bytes(data[12:32])))
    return bytes(data)


def replace_in_header(data, old, new):
    """Replaces |old| by |new| in an uncompressed 7z header (once each)."""
    offset, size = struct.unpack_from("<QQ", data, 12)
    start = 32 + offset
    header = data[start:start + size]
    assert old in header, (old, header)
    header = header.replace(old, new)
    return start_header_fix(data[:start] + header)


def utf16(s):
    return s.encode("utf-16-le")


def make_7z(out, work):
    src = os.path.join(work, "tree")
    make_tree(src)
    good = {
        "lzma_nonsolid": ["-m0=LZMA", "-ms=off"],
        "lzma2_solid": ["-m0=LZMA2", "-ms=on"],
        "lzma2_small_blocks": ["-m0=LZMA2", "-ms=100k"],
        # Dictionaries far smaller than the block: the decoding window wraps.
        "lzma2_small_dict": ["-m0=LZMA2:d=64k", "-ms=on"],
        "lzma_small_dict": ["-m0=LZMA:d=64k", "-ms=on"],
        "ppmd": ["-m0=PPMd", "-ms=on"],
        "bcj": ["-m0=LZMA2", "-mf=BCJ"],
        # BCJ + LZMA2 in several solid blocks: the blocks are decoded side
        # by side, each streamed through the filter.
        "bcj_blocks": ["-m0=LZMA2", "-mf=BCJ", "-ms=2f"],
        "bcj2": ["-mf=BCJ2"],
        "copy": ["-m0=Copy"],
    }
    for name, args in good.items():
        archive = os.path.join(out, name + ".7z")
        run7z("a", "-bd", "-y", *args, archive, ".", cwd=src)
        ref = os.path.join(work, name + ".ref")
        run7z("x", "-bd", "-y", "-o" + ref, archive)
        with open(os.path.join(out, name + ".manifest"), "w", encoding="utf-8") as f:
            f.write(manifest(ref))

    # LZMA coder properties that store a dictionary below 4096 bytes: the
    # decoder raises it to 4096, and this data has matches ~2000 bytes back.
    # 7-Zip extracts these correctly; the manifest is what it extracts.
    tiny = os.path.join(work, "tiny")
    rnd = random.Random(9)
    chunk = rnd.randbytes(1500)
    write(f"{tiny}/far.bin", (chunk + rnd.randbytes(500)) * 3 + chunk * 8)
    write(f"{tiny}/after.txt", b"after the far matches\n" * 20)
    tiny_archive = os.path.join(work, "tiny.7z")
    run7z("a", "-bd", "-mhc=off", "-m0=LZMA:d=4k", "-ms=on", tiny_archive, ".", cwd=tiny)
    lzma_4k = b"\x03\x01\x01\x05\x5d" + struct.pack("<I", 4096)
    for dictionary in (256, 0):
        name = "lzma_dict_%d" % dictionary
        archive = os.path.join(out, name + ".7z")
        write(archive, replace_in_header(open(tiny_archive, "rb").read(), lzma_4k,
                                         lzma_4k[:5] + struct.pack("<I", dictionary)))
        ref = os.path.join(work, name + ".ref")
        run7z("x", "-bd", "-y", "-o" + ref, archive)
        assert manifest(ref) == manifest(tiny), name
        with open(os.path.join(out, name + ".manifest"), "w", encoding="utf-8") as f:
            f.write(manifest(ref))

    # Entries of several MB in one block, random and text, with a dictionary
    # of 2 MB: the reader writes them from its helper thread while it decodes
    # on, around a window that wraps every other piece.
    big = os.path.join(work, "big")
    rnd = random.Random(11)
    write(f"{big}/data/random.bin", rnd.randbytes(3 << 20))
    lines = b"".join(b"%d: the emulator's log line number %d\r\n" % (i, i * 7) for i in range(130000))
    write(f"{big}/docs/log.txt", lines)
    write(f"{big}/docs/small.txt", b"between the big ones\n")
    write(f"{big}/data/tail.bin", rnd.randbytes(1 << 20) * 3)
    name = "lzma2_big"
    archive = os.path.join(out, name + ".7z")
    run7z("a", "-bd", "-y", "-m0=LZMA2:d=2m", "-ms=on", archive, ".", cwd=big)
    ref = os.path.join(work, name + ".ref")
    run7z("x", "-bd", "-y", "-o" + ref, archive)
    with open(os.path.join(out, name + ".manifest"), "w", encoding="utf-8") as f:
        f.write(manifest(ref))

    # Two solid blocks of text, the second one's packed data damaged in its
    # middle: the first block extracts whole, the second fails part-way.
    two = os.path.join(work, "two")
    for i, name in enumerate(("a1.txt", "b2.txt")):
        write(f"{two}/{name}", b"".join(b"%d: block %d of the payload\r\n" % (n * 13, i)
                                        for n in range(12000)))
    two_archive = os.path.join(work, "two.7z")
    run7z("a", "-bd", "-m0=LZMA2", "-ms=1f", two_archive, "a1.txt", "b2.txt", cwd=two)
    packed = packed_block_sizes(two_archive)
    assert len(packed) == 2, packed
    damaged = bytearray(open(two_archive, "rb").read())
    middle = 32 + packed[0] + packed[1] // 2
    damaged[middle:middle + 64] = bytes(64)
    write(f"{out}/blocks_damaged.7z", bytes(damaged))

    # Small uncompressed-header archives to mutate.
    small = os.path.join(work, "small")
    write(f"{small}/QQ/evil.txt", b"must never be written\n")
    write(f"{small}/okay.txt", b"x" * 1000)
    plain = os.path.join(work, "plain.7z")
    run7z("a", "-bd", "-mhc=off", "-m0=Copy", "-ms=off", plain, ".", cwd=small)
    plain_data = open(plain, "rb").read()
    write(f"{out}/dotdot.7z", replace_in_header(plain_data, utf16("QQ"), utf16("..")))
    write(f"{out}/absolute_root.7z", replace_in_header(plain_data, utf16("QQ"), utf16("/Q")))
    write(f"{out}/absolute_drive.7z", replace_in_header(plain_data, utf16("QQ"), utf16("C:")))
    # Names Windows reads as a stream, a device or another file.
    write(f"{out}/stream_name.7z", replace_in_header(plain_data, utf16("evil.txt"),
                                                     utf16("evil:txt")))
    write(f"{out}/device_name.7z", replace_in_header(plain_data, utf16("okay.txt"),
                                                     utf16("COM1.txt")))
    write(f"{out}/device_folder.7z", replace_in_header(plain_data, utf16("evil.txt"),
                                                       utf16("AUX/e.tx")))
    write(f"{out}/trailing_dot.7z", replace_in_header(plain_data, utf16("okay.txt"),
                                                      utf16("okay.tx.")))
    # The unpack size of the 1000-byte file (0x83 0xE8) as an absurd 2^62.
    write(f"{out}/absurd_size.7z", replace_in_header(
        plain_data, b"\x0c\x16\x83\xe8", b"\x0c\x16\xff" + struct.pack("<Q", 1 << 62)))
    # A flipped data byte of a stored file: the data no longer matches its CRC.
    bad = bytearray(plain_data)
    bad[32] ^= 0xFF
    write(f"{out}/bad_crc.7z", bytes(bad))

    # An LZMA2 entry whose stored CRC does not match its data.
    lz = os.path.join(work, "lz.7z")
    run7z("a", "-bd", "-mhc=off", "-m0=LZMA2", lz, "okay.txt", cwd=small)
    crc = struct.pack("<I", zlib.crc32(b"x" * 1000))
    write(f"{out}/bad_crc_lzma2.7z", replace_in_header(
        open(lz, "rb").read(), crc, bytes(b ^ 0xFF for b in crc)))

    solid = open(os.path.join(out, "lzma2_solid.7z"), "rb").read()
    write(f"{out}/truncated.7z", solid[:len(solid) - 40])
    write(f"{out}/truncated_start.7z", solid[:20])
    corrupt = bytearray(solid)
    corrupt[200:400] = bytes(200)
    write(f"{out}/corrupt_data.7z", bytes(corrupt))
    write(f"{out}/not_archive.7z", b"this is not an archive at all\n" * 10)

    run7z("a", "-bd", "-m0=BZip2", os.path.join(out, "bzip2.7z"), "okay.txt", cwd=small)
    run7z("a", "-bd", "-pvyn", "-mhe=off", os.path.join(out, "aes.7z"), "okay.txt", cwd=small)
    run7z("a", "-bd", "-pvyn", "-mhe=on", os.path.join(out, "aes_header.7z"), "okay.txt", cwd=small)

    # The product's ADB tools, which may be running during an installation.
    adb = os.path.join(work, "adb")
    write(f"{adb}/bin/vyn_adb.exe", b"adb\n")
    write(f"{adb}/bin/AdbWinApi.dll", b"api\n")
    write(f"{adb}/bin/other.dll", b"other\n")
    run7z("a", "-bd", os.path.join(out, "adb.7z"), ".", cwd=adb)
    # The same, a block per file, with a file of some MB that is being
    # written while another block meets a locked file.
    write(f"{adb}/data/big.bin", random.Random(3).randbytes(1 << 20) * 3)
    run7z("a", "-bd", "-ms=off", os.path.join(out, "adb_blocks.7z"), ".", cwd=adb)
    ref = os.path.join(work, "adb_blocks.ref")
    run7z("x", "-bd", "-y", "-o" + ref, os.path.join(out, "adb_blocks.7z"))
    with open(os.path.join(out, "adb_blocks.manifest"), "w", encoding="utf-8") as f:
        f.write(manifest(ref))

    # Two blocks whose entries name one path (the same name in another case):
    # a big first entry, a small later one. On one thread the later entry's
    # bytes are what stays.
    same = os.path.join(work, "same")
    write(f"{same}/aa.bin", random.Random(5).randbytes(3 << 20))
    write(f"{same}/bb.bin", b"the later entry wins\n")
    same_archive = os.path.join(work, "same.7z")
    run7z("a", "-bd", "-mhc=off", "-m0=LZMA2", "-ms=off", same_archive, "aa.bin", "bb.bin",
          cwd=same)
    assert len(packed_block_sizes(same_archive)) == 2
    write(f"{out}/same_path_blocks.7z", replace_in_header(open(same_archive, "rb").read(),
                                                          utf16("bb.bin"), utf16("AA.bin")))
    listing = subprocess.run([SEVENZIP, "l", "-slt", os.path.join(out, "same_path_blocks.7z")],
                             env=ENV, check=True, capture_output=True, text=True).stdout
    paths = [line[7:] for line in listing.splitlines() if line.startswith("Path = ")]
    assert paths[-2:] == ["aa.bin", "AA.bin"], paths

    # Names far beyond the old 1000-byte path buffer.
    longn = os.path.join(work, "long")
    deep = "/".join(["d%03d" % i + "x" * 96 for i in range(6)])
    write(f"{longn}/{deep}/" + "f" * 120 + ".txt", b"deep\n")
    run7z("a", "-bd", os.path.join(out, "long_names.7z"), ".", cwd=longn)


def zip_info(name, date=(2021, 5, 6, 7, 8, 10), attr=0, extra=b""):
    zi = zipfile.ZipInfo(name, date)
    zi.external_attr = attr
    zi.extra = extra
    zi.create_system = 0  # MS-DOS attributes in the low byte
    return zi


def make_zip(out):
    ut = struct.pack("<HHBI", 0x5455, 5, 1, 1577934245)  # mtime 2020-01-02 03:04:05 UTC
    with zipfile.ZipFile(f"{out}/good.zip", "w") as z:
        z.writestr(zip_info("docs/", attr=0x10), b"")
        z.writestr(zip_info("docs/readme.txt", extra=ut), b"readme " * 1000, zipfile.ZIP_DEFLATED)
        z.writestr(zip_info("data.bin"), bytes(range(256)) * 100, zipfile.ZIP_STORED)
        z.writestr(zip_info("nested/deep/file.txt"), b"nested\n", zipfile.ZIP_DEFLATED)
        z.writestr(zip_info("ro.txt", attr=0x01), b"new content\n", zipfile.ZIP_DEFLATED)
        z.writestr(zip_info("Ünïcødé.txt"), "ünïcødé\n".encode("utf-8"), zipfile.ZIP_DEFLATED)
        z.writestr(zip_info("big.txt"), b"0123456789" * 10000, zipfile.ZIP_DEFLATED)
    with zipfile.ZipFile(f"{out}/empty.zip", "w"):
        pass
    for name, bad in (("dotdot", "../evil.txt"), ("dotdot_inner", "sub/../../evil.txt"),
                      ("absolute", "/evil.txt"), ("drive", "C:/evil.txt"),
                      ("backslash", "..\\evil.txt"),
                      # Names Windows reads as a stream, a device or another file.
                      ("stream", "first.txt:evil.txt"), ("device", "nul.txt"),
                      ("device_folder", "COM1/evil.txt"), ("trailing_dot", "evil.txt."),
                      # Longer than a path may be (259 characters): refused.
                      ("long_name", "long/" + "n" * 300 + ".txt")):
        with zipfile.ZipFile(f"{out}/{name}.zip", "w") as z:
            z.writestr(zip_info("first.txt"), b"first\n")
            z.writestr(zip_info(bad), b"evil\n")
            z.writestr(zip_info("after.txt"), b"after\n")
    with zipfile.ZipFile(f"{out}/bzip2.zip", "w") as z:
        z.writestr(zip_info("b.txt"), b"bzip2 " * 100, zipfile.ZIP_BZIP2)
    # Stored entry, then mutations of its bytes.
    stored = os.path.join(out, "stored.tmp")
    with zipfile.ZipFile(stored, "w") as z:
        z.writestr(zip_info("s.txt"), b"stored data " * 10, zipfile.ZIP_STORED)
    data = open(stored, "rb").read()
    os.remove(stored)
    bad = bytearray(data)
    bad[30 + len("s.txt") + 3] ^= 0xFF  # a byte of the entry's data
    write(f"{out}/bad_crc.zip", bytes(bad))
    enc = bytearray(data)
    enc[6] |= 1  # "encrypted" flag, local header
    central = data.find(b"PK\x01\x02")
    enc[central + 8] |= 1  # and central directory
    write(f"{out}/encrypted.zip", bytes(enc))
    write(f"{out}/truncated.zip", data[:len(data) - 30])
    # Declared sizes smaller than the data: the output stops short, the CRC fails.
    lie = bytearray(data)
    struct.pack_into("<I", lie, 22, 10)
    struct.pack_into("<I", lie, central + 24, 10)
    write(f"{out}/lying_size.zip", bytes(lie))


def main():
    out = os.path.abspath(sys.argv[1])
    work = out + ".work"
    shutil.rmtree(out, ignore_errors=True)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(out)
    os.makedirs(work)
    make_7z(out, work)
    make_zip(out)
    # The reference trees have read-only files; make them removable.
    for dirpath, _, filenames in os.walk(work):
        for f in filenames:
            os.chmod(os.path.join(dirpath, f), 0o644)
    shutil.rmtree(work)


if __name__ == "__main__":
    main()

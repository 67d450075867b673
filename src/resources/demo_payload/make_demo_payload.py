#!/usr/bin/env python3
"""Builds the demo product that VynPack.exe installs in tests and demos.

The tree is laid out as the installer expects an installed product to be
(install folder as the root):

  bin\\          the player, console, multi-instance manager, quit tools,
                 VM handle, uninstaller, elevated runner, 7za.exe, the
                 product's own VynPack.exe copy, language.ini,
                 base7-disk (a 7z holding base7-disk1.vmdk, base7-disk2.vmdk),
                 pipe\\base4.vbox, pipe\\base5.vbox, the service folder VynSrv\\
  vynvm\\VYNVM.exe the VM engine installer

and packed by real 7-Zip (7zz, LZMA2, BCJ in front for executables) into
OUT/demo_payload.7z in several solid blocks, which the installer's reader
decodes side by side: the executables in one (7-Zip keeps them apart anyway,
and they share their statically linked runtime: split, they pack a fifth
larger), the other files in blocks of about the same size or a quarter of
the whole, whichever is larger (block_size). Beside it, for the tests:
  demo_payload.manifest    the tree, one line per entry, as util::testing::TreeManifest
                           writes it ("F<TAB>crc32<TAB>size<TAB>R|-<TAB>path")
  demo_payload_bzip2.7z    the same tree with BZip2 (the built-in decoder refuses it)
  base7-disk-update        a newer disk archive for the image update tests,
  base7-disk-update.manifest  its MD5 and what it unpacks to
  gamepack.zip             a game pack (conf.ini, APK, icon)

--bulk-mb N adds N MiB of mixed-compressibility files under bin\\data\\bulk
(the installation benchmark); --no-extras skips everything but the payload.

Usage: make_demo_payload.py --bin BINDIR --vynpack BARE_VYNPACK --data DATADIR
                            --out OUTDIR [--bulk-mb N] [--no-extras]
"""
import argparse
import hashlib
import os
import random
import shutil
import struct
import subprocess
import time
import sys
import zipfile
import zlib

SEVENZIP = shutil.which("7zz") or "7zz"
# Every time stored in the archives (7z entries, zip entries): the release's
# SOURCE_DATE_EPOCH, else a fixed date, so that two builds of one commit pack
# the same bytes whenever and wherever they run.
SOURCE_DATE = int(os.environ.get("SOURCE_DATE_EPOCH") or 1577836800)
ENV = dict(os.environ, LC_ALL="C.UTF-8")

# File names of the build settings (custom_setting.xml) and the standard
# profile: what the installer looks for in bin\.
BIN_PROGRAMS = [
    "Vyn.exe", "VynConsole.exe", "MultiDeckManager.exe", "vtquit64.exe", "vtquit32.exe",
    "VynVMHandle.exe", "Vyn_unload.exe", "elvrun.exe", "7za.exe",
]
ENGINE_SETUP = "VYNVM.exe"  # under vynvm\ (the profile's engine setup path)
SERVICE_FOLDER = "VynSrv"
# Blocks of the payload's other files at least: one per processor of a
# common machine, each still large enough that splitting costs little.
SOLID_BLOCKS = 4
EXECUTABLES = (".exe", ".dll")


def run7z(*args, cwd=None):
    subprocess.run([SEVENZIP, *args], cwd=cwd, env=ENV, check=True, stdout=subprocess.DEVNULL)


def settle_times(folder):
    """Gives every file and folder under |folder| the source date."""
    for dirpath, dirnames, filenames in os.walk(folder, topdown=False):
        for name in filenames + dirnames:
            os.utime(os.path.join(dirpath, name), (SOURCE_DATE, SOURCE_DATE))
    os.utime(folder, (SOURCE_DATE, SOURCE_DATE))


def zip_entry(name):
    info = zipfile.ZipInfo(name, date_time=time.gmtime(max(SOURCE_DATE, 315532800))[:6])
    info.external_attr = 0o600 << 16  # what writestr gives a name given as text
    info.compress_type = zipfile.ZIP_DEFLATED
    return info


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def disk_bytes(seed, size):
    """Disk-like bytes: runs of zeros between sectors of varied data."""
    rnd = random.Random(seed)
    out = bytearray()
    while len(out) < size:
        kind = rnd.randrange(3)
        if kind == 0:
            out += bytes(4096)
        elif kind == 1:
            out += rnd.randbytes(512) * 8
        else:
            out += b"".join(struct.pack("<I", rnd.randrange(1 << 20)) for _ in range(1024))
    return bytes(out[:size])


def make_disk_archive(path, seed, work):
    """A real 7z holding base7-disk1.vmdk and base7-disk2.vmdk."""
    folder = os.path.join(work, f"disk{seed}")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    files = {"base7-disk1.vmdk": disk_bytes(seed, 192 * 1024),
             "base7-disk2.vmdk": disk_bytes(seed + 1, 64 * 1024)}
    for name, data in files.items():
        write(os.path.join(folder, name), data)
    # 7zz adds ".7z" to a name without an extension: pack under that name.
    packed = path + ".7z"
    for stale in (path, packed):
        if os.path.exists(stale):
            os.remove(stale)
    settle_times(folder)
    run7z("a", "-t7z", "-m0=lzma2", "-mx=5", packed, *sorted(files), cwd=folder)
    os.replace(packed, path)
    shutil.rmtree(folder)
    return files


def add_bulk(root, megabytes):
    """Mixed files for the benchmark: text, disk-like and incompressible."""
    rnd = random.Random(11)
    bulk = os.path.join(root, "bin", "data", "bulk")
    left = megabytes * 1024 * 1024
    index = 0
    while left > 0:
        size = min(left, rnd.choice([64 * 1024, 512 * 1024, 4 * 1024 * 1024, 16 * 1024 * 1024]))
        kind = index % 3
        if kind == 0:
            line = b"emulator resource line %d\r\n"
            data = b"".join(line % i for i in range(size // 24 + 1))[:size]
        elif kind == 1:
            data = disk_bytes(index, size)
        else:
            data = rnd.randbytes(size)
        write(os.path.join(bulk, f"part{index:04d}.bin"), data)
        left -= size
        index += 1


def block_size(root):
    """The solid block size limit: the executables' size (one block), or a
    SOLID_BLOCKS-th of everything when that is larger; rounded up to KiB."""
    total = executables = 0
    for dirpath, _, filenames in os.walk(root):
        for name in filenames:
            size = os.path.getsize(os.path.join(dirpath, name))
            total += size
            if name.lower().endswith(EXECUTABLES):
                executables += size
    return max(executables, -(-total // SOLID_BLOCKS), 1024) + 1023 & ~1023


def manifest(root):
    """What the tests compare an installed tree with (util::testing::TreeManifest's form)."""
    lines = []
    for dirpath, dirnames, filenames in os.walk(root):
        for d in dirnames:
            rel = os.path.relpath(os.path.join(dirpath, d), root)
            lines.append(f"D\t0\t0\t-\t{rel}")
        for name in filenames:
            full = os.path.join(dirpath, name)
            with open(full, "rb") as f:
                data = f.read()
            ro = "R" if not (os.stat(full).st_mode & 0o200) else "-"
            rel = os.path.relpath(full, root)
            lines.append(f"F\t{zlib.crc32(data):08x}\t{len(data)}\t{ro}\t{rel}")
    lines.sort(key=lambda line: line.split("\t")[4])
    return "\n".join(lines) + "\n"


def make_icon():
    """A 16x16 32-bit icon (one BMP image), enough for a shortcut."""
    width = height = 16
    pixels = b"".join(struct.pack("<BBBB", 40 + x * 10, 120, 200 - y * 8, 255)
                      for y in range(height) for x in range(width))
    mask = bytes(4 * height)
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 32, 0,
                         len(pixels) + len(mask), 0, 0, 0, 0)
    image = header + pixels + mask
    return struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", width, height, 0, 0, 1, 32,
                                                      len(image), 22) + image


def make_game_pack(path):
    conf = ("[setting]\r\n"
            "apkfrompath=game\\demo_game.apk\r\n"
            "shortcutname=演示游戏\r\n"
            "rccpathname=demo_game.rcc\r\n"
            "iconame=game\\demo_game.ico\r\n").encode("utf-8")
    apk = zipfile.ZipFile  # an APK is a zip; a tiny real one
    apk_path = path + ".apk.tmp"
    with apk(apk_path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr(zip_entry("AndroidManifest.xml"), "<manifest package=\"com.vyn.demogame\"/>\n")
        z.writestr(zip_entry("classes.dex"), bytes(range(256)) * 16)
    with open(apk_path, "rb") as f:
        apk_bytes = f.read()
    os.remove(apk_path)
    if os.path.exists(path):
        os.remove(path)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr(zip_entry("conf.ini"), conf)
        z.writestr(zip_entry("game/demo_game.apk"), apk_bytes)
        z.writestr(zip_entry("game/demo_game.ico"), make_icon())
        z.writestr(zip_entry("demo_game.rcc"), b"RCC demo script\r\n")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    parser.add_argument("--vynpack", required=True)
    parser.add_argument("--data", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--bulk-mb", type=int, default=0)
    parser.add_argument("--no-extras", action="store_true")
    args = parser.parse_args()

    out = os.path.abspath(args.out)
    os.makedirs(out, exist_ok=True)
    root = os.path.join(out, "payload")
    shutil.rmtree(root, ignore_errors=True)
    bin_dir = os.path.join(root, "bin")
    os.makedirs(bin_dir)
    for name in BIN_PROGRAMS:
        shutil.copyfile(os.path.join(args.bin, name), os.path.join(bin_dir, name))
    shutil.copyfile(args.vynpack, os.path.join(bin_dir, "VynPack.exe"))
    os.makedirs(os.path.join(root, "vynvm"))
    shutil.copyfile(os.path.join(args.bin, ENGINE_SETUP), os.path.join(root, "vynvm", ENGINE_SETUP))
    shutil.copyfile(os.path.join(args.data, "language.ini"), os.path.join(bin_dir, "language.ini"))
    os.makedirs(os.path.join(bin_dir, "pipe"))
    for name in ("base4.vbox", "base5.vbox"):
        shutil.copyfile(os.path.join(args.data, name), os.path.join(bin_dir, "pipe", name))
    shutil.copytree(os.path.join(args.data, SERVICE_FOLDER), os.path.join(bin_dir, SERVICE_FOLDER))
    make_disk_archive(os.path.join(bin_dir, "base7-disk"), 7, out)
    if args.bulk_mb:
        add_bulk(root, args.bulk_mb)

    settle_times(root)
    top = sorted(os.listdir(root))
    payload = os.path.join(out, "demo_payload.7z")
    if os.path.exists(payload):
        os.remove(payload)
    run7z("a", "-t7z", "-m0=lzma2", "-mx=5", f"-ms={block_size(root) // 1024}k", payload, *top,
          cwd=root)
    with open(os.path.join(out, "demo_payload.manifest"), "w", newline="\n") as f:
        f.write(manifest(root))
    if args.no_extras:
        return 0

    bzip2 = os.path.join(out, "demo_payload_bzip2.7z")
    if os.path.exists(bzip2):
        os.remove(bzip2)
    run7z("a", "-t7z", "-m0=BZip2", "-ms=on", bzip2, *top, cwd=root)

    update = os.path.join(out, "base7-disk-update")
    files = make_disk_archive(update, 70, out)
    with open(update, "rb") as f:
        lines = [f"archive\t{os.path.getsize(update)}\t{hashlib.md5(f.read()).hexdigest()}"]
    lines += [f"F\t{zlib.crc32(data):08x}\t{len(data)}\t-\t{name}"
              for name, data in sorted(files.items())]
    with open(update + ".manifest", "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")

    make_game_pack(os.path.join(out, "gamepack.zip"))
    return 0


if __name__ == "__main__":
    sys.exit(main())

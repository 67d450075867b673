"""A small reader of PE files for the packaging checks: headers, sections,
resources, the version block and the Authenticode certificate table.
Python's own struct parsing only, so the checks need nothing fetched."""
import struct

RT_VERSION = 16


class PeFile:
    def __init__(self, data: bytes):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("not an MZ file")
        self.pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[self.pe:self.pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        coff = self.pe + 4
        (self.machine, nsections, self.timestamp, _, _, opt_size,
         _) = struct.unpack_from("<HHIIIHH", data, coff)
        self.timestamp_offset = coff + 4
        self.opt = coff + 20
        self.magic = struct.unpack_from("<H", data, self.opt)[0]
        dirs = self.opt + (96 if self.magic == 0x10B else 112)
        count = struct.unpack_from("<I", data, dirs - 4)[0]
        self.checksum_offset = self.opt + 64
        self.dirs_offset = dirs
        self.directories = [struct.unpack_from("<II", data, dirs + 8 * i) for i in range(count)]
        self.sections = []
        table = self.opt + opt_size
        for i in range(nsections):
            name, vsize, va, raw_size, raw_ptr = struct.unpack_from("<8sIIII", data, table + 40 * i)
            self.sections.append((name.rstrip(b"\0").decode(), va, vsize, raw_ptr, raw_size))

    def section(self, name):
        for s in self.sections:
            if s[0] == name:
                return s
        return None

    def offset(self, rva):
        for _, va, vsize, raw_ptr, raw_size in self.sections:
            if va <= rva < va + max(vsize, raw_size):
                return raw_ptr + rva - va
        raise ValueError("RVA %#x is in no section" % rva)

    def certificate_table(self):
        """(file offset, size) of the Authenticode signature, or None."""
        if len(self.directories) <= 4 or self.directories[4] == (0, 0):
            return None
        return self.directories[4]

    def resources(self):
        """[(type, name, language, file offset, size)], types and names as
        int or str; the resource directories' time stamps in |dir_times|."""
        self.dir_times = []
        if len(self.directories) <= 2 or not self.directories[2][0]:
            return []
        base = self.offset(self.directories[2][0])
        out = []

        def label(entry_name):
            if entry_name & 0x80000000:
                at = base + (entry_name & 0x7FFFFFFF)
                n = struct.unpack_from("<H", self.data, at)[0]
                return self.data[at + 2:at + 2 + 2 * n].decode("utf-16-le")
            return entry_name

        def walk(at, path):
            _, stamp, _, _, named, ids = struct.unpack_from("<IIHHHH", self.data, at)
            self.dir_times.append(stamp)
            for i in range(named + ids):
                name, target = struct.unpack_from("<II", self.data, at + 16 + 8 * i)
                key = path + [label(name)]
                if target & 0x80000000:
                    walk(base + (target & 0x7FFFFFFF), key)
                else:
                    rva, size = struct.unpack_from("<II", self.data, base + target)
                    out.append((*key, self.offset(rva), size))
        walk(base, [])
        return out

    def resource(self, rtype, name):
        for t, n, _, at, size in self.resources():
            if t == rtype and n == name:
                return at, size
        return None


def _node(data, at):
    """One VS_VERSIONINFO-style node: (key, value bytes, value length field,
    children, end)."""
    length, value_length, _ = struct.unpack_from("<HHH", data, at)
    end = at + length
    p = at + 6
    key_end = p
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[p:key_end].decode("utf-16-le")
    p = (key_end + 2 + 3) & ~3
    return key, p, value_length, end


def version_info(pe: PeFile):
    """The version block: {"FileVersion": (a, b, c, d), "ProductVersion":
    (...), "strings": {name: text}} or None without one."""
    found = pe.resource(RT_VERSION, 1)
    if not found:
        return None
    at, size = found
    data = pe.data[at:at + size]
    key, p, value_length, end = _node(data, 0)
    if key != "VS_VERSION_INFO":
        raise ValueError("bad version block key %r" % key)
    (sig, _, fms, fls, pms, pls) = struct.unpack_from("<IIIIII", data, p)
    if sig != 0xFEEF04BD:
        raise ValueError("bad VS_FIXEDFILEINFO signature")
    info = {"FileVersion": (fms >> 16, fms & 0xFFFF, fls >> 16, fls & 0xFFFF),
            "ProductVersion": (pms >> 16, pms & 0xFFFF, pls >> 16, pls & 0xFFFF),
            "strings": {}}
    p = (p + value_length + 3) & ~3
    while p < end:
        ckey, cp, _, cend = _node(data, p)
        if ckey == "StringFileInfo":
            q = cp
            while q < cend:  # one table per language
                _, tp, _, tend = _node(data, q)
                r = tp
                while r < tend:
                    skey, sp, slen, send = _node(data, r)
                    text = data[sp:sp + 2 * slen].decode("utf-16-le").rstrip("\0")
                    info["strings"][skey] = text
                    r = (send + 3) & ~3
                q = (tend + 3) & ~3
        p = (cend + 3) & ~3
    return info

#!/usr/bin/env python3
"""Names where two builds of one PE file differ: header fields, sections,
resources. For the reproducibility check's failure report.
Usage: pe_diff.py A.exe B.exe"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pe  # noqa: E402


def main():
    a, b = (pe.PeFile(open(p, "rb").read()) for p in sys.argv[1:3])
    if a.timestamp != b.timestamp:
        print(f"PE header time stamp: {a.timestamp:#x} / {b.timestamp:#x}")
    for sa, sb in zip(a.sections, b.sections):
        da = a.data[sa[3]:sa[3] + sa[4]]
        db = b.data[sb[3]:sb[3] + sb[4]]
        if sa[0] != sb[0] or da != db:
            first = next((i for i, (x, y) in enumerate(zip(da, db)) if x != y), min(len(da), len(db)))
            print(f"section {sa[0]} differs (sizes {len(da)} / {len(db)}, first at +{first:#x})")
    ra = {tuple(r[:3]): a.data[r[3]:r[3] + r[4]] for r in a.resources()}
    rb = {tuple(r[:3]): b.data[r[3]:r[3] + r[4]] for r in b.resources()}
    for key in sorted(set(ra) | set(rb), key=str):
        if ra.get(key) != rb.get(key):
            print(f"resource {key} differs")
    if a.dir_times != b.dir_times:
        print("resource directory time stamps differ")
    return 0


if __name__ == "__main__":
    sys.exit(main())

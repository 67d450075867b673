#!/usr/bin/env python3
"""Packs a DLL into an offer tool archive as the API serves it:
make_tool_zip.py DLL ZIP -> ZIP holding DLL as "INSTALLERFUSION.dll"."""
import os
import sys
import zipfile

dll, out = sys.argv[1], sys.argv[2]
os.makedirs(os.path.dirname(out), exist_ok=True)
tmp = out + ".tmp"
with zipfile.ZipFile(tmp, "w", zipfile.ZIP_DEFLATED) as z:
    info = zipfile.ZipInfo("INSTALLERFUSION.dll", date_time=(2020, 1, 1, 0, 0, 0))
    info.compress_type = zipfile.ZIP_DEFLATED
    with open(dll, "rb") as f:
        z.writestr(info, f.read())
os.replace(tmp, out)  # a running stand-in never serves a half-written archive

"""Python's own reading of a zip archive, flattened as the unpacker writes it: the data of every
file entry into the folder, under the part of its name after the last / or \\.

Usage: extract_flat.py ARCHIVE FOLDER
"""
import os
import sys
import zipfile

archive, folder = sys.argv[1:3]
with zipfile.ZipFile(archive) as zf:
    for info in zf.infolist():
        if info.filename.endswith(("/", "\\")):
            continue
        name = info.filename.replace("\\", "/").rsplit("/", 1)[-1]
        with open(os.path.join(folder, name), "wb") as f:
            f.write(zf.read(info))

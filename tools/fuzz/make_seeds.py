"""Writes a few small archives into the folder given, as the fuzzer's first inputs."""
import os
import shutil
import subprocess
import sys
import zipfile

folder = sys.argv[1]
os.makedirs(folder, exist_ok=True)


def archive(name, entries, method=zipfile.ZIP_DEFLATED):
    with zipfile.ZipFile(os.path.join(folder, name), "w", method) as zf:
        for entry_name, data in entries:
            zf.writestr(zipfile.ZipInfo(entry_name, (2023, 6, 15, 14, 30, 20)), data, method)


archive("empty.zip", [])
archive("food.zip", [("data/", b""), ("data/food.kvo", b"kvo_1_0:\r\nload_version: 103\r\n" * 8)])
archive("stored.zip", [("a.txt", b"first"), ("b/a.txt", b"second")], zipfile.ZIP_STORED)
archive("names.zip", [("../up.txt", b"u"), ("..\\back.txt", b"b"), ("/abs.txt", b"a"), ("x/..", b"d")])


def comment_past_end(name):
    """The archive's last central-directory entry gives a file-comment length (0xFFFF) that runs
    past the end of the file."""
    path = os.path.join(folder, name)
    with open(path, "rb") as f:
        data = bytearray(f.read())
    header = data.rfind(b"PK\x01\x02")
    data[header + 32:header + 34] = b"\xff\xff"
    with open(path, "wb") as f:
        f.write(data)


# The climbing names, alone in a sound archive and in one whose comment runs past its end.
for label, name in [("up1", "../x"), ("up2", "../../x"), ("mixed", "a\\..\\../x"), ("abs", "/tmp/x"),
                    ("drive", "C:\\x"), ("both", "a/..\\..\\x"), ("db", "../Kestavo.db"),
                    ("lib", "../libQuorvel1.so")]:
    archive("climb-%s.zip" % label, [(name, b"payload")], zipfile.ZIP_STORED)
    archive("climb-%s-broken.zip" % label, [(name, b"payload")], zipfile.ZIP_STORED)
    comment_past_end("climb-%s-broken.zip" % label)
archive("sound-broken.zip", [("food.kvo", b"payload")], zipfile.ZIP_STORED)
comment_past_end("sound-broken.zip")

# Entries that flatten to one name, and a folder entry that holds data.
archive("twice.zip", [("a/food.kvo", b"first"), ("b\\food.kvo", b"second")])
archive("folder-data.zip", [("data/", b"hidden"), ("data/food.kvo", b"payload")], zipfile.ZIP_STORED)


def zip64_marked(name):
    """Sizes marked as Zip64 in the central directory, the true ones in its extra field, as
    Info-ZIP's zip -fz writes them (when zip is there)."""
    source = os.path.join(folder, "zip64-source")
    os.makedirs(source, exist_ok=True)
    with open(os.path.join(source, "food.kvo"), "wb") as f:
        f.write(b"kvo_1_0:\r\nload_version: 103\r\n" * 8)
    try:
        subprocess.run(["zip", "-q", "-fz", "-X", os.path.join(os.path.abspath(folder), name), "food.kvo"],
                       cwd=source, check=True)
    except (OSError, subprocess.CalledProcessError):
        pass
    shutil.rmtree(source)


zip64_marked("zip64.zip")

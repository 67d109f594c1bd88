# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the service worker of a built page folder: the folder's own files, and a cache named by a hash of
# their content, so that any change of any file is a new worker and a new cache.
# Usage: python3 window/web/write_sw.py TEMPLATE FOLDER
import hashlib
import os
import sys


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: write_sw.py TEMPLATE FOLDER")
    template, folder = sys.argv[1:3]
    files = sorted(name for name in os.listdir(folder)
                   if name not in ("sw.js", "vellatro-single.html") and os.path.isfile(os.path.join(folder, name)))
    digest = hashlib.sha256()
    for name in files:
        digest.update(name.encode("utf-8") + b"\0")
        with open(os.path.join(folder, name), "rb") as f:
            digest.update(hashlib.sha256(f.read()).digest())
    worker = open(template, encoding="utf-8").read()
    listed = ", ".join(['"./"'] + ['"./%s"' % name for name in files])
    worker = worker.replace("@HASH@", digest.hexdigest()[:20]).replace('"@FILES@"', listed)
    with open(os.path.join(folder, "sw.js"), "w", encoding="utf-8") as f:
        f.write(worker)


main()

# SPDX-License-Identifier: GPL-3.0-or-later
# Fails the page's build when one of our functions that can be on the stack while the program waits for an
# event is missing from window/web/waiting.txt, the only functions Asyncify instruments: the page would stop
# with "unreachable" at the first box that waits under it.
#
# What can wait is what Asyncify itself finds when it instruments everything (a link with ASYNCIFY_ADVISE and
# no list): every function that calls TakeEvent, or an indirect call, or one of those. Of these, ours must be
# listed: their names hold vellatro or main (as do the std::function and vtable paths into our code), or they
# are main's own. The library's own (streams, locales, printf) never call back into the game.
#
# Usage: check_waiting.py ADVICE LIST OUT   (ADVICE: the advising link's output; exit 1 when anything is missing)
#        check_waiting.py --advise ADVICE -- LINK...   (runs the advising link, its output into ADVICE: the
#        page's build gives this as that link's launcher)
# OUT gets the listed names this build has, for -sASYNCIFY_ONLY=@OUT: the rest would only draw warnings.
import fnmatch
import os
import re
import subprocess
import sys

# main itself: at -O0 the toolchain renames ours __original_main and calls it from a main of its own.
kOurs = re.compile(r"vellatro|(^|[^A-Za-z0-9_])main([^A-Za-z0-9_]|$)|^__original_main$|^__main_argc_argv$")


def link(advice, command):
    # One thread, so that its lines of advice come out whole.
    env = dict(os.environ, BINARYEN_CORES="1")
    with open(advice, "w", encoding="utf-8") as f:
        done = subprocess.run(command, stdout=f, stderr=subprocess.STDOUT, env=env, check=False)
    if done.returncode != 0:
        sys.stderr.write(open(advice, encoding="utf-8", errors="replace").read())
    return done.returncode


def main():
    if len(sys.argv) > 4 and sys.argv[1] == "--advise" and sys.argv[3] == "--":
        return link(sys.argv[2], sys.argv[4:])
    if len(sys.argv) != 4:
        sys.exit("usage: check_waiting.py ADVICE LIST OUT | check_waiting.py --advise ADVICE -- LINK...")
    advice, listed, out = sys.argv[1], sys.argv[2], sys.argv[3]
    found = set()
    said = open(advice, encoding="utf-8", errors="replace").read()
    # Two lines of advice may come out run together: each name is what follows its own "[asyncify] ".
    for m in re.finditer(r"\[asyncify\] ((?:(?!\[asyncify\]).)*?) can change the state due to ", said):
        if kOurs.search(m.group(1)):
            # Asyncify writes a name as the disassembly does ("\\28" for "("); the list holds it as C++ does.
            found.add(re.sub(r"\\([0-9a-f]{2})", lambda c: chr(int(c.group(1), 16)), m.group(1)))
    if not found:
        print("%s: no advice from Asyncify: the check cannot tell what waits" % advice)
        return 1
    entries = [l.strip() for l in open(listed, encoding="utf-8") if l.strip() and not l.startswith("#")]
    missing = sorted(name for name in found if not any(fnmatch.fnmatchcase(name, e) for e in entries))
    if missing:
        print("%s: %d function(s) of ours can wait for an event but are not in it:" % (listed, len(missing)))
        for name in missing:
            print("  " + name)
        return 1
    # A numbered twin ("~X().1") goes by its pattern: emcc reads a "." in a name as a space.
    names = sorted({re.sub(r"\.\d+$", "*", name) for name in found})
    with open(out, "w", encoding="utf-8") as f:
        f.write("".join(name + "\n" for name in names))
    print("%s: all %d functions of ours that can wait are listed" % (listed, len(found)))
    return 0


if __name__ == "__main__":
    sys.exit(main())

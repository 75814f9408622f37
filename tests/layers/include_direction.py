#!/usr/bin/env python3
"""Checks that every source file includes only headers of its own layer or of
the layers below it. The layer programs under build/layers catch calls that
go up, but not an upward use that lives in a header alone (an inline function,
a type, a constant); this reads the #include lines themselves.

    include_direction.py SOURCE_DIR     checks the tree, lists each offence
    include_direction.py --self-test    checks this checker on a small tree
"""
import pathlib
import re
import sys
import tempfile

# Layer folder -> the folders its files may include from. A folder that does
# not exist yet is simply not checked; one that exists and is missing here
# fails the check, so a new layer is given its place before it is used.
ALLOWED = {
    "platform": {"platform"},
    "storage": {"storage", "platform"},
    "util": {"util", "storage", "platform"},
    "model": {"model", "util", "storage", "platform"},
    "register": {"register", "storage", "model", "util", "platform"},
    "ui": {"ui", "register", "storage", "model", "util", "platform"},
}

# Top-level folders that hold no layer's code.
NOT_LAYERS = {"tests", "fuzz", "bench", "data", "docs"}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)
SOURCES = ("*.h", "*.cc")


def offences(root):
    """Returns (files checked, list of offence texts) for the tree at root."""
    root = pathlib.Path(root)
    found = []
    checked = 0
    for folder in sorted(p for p in root.iterdir() if p.is_dir()):
        name = folder.name
        # A build folder (any name) holds CMake's cache and generated code.
        if name.startswith(".") or name in NOT_LAYERS or (folder / "CMakeCache.txt").exists():
            continue
        files = [f for pattern in SOURCES for f in sorted(folder.rglob(pattern))]
        if not files:
            continue
        if name not in ALLOWED:
            found.append(f"{name}/: a folder of code with no place in the layer table")
            continue
        for path in files:
            checked += 1
            text = path.read_text(encoding="utf-8", errors="replace")
            for match in INCLUDE.finditer(text):
                target = match.group(1)
                line = text.count("\n", 0, match.start()) + 1
                head = target.split("/", 1)[0] if "/" in target else None
                rel = path.relative_to(root)
                if head is None:
                    found.append(f'{rel}:{line}: "{target}" names no layer folder')
                elif head in ALLOWED and head not in ALLOWED[name]:
                    found.append(f'{rel}:{line}: {name}/ includes "{target}" from above it')
    return checked, found


def self_test():
    """Runs the check on a small tree with one allowed and each kind of wrong
    include; returns 0 when it finds exactly the wrong ones."""
    files = {
        "platform/a.h": '#include "platform/b.h"\n',
        "util/u.h": '#include "platform/a.h"\n#include <vector>\n',
        "util/bad.h": '#include "ui/screen.h"\n',
        "storage/s.cc": '  #  include "register/r.h"\n',
        "model/m.h": '#include "register/s.h"\n',
        "register/r.cc": '#include "storage/s.h"\n#include "local.h"\n',
        "ui/x.cc": '#include "register/r.h"\n',
        "extra/y.cc": "",
        "fuzz-out/CMakeCache.txt": "",
        "fuzz-out/gen.cc": '#include "ui/x.h"\n',
    }
    expected = {
        'util/bad.h:1: util/ includes "ui/screen.h" from above it',
        'storage/s.cc:1: storage/ includes "register/r.h" from above it',
        'model/m.h:1: model/ includes "register/s.h" from above it',
        'register/r.cc:2: "local.h" names no layer folder',
        "extra/: a folder of code with no place in the layer table",
    }
    with tempfile.TemporaryDirectory() as tmp:
        for rel, text in files.items():
            path = pathlib.Path(tmp, rel)
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text)
        checked, found = offences(tmp)
    if set(found) != expected or len(found) != len(expected) or checked != 7:
        print("self-test: found", found, "in", checked, "files", file=sys.stderr)
        return 1
    print("self-test: the checker finds each wrong include and only those")
    return 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    checked, found = offences(argv[1])
    for text in found:
        print(text, file=sys.stderr)
    if checked == 0:
        print("no source files found under", argv[1], file=sys.stderr)
        return 1
    print(f"{checked} files, {len(found)} includes against the layer order")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

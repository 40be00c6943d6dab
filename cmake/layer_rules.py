#!/usr/bin/env python3
"""The include rules of the source tree: a file may include only its own room and the rooms
below it, and ui/pages, ui/dialogs and ui/controls no device/ header (they reach the printer
through ui/operations or app/). Every quoted include that names a file of the tree is checked
against the table of the room the including file lives in; a file of a folder the table does
not know is an error too, so that a new folder gets its rule when it is made.

    layer_rules.py ROOT               check the tree, list every upward include, exit 1 if any
    layer_rules.py --self-test ROOT   plant upward includes in copies of the tree: each caught
"""
import os
import re
import shutil
import sys
import tempfile

IDS = "resources/ResourceIds.h"

# Patterns: "dir/**" anything below dir, "dir/*" the files directly in dir, else one path.
# A "!" pattern forbids what the others would allow.
CLASSLIB = ["classlib/**"]
BASE = ["base/**", IDS] + CLASSLIB
CLIP = ["mediadata/clip/**", "colour/**"] + BASE
MEDIA = ["mediadata/*"] + CLIP
ARCHIVE = ["mediadata/archive/**"] + MEDIA
DEVICE = ["device/**"] + ARCHIVE
APP = ["app/**"] + DEVICE
UI_SHARED = ["ui/*", "!ui/DlgMainFrame.h"] + APP
UI_CONTROLS = ["ui/controls/**"] + UI_SHARED
UI_DIALOGS = ["ui/dialogs/**"] + UI_CONTROLS
UI_OPERATIONS = ["ui/operations/**"] + UI_DIALOGS
UI_PAGES = ["ui/pages/**"] + UI_OPERATIONS
UI_MAIN = ["ui/**"] + APP
# Pages, dialogs and controls reach the printer only through ui/operations or app/.
NO_DEVICE = ["!device/**"]

# Longest prefix first wins; a prefix without a trailing "/" names files by their stem.
ROOMS = [
    ("classlib/", CLASSLIB),
    ("colour/", ["colour/**"]),
    ("base/", BASE),
    ("mediadata/clip/", CLIP),
    ("mediadata/archive/", ARCHIVE),
    ("mediadata/", MEDIA),
    ("device/", DEVICE),
    ("app/", APP),
    ("ui/controls/", UI_CONTROLS + NO_DEVICE),
    ("ui/dialogs/", UI_DIALOGS + NO_DEVICE),
    ("ui/operations/", UI_OPERATIONS),
    ("ui/pages/", UI_PAGES + NO_DEVICE),
    ("ui/DlgMainFrame.", UI_MAIN),
    ("ui/", UI_SHARED),
    ("vlr/", UI_MAIN),
    ("resources/", ["resources/**"]),
    ("qrvagen/", ["qrvagen/**"]),
    ("portio/", ["portio/**"]),
    ("cleanup/", ["cleanup/**"] + BASE),
    ("standins/", ["standins/**", "device/NdxApi.h", "ui/WebShowPage.h"]),
    # The simulator models the calibration chart the printer prints: it needs the chart's
    # layout, the program's maps, and nothing else of colour/.
    ("tools/printer-sim/", ["tools/printer-sim/**", "standins/ovwndx6/SimProtocol.h",
                            "standins/ovwndx6/SimFrame.h", "colour/CalibrationMaps.h"]),
]

# Folders whose files may include anything of the tree.
FREE = ("tests/", "bench/", "tools/qrvagen-run/")
SOURCE_DIRS = ["classlib", "colour", "base", "mediadata", "device", "app", "ui", "vlr",
               "resources", "qrvagen", "portio", "cleanup", "standins", "tools"]
SUFFIXES = (".h", ".hpp", ".cpp", ".c", ".rc")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def matches(pattern, path):
    if pattern.endswith("/**"):
        return path.startswith(pattern[:-2])
    if pattern.endswith("/*"):
        folder = pattern[:-1]
        return path.startswith(folder) and "/" not in path[len(folder):]
    return path == pattern


def allowed(rules, path):
    if any(r.startswith("!") and matches(r[1:], path) for r in rules):
        return False
    return any(not r.startswith("!") and matches(r, path) for r in rules)


def room_of(path):
    best = None
    for prefix, rules in ROOMS:
        if path.startswith(prefix) and (best is None or len(prefix) > len(best[0])):
            best = (prefix, rules)
    return best


def sources(root):
    for top in SOURCE_DIRS:
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if name.endswith(SUFFIXES):
                    yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def check(root):
    faults = []
    for path in sources(root):
        if path.startswith(FREE):
            continue
        room = room_of(path)
        if room is None:
            faults.append(f"{path}: its folder has no include rule (add one to {__file__})")
            continue
        here = os.path.dirname(path)
        with open(os.path.join(root, path), encoding="latin-1") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                name = m.group(1)
                # A name beside the file is that folder's; a name from the root is checked;
                # anything else (generated or system headers) is not part of the tree.
                local = os.path.normpath(os.path.join(here, name)).replace(os.sep, "/")
                if os.path.isfile(os.path.join(root, local)) and "/" not in name:
                    target = local
                elif os.path.isfile(os.path.join(root, name)):
                    target = name
                else:
                    continue
                if not allowed(room[1], target):
                    faults.append(f"{path}:{number}: includes \"{name}\", above room {room[0]}")
    return faults


# Upward includes a self-test plants, one per copy of the tree: (file, include).
PLANTED = [
    ("base/Planted.cpp", "mediadata/MedFile.h"),
    ("base/Planted.cpp", "ui/WizardPage.h"),
    ("mediadata/clip/Planted.cpp", "mediadata/MitImage.h"),
    ("mediadata/clip/Planted.cpp", "mediadata/archive/ArchiveReader.h"),
    ("mediadata/Planted.cpp", "mediadata/archive/MediaPackage.h"),
    ("device/Planted.cpp", "app/ParamMap.h"),
    ("ui/pages/Planted.cpp", "ui/DlgMainFrame.h"),
    ("ui/Planted.cpp", "ui/pages/DlgPageTop.h"),
    ("ui/controls/Planted.cpp", "ui/dialogs/Planted.h"),
    ("ui/pages/Planted.cpp", "device/CommunicatePrinter.h"),
    ("ui/dialogs/Planted.cpp", "device/DeviceRecords.h"),
    ("ui/controls/Planted.cpp", "device/PrinterModel.h"),
    ("cleanup/Planted.cpp", "mediadata/MedFile.h"),
    ("qrvagen/Planted.cpp", "base/ByteReader.h"),
]


def self_test(root):
    failed = False
    with tempfile.TemporaryDirectory() as scratch:
        copy = os.path.join(scratch, "tree")
        for top in SOURCE_DIRS:
            src = os.path.join(root, top)
            if os.path.isdir(src):
                shutil.copytree(src, os.path.join(copy, top),
                                ignore=shutil.ignore_patterns("build*"))
        if check(copy):
            print("self-test: the unplanted copy does not pass")
            return 1
        for where, include in PLANTED:
            target = os.path.join(copy, include)
            made_target = not os.path.exists(target)
            if made_target:
                open(target, "w").close()
            planted = os.path.join(copy, where)
            with open(planted, "w") as f:
                f.write(f'#include "{include}"\n')
            faults = check(copy)
            caught = any(fault.startswith(where + ":1:") for fault in faults)
            print(f"{'caught' if caught else 'MISSED'}: {where} including {include}")
            failed = failed or not caught or len(faults) != 1
            os.remove(planted)
            if made_target:
                os.remove(target)
    return 1 if failed else 0


def main(argv):
    if len(argv) == 3 and argv[1] == "--self-test":
        return self_test(argv[2])
    if len(argv) != 2:
        print(__doc__)
        return 2
    faults = check(argv[1])
    for fault in faults:
        print(fault)
    print(f"{len(faults)} upward include(s)" if faults else "include rules hold")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

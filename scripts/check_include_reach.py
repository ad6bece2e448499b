#!/usr/bin/env python3
"""Checks that the compiler keeps each folder's own headers to itself.

Compiles (preprocesses) a planted source with the include flags of a
folder's own compile commands (build/compile_commands.json) and expects
the compiler to refuse a header of a folder above, of a library beside, or
one its folder keeps to itself, and to find the headers the folder may
include.  A planted header that no longer exists fails the check, so that a
renamed header does not leave a refusal that proves nothing.

Usage: check_include_reach.py SOURCE_DIR BUILD_DIR
"""
import json
import pathlib
import shlex
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).parent))
from check_folders import folder_of, read_table  # noqa: E402

# (folder whose flags compile the plant, header it includes, refused?)
PLANTS = [
    ("settings", "ui/ui_page_refresh.h", True),  # a library above
    ("config", "graphics/gr_stream.h", True),
    ("graphics", "ui/ui_page_refresh.h", True),  # a library beside
    ("ui", "graphics/gr_stream.h", True),
    ("ui", "settings/context_test_hooks.h", True),  # kept by its folder
    ("ui", "config/cfg_settings_file_slot.h", True),
    # Items by a bare number: the item table's own code, nobody else's.
    ("api", "settings/item_access_by_id.h", True),
    ("install", "settings/item_access_by_id.h", True),
    ("host", "graphics/gr_band.h", True),
    ("api", "install/inst_text.h", True),
    ("companions/zloutput", "settings/item_access.h", True),  # its row names none
    ("companions/usacc", "ui/ui_page_refresh.h", True),
    ("settings", "context/context_open.h", True),  # the unit above that opens contexts
    ("modules", "context/context_cache.h", True),
    ("ui", "moduledialogs/module_dialogs.h", True),  # the dialogs above the page engine
    ("settings", "description/paper_geometry.h", True),  # the rules above the core
    # Kept headers that an offered one used to include: the offered one
    # declares what it names, and they stay out of reach.
    ("host", "api/exc_session.h", True),
    ("host", "api/exc_text_buffer.h", True),
    ("host", "description/desc_vocabulary.h", True),
    ("host", "graphics/gr_state_records.h", True),
    ("graphics/jobdecode", "graphics/gr_font_selection.h", True),
    # A folder of the table inside another's: graphics/ does not reach the
    # job reader above it through its own folder.
    ("graphics", "graphics/jobdecode/job_decode.h", True),
    ("settings", "settings/context_test_hooks.h", False),  # its own
    ("ui", "settings/item_access.h", False),  # offered by a folder beneath
    ("install", "context/context_open.h", True),  # the set-up opens contexts through calls it declares
    ("api", "context/library.h", False),
    ("host", "graphics/gr_stream.h", False),
    ("host", "graphics/jobdecode/job_decode.h", False),
    ("graphics/jobdecode", "graphics/gr_records.h", False),
    ("graphics", "graphics/gr_state_records.h", False),
    ("companions/usacc", "config/cfg_job_control_interface.h", False),
]

KEEP_WITH_VALUE = ("-I", "-isystem", "-iquote", "-D", "-include")


def folder_flags(source: pathlib.Path, build: pathlib.Path, table) -> dict[str, list[str]]:
    """The compiler and include flags of one compile command of each folder."""
    found: dict[str, list[str]] = {}
    for entry in json.loads((build / "compile_commands.json").read_text(encoding="utf-8")):
        words = entry.get("arguments") or shlex.split(entry["command"])
        file = pathlib.Path(entry["file"])
        if file.is_relative_to(build):
            # A batch of a target: build/<folder>/CMakeFiles/<target>.dir/...
            parts = file.relative_to(build).parts
            if "CMakeFiles" not in parts:
                continue
            relative = "/".join(parts[:parts.index("CMakeFiles")]) + "/batch.cpp"
        elif file.is_relative_to(source):
            relative = file.relative_to(source).as_posix()
        else:
            continue
        folder = folder_of(relative, table)
        if folder not in table.below or folder in found:
            continue
        flags = [words[0]]
        index = 1
        while index < len(words):
            word = words[index]
            if word in KEEP_WITH_VALUE and index + 1 < len(words):
                flags += [word, words[index + 1]]
                index += 2
                continue
            if word.startswith(KEEP_WITH_VALUE) or word.startswith("-std="):
                flags.append(word)
            index += 1
        found[folder] = flags
    return found


def main() -> int:
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    source = pathlib.Path(sys.argv[1]).resolve()
    build = pathlib.Path(sys.argv[2]).resolve()
    table = read_table(source / "scripts/data/driver_folders.tsv")
    flags = folder_flags(source, build, table)
    problems = []
    with tempfile.TemporaryDirectory() as scratch:
        plant = pathlib.Path(scratch) / "plant.cpp"
        for folder, header, refused in PLANTS:
            if not (source / header).is_file():
                problems.append(f"the plant {header} is no header of the tree any more; "
                                "plant another")
                continue
            if folder not in flags:
                problems.append(f"no compile command of {folder} in {build}")
                continue
            plant.write_text(f'#include "{header}"\n', encoding="utf-8")
            run = subprocess.run(flags[folder] +
                                 ["-E", "-o", "/dev/null", str(plant)],
                                 capture_output=True, text=True, cwd=scratch)
            # gcc: "plant.cpp:1:10: fatal error: x/y.h: No such file or directory";
            # clang: "plant.cpp:1:10: fatal error: 'x/y.h' file not found".
            missing = run.returncode != 0 and (f"{header}: No such file" in run.stderr or
                                               f"'{header}' file not found" in run.stderr)
            if refused and not missing:
                problems.append(f"{folder} reaches {header}, which it may not include" +
                                (f" ({run.stderr.strip().splitlines()[0]})" if run.returncode
                                 else ""))
            if not refused and run.returncode != 0:
                problems.append(f"{folder} does not reach {header}, which it may include: "
                                f"{run.stderr.strip()[:400]}")
    for problem in problems:
        print(problem)
    refusals = sum(1 for plant in PLANTS if plant[2])
    print(f"include reach: {refusals} plants refused as they should be, "
          f"{len(PLANTS) - refusals} reached; {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

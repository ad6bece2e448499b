#!/usr/bin/env python3
"""Checks the system's folders against their layer order and their tiers.

scripts/data/driver_folders.tsv names, bottom first, the libraries of the
system and the folders each is made of ("library" rows), which folders each
folder may include ("below" rows), the upward includes that remain inside
one library ("upward" rows), the headers each folder offers to the others
("offers" rows: the rest are its own) and the functions a header declares
for another folder of its library ("declares" rows).  The check refuses:

- an include of a folder that is neither below the including one nor
  listed as upward, or of a header its folder does not offer;
- an upward include of a header its upward row does not name, and a file
  whose includes reach, through the headers they include in turn, a folder
  above its own that no upward row of its folder lists;
- a link (target_link_libraries, or the objects of a target, in a
  CMakeLists.txt of the system) from a library to one that is not below it,
  and a link group anywhere in the build;
- an include the compiler would find beside the including file ("../x/y.h",
  "./y.h", or a header of its own folder named without the folder), past
  the include folders that keep each folder's headers (the build refuses it
  too: scripts/folder_tiers.py, run before every build);
- in a folder's build files, include_directories() and link_libraries()
  (they hand every target of the folder, and of the folders it adds, the
  same paths and links) and a target_include_directories() that names the
  source tree or a folder above (a target's include folders are its
  folder's tiers, zelp_folder_includes);
- a function declared in a header of one folder and defined in another,
  unless a declares row of the header names it (only inside one library),
  and a function a source declares for itself that another folder defines;
- a row that nothing needs any more.

Tests, fuzz targets and benchmarks are outside the table: they may include
any header and link any library, since they test what the folders keep to
themselves.  Prints every finding as "file:line: reason" and exits 1 when
there is one.  With --counts it prints the figures of the layering instead.

Usage: check_folders.py [SOURCE_DIR [TABLE]]
       check_folders.py --counts SOURCE_DIR [TABLE]
       check_folders.py --self-test SOURCE_DIR  (plants each kind of fault in a copy)
       check_folders.py --help
"""
import argparse
import bisect
import functools
import pathlib
import re
import shutil
import sys
import tempfile

# Folders of the system's sources; tests, fuzz targets and benchmarks are
# outside the table.
TOPS = ("settings", "description", "config", "install", "modules", "uicommon", "context", "ui",
        "moduledialogs", "graphics", "api", "companions", "host")
# The platform is everyone's floor: its own rooms are kept in order by
# scripts/check_rooms.py.
PLATFORM = "platform"
OUTSIDE = ("tests", "fuzz", "bench", "build", "cmake", "scripts", "docs", "data")
# Words of CMake that name a link group.
LINK_GROUPS = re.compile(r"LINK_GROUP|--start-group|-Wl,-\(|LINK_INTERFACE_MULTIPLICITY")

# An include of the system's headers, quoted or bracketed: "settings/x.h",
# <settings/x.h> (a bracketed name that starts with no folder of the system
# is a library's).
INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<((?:%s)/[^>]+)>)' %
                     "|".join(TOPS + (PLATFORM,)))


def included(line: str) -> str:
    """The system's header a line includes, or ""."""
    match = INCLUDE.match(line)
    return (match.group(1) or match.group(2)) if match else ""


@functools.lru_cache(maxsize=None)
def includes_in(text: str) -> tuple[tuple[int, str], ...]:
    """(line, header) of each of the system's headers a file's text includes.
    Kept per text: the self-test checks copies that differ in one file."""
    return tuple((number, header) for number, line in enumerate(text.splitlines(), 1)
                 if "include" in line and (header := included(line)))


class TableError(Exception):
    pass


class Table:
    def __init__(self):
        self.libraries: list[tuple[str, list[str]]] = []
        self.library_of_folder: dict[str, str] = {}
        self.below: dict[str, set[str]] = {}
        self.upward: dict[tuple[str, str], int] = {}
        self.upward_headers: dict[tuple[str, str], set[str]] = {}
        self.offers: dict[str, dict[str, int]] = {}
        self.declares: dict[str, dict[str, int]] = {}
        self.path = None
        self.folders_of: dict[str, str] = {}

    def level(self, library: str) -> int:
        return [name for name, _ in self.libraries].index(library)

    def library(self, folder: str) -> str:
        parts = folder.split("/")
        for depth in range(len(parts), 0, -1):
            candidate = "/".join(parts[:depth])
            if candidate in self.library_of_folder:
                return self.library_of_folder[candidate]
        return ""


def read_table(path: pathlib.Path) -> Table:
    table = Table()
    table.path = path
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        if not line.strip() or line.startswith("#"):
            continue
        cells = line.split("\t")
        where = f"{path}:{number}"
        if len(cells) != 4 or not all(cell.strip() for cell in cells):
            raise TableError(f"{where}: a row needs four cells (kind, folder, names, reason), "
                             f"this one has {len(cells)}")
        kind, folder, listed, _reason = cells
        names = [] if listed == "-" else listed.split()
        if kind == "library":
            if any(folder == name for name, _ in table.libraries):
                raise TableError(f"{where}: a second library row of {folder}")
            for name in names:
                if name in table.library_of_folder:
                    raise TableError(f"{where}: {name} is already a folder of "
                                     f"{table.library_of_folder[name]}")
                table.library_of_folder[name] = folder
            table.libraries.append((folder, names))
        elif kind == "below":
            if folder in table.below:
                raise TableError(f"{where}: a second below row of {folder}")
            if not table.library(folder):
                raise TableError(f"{where}: {folder} is a folder of no library row")
            for name in names:
                if name not in table.below:
                    raise TableError(f"{where}: {folder} may include {name}, "
                                     "which has no row above this one")
                if table.level(table.library(name)) > table.level(table.library(folder)):
                    raise TableError(f"{where}: {folder} may include {name}, whose library "
                                     f"{table.library(name)} is above {table.library(folder)}")
            table.below[folder] = set(names)
        elif kind == "upward":
            if (folder not in table.below or len(names) < 2 or names[0] not in table.below
                    or not all(name.endswith(".h") for name in names[1:])):
                raise TableError(f"{where}: an upward row names a folder of a below row, "
                                 "the folder above it and the headers of that folder it "
                                 "may include")
            if table.library(folder) != table.library(names[0]):
                raise TableError(f"{where}: {folder} and {names[0]} are folders of two "
                                 "libraries: no include may go upward between libraries")
            if (folder, names[0]) in table.upward:
                raise TableError(f"{where}: a second upward row of {folder} to {names[0]}")
            table.upward[(folder, names[0])] = number
            table.upward_headers[(folder, names[0])] = set(names[1:])
        elif kind == "offers":
            if folder not in table.below or folder in table.offers:
                raise TableError(f"{where}: an offers row names a folder of a below row, once")
            table.offers[folder] = {name: number for name in names}
        elif kind == "declares":
            if not folder.endswith(".h") or folder in table.declares:
                raise TableError(f"{where}: a declares row names a header, once")
            table.declares[folder] = {name: number for name in names}
        else:
            raise TableError(f"{where}: unknown kind {kind!r} "
                             "(library, below, upward, offers or declares)")
    return table


def folder_of(relative: str, table: Table) -> str:
    """The table's folder of a file or include path: its deepest listed folder."""
    found = table.folders_of.get(relative)
    if found is None:
        found = table.folders_of[relative] = deepest_folder(relative, table)
    return found


def deepest_folder(relative: str, table: Table) -> str:
    parts = relative.split("/")[:-1]
    for depth in range(len(parts), 0, -1):
        candidate = "/".join(parts[:depth])
        if candidate in table.below:
            return candidate
    return "/".join(parts)


def sources(source: pathlib.Path):
    for top in TOPS:
        for path in sorted((source / top).rglob("*")):
            if path.suffix in (".h", ".cpp") and path.is_file():
                yield path, path.relative_to(source).as_posix()


# --- Includes ---------------------------------------------------------------

# A quoted include's name, whatever it names.
QUOTED = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def beside_includes(source: pathlib.Path) -> list[str]:
    """Quoted includes of the folders' sources that the compiler finds
    beside the including file rather than through the include folders: a
    quoted name is looked for in the file's own folder first, so
    "../config/x.h" from graphics/ reaches config/ whatever graphics' tiers
    say.  Every name is spelled from the source root ("config/x.h")."""
    problems = []
    for top in TOPS + (PLATFORM,):
        for path in sorted((source / top).rglob("*")):
            if path.suffix not in (".h", ".cpp") or not path.is_file():
                continue
            text = path.read_text(encoding="utf-8", errors="replace")
            if "include" not in text:
                continue
            for number, line in enumerate(text.splitlines(), 1):
                match = QUOTED.match(line)
                if not match:
                    continue
                name = match.group(1)
                parts = name.split("/")
                if "." in parts or ".." in parts or (path.parent / name).is_file():
                    rel = path.relative_to(source).as_posix()
                    problems.append(f"{rel}:{number}: includes \"{name}\" from beside itself, "
                                    "past its folder's include folders: spell it from the source "
                                    "root (\"folder/header.h\")")
    return problems



def check_includes(source: pathlib.Path, table: Table) -> tuple[list[str], set, set]:
    problems = []
    used_upward: set[tuple[str, str]] = set()
    used_upward_headers: set[tuple[str, str, str]] = set()
    used_offers: set[tuple[str, str]] = set()
    for path, rel in sources(source):
        folder = folder_of(rel, table)
        if folder not in table.below:
            problems.append(f"{rel}: the folder {folder} has no row in {table.path.name}")
            continue
        for number, header in includes_in(path.read_text(encoding="utf-8")):
            if "/" not in header:
                continue
            target = folder_of(header, table)
            if target == folder or header.split("/")[0] == PLATFORM:
                continue
            if target not in table.below:
                problems.append(f"{rel}:{number}: includes \"{header}\" of {target}, "
                                "which is no folder of the table")
                continue
            if target in table.below[folder]:
                pass
            elif (folder, target) in table.upward:
                name = header[len(target) + 1:]
                if name not in table.upward_headers[(folder, target)]:
                    problems.append(f"{rel}:{number}: {folder} includes \"{header}\" upward, "
                                    f"which the upward row of {folder} to {target} does not name")
                    continue
                used_upward.add((folder, target))
                used_upward_headers.add((folder, target, name))
            else:
                problems.append(f"{rel}:{number}: {folder} includes \"{header}\" of "
                                f"{target}, which is not below it")
                continue
            name = header[len(target) + 1:]
            if name in table.offers.get(target, {}):
                used_offers.add((target, name))
            elif (source / header).is_file():
                problems.append(f"{rel}:{number}: includes \"{header}\", which {target} keeps "
                                "to itself (its offers row does not name it)")
    for edge, number in sorted(table.upward.items(), key=lambda item: item[1]):
        if edge not in used_upward:
            problems.append(f"{table.path}:{number}: no include of {edge[0]} needs {edge[1]} "
                            "any more; drop the row")
            continue
        for name in sorted(table.upward_headers[edge]):
            if (edge[0], edge[1], name) not in used_upward_headers:
                problems.append(f"{table.path}:{number}: no include of {edge[0]} needs "
                                f"{edge[1]}/{name} any more; drop the name")
    for folder, offered in sorted(table.offers.items()):
        for name, number in sorted(offered.items()):
            if not (source / folder / name).is_file():
                problems.append(f"{table.path}:{number}: {folder} offers {name}, "
                                "which it does not have")
            elif (folder, name) not in used_offers:
                problems.append(f"{table.path}:{number}: no other folder includes "
                                f"{folder}/{name} any more; keep it to {folder} (drop the name)")
            else:
                problems += kept_in_offered(source, table, folder, name)
    return problems, used_upward, used_offers


def kept_in_offered(source: pathlib.Path, table: Table, folder: str, name: str) -> list[str]:
    """An offered header of a folder that includes a header the folder keeps
    to itself: the kept one would reach the others through it, so the build
    does not offer it (declare what the offered one needs, or offer both)."""
    problems = []
    path = source / folder / name
    for number, header in includes_in(path.read_text(encoding="utf-8")):
        if (folder_of(header, table) == folder and (source / header).is_file()
                and header[len(folder) + 1:] not in table.offers[folder]):
            problems.append(f"{folder}/{name}:{number}: {folder} offers {name}, which includes "
                            f"\"{header}\" that {folder} keeps to itself: declare what it needs "
                            "there, or offer both")
    return problems


# --- Links ------------------------------------------------------------------

COMMAND = re.compile(r"\b(\w+)\s*\(([^()]*(?:\([^()]*\)[^()]*)*)\)", re.S)
MAKERS = ("add_library", "add_executable", "zelp_settings_unit")
KEYWORDS = {"PRIVATE", "PUBLIC", "INTERFACE", "STATIC", "SHARED", "MODULE", "OBJECT",
            "EXCLUDE_FROM_ALL"}
OBJECTS = re.compile(r"\$<TARGET_OBJECTS:([\w]+)>")


def cmake_files(source: pathlib.Path):
    for path in sorted(source.rglob("*")):
        rel = path.relative_to(source)
        if not rel.parts or rel.parts[0] in OUTSIDE or rel.parts[0].startswith("build"):
            continue
        if path.is_file() and (path.name == "CMakeLists.txt" or path.suffix == ".cmake"):
            yield path, rel.as_posix()


def commands(text: str):
    text = re.sub(r"#[^\n]*", "", text)
    for match in COMMAND.finditer(text):
        line = text.count("\n", 0, match.start()) + 1
        yield match.group(1), match.group(2), line


def links(source: pathlib.Path) -> tuple[dict[str, str], list[tuple[str, str, str, int]]]:
    """Targets made by each folder, and the links (target, linked, file, line)."""
    made: dict[str, str] = {}
    edges = []
    for path, rel in cmake_files(source):
        folder = str(pathlib.PurePosixPath(rel).parent)
        variables: dict[str, str] = {"CMAKE_CURRENT_SOURCE_DIR": folder}
        loop: dict[str, list[str]] = {}
        for name, body, line in commands(path.read_text(encoding="utf-8")):
            words = body.split()
            if name == "foreach" and len(words) > 1:
                loop[words[0]] = words[1:]
                continue
            expanded = re.sub(r"\$\{(\w+)\}", lambda m: variables.get(m.group(1), m.group(0)), body)
            words = expanded.split()
            if name == "set" and words:
                variables[words[0]] = " ".join(words[1:])
                continue
            if not words:
                continue
            targets = [words[0]]
            for variable, values in loop.items():
                if words[0] == "${" + variable + "}":
                    targets = values
            if name in MAKERS:
                for target in targets:
                    made[target] = folder
            if name in MAKERS or name in ("target_sources", "target_link_libraries"):
                linked = OBJECTS.findall(expanded)
                if name == "target_link_libraries":
                    linked += [word for word in words[1:] if word not in KEYWORDS and
                               not word.startswith("$") and re.fullmatch(r"[\w:]+", word)]
                for target in targets:
                    edges.extend((target, other, rel, line) for other in linked)
    return made, edges


def check_links(source: pathlib.Path, table: Table) -> list[str]:
    problems = []
    made, edges = links(source)
    may_link: dict[str, set[str]] = {}
    for folder, below in table.below.items():
        own = table.library(folder)
        may_link.setdefault(own, set()).update(table.library(name) for name in below)
    for target, other, rel, line in edges:
        if target not in made or other not in made:
            continue
        mine = table.library(made[target])
        theirs = table.library(made[other])
        if not mine or not theirs:
            continue
        if mine == theirs or theirs == table.library_of_folder.get(PLATFORM):
            continue
        if theirs not in may_link.get(mine, set()):
            problems.append(f"{rel}:{line}: {target} ({mine}) links {other} ({theirs}), "
                            f"which is not below {mine}")
    for path, rel in cmake_files(source):
        for number, text in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            code = text.split("#")[0]
            if LINK_GROUPS.search(code):
                problems.append(f"{rel}:{number}: a link group: every library links only "
                                "those below it, once")
    problems += build_file_reach(source)
    for path in sorted((source / "tests").rglob("CMakeLists.txt")) + sorted(
            (source / "cmake").glob("*.cmake")):
        for number, text in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            if LINK_GROUPS.search(text.split("#")[0]):
                problems.append(f"{path.relative_to(source)}:{number}: a link group: every "
                                "library links only those below it, once")
    return problems


# Commands that hand every target of a folder (and of the folders it adds)
# the same include folders or links, past each target's own.
FOLDER_WIDE = {"include_directories": "include folders", "link_libraries": "links"}
# Words of an include folder that name the source tree or a folder of it
# outside the target's own tiers.
SOURCE_ROOT = re.compile(r"\$\{(?:PROJECT_SOURCE_DIR|CMAKE_SOURCE_DIR|zelp_SOURCE_DIR)\}|"
                         r"\$\{CMAKE_CURRENT_SOURCE_DIR\}/\.\.|(?:^|\s)\.\.(?:/|\s|$)")


def build_file_reach(source: pathlib.Path) -> list[str]:
    """The folders' build files give a target no include folder or link
    past its folder's tiers and its own target_link_libraries()."""
    problems = []
    for path, rel in cmake_files(source):
        for name, body, line in commands(path.read_text(encoding="utf-8")):
            if name in FOLDER_WIDE:
                problems.append(f"{rel}:{line}: {name}() hands every target of the folder the "
                                f"same {FOLDER_WIDE[name]}: name them per target "
                                "(zelp_folder_includes, target_link_libraries)")
            elif name == "target_include_directories" and SOURCE_ROOT.search(body):
                problems.append(f"{rel}:{line}: target_include_directories() names the source "
                                "tree, which puts every folder's headers in reach: a target "
                                "includes through its folder's tiers (zelp_folder_includes)")
    return problems


# --- Declarations -----------------------------------------------------------


def strip_code(text: str) -> str:
    """The text with comments, string and character literals and
    preprocessor lines blanked (line ends kept)."""
    def blank(match):
        return re.sub(r"[^\n]", " ", match.group(0))
    text = re.sub(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', blank,
                  text, flags=re.S)
    return re.sub(r"^[ \t]*#[^\n]*(?:\\\n[^\n]*)*", blank, text, flags=re.M)


OPENS_SCOPE = re.compile(r"^(?:(?:inline\s+)?namespace\b[^;]*|extern)$")
NAME = re.compile(r"([A-Za-z_]\w*(?:::~?[A-Za-z_]\w*)*)\s*$")
NOT_A_FUNCTION = re.compile(r"^(?:typedef|using|struct|class|enum|union|static_assert|return|"
                            r"template\s*<[^>]*>\s*(?:struct|class))\b")


BRACES_AND_ENDS = re.compile(r"[{};]")
BRACES = re.compile(r"[{}]")


def statements(text: str):
    """(head, has_body, line) of the statements at namespace scope."""
    lines = [index for index, char in enumerate(text) if char == "\n"] if "\n" in text else []
    position = 0
    while True:
        match = BRACES_AND_ENDS.search(text, position)
        if not match:
            return
        chunk = text[position:match.start()]
        head = chunk.strip()
        line = bisect.bisect_left(lines, position + len(chunk) - len(chunk.lstrip())) + 1
        char = match.group()
        position = match.end()
        if char == "{":
            if OPENS_SCOPE.match(head):
                continue
            depth = 1
            while depth:
                inner = BRACES.search(text, position)
                if not inner:
                    position = len(text)
                    break
                depth += 1 if inner.group() == "{" else -1
                position = inner.end()
            yield head, True, line
        elif char == ";":
            yield head, False, line


@functools.lru_cache(maxsize=None)
def functions_in(text: str) -> tuple[tuple[str, bool, int], ...]:
    """(name, defined here, line) of the free functions a file's text
    declares or defines, kept per text."""
    found = []
    for head, body, line in statements(strip_code(text)):
        name = function_name(head)
        if name:
            found.append((name, body, line))
    return tuple(found)


def is_file(source: pathlib.Path, relative: str, known: dict = {}) -> bool:
    """Whether source/relative is a file, asked once per run of the check
    (the self-test's plants add no files)."""
    key = (source, relative)
    if key not in known:
        known[key] = (source / relative).is_file()
    return known[key]


def function_name(head: str) -> str:
    """The name of a free function a statement declares or defines, or ""."""
    if "(" not in head or NOT_A_FUNCTION.match(head):
        return ""
    before = head[:head.index("(")]
    if "=" in before or re.search(r"\boperator\b", before) or head[head.index("("):].startswith("(*"):
        return ""
    match = NAME.search(before)
    if not match or "::" in match.group(1) or not before[:match.start()].strip():
        return ""
    if re.match(r"^(?:static|constexpr|inline)\b", head.strip()):
        return ""
    return match.group(1)


def functions(source: pathlib.Path, table: Table):
    """Declarations (in headers and sources): name -> [(folder, file, line)];
    definitions: name -> {folder}."""
    declared: dict[str, list[tuple[str, str, int]]] = {}
    defined: dict[str, set[str]] = {}
    for path, rel in sources(source):
        folder = folder_of(rel, table)
        for name, body, line in functions_in(path.read_text(encoding="utf-8", errors="replace")):
            if body:
                defined.setdefault(name, set()).add(folder)
            else:
                declared.setdefault(name, []).append((folder, rel, line))
    return declared, defined


def cross_declarations(source: pathlib.Path, table: Table):
    """(header, line, name, declaring folder, defining folders) of every
    function a header declares for another folder."""
    declared, defined = functions(source, table)
    found = []
    for name, places in sorted(declared.items()):
        owners = defined.get(name, set())
        for folder, header, line in places:
            if owners and folder not in owners:
                found.append((header, line, name, folder, sorted(owners)))
    return found


def check_declarations(source: pathlib.Path, table: Table) -> list[str]:
    problems = []
    used: set[tuple[str, str]] = set()
    for header, line, name, folder, owners in cross_declarations(source, table):
        if not header.endswith(".h"):
            problems.append(f"{header}:{line}: {name} is declared in a source of {folder} and "
                            f"defined in {', '.join(owners)}: include the header of "
                            f"{', '.join(owners)} that declares it")
            continue
        listed = name in table.declares.get(header, {})
        other_library = [owner for owner in owners
                         if table.library(owner) != table.library(folder)]
        if listed and not other_library:
            used.add((header, name))
            continue
        where = ", ".join(owners)
        if other_library:
            problems.append(f"{header}:{line}: {name} is declared in {folder} ("
                            f"{table.library(folder)}) and defined in {where} (another library): "
                            "declare it in a header of the folder that defines it")
        else:
            problems.append(f"{header}:{line}: {name} is declared in {folder} and defined in "
                            f"{where}: declare it in a header of {where}")
    for header, names in sorted(table.declares.items()):
        for name, number in sorted(names.items()):
            if (header, name) not in used:
                problems.append(f"{table.path}:{number}: {header} no longer declares {name} "
                                "for another folder; drop the name")
    return problems


def check_reach(source: pathlib.Path, table: Table) -> list[str]:
    """A file whose includes, followed through every header, reach a folder
    above its own that no upward row of its folder lists: a header of a
    folder beneath carries the include up (a header re-exporting one of a
    folder above hides the call from the table)."""
    problems = []
    for library, folders in table.libraries:
        if len(folders) < 2:
            continue
        _, pairs, examples = reach_upward(source, table, folders)
        for pair in sorted(pairs):
            if pair not in table.upward:
                rel, through = examples[pair]
                problems.append(f"{rel}: {pair[0]} reaches {pair[1]} through \"{through}\", "
                                f"and no upward row of {pair[0]} to {pair[1]} lists it: include "
                                "the header above where it is used, not in a header beneath")
    return problems


def check(source: pathlib.Path, table_path: pathlib.Path) -> list[str]:
    table = read_table(table_path)
    problems, _, _ = check_includes(source, table)
    problems += beside_includes(source)
    problems += check_reach(source, table)
    problems += check_links(source, table)
    problems += check_declarations(source, table)
    return problems


# --- Figures ----------------------------------------------------------------


def include_graph(source: pathlib.Path, table: Table, folders: list[str]):
    """The includes between the files of the folders, a header and the
    source of its name taken as one: {component: {component}}, and the
    number of files of each component."""
    edges: dict[str, set[str]] = {}
    files: dict[str, int] = {}
    for path, rel in sources(source):
        if folder_of(rel, table) not in folders:
            continue
        component = rel.rsplit(".", 1)[0]
        files[component] = files.get(component, 0) + 1
        mine = edges.setdefault(component, set())
        for line in path.read_text(encoding="utf-8").splitlines():
            header = included(line)
            if (header and folder_of(header, table) in folders and (source / header).is_file()
                    and header.rsplit(".", 1)[0] != component):
                mine.add(header.rsplit(".", 1)[0])
    return edges, files


def reach_upward(source: pathlib.Path, table: Table, folders: list[str]):
    """The files of the folders whose includes, followed through every
    header, reach a header of a folder above theirs in the library's order,
    and the (folder, folder above) pairs so reached."""
    order = {folder: number for number, folder in enumerate(folders)}
    direct: dict[str, set[str]] = {}
    for path, rel in sources(source):
        direct[rel] = {header for _, header in includes_in(path.read_text(encoding="utf-8"))
                       if is_file(source, header)}
    reached: dict[str, set[str]] = {}

    def closure(rel: str) -> set[str]:
        if rel not in reached:
            reached[rel] = set()
            found = set(direct.get(rel, ()))
            for header in direct.get(rel, ()):
                found |= closure(header)
            reached[rel] = found
        return reached[rel]

    files = 0
    pairs: set[tuple[str, str]] = set()
    examples: dict[tuple[str, str], tuple[str, str]] = {}
    for rel in sorted(direct):
        folder = folder_of(rel, table)
        if folder not in order:
            continue
        above = {folder_of(header, table) for header in closure(rel)}
        above = {other for other in above if order.get(other, -1) > order[folder]}
        if above:
            files += 1
            pairs |= {(folder, other) for other in above}
            for other in above:
                # The first header of its own includes that leads there.
                through = next(header for header in sorted(direct[rel])
                               if folder_of(header, table) == other or any(
                                   folder_of(deeper, table) == other
                                   for deeper in closure(header)))
                examples.setdefault((folder, other), (rel, through))
    return files, pairs, examples


def largest_cycle(edges: dict[str, set[str]]) -> set[str]:
    """The largest strongly connected set of the graph (Tarjan, iterative)."""
    index: dict[str, int] = {}
    low: dict[str, int] = {}
    stack: list[str] = []
    on_stack: set[str] = set()
    best: set[str] = set()
    for root in sorted(edges):
        if root in index:
            continue
        work = [(root, iter(sorted(edges.get(root, ()))))]
        index[root] = low[root] = len(index)
        stack.append(root)
        on_stack.add(root)
        while work:
            node, rest = work[-1]
            advanced = False
            for other in rest:
                if other not in index:
                    index[other] = low[other] = len(index)
                    stack.append(other)
                    on_stack.add(other)
                    work.append((other, iter(sorted(edges.get(other, ())))))
                    advanced = True
                    break
                if other in on_stack:
                    low[node] = min(low[node], index[other])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                group = set()
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    group.add(member)
                    if member == node:
                        break
                if len(group) > len(best):
                    best = group
    return best


def counts(source: pathlib.Path, table_path: pathlib.Path) -> list[str]:
    table = read_table(table_path)
    lines = []
    for library, folders in table.libraries:
        rows = [edge for edge in table.upward if edge[0] in folders]
        if not rows and len(folders) < 2:
            continue
        upward = 0
        for path, rel in sources(source):
            folder = folder_of(rel, table)
            if folder not in folders:
                continue
            for line in path.read_text(encoding="utf-8").splitlines():
                header = included(line)
                if header and (folder, folder_of(header, table)) in table.upward:
                    upward += 1
        names = sum(len(table.upward_headers[edge]) for edge in rows)
        lines.append(f"{library}: upward include lines {upward} under {len(rows)} upward rows "
                     f"naming {names} headers")
        reaching, pairs, _ = reach_upward(source, table, folders)
        lines.append(f"{library}: files whose includes reach a folder above theirs (through "
                     f"any header): {reaching}; pairs of folders so reached: {len(pairs)} "
                     f"({', '.join(f'{a}>{b}' for a, b in sorted(pairs))})")
        if len(folders) > 1:
            edges, files = include_graph(source, table, folders)
            cycle = largest_cycle(edges)
            by_folder: dict[str, int] = {}
            for component in cycle:
                folder = folder_of(component + ".h", table)
                by_folder[folder] = by_folder.get(folder, 0) + files[component]
            lines.append(f"{library}: the largest include cycle (a header and its source as one) "
                         f"holds {len(cycle)} of {len(edges)} components, "
                         f"{sum(files[c] for c in cycle)} files: " +
                         ", ".join(f"{folder} {count}" for folder, count in sorted(by_folder.items())))
    for folder in ("settings", "config"):
        headers = sorted(p.name for p in (source / folder).glob("*.h"))
        users: dict[str, set[str]] = {}
        for path, rel in sources(source):
            user = folder_of(rel, table)
            if user == folder:
                continue
            for line in path.read_text(encoding="utf-8").splitlines():
                header = included(line)
                if (header and folder_of(header, table) == folder
                        and (source / header).is_file()):
                    users.setdefault(header.split("/")[-1], set()).add(user)
        lines.append(f"headers of {folder}/ other folders include: {len(users)} of {len(headers)}"
                     f" (offered: {len(table.offers.get(folder, {}))})")
    from folder_tiers import offered_closure  # noqa: E402 (it reads the table with this module)
    for folder in [name for _, folders in table.libraries for name in folders]:
        headers = {path.name for path in (source / folder).glob("*.h")}
        if not headers:
            continue
        offered, reached = offered_closure(source, table, folder)
        lines.append(f"{folder}/: {len(headers)} headers: offered {len(offered)}, reached through "
                     f"an offered one {len(reached)}, kept {len(headers - offered - reached)}")
    found = cross_declarations(source, table)
    lines.append(f"functions declared in one folder and defined in another: "
                 f"{len({(name, header) for header, _, name, _, _ in found})} "
                 f"({len({name for _, _, name, _, _ in found})} functions)")
    made, edges = links(source)
    upward = sum(1 for problem in check_links(source, table) if "which is not below" in problem)
    inside = {(t, o) for t, o, _, _ in edges if t in made and o in made}
    lines.append(f"links between targets of the system: {len(inside)}, pointing up: {upward}")
    groups = sum(1 for problem in check_links(source, table) if "a link group" in problem)
    lines.append(f"link groups: {groups}")
    return lines


# --- Self-test --------------------------------------------------------------

# Each fault planted in a copy of the tree: (file, text appended, what the
# check must say); a row without words to say is planted with the next one.
PLANTS = [
    ("settings/item_access.cpp", '#include "ui/ui_sheets.h"\n',
     'settings includes "ui/ui_sheets.h" of ui, which is not below it'),
    ("companions/zloutput/zloutput.cpp", '#include "ui/ui_sheets.h"\n',
     'companions/zloutput includes "ui/ui_sheets.h" of ui, which is not below it'),
    ("ui/ui_sheets.cpp", '#include "graphics/gr_band.h"\n',
     'ui includes "graphics/gr_band.h" of graphics, which is not below it'),
    ("host/host_text.cpp", '#include "graphics/gr_band.h"\n',
     '"graphics/gr_band.h", which graphics keeps to itself'),
    ("settings/item_access.cpp", "#include <ui/ui_page_refresh.h>\n",
     'settings includes "ui/ui_page_refresh.h" of ui, which is not below it'),
    ("scripts/data/driver_folders.tsv",
     "upward\tsettings\tconfig cfg_paths.h\ta row that names one header of the folder above\n",
     None),
    ("settings/item_access.cpp", '#include "config/cfg_build_options.h"\n',
     'settings includes "config/cfg_build_options.h" upward, which the upward row of settings '
     "to config does not name"),
    ("settings/item_access.cpp", "void UiRefreshPage(SettingContext* ctx, PageRecord* page, INT full);\n",
     "UiRefreshPage is declared in a source of settings and defined in ui"),
    ("install/inst_batch.cpp", "BOOL InstPlantedSourceCall() { return 1; }\n", None),
    ("config/cfg_paths.cpp", "BOOL InstPlantedSourceCall();\n",
     "InstPlantedSourceCall is declared in a source of config and defined in install"),
    ("graphics/gr_records.h", '#include "graphics/gr_band.h"\n',
     'graphics offers gr_records.h, which includes "graphics/gr_band.h" that graphics keeps '
     "to itself"),
    ("settings/item_access.h", '#include "install/inst_device_query.h"\n',
     'description reaches install through "settings/'),
    ("settings/CMakeLists.txt", "target_link_libraries(zelpsettings PUBLIC zelpui)\n",
     "zelpsettings (zelpsettings) links zelpui (zelpui), which is not below zelpsettings"),
    ("graphics/CMakeLists.txt", "target_sources(zelpgr PRIVATE $<TARGET_OBJECTS:zelpuiobjects>)\n",
     "zelpgr (zelpgr) links zelpuiobjects (zelpui), which is not below zelpgr"),
    ("ui/CMakeLists.txt", "target_link_options(zelpui PRIVATE -Wl,--start-group)\n",
     "a link group"),
    ("ui/ui_sheets.cpp", "BOOL UiPlantedUpwardCall(SettingContext* ctx) { return ctx != nullptr; }\n",
     None),
    ("settings/neighbour_services.h", "BOOL UiPlantedUpwardCall(SettingContext* ctx);\n",
     "UiPlantedUpwardCall is declared in settings (zelpsettings) and defined in ui "
     "(another library)"),
    ("graphics/gr_band.cpp", '#include "../config/cfg_custom_media.h"\n',
     'includes "../config/cfg_custom_media.h" from beside itself'),
    ("ui/ui_sheets.cpp", '#include "ui_bitmap.h"\n', 'includes "ui_bitmap.h" from beside itself'),
    ("graphics/CMakeLists.txt", "include_directories(${PROJECT_SOURCE_DIR})\n",
     "include_directories() hands every target of the folder the same include folders"),
    ("graphics/CMakeLists.txt", "target_include_directories(zelpgr PRIVATE ${PROJECT_SOURCE_DIR})\n",
     "target_include_directories() names the source tree"),
    ("ui/CMakeLists.txt", "target_include_directories(zelpui PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/..)\n",
     "target_include_directories() names the source tree"),
    ("ui/CMakeLists.txt", "link_libraries(zelpgr)\n",
     "link_libraries() hands every target of the folder the same links"),
    ("install/inst_batch.cpp", "BOOL InstPlantedCall() { return 1; }\n", None),
    ("config/cfg_paths.h", "BOOL InstPlantedCall();\n",
     "InstPlantedCall is declared in config and defined in install: declare it in a header "
     "of install"),
]


def copy_tree(source: pathlib.Path, copy: pathlib.Path) -> None:
    """The files the check reads: the folders' sources and build files, the
    build files of the tests and of cmake/, and the table."""
    wanted = [source / "CMakeLists.txt", source / "scripts/data/driver_folders.tsv"]
    for top in TOPS:
        wanted += [path for path in (source / top).rglob("*")
                   if path.suffix in (".h", ".cpp", ".cmake") or path.name == "CMakeLists.txt"]
    wanted += list((source / "tests").rglob("CMakeLists.txt"))
    wanted += list((source / "cmake").glob("*.cmake"))
    for path in wanted:
        if path.is_file():
            target = copy / path.relative_to(source)
            target.parent.mkdir(parents=True, exist_ok=True)
            shutil.copy(path, target)


def self_test(source: pathlib.Path) -> int:
    failed = 0
    with tempfile.TemporaryDirectory() as scratch:
        copy = pathlib.Path(scratch)
        copy_tree(source, copy)
        table = copy / "scripts/data/driver_folders.tsv"
        before = check(copy, table)
        if before:
            print("self-test: the unplanted tree does not pass:\n" + "\n".join(before))
            return 1
        pending = []
        for file, text, expected in PLANTS:
            target = copy / file
            pending.append((target, target.read_text(encoding="utf-8")))
            target.write_text(pending[-1][1] + text, encoding="utf-8")
            if expected is None:
                continue
            found = check(copy, table)
            if not any(expected in problem for problem in found):
                print(f"self-test: planting {text.strip()!r} in {file} was not refused "
                      f"with {expected!r}; the check said {found}")
                failed += 1
            for planted, original in pending:
                planted.write_text(original, encoding="utf-8")
            pending = []
    planted = sum(1 for plant in PLANTS if plant[2] is not None)
    print(f"self-test: {planted} planted faults, {failed} passed unseen")
    return 1 if failed else 0


def arguments_parser() -> argparse.ArgumentParser:
    here = pathlib.Path(__file__).resolve().parent.parent
    parser = argparse.ArgumentParser(
        prog="check_folders.py", description=__doc__.split("\n")[0],
        epilog="Prints every finding as \"file:line: reason\" and exits 1 when there is one.")
    mode = parser.add_mutually_exclusive_group()
    mode.add_argument("--counts", action="store_true",
                      help="print the figures of the layering (upward include lines and rows, the "
                      "largest include cycle, the headers offered and kept per folder) instead")
    mode.add_argument("--self-test", action="store_true",
                      help="plant each kind of fault in a copy of the tree and see it refused")
    parser.add_argument("source", nargs="?", default=str(here), metavar="SOURCE_DIR",
                        help="the system's source tree (default: the one holding this script)")
    parser.add_argument("table", nargs="?", metavar="TABLE",
                        help="the folder table (default: SOURCE_DIR/scripts/data/driver_folders.tsv)")
    return parser


def main() -> int:
    parser = arguments_parser()
    arguments = parser.parse_args()
    source = pathlib.Path(arguments.source).resolve()
    table = (pathlib.Path(arguments.table) if arguments.table
             else source / "scripts/data/driver_folders.tsv")
    if arguments.self_test and arguments.table:
        parser.error("--self-test checks the table of SOURCE_DIR; it takes no TABLE")
    if not source.is_dir():
        parser.error(f"{source} is not a folder (SOURCE_DIR is the system's source tree)")
    if not table.is_file():
        parser.error(f"{table} is not a file (TABLE is the folder table)")
    try:
        if arguments.self_test:
            return self_test(source)
        if arguments.counts:
            print("\n".join(counts(source, table)))
            return 0
        problems = check(source, table)
    except TableError as error:
        print(error)
        return 1
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

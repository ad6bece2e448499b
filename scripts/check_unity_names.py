#!/usr/bin/env python3
"""Checks that no two sources of one batched target define the same
file-scope name.

A target built in batches (CMake's unity build: zelp_compile_in_batches and
the test programs) compiles several of its sources as one translation unit,
and which sources share a batch changes whenever a source is added or
removed.  Two sources that each define the same name at file scope (a
constant, a helper in an unnamed namespace, a type, an alias, a macro) then
break the build as soon as they meet in one batch.  The check reads the
batches the build wrote (build/**/Unity/unity_*_cxx.cxx) to learn each
target's sources, and refuses every name that two of them define in the same
namespace; a helper two sources need belongs in a header of their folder.
Targets that put their sources in fixed groups (the platform's rooms) are
checked group by group.

Prints each finding as "file:line: reason" and exits 1 when there is one.
With --self-test it checks a table of small planted sources instead.

Usage: check_unity_names.py SOURCE_DIR BUILD_DIR
       check_unity_names.py --self-test
"""
import pathlib
import re
import sys

sys.path.insert(0, str(pathlib.Path(__file__).parent))
from check_folders import strip_code  # noqa: E402

BATCH = re.compile(r"^unity_(\d+)_cxx\.cxx$")
GROUP = re.compile(r"^unity_(\w+)_cxx\.cxx$")
BATCH_INCLUDE = re.compile(r'^#include "([^"]+)"', re.M)

TOKENS = re.compile(r"[{};]")
BRACES = re.compile(r"[{}]")
NAMESPACE = re.compile(r"^(?:inline\s+)?namespace\s*([\w:]*)(?:\s*\[\[[^\]]*\]\])?$")
EXTERN_BLOCK = re.compile(r"^extern$")
TEMPLATE = re.compile(r"^template\s*<")
TYPE = re.compile(r"^(?:struct|class|union|enum(?:\s+(?:class|struct))?)\s+(?:\[\[[^\]]*\]\]\s*)?"
                  r"(\w+)\s*(?:final\s*)?(?::[^:]|$)")
ALIAS = re.compile(r"^using\s+(\w+)\s*=")
TYPEDEF = re.compile(r"^typedef\b.*?\b(\w+)\s*(?:\[[^\]]*\])?$", re.S)
SKIP = re.compile(r"^(?:using|friend|static_assert|namespace|extern\b(?!\s*\"))\b")
IDENTIFIER = re.compile(r"([A-Za-z_]\w*)\s*(?:\[[^\]]*\]\s*)*$")
DEFINE = re.compile(r"^[ \t]*#[ \t]*define[ \t]+(\w+)", re.M)
UNDEF = re.compile(r"^[ \t]*#[ \t]*undef[ \t]+(\w+)", re.M)
UNNAMED_TYPE = re.compile(r"(?:^|\s)(?:struct|class|union)$")
ENUMERATOR = re.compile(r"(?:^|,)\s*([A-Za-z_]\w*)\s*(?==|,|$)")


def skip_template(head: str) -> str:
    """The head without a leading template parameter list."""
    if not TEMPLATE.match(head):
        return head
    depth = 0
    for index, char in enumerate(head):
        if char == "<":
            depth += 1
        elif char == ">":
            depth -= 1
            if depth == 0:
                return head[index + 1:].strip()
    return head


def declared_name(head: str, has_body: bool) -> tuple[str, str]:
    """(kind, name) a namespace-scope statement defines, or ("", "")."""
    head = re.sub(r"\[\[[^\]]*\]\]\s*", "", head).strip()
    head = skip_template(head)
    if not head or UNNAMED_TYPE.search(head):
        return "", ""  # an unnamed type: its variables follow its body
    match = TYPE.match(head)
    if match:
        # "struct X;" declares a type another source may define too; "enum
        # X : BYTE;" and "class X;" likewise.
        return ("type", match.group(1)) if has_body else ("", "")
    match = ALIAS.match(head)
    if match:
        return "alias", match.group(1)
    if SKIP.match(head):
        return "", ""
    match = TYPEDEF.match(head)
    if match and not has_body:
        return "alias", match.group(1)
    before = head.split("=", 1)[0]
    if "(" in before:
        if not has_body:
            return "", ""  # a declaration
        name = before[:before.index("(")]
        match = IDENTIFIER.search(name)
        if not match or "::" in name.rstrip()[-(len(match.group(1)) + 2):]:
            return "", ""  # a member defined out of its class
        if "operator" in name:
            return "", ""
        # Overloads of one name live side by side: a function clashes only
        # with one of the same parameter types.
        return "function", match.group(1) + parameter_types(head[head.index("("):])
    if "=" not in head and not has_body and not re.match(
            r"^(?:static|constexpr|const|inline|thread_local)\b", head):
        return "", ""  # "int x;" at file scope: a definition only with a storage word
    match = IDENTIFIER.search(before.strip())
    if not match or len(before.split()) < 2:
        return "", ""
    return "constant", match.group(1)


def parameter_types(text: str) -> str:
    """"(int,const Row*)" of a parameter list "(int v, const Row* row = nullptr)"."""
    depth = 0
    for index, char in enumerate(text):
        depth += {"(": 1, ")": -1}.get(char, 0)
        if depth == 0:
            text = text[1:index]
            break
    types = []
    for parameter in re.split(r",(?![^<]*>)", text):
        parameter = " ".join(parameter.split("=", 1)[0].split())
        if not parameter or parameter == "void":
            continue
        words = re.match(r"^(.*?)(\w+)\s*((?:\[[^\]]*\]\s*)*)$", parameter)
        if words and words.group(1).strip() and not words.group(1).strip().endswith("::"):
            parameter = words.group(1) + words.group(3)  # its name dropped
        types.append(re.sub(r"\s*([*&,<>\[\]])\s*", r"\1", parameter.strip()))
    return "(" + ",".join(types) + ")"


def file_scope_names(text: str) -> list[tuple[str, str, int]]:
    """(kind, namespace::name, line) of every name a source's text defines
    at file scope, with unnamed namespaces seen through."""
    code = strip_code(text)
    line_ends = [index for index, char in enumerate(code) if char == "\n"]

    def line_of(position: int) -> int:
        low, high = 0, len(line_ends)
        while low < high:
            middle = (low + high) // 2
            if line_ends[middle] < position:
                low = middle + 1
            else:
                high = middle
        return low + 1

    found = []
    declarators = False  # after the body of an unnamed struct: its variables' names
    scopes: list[str] = []  # the namespaces open; "" for an unnamed one or extern "C"
    position = 0
    while True:
        match = TOKENS.search(code, position)
        if not match:
            break
        chunk = code[position:match.start()]
        head = " ".join(chunk.split())
        start = position + len(chunk) - len(chunk.lstrip())
        position = match.end()
        char = match.group()
        if char == "}":
            if scopes:
                scopes.pop()
            continue
        if declarators:
            # The variables an unnamed struct's body is followed by.
            declarators = False
            match = IDENTIFIER.search(head.split("=", 1)[0].strip())
            if match:
                found.append(("constant", qualified(scopes, match.group(1)), line_of(start)))
            if char == "{":
                position = skip_body(code, position)
            continue
        if char == "{":
            opened = NAMESPACE.match(head)
            if opened or EXTERN_BLOCK.match(head):
                scopes.append(opened.group(1) if opened else "")
                continue
            # An unnamed enum's enumerators are file-scope names too.
            is_enum = re.match(r"^(?:typedef\s+)?enum\b(?!\s+(?:class|struct)\b)", head)
            body_start = position
            position = skip_body(code, position)
            if is_enum:
                body = code[body_start:position - 1]
                for enumerator in ENUMERATOR.finditer(" ".join(body.split())):
                    found.append(("enumerator", qualified(scopes, enumerator.group(1)),
                                  line_of(start)))
            kind, name = declared_name(head, True)
            if kind:
                found.append((kind, qualified(scopes, name), line_of(start)))
            declarators = bool(UNNAMED_TYPE.search(head))
            continue
        kind, name = declared_name(head, False)
        if kind:
            found.append((kind, qualified(scopes, name), line_of(start)))
    undone = set(UNDEF.findall(text))
    for match in DEFINE.finditer(text):
        if match.group(1) not in undone:
            found.append(("macro", match.group(1), text.count("\n", 0, match.start()) + 1))
    return found


def skip_body(code: str, position: int) -> int:
    """The position after the brace that closes the one before position."""
    depth = 1
    while depth:
        inner = BRACES.search(code, position)
        if not inner:
            return len(code)
        depth += 1 if inner.group() == "{" else -1
        position = inner.end()
    return position


def qualified(scopes: list[str], name: str) -> str:
    return "::".join([scope for scope in scopes if scope] + [name])


def clashes(sources: list[tuple[str, str]]) -> list[str]:
    """Every name two of the sources (label, text) define at file scope."""
    first: dict[str, tuple[str, int, str]] = {}
    problems = []
    for label, text in sources:
        seen_here: set[str] = set()
        for kind, name, line in file_scope_names(text):
            if name in seen_here:
                continue  # an overload or a repeat inside one source is the compiler's
            seen_here.add(name)
            if name in first and first[name][0] != label:
                other, other_line, _ = first[name]
                problems.append(f"{label}:{line}: {kind} {name} is defined at file scope here "
                                f"and in {other}:{other_line}, a source of the same batched "
                                "target: give it one home (a header of the folder) or a "
                                "distinct name")
            else:
                first.setdefault(name, (label, line, kind))
    return problems


def batched_targets(build: pathlib.Path) -> dict[str, list[pathlib.Path]]:
    """The sources of each batched target (or fixed group) of the build."""
    targets: dict[str, list[pathlib.Path]] = {}
    for unity in sorted(build.rglob("Unity/unity_*_cxx.cxx")):
        target = unity.parent.parent
        if BATCH.match(unity.name):
            key = str(target)
        elif GROUP.match(unity.name):
            key = str(unity)
        else:
            continue
        text = unity.read_text(encoding="utf-8")
        targets.setdefault(key, []).extend(
            pathlib.Path(name) for name in BATCH_INCLUDE.findall(text))
    return targets


def check(source: pathlib.Path, build: pathlib.Path) -> list[str]:
    targets = batched_targets(build)
    if not targets:
        return [f"{build}: no batches found; the check needs a build with ZELP_UNITY on"]
    problems = []
    for _, files in sorted(targets.items()):
        texts = []
        for path in files:
            if (not path.is_relative_to(source) or path.is_relative_to(build)
                    or not path.is_file()):
                continue  # generated sources
            texts.append((path.relative_to(source).as_posix(),
                          path.read_text(encoding="utf-8", errors="replace")))
        problems += clashes(texts)
    return problems


# --- Self-test --------------------------------------------------------------

# (what, first source, second source, refused?)
CASES = [
    ("a constant", "constexpr DWORD kStep = 4;\n", "constexpr DWORD kStep = 8;\n", True),
    ("a constant in an unnamed namespace", "namespace {\nconst int kLimit = 3;\n}\n",
     "namespace {\nconst int kLimit = 3;\n}\n", True),
    ("a static table", "static const char* const kKeys[] = {\"A\", \"B\"};\n",
     "static const char* const kKeys[2] = {\"C\", \"D\"};\n", True),
    ("a braced constant", "constexpr Range kRange{1, 2};\n", "constexpr Range kRange{3, 4};\n",
     True),
    ("a helper", "namespace {\nint Clamp(int v) { return v; }\n}\n",
     "static int Clamp(int value = 0) {\n    return value;\n}\n", True),
    ("overloads", "static int Clamp(int v) { return v; }\n",
     "static int Clamp(int v, int w) {\n    return v + w;\n}\n", False),
    ("a namespace alias", "namespace fs = std::filesystem;\n", "namespace fs = std::filesystem;\n",
     False),
    ("a type", "struct Row {\n    int a;\n};\n", "namespace {\nstruct Row {\n    int b;\n};\n}\n",
     True),
    ("an enum", "enum class Mode { kA, kB };\n", "enum class Mode : BYTE { kC };\n", True),
    ("an unnamed enum's value", "enum : DWORD { kFirst = 1, kSecond };\n",
     "enum { kSecond = 7 };\n", True),
    ("an alias", "using Table = std::vector<int>;\n", "typedef std::vector<long> Table;\n", True),
    ("a macro", "#define CELL(x) (x)\n", "#define CELL(x) ((x) + 1)\n", True),
    ("a template helper", "template <typename T>\nT Twice(T v) { return v + v; }\n",
     "template <class T> T Twice(T v) {\n    return 2 * v;\n}\n", True),
    ("a name in one named namespace", "namespace zelp::fuzz {\nconst int kRuns = 1;\n}\n",
     "namespace zelp {\nnamespace fuzz {\nconst int kRuns = 2;\n}\n}\n", True),
    ("names in two namespaces", "namespace alpha {\nconst int kRuns = 1;\n}\n",
     "namespace beta {\nconst int kRuns = 2;\n}\n", False),
    ("locals of functions", "void A() {\n    const int kLimit = 1;\n}\n",
     "void B() {\n    const int kLimit = 2;\n}\n", False),
    ("declarations", "struct Row;\nvoid Print(Row* row);\nextern const int kShared;\n",
     "struct Row;\nvoid Print(Row* row);\nextern const int kShared;\n", False),
    ("members defined out of their class", "void Sheet::Draw() {\n}\n",
     "void Sheet::Draw() {\n}\n", False),
    ("a macro undefined at the end", "#define CELL(x) (x)\nint A() { return CELL(1); }\n#undef CELL\n",
     "#define CELL(x) (x)\nint B() { return CELL(2); }\n#undef CELL\n", False),
    ("names in comments and strings", "// constexpr int kStep = 1;\nconst char* A() { return \"kStep\"; }\n",
     "/* constexpr int kStep = 2; */\n", False),
    ("a table of an unnamed type", "constexpr struct {\n    int a;\n} kRows[] = {{1}};\n",
     "const struct {\n    long b;\n} kRows[2] = {};\n", True),
    ("members of two types", "struct A {\n    int kCount = 1;\n};\n",
     "struct B {\n    int kCount = 2;\n};\n", False),
]


def self_test() -> int:
    failed = 0
    for what, first, second, refused in CASES:
        found = clashes([("first.cpp", first), ("second.cpp", second)])
        if bool(found) != refused:
            print(f"self-test: {what}: {'not refused' if refused else 'refused'}: {found}")
            failed += 1
    print(f"self-test: {len(CASES)} cases, {failed} wrong")
    return 1 if failed else 0


def main() -> int:
    arguments = sys.argv[1:]
    if arguments == ["--self-test"]:
        return self_test()
    if len(arguments) != 2:
        print(__doc__)
        return 2
    problems = check(pathlib.Path(arguments[0]).resolve(), pathlib.Path(arguments[1]).resolve())
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

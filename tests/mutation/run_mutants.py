#!/usr/bin/env python3
"""The project's mutation check: small faults put into the viewer's code one
at a time, each built and run against the whole suite. A mutant the suite
still passes is a fault no test would notice.

    run_mutants.py [--workers N] [--timeout SECONDS] [--list] [--only CLASS,...] [FILE...]

FILE is a product source file (app/, math/, render/, image/, io/), one of
the two shader files, or a file of the browser's (web/*.cpp, the page's
scripts web/*.js, web/shell.html);
every product file and both shaders when none is named. The browser's files
are mutated only when named: each of their mutants is built into the site
and run against the web tests in Chromium, which takes minutes a mutant.

The classes (--only picks some):
  operator      a comparison, arithmetic or logical operator for its sibling
  number        a number one more or less (or 0 for 1, 1 for 0)
  condition     an if's or a while's condition negated
  return        a returned value replaced by {}
  deletion      a statement deleted
  swap          two adjacent statements swapped
  substitution  a name for another of its kind that the file can reach: a GL
                or GLFW enum of the same group, a field of the same record and
                type, a function of the same signature, a string of the same
                family (a shared start), a shader's uniform, sampler, input or
                output of the same type
  swizzle       a shader's swizzle reordered, or one component for another
  placement     a statement moved out of its loop, or into the loop beside it;
                a flush, bind or unbind deleted where a statement's deletion
                does not reach it

Every mutant is built in a scratch copy of the tracked files under
build-mutation/, never in the working tree. A shader's mutants need no
build, only the tests that load them (the GL and end-to-end layers). Prints
each survivor as 'file:line: [class] original -> mutated' and ends with
'mutants: K killed of N', beside how many did not compile (not in N).
"""
import argparse
import concurrent.futures
import os
import pathlib
import re
import selectors
import shutil
import signal
import subprocess
import sys
import threading
import time

ROOT = pathlib.Path(__file__).resolve().parents[2]
PRODUCT_DIRS = ("app", "math", "render", "image", "io")
SCRATCH = ROOT / "build-mutation"

# Binary operators written with a space on each side, as this code writes them.
SWAPS = [(" < ", " <= "), (" <= ", " < "), (" > ", " >= "), (" >= ", " > "),
         (" == ", " != "), (" != ", " == "), (" + ", " - "), (" - ", " + "),
         (" * ", " / "), (" / ", " * "), (" && ", " || "), (" || ", " && ")]
NUMBER = re.compile(r"(?<![\w.])(\d+\.\d*|\d*\.\d+|\d+)(e[-+]?\d+)?([fFuU]*)(?![\w.])")
STATEMENT = re.compile(r"^\s*(?!return\b|break\b|continue\b|case\b|default\b|using\b|typedef\b)"
                       r"[A-Za-z_][\w:.\->\[\]]*\s*(\(.*\)|[-+*/|&]?=\s*.+)\s*;\s*$")
RETURN = re.compile(r"^(\s*)return\s+(.+);\s*$")
# A row of a constant table: numbers, signs, commas and braces alone.
TABLE_ROW = re.compile(r"^[\s\d.eEfFuU+\-,{};]+$")


SHADERS = ("Kestrovalim_Camera_shader.vs", "Kestrovalim_Camera_shader.fs")
CLASSES = ("operator", "number", "condition", "return", "deletion", "swap", "substitution", "swizzle",
           "placement")

# GL and GLFW enums that stand for one another in the same argument: a fault
# of substitution compiles and runs.
ENUM_GROUPS = [
    ("GL_VENDOR", "GL_RENDERER", "GL_VERSION", "GL_SHADING_LANGUAGE_VERSION"),
    ("GL_TEXTURE0", "GL_TEXTURE1", "GL_TEXTURE2"),
    ("GL_LINE", "GL_FILL", "GL_POINT"),
    ("GL_FRONT_AND_BACK", "GL_FRONT", "GL_BACK"),
    ("GL_ARRAY_BUFFER", "GL_ELEMENT_ARRAY_BUFFER"),
    ("GL_STATIC_DRAW", "GL_DYNAMIC_DRAW", "GL_STREAM_DRAW"),
    ("GL_TRIANGLES", "GL_LINES", "GL_TRIANGLE_STRIP", "GL_LINE_LOOP"),
    ("GL_FLOAT", "GL_UNSIGNED_INT", "GL_UNSIGNED_BYTE", "GL_UNSIGNED_SHORT", "GL_INT"),
    ("GL_RGB", "GL_RGBA"),
    ("GL_TEXTURE_WRAP_S", "GL_TEXTURE_WRAP_T", "GL_TEXTURE_MIN_FILTER", "GL_TEXTURE_MAG_FILTER"),
    ("GL_REPEAT", "GL_CLAMP_TO_EDGE", "GL_MIRRORED_REPEAT"),
    ("GL_LINEAR", "GL_NEAREST", "GL_LINEAR_MIPMAP_LINEAR"),
    ("GL_VERTEX_SHADER", "GL_FRAGMENT_SHADER"),
    ("GL_COMPILE_STATUS", "GL_LINK_STATUS", "GL_INFO_LOG_LENGTH"),
    ("GL_COLOR_BUFFER_BIT", "GL_DEPTH_BUFFER_BIT"),
    ("GL_DEPTH_TEST", "GL_CULL_FACE", "GL_BLEND"),
    ("GL_TEXTURE_2D", "GL_TEXTURE_CUBE_MAP"),
    ("GL_MAX_TEXTURE_SIZE", "GL_MAX_VIEWPORT_DIMS", "GL_MAX_RENDERBUFFER_SIZE"),
    ("GLFW_KEY_UP", "GLFW_KEY_DOWN", "GLFW_KEY_LEFT", "GLFW_KEY_RIGHT"),
    ("GLFW_KEY_P", "GLFW_KEY_R", "GLFW_KEY_S", "GLFW_KEY_ESCAPE"),
    ("GLFW_PRESS", "GLFW_RELEASE", "GLFW_REPEAT"),
    ("GLFW_CONTEXT_VERSION_MAJOR", "GLFW_CONTEXT_VERSION_MINOR"),
    ("GLFW_OPENGL_CORE_PROFILE", "GLFW_OPENGL_COMPAT_PROFILE", "GLFW_OPENGL_ANY_PROFILE"),
    ("GLFW_CURSOR_DISABLED", "GLFW_CURSOR_HIDDEN", "GLFW_CURSOR_NORMAL"),
    ("GLFW_OPENGL_PROFILE", "GLFW_OPENGL_FORWARD_COMPAT", "GLFW_RESIZABLE"),
]
# Calls whose loss leaves a line waiting in a buffer or an object unbound.
PLACED_CALL = re.compile(r"\b(fflush|glBind\w*|glUseProgram|glActiveTexture|glfwMakeContextCurrent)\s*\(|\.use\(\)")
LOOP = re.compile(r"^\s*(for|while)\s*\(.*\)\s*\{\s*$")
SWIZZLE = re.compile(r"\.([xyzw]{1,4}|[rgba]{1,4}|[stpq]{1,4})\b")
GLSL_DECLARATION = re.compile(r"^\s*(?:layout\s*\([^)]*\)\s*)?(in|out|uniform)\s+(\w+)\s+(\w+)\s*;")


class Mutant:
    def __init__(self, path, line_number, original, mutated, kind):
        self.path, self.line_number = path, line_number
        self.original, self.mutated = original, mutated
        self.kind = kind

    def describe(self):
        return f"{self.path}:{self.line_number}: [{self.kind}] {self.original.strip()} -> {self.mutated.strip()}"


def code_part(line):
    """The line with string and character literals and comments blanked, so
    that operators inside them are not mutated; same length as the line."""
    out, i, quote = [], 0, None
    while i < len(line):
        c = line[i]
        if quote:
            out.append(" ")
            if c == "\\":
                out.append(" ")
                i += 1
            elif c == quote:
                quote = None
        elif c in "\"'":
            quote = c
            out.append(" ")
        elif line.startswith("//", i):
            out.append(" " * (len(line) - i))
            break
        else:
            out.append(c)
        i += 1
    return "".join(out)[:len(line)]


def matching_paren(text, open_at):
    depth = 0
    for i in range(open_at, len(text)):
        if text[i] == "(":
            depth += 1
        elif text[i] == ")":
            depth -= 1
            if depth == 0:
                return i
    return -1


def changed_number(token):
    literal, exponent, suffix = token.group(1), token.group(2) or "", token.group(3)
    if "." in literal or exponent:
        value = float(literal + exponent)
        return [f"{value + 1!r}{suffix}" if "f" in suffix.lower() or not suffix else f"{value + 1!r}"]
    value = int(literal)
    options = {0: [1], 1: [0, 2]}.get(value, [value + 1, value - 1])
    return [f"{v}{suffix}" for v in options]


def line_mutants(line, line_index=0, swaps=None):
    """Each (class, mutated line) of the one-line operators. A row of a
    constant table gets one changed number, in a column that moves with the
    row, so a table of hundreds of numbers costs a mutant a row; so does a
    line that initialises an array with six numbers or more."""
    code = code_part(line)
    tokens = list(NUMBER.finditer(code))
    if tokens and (TABLE_ROW.match(code) or (len(tokens) >= 6 and "{" in code)):
        token = tokens[line_index % len(tokens)]
        return [("number", line[:token.start()] + changed_number(token)[0] + line[token.end():])]
    stripped = code.strip()
    if not stripped or stripped.startswith("#"):
        return []
    results = []
    for old, new in swaps or SWAPS:
        start = 0
        while (at := code.find(old, start)) >= 0:
            results.append(("operator", line[:at] + new + line[at + len(old):]))
            start = at + 1
    for token in NUMBER.finditer(code):
        # Array sizes and bit widths in declarations rarely compile changed, but may.
        for replacement in changed_number(token):
            results.append(("number", line[:token.start()] + replacement + line[token.end():]))
    for keyword in ("if (", "while ("):
        at = code.find(keyword)
        if at >= 0:
            open_at = at + len(keyword) - 1
            close_at = matching_paren(code, open_at)
            if close_at > 0:
                condition = line[open_at + 1:close_at]
                results.append(("condition", line[:open_at + 1] + "!(" + condition + ")" + line[close_at:]))
    returned = RETURN.match(code)
    if returned and returned.group(2).strip() not in ("{}", "0", "false", "nullptr"):
        results.append(("return", returned.group(1) + "return {};\n"))
    if is_statement(code):
        results.append(("deletion", re.match(r"^\s*", line).group(0) + ";\n"))
    return results


def is_statement(code):
    return bool(STATEMENT.match(code)) and not code.rstrip().endswith(",")


def replaced_words(line, names, kind):
    """Each line with one whole-word use of a name replaced by another name
    of its group; names maps a name to its group."""
    code = code_part(line)
    results = []
    for match in re.finditer(r"(?<![\w.])\.?\b([A-Za-z_]\w*)\b", code):
        name = match.group(1)
        for other in names.get(name, ()):
            if other != name:
                results.append((kind, line[:match.start(1)] + other + line[match.end(1):]))
    return results


def string_literals(line):
    return [(m.start(), m.end(), m.group(1)) for m in re.finditer(r'"((?:[^"\\]|\\.)*)"', line)]


class Kinds:
    """What the substitution class may put for a name or a string: groups
    gathered from the product's headers and sources."""

    def __init__(self, product):
        self.enums = {name: group for group in ENUM_GROUPS for name in group}
        self.fields = {}
        self.functions = {}
        self.strings = set()
        signatures = {}
        for path in product:
            text = (ROOT / path).read_text()
            for line in text.splitlines():
                for _, _, literal in string_literals(code_with_strings(line)):
                    if len(literal) >= 10:
                        self.strings.add(literal)
            if path.endswith(".h"):
                for record, body in re.findall(r"struct\s+(\w+)\s*\{(.*?)\n\};", text, re.S):
                    by_type = {}
                    for kind, name in re.findall(r"^\s*([\w:<>*]+(?:\s*\*)?)\s+(\w+)\s*(?:=[^;]*)?;", body, re.M):
                        by_type.setdefault(kind, []).append(name)
                    for names in by_type.values():
                        if len(names) > 1:
                            for name in names:
                                self.fields.setdefault(name, set()).update(names)
                for returned, name, parameters in re.findall(
                        r"^([A-Za-z_][\w:<>]*(?:\s*[*&])?)\s+(\w+)\(([^;{)]*)\);", text, re.M):
                    if returned in ("return", "using", "typedef"):
                        continue
                    types = ",".join(re.sub(r"\s+\w+$", "", p.strip()) for p in parameters.split(",") if p.strip())
                    signatures.setdefault((returned.replace(" ", ""), types.replace(" ", "")), set()).add(name)
        for names in signatures.values():
            if len(names) > 1:
                for name in names:
                    self.functions[name] = names

    def string_family(self, literal):
        """Other strings that start as this one does, for ten characters or more."""
        return sorted(other for other in self.strings
                      if other != literal and len(literal) >= 10 and other[:10] == literal[:10])


def code_with_strings(line):
    """The line with its comment cut off, its strings kept."""
    code = code_part(line)
    cut = code.find("//")
    return line if cut < 0 else line[:cut]


def substitution_mutants(line, kinds):
    results = replaced_words(line, kinds.enums, "substitution")
    code = code_part(line)
    for match in re.finditer(r"(?:\.|->)(\w+)\b", code):
        for other in sorted(kinds.fields.get(match.group(1), ())):
            if other != match.group(1):
                results.append(("substitution", line[:match.start(1)] + other + line[match.end(1):]))
    for match in re.finditer(r"(?<![\w.>])(\w+)\s*\(", code):
        if re.match(r"^\s*[\w:<>*&]+\s+" + match.group(1) + r"\s*\(", code):
            continue  # a declaration: another name there does not compile or is never called
        for other in sorted(kinds.functions.get(match.group(1), ())):
            if other != match.group(1):
                results.append(("substitution", line[:match.start(1)] + other + line[match.end(1):]))
    if not code.strip().startswith("#"):
        for start, end, literal in string_literals(code_with_strings(line)):
            for other in kinds.string_family(literal):
                results.append(("substitution", line[:start] + '"' + other + '"' + line[end:]))
    return results


def block_end(depth_before, start):
    """The index of the line that closes the block opened on line start."""
    for index in range(start + 1, len(depth_before) - 1):
        if depth_before[index + 1] <= depth_before[start]:
            return index
    return -1


def placement_mutants(lines, depth_before, path):
    """Statements moved out of each loop or into it, as (first, last,
    replacement, mutant); and flush, bind and unbind calls deleted where a
    statement's deletion does not reach them."""
    mutants = []
    for index, line in enumerate(lines):
        code = code_part(line)
        if PLACED_CALL.search(code) and not is_statement(code) and code.rstrip().endswith(";"):
            mutated = re.match(r"^\s*", line).group(0) + ";\n"
            mutants.append((index, index + 1, [mutated], Mutant(path, index + 1, line, mutated, "placement")))
        if not LOOP.match(code):
            continue
        end = block_end(depth_before, index)
        if end < 0:
            continue
        body = list(range(index + 1, end))
        first, last = (body[0], body[-1]) if body else (None, None)
        if first is not None and is_statement(code_part(lines[first])) and \
                depth_before[first] == depth_before[index] + 1:
            # The loop's first statement done once, before it.
            replacement = [lines[first]] + lines[index:first] + lines[first + 1:end + 1]
            mutants.append((index, end + 1, replacement,
                            Mutant(path, first + 1, lines[first], "before the loop: " + lines[first].strip(),
                                   "placement")))
        if last is not None and last != first and is_statement(code_part(lines[last])) and \
                depth_before[last] == depth_before[index] + 1:
            replacement = lines[index:last] + lines[last + 1:end + 1] + [lines[last]]
            mutants.append((index, end + 1, replacement,
                            Mutant(path, last + 1, lines[last], "after the loop: " + lines[last].strip(),
                                   "placement")))
        if index > 0 and is_statement(code_part(lines[index - 1])) and \
                depth_before[index - 1] == depth_before[index]:
            replacement = [lines[index], lines[index - 1]] + lines[index + 1:end + 1]
            mutants.append((index - 1, end + 1, replacement,
                            Mutant(path, index, lines[index - 1], "into the loop: " + lines[index - 1].strip(),
                                   "placement")))
        if end + 1 < len(lines) and is_statement(code_part(lines[end + 1])) and \
                depth_before[end + 1] == depth_before[index]:
            replacement = lines[index:end] + [lines[end + 1], lines[end]]
            mutants.append((index, end + 2, replacement,
                            Mutant(path, end + 2, lines[end + 1], "into the loop: " + lines[end + 1].strip(),
                                   "placement")))
    return mutants


def swizzle_mutants(line):
    code = code_part(line)
    results = []
    for match in SWIZZLE.finditer(code):
        components = match.group(1)
        alphabet = next(a for a in ("xyzw", "rgba", "stpq") if components[0] in a)
        if len(components) == 1:
            others = [c for c in alphabet if c != components]
        else:
            others = [components[::-1], components[1:] + components[0]]
            others = [o for o in dict.fromkeys(others) if o != components]
        for other in others:
            results.append(("swizzle", line[:match.start(1)] + other + line[match.end(1):]))
    return results


def shader_names(lines):
    """Each declared uniform, input and output, grouped by storage and type."""
    groups = {}
    for line in lines:
        declared = GLSL_DECLARATION.match(line)
        if declared:
            groups.setdefault((declared.group(1), declared.group(2)), []).append(declared.group(3))
    return {name: names for names in groups.values() if len(names) > 1 for name in names}


FOREIGN = ("__APPLE__", "_WIN32", "__EMSCRIPTEN__")


def foreign_lines(lines, path):
    """The lines this platform's build leaves out: those under an #if of
    another platform (Apple, Windows, or the browser outside web/). No test
    here builds them, so their mutants would all survive."""
    foreign = tuple(f for f in FOREIGN if not (path.startswith("web/") and f == "__EMSCRIPTEN__"))
    skipped, stack = set(), []  # each open #if: (left out now, left out after #else)
    for index, line in enumerate(lines):
        directive = line.strip()
        if directive.startswith("#if"):
            names_foreign = any(f in directive for f in foreign)
            negated = directive.startswith("#ifndef") or "!defined" in directive
            stack.append((names_foreign and not negated, names_foreign and negated))
        elif directive.startswith(("#else", "#elif")) and stack:
            stack[-1] = (stack[-1][1], stack[-1][1])
        elif directive.startswith("#endif") and stack:
            stack.pop()
        elif any(now for now, _ in stack):
            skipped.add(index)
    return skipped


def depths(lines):
    depth_before, depth = [], 0
    for line in lines:
        depth_before.append(depth)
        code = code_part(line)
        depth += code.count("{") - code.count("}")
    depth_before.append(depth)
    return depth_before


JS_SWAPS = [(" < ", " <= "), (" <= ", " < "), (" > ", " >= "), (" >= ", " > "),
            (" === ", " !== "), (" !== ", " === "), (" + ", " - "), (" - ", " + "),
            (" * ", " / "), (" / ", " * "), (" && ", " || "), (" || ", " && ")]


def file_mutants(path, kinds):
    lines = (ROOT / path).read_text().splitlines(keepends=True)
    shader = path in SHADERS
    page = path.endswith((".html", ".js"))
    names = shader_names(lines) if shader else {}
    # A script file is script throughout; the page's markup only inside <script>.
    inside_script = [path.endswith(".js")] * len(lines)
    if path.endswith(".html"):
        within = False
        for index, line in enumerate(lines):
            if "<script" in line:
                within = "</script>" not in line
                continue
            if "</script>" in line:
                within = False
            inside_script[index] = within
    depth_before = depths(lines)
    left_out = foreign_lines(lines, path)
    mutants = []
    for index, line in enumerate(lines):
        if (page and not inside_script[index]) or index in left_out:
            continue
        candidates = line_mutants(line, index, JS_SWAPS if page else None)
        if shader:
            candidates += swizzle_mutants(line)
            if not GLSL_DECLARATION.match(line):
                candidates += replaced_words(line, names, "substitution")
        elif page:
            candidates += [("substitution", line[:start] + '"' + other + '"' + line[end:])
                           for start, end, literal in string_literals(code_with_strings(line))
                           for other in kinds.string_family(literal)]
        else:
            candidates += substitution_mutants(line, kinds)
        for kind, mutated in candidates:
            mutants.append((index, index + 1, [mutated], Mutant(path, index + 1, line, mutated, kind)))
        # Two adjacent statements swapped, within one block.
        if index + 1 < len(lines) and not (page and not inside_script[index + 1]):
            a, b = code_part(line), code_part(lines[index + 1])
            if (STATEMENT.match(a) and STATEMENT.match(b) and depth_before[index] > 0
                    and depth_before[index] == depth_before[index + 1] and a.strip() != b.strip()):
                swapped = Mutant(path, index + 1, line.rstrip() + " / " + lines[index + 1].strip(),
                                 lines[index + 1].rstrip() + " / " + line.strip(), "swap")
                mutants.append((index, index + 2, [lines[index + 1], line], swapped))
    mutants += [m for m in placement_mutants(lines, depth_before, path)
                if (not page or inside_script[m[0]]) and m[0] not in left_out]
    return lines, mutants


def descendants(pid):
    """Every process started by pid or by one of its own, however it left
    pid's process group (a browser a test starts runs in a session of its
    own)."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                # The command's name, in parentheses, may hold spaces.
                parent = int(stat.read().rsplit(")", 1)[1].split()[1])
        except (OSError, IndexError, ValueError):
            continue
        children.setdefault(parent, []).append(int(entry))
    found, waiting = [], [pid]
    while waiting:
        for child in children.get(waiting.pop(), []):
            found.append(child)
            waiting.append(child)
    return found


def killed_with_descendants(process):
    started = descendants(process.pid)
    os.killpg(process.pid, signal.SIGKILL)
    for pid in started:
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    process.wait()


def waited(process, timeout):
    """The process's status, or None when it ran past timeout seconds and
    was killed with every process it started."""
    try:
        return process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        killed_with_descendants(process)
        return None


# A failed test as Node's test runner reports it (TAP), at any depth, and
# the end of the report that follows it.
FAILED_TEST = re.compile(rb"^\s*not ok \d+")
REPORT_END = re.compile(rb"^\s*\.\.\.\s*$")


def status_or_first_failure(process, log, timeout):
    """The status of a test run whose output (process.stdout, a pipe) is
    copied to log: 'failed' as soon as it reports a failed test, its status
    when it ends first, or None past timeout seconds. Stopped early, it is
    killed with every process it started: a mutant is caught by its first
    failed test, not after every other test has waited out its deadline."""
    deadline = time.monotonic() + timeout
    reading = selectors.DefaultSelector()
    reading.register(process.stdout, selectors.EVENT_READ)
    pending = b""
    failed = False
    while True:
        left = deadline - time.monotonic()
        if left <= 0:
            killed_with_descendants(process)
            return "failed" if failed else None
        # A browser it started may hold the pipe open after it ends.
        if not reading.select(min(left, 1.0)):
            if process.poll() is not None:
                return "failed" if failed else process.returncode
            continue
        chunk = os.read(process.stdout.fileno(), 65536)
        if not chunk:
            status = waited(process, max(deadline - time.monotonic(), 0))
            return "failed" if failed else status
        log.write(chunk)
        log.flush()
        *lines, pending = (pending + chunk).split(b"\n")
        for line in lines:
            if not failed and FAILED_TEST.match(line):
                # What failed, in the log: the report that follows, within
                # a few seconds.
                failed = True
                deadline = min(deadline, time.monotonic() + 5)
            elif failed and REPORT_END.match(line):
                killed_with_descendants(process)
                return "failed"


class Worker:
    """A scratch copy of the tracked files with a build tree of its own: the
    desktop's, tried with CTest, or (web) a site built by emscripten, tried
    with the web tests in Chromium."""

    def __init__(self, number, jobs, web=False):
        self.web = web
        self.dir = SCRATCH / (f"web{number}" if web else f"worker{number}")
        self.source = self.dir / "source"
        self.build = self.dir / ("build-web" if web else "build")
        self.jobs = jobs
        self.log = self.dir / "last.log"

    def environment(self):
        if not self.web:
            return dict(os.environ)
        return dict(os.environ, NODE_PATH="/usr/share/nodejs",
                    EM_CLOSURE_COMPILER=str(ROOT / "web/node_modules/google-closure-compiler-linux/compiler"))

    def prepare(self, tracked):
        if self.source.exists():
            shutil.rmtree(self.source)
        for path in tracked:
            target = self.source / path
            target.parent.mkdir(parents=True, exist_ok=True)
            # New times, so that the build tree (kept from a run before,
            # whose last build may be a mutant's) builds from these.
            shutil.copy(ROOT / path, target)
        configure = ["cmake", "-S", str(self.source), "-B", str(self.build), "-DKESTROVALIM_TESTS=ON"]
        if self.web:
            for modules in ("web/node_modules", "tests/web/node_modules"):
                if not (ROOT / modules).is_dir():
                    sys.exit(f"{modules} is missing: run ./test.sh --web once first")
                (self.source / modules).symlink_to(ROOT / modules)
            configure = ["emcmake"] + configure + ["-DCMAKE_BUILD_TYPE=MinSizeRel",
                                                   "-DSTB_IMAGE_INCLUDE_DIR=/usr/include/stb"]
        else:
            configure.append("-DCMAKE_BUILD_TYPE=RelWithDebInfo")
        self.build.mkdir(parents=True, exist_ok=True)
        with open(self.dir / "setup.log", "w") as log:
            for command in (configure, ["cmake", "--build", str(self.build), "-j", str(self.jobs)]):
                subprocess.run(command, stdout=log, stderr=subprocess.STDOUT, check=True, env=self.environment())

    def run(self, path, lines, first, last, replacement, timeout):
        """'killed', 'timeout', 'survived' or 'no-compile'."""
        target = self.source / path
        target.write_text("".join(lines[:first] + replacement + lines[last:]))
        try:
            with open(self.log, "w") as log:
                built = subprocess.run(["cmake", "--build", str(self.build), "-j", str(self.jobs)],
                                       stdout=log, stderr=subprocess.STDOUT, env=self.environment())
                if built.returncode != 0:
                    return "no-compile"
                if self.web:
                    return self.web_tests(log, timeout or 900)
                return self.suite(path, log, timeout or 240)
        finally:
            target.write_text("".join(lines))

    def unmutated(self, timeout):
        """The tests' outcome on the copy as it is: 'survived' when they pass."""
        with open(self.log, "w") as log:
            if self.web:
                return self.web_tests(log, timeout or 900)
            return self.suite("", log, timeout or 240)

    def suite(self, path, log, timeout):
        # The quick layers first: most mutants fall to the rules alone. A
        # shader is read at run time: only the tests that load it can tell.
        for label in ("gl", "e2e") if path in SHADERS else ("unit", "gl", "e2e"):
            tests = subprocess.Popen(
                ["ctest", "--test-dir", str(self.build), "-L", f"^{label}$", "-j", str(self.jobs),
                 "--stop-on-failure", "--timeout", str(timeout)],
                stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
            # The tests' own time limits are CTest's properties; this one
            # holds for the whole layer, so a hang ends here.
            returncode = waited(tests, timeout)
            if returncode is None:
                return "timeout"
            if returncode != 0:
                text = self.log.read_text(errors="replace")
                return "timeout" if "***Timeout" in text else "killed"
        return "survived"

    def web_tests(self, log, timeout):
        env = dict(self.environment(), KESTROVALIM_BROWSER="chromium",
                   KESTROVALIM_SITE=str(self.build / "site"), KESTROVALIM_BROKEN_SITES=str(self.build / "sites"))
        # The page's tests: the server's own (serve_site.test.js) need the
        # compressed files the web stage makes, and no mutant here reaches it.
        tests = subprocess.Popen(["node", "--test", "viewer.test.js"], cwd=self.source / "tests/web", env=env,
                                 stdout=subprocess.PIPE, stderr=subprocess.STDOUT, start_new_session=True)
        try:
            returncode = status_or_first_failure(tests, log.buffer, timeout)
        finally:
            tests.stdout.close()
        return "timeout" if returncode is None else "killed" if returncode != 0 else "survived"


def tracked_files():
    listed = subprocess.run(["git", "ls-files"], cwd=ROOT, capture_output=True, text=True, check=True)
    return [line for line in listed.stdout.splitlines() if (ROOT / line).is_file()]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("files", nargs="*")
    parser.add_argument("--workers", type=int, default=max(1, (os.cpu_count() or 2) // 2))
    parser.add_argument("--timeout", type=int, default=None,
                        help="seconds for each layer of tests (unit, gl, e2e) to run a mutant, 240 by default, "
                             "or for the web tests, 900 by default: a web run ends at its first failed test")
    parser.add_argument("--list", action="store_true", help="list the mutants and stop")
    parser.add_argument("--only", default=",".join(CLASSES),
                        help="the classes to make, separated by commas: " + ", ".join(CLASSES))
    options = parser.parse_args()
    classes = options.only.split(",")
    for name in classes:
        if name not in CLASSES:
            sys.exit(f"'{name}' is not a class of mutants (one of {', '.join(CLASSES)})")

    tracked = tracked_files()
    product = [p for p in tracked if p.split("/")[0] in PRODUCT_DIRS and p.endswith((".cpp", ".h"))]
    browser = [p for p in tracked if p.startswith("web/") and "/" not in p[4:] and
               (p.endswith((".cpp", ".js")) or p == "web/shell.html")]
    files = options.files or product + list(SHADERS)
    for path in files:
        if path not in product and path not in SHADERS and path not in browser:
            sys.exit(f"{path} is not a product source file (one of {', '.join(PRODUCT_DIRS)}), "
                     f"a shader ({', '.join(SHADERS)}) or a file of the browser's ({', '.join(browser)})")

    kinds = Kinds(product)
    work = []
    for path in files:
        lines, mutants = file_mutants(path, kinds)
        work += [(path, lines, first, last, replacement, mutant)
                 for first, last, replacement, mutant in mutants if mutant.kind in classes]
    if options.list:
        for *_, mutant in work:
            print(mutant.describe())
        print(f"{len(work)} mutants")
        return 0

    cores = os.cpu_count() or 2
    web_work = [item for item in work if item[0] in browser]
    desktop_work = [item for item in work if item[0] not in browser]
    count = min(options.workers, len(work))
    pools = []
    if desktop_work:
        pools.append((desktop_work, [Worker(n, max(1, cores // count)) for n in range(count)]))
    if web_work:
        pools.append((web_work, [Worker(n, max(1, cores // count), web=True) for n in range(count)]))
    print(f"{len(work)} mutants of {len(files)} files, on {sum(len(w) for _, w in pools)} scratch copies in "
          f"{SCRATCH}/", flush=True)
    results = []
    for items, workers in pools:
        with concurrent.futures.ThreadPoolExecutor(len(workers)) as pool:
            list(pool.map(lambda w: w.prepare(tracked), workers))
        # Tests that fail with no fault put in would count every mutant as
        # killed.
        if workers[0].unmutated(options.timeout) != "survived":
            sys.exit(f"The tests fail with no fault put in (see {workers[0].log}): mend them first.")
        results += run_all(items, workers, options.timeout)

    compiled = [r for r in results if r != "no-compile"]
    killed = sum(1 for r in compiled if r in ("killed", "timeout"))
    print(f"mutants: {killed} killed of {len(compiled)} ({len(results) - len(compiled)} did not compile)")
    return 0


def run_all(work, workers, timeout):
    """Each mutant on the first free worker; survivors printed as they come."""
    free = list(workers)
    lock = threading.Condition()

    def run_one(item):
        path, lines, first, last, replacement, mutant = item
        with lock:
            lock.wait_for(lambda: free)
            worker = free.pop()
        try:
            outcome = worker.run(path, lines, first, last, replacement, timeout)
        finally:
            with lock:
                free.append(worker)
                lock.notify()
        with lock:
            if outcome == "survived":
                print(mutant.describe(), flush=True)
            elif outcome == "timeout":
                print(f"{mutant.describe()}  [killed: the tests hung]", flush=True)
        return outcome

    with concurrent.futures.ThreadPoolExecutor(len(workers)) as pool:
        return list(pool.map(run_one, work))


if __name__ == "__main__":
    sys.exit(main())

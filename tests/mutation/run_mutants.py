#!/usr/bin/env python3
"""The project's mutation check: small, generic faults put into the viewer's
code one at a time, each built and run against the whole suite. A mutant the
suite still passes is a fault no test would notice.

    run_mutants.py [--workers N] [--timeout SECONDS] [--list] [FILE...]

FILE is a product source file (app/, math/, render/, image/, io/); all of
them when none is named. Every mutant is built in a scratch copy of the
tracked files under build-mutation/, never in the working tree. Prints each
survivor as 'file:line: original -> mutated' and ends with
'mutants: K killed of N', beside how many did not compile (not in N).
"""
import argparse
import concurrent.futures
import os
import pathlib
import re
import shutil
import signal
import subprocess
import sys
import threading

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


class Mutant:
    def __init__(self, path, line_number, original, mutated):
        self.path, self.line_number = path, line_number
        self.original, self.mutated = original, mutated

    def describe(self):
        return f"{self.path}:{self.line_number}: {self.original.strip()} -> {self.mutated.strip()}"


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


def line_mutants(line, line_index=0):
    """Each (mutated line) of the one-line operators. A row of a constant
    table gets one changed number, in a column that moves with the row, so a
    table of hundreds of numbers costs a mutant a row; so does a line that
    initialises an array with six numbers or more."""
    code = code_part(line)
    tokens = list(NUMBER.finditer(code))
    if tokens and (TABLE_ROW.match(code) or (len(tokens) >= 6 and "{" in code)):
        token = tokens[line_index % len(tokens)]
        return [line[:token.start()] + changed_number(token)[0] + line[token.end():]]
    stripped = code.strip()
    if not stripped or stripped.startswith("#"):
        return []
    results = []
    for old, new in SWAPS:
        start = 0
        while (at := code.find(old, start)) >= 0:
            results.append(line[:at] + new + line[at + len(old):])
            start = at + 1
    for token in NUMBER.finditer(code):
        # Array sizes and bit widths in declarations rarely compile changed, but may.
        for replacement in changed_number(token):
            results.append(line[:token.start()] + replacement + line[token.end():])
    for keyword in ("if (", "while ("):
        at = code.find(keyword)
        if at >= 0:
            open_at = at + len(keyword) - 1
            close_at = matching_paren(code, open_at)
            if close_at > 0:
                condition = line[open_at + 1:close_at]
                results.append(line[:open_at + 1] + "!(" + condition + ")" + line[close_at:])
    returned = RETURN.match(code)
    if returned and returned.group(2).strip() not in ("{}", "0", "false", "nullptr"):
        results.append(returned.group(1) + "return {};\n")
    if STATEMENT.match(code) and not code.rstrip().endswith(","):
        results.append(re.match(r"^\s*", line).group(0) + ";\n")
    return results


def file_mutants(path):
    lines = (ROOT / path).read_text().splitlines(keepends=True)
    mutants = []
    depth_before = []
    depth = 0
    for line in lines:
        depth_before.append(depth)
        code = code_part(line)
        depth += code.count("{") - code.count("}")
    for index, line in enumerate(lines):
        for mutated in line_mutants(line, index):
            mutants.append((index, index + 1, [mutated], Mutant(path, index + 1, line, mutated)))
        # Two adjacent statements swapped, within one block.
        if index + 1 < len(lines):
            a, b = code_part(line), code_part(lines[index + 1])
            if (STATEMENT.match(a) and STATEMENT.match(b) and depth_before[index] > 0
                    and depth_before[index] == depth_before[index + 1] and a.strip() != b.strip()):
                swapped = Mutant(path, index + 1, line.rstrip() + " / " + lines[index + 1].strip(),
                                 lines[index + 1].rstrip() + " / " + line.strip())
                mutants.append((index, index + 2, [lines[index + 1], line], swapped))
    return lines, mutants


class Worker:
    """A scratch copy of the tracked files with a build tree of its own."""

    def __init__(self, number, jobs):
        self.dir = SCRATCH / f"worker{number}"
        self.source = self.dir / "source"
        self.build = self.dir / "build"
        self.jobs = jobs
        self.log = self.dir / "last.log"

    def prepare(self, tracked):
        if self.source.exists():
            shutil.rmtree(self.source)
        for path in tracked:
            target = self.source / path
            target.parent.mkdir(parents=True, exist_ok=True)
            shutil.copy2(ROOT / path, target)
        self.build.mkdir(parents=True, exist_ok=True)
        with open(self.dir / "setup.log", "w") as log:
            subprocess.run(["cmake", "-S", str(self.source), "-B", str(self.build),
                            "-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DKESTROVALIM_TESTS=ON"],
                           stdout=log, stderr=subprocess.STDOUT, check=True)
            subprocess.run(["cmake", "--build", str(self.build), "-j", str(self.jobs)],
                           stdout=log, stderr=subprocess.STDOUT, check=True)

    def run(self, path, lines, first, last, replacement, timeout):
        """'killed', 'timeout', 'survived' or 'no-compile'."""
        target = self.source / path
        target.write_text("".join(lines[:first] + replacement + lines[last:]))
        try:
            with open(self.log, "w") as log:
                built = subprocess.run(["cmake", "--build", str(self.build), "-j", str(self.jobs)],
                                       stdout=log, stderr=subprocess.STDOUT)
                if built.returncode != 0:
                    return "no-compile"
                # The quick layers first: most mutants fall to the rules alone.
                for label in ("unit", "gl", "e2e"):
                    tests = subprocess.Popen(
                        ["ctest", "--test-dir", str(self.build), "-L", f"^{label}$", "-j", str(self.jobs),
                         "--stop-on-failure", "--timeout", str(timeout)],
                        stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
                    # The tests' own time limits are CTest's properties; this
                    # one holds for the whole layer, so a hang ends here.
                    try:
                        returncode = tests.wait(timeout=timeout)
                    except subprocess.TimeoutExpired:
                        os.killpg(tests.pid, signal.SIGKILL)
                        tests.wait()
                        return "timeout"
                    if returncode != 0:
                        text = self.log.read_text(errors="replace")
                        return "timeout" if "***Timeout" in text else "killed"
                return "survived"
        finally:
            target.write_text("".join(lines))


def tracked_files():
    listed = subprocess.run(["git", "ls-files"], cwd=ROOT, capture_output=True, text=True, check=True)
    return [line for line in listed.stdout.splitlines() if (ROOT / line).is_file()]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("files", nargs="*")
    parser.add_argument("--workers", type=int, default=max(1, (os.cpu_count() or 2) // 2))
    parser.add_argument("--timeout", type=int, default=240,
                        help="seconds for each layer of tests (unit, gl, e2e) to run a mutant")
    parser.add_argument("--list", action="store_true", help="list the mutants and stop")
    options = parser.parse_args()

    tracked = tracked_files()
    product = [p for p in tracked if p.split("/")[0] in PRODUCT_DIRS and p.endswith((".cpp", ".h"))]
    files = options.files or product
    for path in files:
        if path not in product:
            sys.exit(f"{path} is not a product source file (one of {', '.join(PRODUCT_DIRS)})")

    work = []
    for path in files:
        lines, mutants = file_mutants(path)
        work += [(path, lines, first, last, replacement, mutant)
                 for first, last, replacement, mutant in mutants]
    if options.list:
        for *_, mutant in work:
            print(mutant.describe())
        print(f"{len(work)} mutants")
        return 0

    cores = os.cpu_count() or 2
    workers = [Worker(n, max(1, cores // options.workers)) for n in range(min(options.workers, len(work)))]
    print(f"{len(work)} mutants of {len(files)} files, on {len(workers)} scratch copies in {SCRATCH}/",
          flush=True)
    with concurrent.futures.ThreadPoolExecutor(len(workers)) as pool:
        list(pool.map(lambda w: w.prepare(tracked), workers))

    free = list(workers)
    lock = threading.Condition()
    outcomes = {}

    def run_one(item):
        path, lines, first, last, replacement, mutant = item
        with lock:
            lock.wait_for(lambda: free)
            worker = free.pop()
        try:
            outcome = worker.run(path, lines, first, last, replacement, options.timeout)
        finally:
            with lock:
                free.append(worker)
                lock.notify()
        with lock:
            outcomes[id(mutant)] = outcome
            if outcome == "survived":
                print(mutant.describe(), flush=True)
            elif outcome == "timeout":
                print(f"{mutant.describe()}  [killed: the tests hung]", flush=True)
        return outcome

    with concurrent.futures.ThreadPoolExecutor(len(workers)) as pool:
        results = list(pool.map(run_one, work))

    compiled = [r for r in results if r != "no-compile"]
    killed = sum(1 for r in compiled if r in ("killed", "timeout"))
    print(f"mutants: {killed} killed of {len(compiled)} ({len(results) - len(compiled)} did not compile)")
    return 0


if __name__ == "__main__":
    sys.exit(main())

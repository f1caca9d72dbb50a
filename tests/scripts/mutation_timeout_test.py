#!/usr/bin/env python3
"""The mutation check's ends of a test run: one that hangs is killed with
every process it started, a browser in a session of its own among them, so
that no hung mutant leaves one running; a web run ends at its first failed
test, killed likewise, and one that passes gives its status.
    mutation_timeout_test.py REPO_ROOT
"""
import importlib.util
import io
import os
import subprocess
import sys
import time

found = importlib.util.spec_from_file_location("run_mutants", os.path.join(sys.argv[1], "tests/mutation/run_mutants.py"))
run_mutants = importlib.util.module_from_spec(found)
found.loader.exec_module(run_mutants)


def running(pid):
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def test_run(then):
    """A test run that starts a browser-like process in a session of its
    own, says its number, then does what then says (Python), and hangs."""
    run = subprocess.Popen(
        [sys.executable, "-c", "import subprocess, sys, time\n"
         "own = subprocess.Popen(['sleep', '300'], start_new_session=True)\n"
         "print(own.pid, flush=True)\n" + then + "\ntime.sleep(300)\n"],
        stdout=subprocess.PIPE, bufsize=0, start_new_session=True)
    # Unbuffered, so that reading the number reads nothing after it.
    return run, int(run.stdout.readline())


def ended(pid):
    deadline = time.time() + 10
    while running(pid) and time.time() < deadline:
        time.sleep(0.05)
    if running(pid):
        os.kill(pid, 9)
        return False
    return True


failures = []

hung, detached = test_run("")
status = run_mutants.waited(hung, 1)
if status is not None:
    failures.append(f"a hung run came back with status {status}, not as timed out")
if not ended(detached):
    failures.append("the process a hung run started in a session of its own is still running")

# Cases of a web run: what it prints before it hangs, and how it must end.
cases = [
    ("a failed test, its report ended",
     "print('ok 1 - a first test\\nnot ok 2 - a second test\\n  ---\\n  error: the fault\\n  ...', flush=True)",
     "failed", 20),
    ("a failed subtest, no end to its report", "print('ok 1 - a test\\n    not ok 3 - a subtest', flush=True)",
     "failed", 20),
    ("passed and skipped tests", "print('ok 1 - a test'); print('ok 2 - another # SKIP', flush=True)", None, 3),
]
for name, then, expected, timeout in cases:
    run, detached = test_run(then)
    log = io.BytesIO()
    started = time.monotonic()
    outcome = run_mutants.status_or_first_failure(run, log, timeout)
    if outcome != expected:
        failures.append(f"{name}: ended as {outcome!r}, not {expected!r}")
    if expected == "failed" and time.monotonic() - started > 10:
        failures.append(f"{name}: not ended at the failure")
    if "report ended" in name and b"error: the fault" not in log.getvalue():
        failures.append(f"{name}: the failure's report is not in the log")
    if b"ok" not in log.getvalue():
        failures.append(f"{name}: what it printed is not in the log")
    if not ended(detached):
        failures.append(f"{name}: the process it started in a session of its own is still running")
    run.stdout.close()

# A run that passes ends with its status, though a process it started
# still holds its output open.
passing = subprocess.Popen(
    [sys.executable, "-c", "import subprocess\n"
     "subprocess.Popen(['sleep', '30'], start_new_session=True)\n"
     "print('ok 1 - a test', flush=True)\n"],
    stdout=subprocess.PIPE, start_new_session=True)
outcome = run_mutants.status_or_first_failure(passing, io.BytesIO(), 20)
if outcome != 0:
    failures.append(f"a passing run ended as {outcome!r}, not 0")
passing.stdout.close()

print("\n".join(failures) or "hung, failed and passing runs: each ended as it should, no process left behind")
print("0 passed, 1 failed" if failures else "1 passed, 0 failed")
sys.exit(1 if failures else 0)

#!/usr/bin/env python3
"""The mutation check's timeout: a test run that hangs is killed with every
process it started, a browser in a session of its own among them, so that
no hung mutant leaves one running.
    mutation_timeout_test.py REPO_ROOT
"""
import importlib.util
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


# A test run that starts a browser-like process in a session of its own,
# says its number, and hangs.
hung = subprocess.Popen(
    [sys.executable, "-c", "import subprocess, sys, time\n"
     "own = subprocess.Popen(['sleep', '300'], start_new_session=True)\n"
     "print(own.pid, flush=True)\n"
     "time.sleep(300)\n"],
    stdout=subprocess.PIPE, text=True, start_new_session=True)
detached = int(hung.stdout.readline())
status = run_mutants.waited(hung, 1)
deadline = time.time() + 10
while running(detached) and time.time() < deadline:
    time.sleep(0.05)
failures = []
if status is not None:
    failures.append(f"a hung run came back with status {status}, not as timed out")
if running(detached):
    failures.append("the process it started in a session of its own is still running")
    os.kill(detached, 9)
print("\n".join(failures) or "a hung run and its detached process: both killed")
print("0 passed, 1 failed" if failures else "1 passed, 0 failed")
sys.exit(1 if failures else 0)

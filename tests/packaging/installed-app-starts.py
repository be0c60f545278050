#!/usr/bin/env python3
"""The installed app, started as a launcher starts it (bin/ostrane of an installed tree, with a
home folder of its own): it shows its first window and then its sign-in screen, which it can only
reach with the rest of itself loaded from the tree; it quits cleanly on Ctrl+Q. A trace of every
call it makes with a file name shows that it looked nothing up in the build folder or the checkout
the tree was installed from, and wrote no file outside the tree and that home folder.

    installed-app-starts.py <prefix> <build folder> <source folder>

Needs an X display and a session bus with a Secret Service, as the other tests have them."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

# The calls that create, change or remove a name in the file system. open and openat count only
# when they may write: their flags are checked below.
WRITES = {"creat", "open", "openat", "mkdir", "mkdirat", "rename", "renameat", "renameat2", "unlink",
          "unlinkat", "rmdir", "symlink", "symlinkat", "link", "linkat", "truncate", "mknod", "mknodat",
          "chmod", "fchmodat", "chown", "lchown", "fchownat", "utime", "utimes", "utimensat"}
WRITE_FLAGS = re.compile(r"O_WRONLY|O_RDWR|O_CREAT|O_TRUNC")
# name(arguments) = result, a line of one process's trace; among the arguments, each path with the
# folder it is relative to (a descriptor, or the working folder, as -y shows them).
CALL = re.compile(r'^(?P<name>\w+)\((?P<arguments>.*)\)\s+=\s+(?P<result>-?\d+)')
PATH = re.compile(r'(?:(?:AT_FDCWD|-?\d+)(?:<(?P<folder>[^>]*)>)?, )?"(?P<path>[^"]*)"')
# What a running program may write besides its own files: devices and its own process entries.
ALWAYS_WRITABLE = ("/dev/", "/proc/")


def wait_for(what, test, seconds, process, log):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = test()
        if value:
            return value
        if process.poll() is not None:
            sys.exit(f"FAIL: the app ended ({process.returncode}) before {what}; its log:\n{read(log)}")
        time.sleep(0.05)
    sys.exit(f"FAIL: no {what} within {seconds} s; the app's log:\n{read(log)}")


def read(path):
    with open(path, errors="replace") as text:
        return text.read()


def app_pid(tracer):
    """The traced program: the tracer's first child."""
    for task in os.listdir(f"/proc/{tracer}/task"):
        with open(f"/proc/{tracer}/task/{task}/children") as children:
            found = children.read().split()
            if found:
                return int(found[0])
    return None


def visible_window(pid):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)], capture_output=True, text=True)
    return found.stdout.split()[0] if found.returncode == 0 and found.stdout.split() else None


def under(path, roots):
    return any(path == root.rstrip("/") or path.startswith(root) for root in roots)


def traced_calls(traces, cwd):
    """Each traced call as (name, path, succeeded, may write), once for each path it names."""
    for trace in traces:
        with open(trace, errors="replace") as lines:
            for line in lines:
                call = CALL.match(line)
                if not call:
                    continue
                name, arguments = call["name"], call["arguments"]
                writes = name in WRITES and (name not in ("open", "openat") or bool(WRITE_FLAGS.search(arguments)))
                paths = list(PATH.finditer(arguments))
                if name in ("symlink", "symlinkat"):
                    paths = paths[1:]  # the first is what the link says, not where it is
                elif not name.startswith(("rename", "link")):
                    paths = paths[:1]  # the others are what the call read or passes on
                for found in paths:
                    path = os.path.normpath(os.path.join(found["folder"] or cwd, found["path"]))
                    yield name, path, int(call["result"]) >= 0, writes


def main():
    prefix = os.path.realpath(sys.argv[1])
    origins = [os.path.realpath(folder) + "/" for folder in sys.argv[2:4]]
    home = tempfile.mkdtemp(prefix="ostrane-installed-")
    try:
        env = {key: value for key, value in os.environ.items() if not key.startswith(("XDG_", "QT_QPA"))}
        env.update(HOME=home, TMPDIR=f"{home}/tmp", XDG_CONFIG_HOME=f"{home}/.config",
                   XDG_DATA_HOME=f"{home}/.local/share", XDG_CACHE_HOME=f"{home}/.cache",
                   XDG_STATE_HOME=f"{home}/.local/state", XDG_RUNTIME_DIR=f"{home}/runtime",
                   QT_LOGGING_RULES="ostrane.app.root.info=true")
        # The leak checker stops the process's threads through ptrace, which the trace holds: the
        # other tests check for leaks.
        env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
        os.makedirs(f"{home}/tmp")
        os.makedirs(f"{home}/runtime", mode=0o700)
        # A trace file for each process and thread (-ff), so no call is split across lines.
        traces, log = f"{home}/traces", f"{home}/app.log"
        os.makedirs(traces)
        with open(log, "w") as output:
            tracer = subprocess.Popen(["strace", "-ff", "-qq", "-y", "-s", "4096", "-e", "trace=%file", "-o", f"{traces}/call",
                                       f"{prefix}/bin/ostrane"], env=env, cwd=home, stdout=output,
                                      stderr=subprocess.STDOUT)
        try:
            pid = wait_for("program under the trace", lambda: app_pid(tracer.pid), 30, tracer, log)
            window = wait_for("visible window", lambda: visible_window(pid), 60, tracer, log)
            wait_for("sign-in screen", lambda: "showing signInScreen" in read(log), 60, tracer, log)
            subprocess.run(["xdotool", "key", "--window", window, "ctrl+q"], check=True)
            status = tracer.wait(timeout=30)
        finally:
            if tracer.poll() is None:
                tracer.kill()
                tracer.wait()
        if status != 0:
            print(read(log))
            sys.exit(f"FAIL: the installed app quit with status {status}")
        files = [os.path.join(traces, name) for name in os.listdir(traces)]
        calls = list(traced_calls(files, home))
        # The tree itself lies inside the build folder here: only what is outside it counts, less
        # the folders that lead to it (resolving the program's own path walks them) and the files
        # the test's environment names (the sanitizers' suppressions).
        named = {word for value in env.values() for word in re.split(r"[:=,;]", value) if word.startswith("/")}
        leads = {prefix[:i] for i, c in enumerate(prefix) if c == "/"}
        looked = {f"{name} {path}" for name, path, _, _ in calls
                  if under(path, origins) and not under(path, [prefix + "/"]) and path not in leads | named}
        if looked:
            sys.exit("FAIL: the installed app looked into the build or the checkout:\n  " + "\n  ".join(sorted(looked)))
        allowed = [prefix + "/", home + "/", *ALWAYS_WRITABLE]
        outside = {f"{name} {path}" for name, path, done, writes in calls if done and writes and not under(path, allowed)}
        if outside:
            sys.exit("FAIL: the installed app wrote outside its tree and home folder:\n  " + "\n  ".join(sorted(outside)))
        print(f"the installed app showed its sign-in screen and quit cleanly; {len(calls)} file names in "
              f"{len(files)} threads' calls, none in the build or the checkout")
    finally:
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    main()

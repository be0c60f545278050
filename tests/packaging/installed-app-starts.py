#!/usr/bin/env python3
"""The installed app, started as a launcher starts it (bin/ostrane of an installed tree, with a
home folder of its own): it shows its first window and then its sign-in screen, which it can only
reach with the rest of itself loaded from the tree; it quits cleanly on Ctrl+Q; and it writes no
file outside the tree and that home folder, which a trace of its file system calls shows.

    installed-app-starts.py <prefix>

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
WRITES = ("creat,open,openat,mkdir,mkdirat,rename,renameat,renameat2,unlink,unlinkat,rmdir,"
          "symlink,symlinkat,link,linkat,truncate,mknod,mknodat,chmod,fchmodat,chown,lchown,fchownat,"
          "utime,utimes,utimensat")
WRITE_FLAGS = re.compile(r"O_WRONLY|O_RDWR|O_CREAT|O_TRUNC")
# name(arguments) = result, a line of one process's trace; among the arguments, each path with the
# folder it is relative to (a descriptor, or the working folder, as -y shows them).
CALL = re.compile(r'^(?P<name>\w+)\((?P<arguments>.*)\)\s+=\s+(?P<result>-?\d+)')
PATH = re.compile(r'(?:(?:AT_FDCWD|-?\d+)(?:<(?P<folder>[^>]*)>)?, )?"(?P<path>[^"]*)"')
# What a running program may write besides its own files: devices and its own process entries.
ALWAYS_WRITABLE = ("/dev/", "/proc/")


def wait_for(what, test, seconds, process):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = test()
        if value:
            return value
        if process.poll() is not None:
            sys.exit(f"FAIL: the app ended ({process.returncode}) before {what}")
        time.sleep(0.05)
    sys.exit(f"FAIL: no {what} within {seconds} s")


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


def written_outside(traces, cwd, allowed):
    """The paths outside `allowed` that the traced calls created, changed or removed."""
    outside = []
    for trace in traces:
        with open(trace, errors="replace") as lines:
            for line in lines:
                call = CALL.match(line)
                if not call or int(call["result"]) < 0:
                    continue
                name, arguments = call["name"], call["arguments"]
                if name in ("open", "openat") and not WRITE_FLAGS.search(arguments):
                    continue
                paths = list(PATH.finditer(arguments))
                if name in ("symlink", "symlinkat"):
                    paths = paths[1:]  # the first is what the link says, not where it is
                for found in paths:
                    path = os.path.normpath(os.path.join(found["folder"] or cwd, found["path"]))
                    if not any(path == root.rstrip("/") or path.startswith(root) for root in allowed):
                        outside.append(f"{name} {path}")
    return outside


def main():
    prefix = os.path.realpath(sys.argv[1])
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
            tracer = subprocess.Popen(["strace", "-ff", "-qq", "-y", "-e", f"trace={WRITES}", "-o", f"{traces}/call",
                                       f"{prefix}/bin/ostrane"], env=env, cwd=home, stdout=output,
                                      stderr=subprocess.STDOUT)
        try:
            pid = wait_for("program under the trace", lambda: app_pid(tracer.pid), 30, tracer)
            window = wait_for("visible window", lambda: visible_window(pid), 60, tracer)
            wait_for("sign-in screen", lambda: "showing signInScreen" in open(log, errors="replace").read(), 60, tracer)
            subprocess.run(["xdotool", "key", "--window", window, "ctrl+q"], check=True)
            status = tracer.wait(timeout=30)
        finally:
            if tracer.poll() is None:
                tracer.kill()
                tracer.wait()
        if status != 0:
            print(open(log, errors="replace").read())
            sys.exit(f"FAIL: the installed app quit with status {status}")
        files = [os.path.join(traces, name) for name in os.listdir(traces)]
        outside = written_outside(files, home, [prefix + "/", home + "/", *ALWAYS_WRITABLE])
        if outside:
            sys.exit("FAIL: the installed app wrote outside its tree and home folder:\n  " + "\n  ".join(sorted(set(outside))))
        writes = sum(1 for name in files for line in open(name, errors="replace") if CALL.match(line))
        print(f"the installed app showed its sign-in screen and quit cleanly; {writes} traced calls in {len(files)} threads")
    finally:
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Starts and stops a coturn relay on 127.0.0.1 for the link tests.

turn_fixture.py start DIR [LIFETIME_S]   picks a free port, writes DIR/turn.conf,
                                          starts turnserver, waits for an answered
                                          Binding and writes the port to DIR/port.
turn_fixture.py start DIR --auth-secret  the same with time-limited credentials: a
                                          random secret in DIR/secret and
                                          use-auth-secret in place of named users.
turn_fixture.py start DIR --owner PID     the relay ends with process PID (by
                                          default the one that ran this script).
turn_fixture.py stop DIR                  stops it by the pid in DIR/turnserver.pid.

The relay outlives this script (a test fixture starts it, a later one stops
it), so a keeper process of its own holds it: the keeper ends it when the
owner is gone, which covers a test runner killed mid-run or a driver killed
at its time-out, and the relay ends with the keeper (PR_SET_PDEATHSIG).
"""
import os
import select
import shutil
import signal
import socket
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import tied  # noqa: E402


def free_udp_port():
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def binding_answered(port):
    request = struct.pack(">HHI", 1, 0, 0x2112A442) + os.urandom(12)
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        s.settimeout(0.2)
        try:
            s.sendto(request, ("127.0.0.1", port))
            data, _ = s.recvfrom(2048)
        except OSError:
            return False
    return len(data) >= 20 and data[0:2] == b"\x01\x01" and data[8:20] == request[8:20]


def read_pid(folder):
    try:
        with open(os.path.join(folder, "turnserver.pid")) as f:
            return int(f.read().strip())
    except (OSError, ValueError):
        return 0


def alive(pid):
    try:
        os.kill(pid, 0)
    except OSError:
        return False
    # A zombie of ours counts as gone.
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().split(") ")[1][0] != "Z"
    except OSError:
        return False


def ours(pid, folder):
    """True while `pid` is still a process of this folder: a pid file left
    by an earlier run may name a process that has since taken the number."""
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            words = f.read()
    except OSError:
        return False
    named = os.fsencode(folder)
    return named + b"/" in words or named + b"\0" in words


def end(pid, folder):
    # The process can end between a look at it and a signal to it: a signal
    # that finds nobody has done its work.
    try:
        if pid > 0 and alive(pid) and ours(pid, folder):
            os.kill(pid, signal.SIGTERM)
            deadline = time.time() + 5
            while time.time() < deadline and alive(pid):
                time.sleep(0.05)
            if alive(pid):
                os.kill(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass


def stop(folder):
    end(read_pid(folder), folder)
    try:
        with open(os.path.join(folder, "keeper.pid")) as f:
            end(int(f.read().strip()), folder)
    except (OSError, ValueError):
        pass
    for name in ("port", "turnserver.pid", "keeper.pid", "secret"):
        try:
            os.remove(os.path.join(folder, name))
        except OSError:
            pass
    return 0


def keep(folder, conf, owner, tell):
    """The keeper (a child of this script that outlives it): starts the
    relay, writes its pid to the pipe `tell`, and waits for the relay or
    the owner to end; when the owner goes first it stops the relay."""
    os.setsid()  # out of the runner's process group and off its output pipes
    null = os.open(os.devnull, os.O_RDWR)
    for fd in (0, 1, 2):
        os.dup2(null, fd)
    try:
        watched = os.pidfd_open(owner)
    except OSError:
        return
    # stop ends a keeper that is left, by this file.
    with open(os.path.join(folder, "keeper.pid"), "w") as f:
        f.write(f"{os.getpid()}\n")
    with open(os.path.join(folder, "turnserver.out"), "w") as log:
        process = tied.popen([shutil.which("turnserver") or "turnserver", "-c", conf],
                             stdout=log, stderr=subprocess.STDOUT)
    os.write(tell, f"{process.pid}\n".encode())
    os.close(tell)
    relay = os.pidfd_open(process.pid)
    select.select([watched, relay], [], [])
    tied.stop(process)


def start(folder, lifetime, auth_secret=False, owner=0):
    stop(folder)  # a leftover of an interrupted run
    os.makedirs(folder, exist_ok=True)
    port = free_udp_port()
    # Relay ports of its own, spread by the listening port so that two
    # instances (and two checkouts) rarely meet.
    low = 20000 + (port * 7 % 400) * 100
    lines = [
        "listening-ip=127.0.0.1",
        "relay-ip=127.0.0.1",
        f"listening-port={port}",
        f"min-port={low}",
        f"max-port={low + 99}",
        "realm=quorvane.test",
        "allow-loopback-peers",
        "fingerprint",
        "no-tls",
        "no-dtls",
        "no-tcp",
        "no-tcp-relay",
        "no-cli",
        "no-multicast-peers",
        "no-software-attribute",
        f"userdb={folder}/turndb",
        f"pidfile={folder}/turnserver.pid",
        f"log-file={folder}/turn.log",
        "simple-log",
    ]
    if auth_secret:
        secret = os.urandom(16).hex()
        with open(os.path.join(folder, "secret"), "w") as f:
            f.write(secret + "\n")
        lines += ["use-auth-secret", f"static-auth-secret={secret}"]
    else:
        lines += ["lt-cred-mech", "user=alice:secret1", "user=bob:secret2"]
    if lifetime:
        lines.append(f"max-allocate-lifetime={lifetime}")
    conf = os.path.join(folder, "turn.conf")
    with open(conf, "w") as f:
        f.write("\n".join(lines) + "\n")
    owner = owner or os.getppid()
    r, w = os.pipe()
    keeper = os.fork()
    if keeper == 0:
        os.close(r)
        try:
            keep(folder, conf, owner, w)
        finally:
            os._exit(0)
    os.close(w)
    with os.fdopen(r) as told:
        line = told.readline()
    pid = int(line) if line.strip() else 0
    if pid <= 0:
        print("turnserver did not start; see", folder, file=sys.stderr)
        return 1
    deadline = time.time() + 10
    while time.time() < deadline:
        if not alive(pid):
            print("turnserver ended at start; see", folder, file=sys.stderr)
            stop(folder)
            return 1
        if binding_answered(port):
            if read_pid(folder) == 0:  # the pid file may come a moment later
                with open(os.path.join(folder, "turnserver.pid"), "w") as f:
                    f.write(str(pid))
            with open(os.path.join(folder, "port"), "w") as f:
                f.write(str(port))
            return 0
        time.sleep(0.05)
    print("turnserver did not answer a Binding in 10 s", file=sys.stderr)
    stop(folder)
    return 1


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    folder = os.path.abspath(sys.argv[2])
    if sys.argv[1] == "start":
        rest = sys.argv[3:]
        owner = 0
        if "--owner" in rest:
            at = rest.index("--owner")
            owner = int(rest[at + 1])
            del rest[at:at + 2]
        auth = "--auth-secret" in rest
        numbers = [a for a in rest if a != "--auth-secret"]
        return start(folder, int(numbers[0]) if numbers else 0, auth, owner)
    if sys.argv[1] == "stop":
        return stop(folder)
    return 2


if __name__ == "__main__":
    sys.exit(main())

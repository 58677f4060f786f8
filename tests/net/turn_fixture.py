#!/usr/bin/env python3
"""Starts and stops a coturn relay on 127.0.0.1 for the link tests.

turn_fixture.py start DIR [LIFETIME_S]   picks a free port, writes DIR/turn.conf,
                                          starts turnserver, waits for an answered
                                          Binding and writes the port to DIR/port.
turn_fixture.py start DIR --auth-secret  the same with time-limited credentials: a
                                          random secret in DIR/secret and
                                          use-auth-secret in place of named users.
turn_fixture.py stop DIR                  stops it by the pid in DIR/turnserver.pid.
"""
import os
import shutil
import signal
import socket
import struct
import subprocess
import sys
import time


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


def stop(folder):
    pid = read_pid(folder)
    if pid > 0 and alive(pid):
        os.kill(pid, signal.SIGTERM)
        deadline = time.time() + 5
        while time.time() < deadline and alive(pid):
            time.sleep(0.05)
        if alive(pid):
            os.kill(pid, signal.SIGKILL)
    for name in ("port", "turnserver.pid", "secret"):
        try:
            os.remove(os.path.join(folder, name))
        except OSError:
            pass
    return 0


def start(folder, lifetime, auth_secret=False):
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
    log = open(os.path.join(folder, "turnserver.out"), "w")
    process = subprocess.Popen([shutil.which("turnserver") or "turnserver", "-c", conf],
                               stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                               start_new_session=True)
    deadline = time.time() + 10
    while time.time() < deadline:
        if process.poll() is not None:
            print("turnserver ended at start; see", folder, file=sys.stderr)
            return 1
        if binding_answered(port):
            if read_pid(folder) == 0:  # the pid file may come a moment later
                with open(os.path.join(folder, "turnserver.pid"), "w") as f:
                    f.write(str(process.pid))
            with open(os.path.join(folder, "port"), "w") as f:
                f.write(str(port))
            return 0
        time.sleep(0.05)
    print("turnserver did not answer a Binding in 10 s", file=sys.stderr)
    process.kill()
    return 1


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    folder = os.path.abspath(sys.argv[2])
    if sys.argv[1] == "start":
        rest = sys.argv[3:]
        auth = "--auth-secret" in rest
        numbers = [a for a in rest if a != "--auth-secret"]
        return start(folder, int(numbers[0]) if numbers else 0, auth)
    if sys.argv[1] == "stop":
        return stop(folder)
    return 2


if __name__ == "__main__":
    sys.exit(main())

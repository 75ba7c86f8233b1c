"""Buses of the session for the tests: Debian's accessibility bus, switched on as a screen reader
switches it, and faulty peers in the place of a bus or a display: one that takes every connection
and never says a word, and one that authenticates its clients and then never answers."""

import os
import signal
import socket
import subprocess
import threading
import time

from .waits import wait_until


class AccessibilityBus:
    """Debian's accessibility bus launcher on SESSION's bus, switched on as a screen reader switches
    it; freeze() stops the bus daemon that it launched, thaw() lets it go on."""

    def __init__(self, session):
        self.session = session
        self.launcher = session.start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], "at-spi-bus")
        self.address = wait_until(self.ask_address, 15, "the accessibility bus did not start")
        for property in ("IsEnabled", "ScreenReaderEnabled"):
            # at-spi2-core 2.62 has no ScreenReaderEnabled to set, and the call fails; IsEnabled is
            # enough there.
            subprocess.run(["gdbus", "call", "--session", "--dest", "org.a11y.Bus", "--object-path", "/org/a11y/bus",
                            "--method", "org.freedesktop.DBus.Properties.Set", "org.a11y.Status", property, "<true>"],
                           env=session.env, capture_output=True)
        self.daemon = wait_until(self.bus_daemon, 5, "the accessibility bus launcher started no bus")

    def bus_daemon(self):
        """The process id of the bus daemon, the child of the launcher that owns org.a11y.Bus, or
        None. That launcher is the one started here, unless the test's first question reached the
        session bus before it had taken the name: the session bus then started one of its own
        (D-Bus activation), whose bus is the one that answers."""
        owner = subprocess.run(["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                                "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.GetConnectionUnixProcessID",
                                "org.a11y.Bus"], env=self.session.env, capture_output=True, text=True)
        if owner.returncode != 0:
            return None
        launcher = int(owner.stdout.strip().strip("(),").split()[-1])
        for entry in os.listdir("/proc"):
            if entry.isdigit():
                try:
                    with open(f"/proc/{entry}/stat") as stat:
                        # The fields after the command's name, which is in parentheses.
                        fields = stat.read().rsplit(")", 1)[1].split()
                except OSError:
                    continue
                if int(fields[1]) == launcher:
                    return int(entry)
        return None

    def ask_address(self):
        answer = subprocess.run(["gdbus", "call", "--session", "--dest", "org.a11y.Bus", "--object-path",
                                 "/org/a11y/bus", "--method", "org.a11y.Bus.GetAddress"],
                                env=self.session.env, capture_output=True, text=True)
        return answer.stdout.strip().strip("(),'") if answer.returncode == 0 else None

    def freeze(self):
        os.kill(self.daemon, signal.SIGSTOP)

    def thaw(self):
        os.kill(self.daemon, signal.SIGCONT)


class Peer:
    """A unix socket at PATH that takes every connection and answers each with ANSWER (a function
    of the client's socket, run on a thread of its own), by default with nothing, for ever. What
    it writes to a client that has gone is lost, never a signal to the test."""

    def __init__(self, path, answer=None):
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.listener.bind(path)
        self.listener.listen(64)
        self.path, self.held, self.answer = path, [], answer
        threading.Thread(target=self.serve, daemon=True).start()

    @property
    def address(self):
        return "unix:path=" + self.path

    def serve(self):
        while True:
            try:
                client = self.listener.accept()[0]
            except OSError:
                return
            self.held.append(client)
            if self.answer:
                threading.Thread(target=self.answer_quietly, args=(client,), daemon=True).start()

    def answer_quietly(self, client):
        try:
            self.answer(client)
        except OSError:  # the client has gone
            pass

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()

    def close(self):
        self.listener.close()
        for client in self.held:
            client.close()
        if os.path.exists(self.path):
            os.unlink(self.path)


def authenticates_then_stalls(client):
    """A bus that takes the client's authentication and then never answers."""
    client.recv(256)
    client.send(b"OK 0123456789abcdef0123456789abcdef\r\n", socket.MSG_NOSIGNAL)


def method_return(reply_serial, body):
    """A D-Bus method return of serial 1 answering the call REPLY_SERIAL with the string BODY, as a
    bus answers a Hello with the client's unique name; little-endian."""
    def u32(value):
        return value.to_bytes(4, "little")

    fields = bytes([5, 1, ord("u"), 0]) + u32(reply_serial) + bytes([8, 1, ord("g"), 0, 1, ord("s"), 0, 0])
    text = body.encode()
    return b"l\x02\x00\x01" + u32(4 + len(text) + 1) + u32(1) + u32(len(fields) - 1) + fields + u32(len(text)) + text + b"\0"


def authenticated(client):
    """Takes the client's authentication as a bus does, its file descriptors refused."""
    if b"AUTH" not in client.recv(512):
        return False
    client.send(b"OK 0123456789abcdef0123456789abcdef\r\n", socket.MSG_NOSIGNAL)
    return True


def sends_garbage(client):
    client.send(b"\x7f" * 4096 + b"\r\nOK\r\n", socket.MSG_NOSIGNAL)


def answers_another_call(client):
    """Answers a call that was never made in the place of the Hello."""
    if authenticated(client):
        client.send(method_return(7, ":1.42"), socket.MSG_NOSIGNAL)


def answers_half(client):
    if authenticated(client):
        client.send(method_return(1, ":1.42")[:20], socket.MSG_NOSIGNAL)


def dribbles(client, pause=0.9):
    """A byte at a time, PAUSE seconds apart, for ever."""
    while True:
        client.send(b"O", socket.MSG_NOSIGNAL)
        time.sleep(pause)


def never_reads(client):
    """Says it has authenticated the program and then reads nothing more, for ever."""
    client.send(b"OK 0123456789abcdef0123456789abcdef\r\n", socket.MSG_NOSIGNAL)


class AccessibilityService:
    """A service of the name org.a11y.Bus on SESSION's bus, as Debian's launcher has it, that says
    that accessibility is switched on and hands out ADDRESS as the accessibility bus."""

    def __init__(self, session, address):
        ready = os.path.join(session.folder, "a11y-service-ready")
        self.process = session.start(["/usr/bin/python3", os.path.join(os.path.dirname(__file__), "a11y_service.py"),
                                      address, ready], "a11y-service")
        wait_until(lambda: os.path.exists(ready), 15, "the accessibility service did not start")

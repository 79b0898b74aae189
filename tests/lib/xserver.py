"""A private X server (Xvfb) and the processes started on it, each in a session of its own."""

import os
import signal
import subprocess
import time

from xclient import HarnessError, XConnection


def stop(proc, grace=2.0):
    """Ends a process started in its own session: TERM to its group, then KILL."""
    if proc is None or proc.poll() is not None:
        return
    for sig in (signal.SIGTERM, signal.SIGKILL):
        try:
            os.killpg(proc.pid, sig)
        except ProcessLookupError:
            return
        try:
            proc.wait(grace)
            return
        except subprocess.TimeoutExpired:
            continue
    proc.wait()


class Xvfb:
    """A private X server on a display number it picks itself (no race with other servers)."""

    def __init__(self, screen="1024x768x24"):
        self.screen = screen
        self.proc = None
        self.display = None
        self._conn = None

    def __enter__(self):
        rd, wr = os.pipe()
        try:
            self.proc = subprocess.Popen(
                [
                    "Xvfb",
                    "-displayfd",
                    str(wr),
                    "-screen",
                    "0",
                    self.screen,
                    "-nolisten",
                    "tcp",
                    "-noreset",
                ],
                pass_fds=(wr,),
                stdin=subprocess.DEVNULL,
                stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL,
                start_new_session=True,
            )
            os.close(wr)
            wr = None
            number = b""
            deadline = time.monotonic() + 15
            while not number.endswith(b"\n"):
                if time.monotonic() > deadline or self.proc.poll() is not None:
                    raise HarnessError("Xvfb did not start")
                chunk = os.read(rd, 16)
                if not chunk:
                    raise HarnessError("Xvfb closed its display pipe without a number")
                number += chunk
            self.display = ":" + number.decode().strip()
            # A key held until the game answers may be held longer than the server waits before
            # it repeats a key, and a repeat is a release and a new press to the game.
            self.conn.no_key_repeat()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        finally:
            os.close(rd)
            if wr is not None:
                os.close(wr)
        return self

    def __exit__(self, *exc):
        if self._conn:
            self._conn.close()
            self._conn = None
        stop(self.proc)
        self.proc = None
        return False

    def kill(self, sig):
        """Takes the server away under its clients, as a crash would. The harness's own
        connection goes first: Xlib ends a process whose server vanishes under it."""
        if self._conn:
            self._conn.close()
            self._conn = None
        self.proc.send_signal(sig)

    @property
    def conn(self):
        """The harness's XConnection to this display, opened at first use."""
        if self._conn is None:
            self._conn = XConnection(self.display)
        return self._conn

    def env(self, extra=None):
        e = dict(os.environ)
        e["DISPLAY"] = self.display
        e.pop("WAYLAND_DISPLAY", None)
        e.update(extra or {})
        return e

    def run(self, *args, check=True, timeout=10):
        """Runs an X client (xdotool...) on this display; returns its stdout bytes."""
        r = subprocess.run(
            args, env=self.env(), stdin=subprocess.DEVNULL, capture_output=True, timeout=timeout
        )
        if check and r.returncode != 0:
            raise HarnessError(
                "%s failed (%d): %s"
                % (" ".join(args), r.returncode, r.stderr.decode(errors="replace").strip())
            )
        return r.stdout

    def visible(self, name):
        """The ids of the shown windows whose whole name is `name`."""
        return self.run(
            "xdotool", "search", "--onlyvisible", "--name", "^%s$" % name, check=False
        ).split()

"""The Windows release under Wine: a private Xvfb with a window manager and a private Wine
prefix, all inside one temporary folder (its path has a space), all stopped on leaving.

    with wine.Wine() as w:
        folder = w.unzip(release_zip())
        g = harness.Game(w.launcher(folder), folder, w.xvfb, w.env())
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "window"))
import harness  # noqa: E402

EXE = "fila-banheiro.exe"
FOLDER = "fila-banheiro"
PREFIX_READY = 300  # seconds; a new prefix takes 30-60 s on a busy machine
MINGW_CC = "x86_64-w64-mingw32-gcc"  # for the tests' own small .exe files
# Debian 12 and 13 name it wine64; later releases have only wine.
WINE = ("wine64", "/usr/lib/wine/wine64", "wine")
NO_WINE = "no Wine on this machine"  # CMake reports a test that prints this as skipped


def release_zip():
    path = os.environ.get("WINDOWS_ZIP")
    if not path or not os.path.isfile(path):
        raise harness.HarnessError("WINDOWS_ZIP (%s) must name the release: run "
                                   "./scripts/windows.sh" % path)
    return path


def _program(*names):
    for n in names:
        found = shutil.which(n) or (os.path.isfile(n) and os.access(n, os.X_OK) and n)
        if found:
            return found
    raise harness.HarnessError("none of %s is installed (scripts/install-deps.sh windows)"
                               % ", ".join(names))


class Wine:
    def __init__(self):
        try:
            self.wine = _program(*WINE)
        except harness.HarnessError:
            # A release without Wine still builds the zip; its tests say they did not run.
            print("SKIPPED: %s (none of %s): the Windows zip is built but not played"
                  % (NO_WINE, ", ".join(WINE)))
            raise unittest.SkipTest(NO_WINE) from None
        self.wineserver = _program("wineserver", "/usr/lib/wine/wineserver64",
                                   "/usr/lib/wine/wineserver")
        self.root = self.xvfb = self.wm = None
        self.left_behind = []

    def __enter__(self):
        try:
            self.root = tempfile.mkdtemp(prefix="fila windows-")
            self.prefix = os.path.join(self.root, "prefix")
            self.xvfb = harness.Xvfb().__enter__()
            self.wm = subprocess.Popen(["openbox"], env=self.xvfb.env(), start_new_session=True,
                                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
            self._wait_for_window_manager()
            boot = subprocess.run([self.wine, "wineboot", "--init"], env=self.env(),
                                  stdin=subprocess.DEVNULL, capture_output=True,
                                  timeout=PREFIX_READY)
            if boot.returncode != 0:
                raise harness.HarnessError("wineboot failed (%d): %s" % (
                    boot.returncode, boot.stderr.decode(errors="replace")[-2000:]))
            # Everything wineboot started settles before the first game.
            subprocess.run([self.wineserver, "--wait"], env=self.env(), timeout=PREFIX_READY,
                           stdin=subprocess.DEVNULL, capture_output=True)
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def _wait_for_window_manager(self, timeout=15):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            out = self.xvfb.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check=False)
            if b"window id" in out:
                return
            if self.wm.poll() is not None:
                raise harness.HarnessError("openbox exited (%d)" % self.wm.returncode)
            time.sleep(0.05)
        raise harness.HarnessError("openbox did not start within %gs" % timeout)

    def env(self, extra=None):
        e = {"WINEPREFIX": self.prefix, "WINEARCH": "win64", "WINEDEBUG": "-all",
             # No prompts to install the .NET and HTML engines into the new prefix.
             "WINEDLLOVERRIDES": "mscoree,mshtml=", "HOME": self.root}
        e.update(extra or {})
        return self.xvfb.env(e)

    def unzip(self, zip_path, where="game"):
        """The release unpacked into a new folder; returns the game's folder in it."""
        dest = os.path.join(self.root, where)
        with zipfile.ZipFile(zip_path) as z:
            z.extractall(dest)
        return os.path.join(dest, FOLDER)

    def launcher(self, folder, before=None):
        """A program that starts the game's .exe under this Wine, from its folder: what
        harness.Game runs. It replaces itself with Wine, so its status is the game's. `before`:
        a Windows program that starts the game itself (given the .exe's name) and returns
        its status."""
        path = os.path.join(os.path.dirname(folder), "start.sh")
        game = '"%s" %s' % (before, EXE) if before else "./" + EXE
        with open(path, "w") as f:
            f.write('#!/bin/sh\ncd "$(dirname "$0")/%s" && exec "%s" %s\n'
                    % (FOLDER, self.wine, game))
        os.chmod(path, 0o755)
        return path

    def processes(self):
        """Every process running in this prefix (Wine passes WINEPREFIX down to all)."""
        mark = ("WINEPREFIX=%s" % self.prefix).encode()
        found = []
        for pid in os.listdir("/proc"):
            if not pid.isdigit():
                continue
            try:
                with open("/proc/%s/environ" % pid, "rb") as f:
                    if mark in f.read().split(b"\0"):
                        found.append(int(pid))
            except OSError:
                continue
        return found

    def stop_all(self):
        """Ends every process of the prefix, its server last; returns those that outlived the
        server's own shutdown (and were killed)."""
        subprocess.run([self.wineserver, "--kill"], env=self.env(), timeout=30,
                       stdin=subprocess.DEVNULL, capture_output=True)
        deadline = time.monotonic() + 10
        while self.processes() and time.monotonic() < deadline:
            time.sleep(0.1)
        left = self.processes()
        for pid in left:
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        return left

    def __exit__(self, *exc):
        if self.root and os.path.isdir(self.prefix):
            self.left_behind = self.stop_all()
        if self.wm:
            if self.wm.poll() is None:
                os.killpg(self.wm.pid, signal.SIGKILL)
            self.wm.wait()
            self.wm = None
        if self.xvfb:
            self.xvfb.__exit__(None, None, None)
            self.xvfb = None
        if self.root:
            shutil.rmtree(self.root, ignore_errors=True)
            self.root = None
        return False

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
import tempfile
import time
import unittest
import zipfile

import harness

EXE = "fila-banheiro.exe"
FOLDER = "fila-banheiro"
PREFIX_READY = 300  # seconds; a new prefix takes 30-60 s on a busy machine
MINGW_CC = "x86_64-w64-mingw32-gcc"  # for the tests' own small .exe files
# Wine's name differs between releases: scripts/wine.sh finds it.
FIND_WINE = os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "wine.sh"
)
# CMake reports a test that prints this as skipped (tests/wine/CMakeLists.txt reads it here).
NO_WINE = "no Wine on this machine"


def release_zip():
    path = os.environ.get("WINDOWS_ZIP")
    if not path or not os.path.isfile(path):
        raise harness.HarnessError(
            "WINDOWS_ZIP (%s) must name the release: run " "./scripts/windows.sh" % path
        )
    return path


def _program(*names):
    for n in names:
        found = shutil.which(n) or (os.path.isfile(n) and os.access(n, os.X_OK) and n)
        if found:
            return found
    raise harness.HarnessError(
        "none of %s is installed (scripts/install-deps.sh windows)" % ", ".join(names)
    )


def processes(prefix):
    """Every process running in a prefix (Wine passes WINEPREFIX down to all)."""
    mark = ("WINEPREFIX=%s" % prefix).encode()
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


def process_of(prefix, exe=EXE):
    """The process of a prefix that runs `exe` (its first argument names it), or None."""
    for pid in processes(prefix):
        try:
            with open("/proc/%d/cmdline" % pid, "rb") as f:
                first = f.read().split(b"\0")[0].decode(errors="replace")
        except OSError:
            continue
        if first.replace("\\", "/").rsplit("/", 1)[-1] == exe:
            return pid
    return None


class Wine:
    def __init__(self, extra_env=None):
        """extra_env: added to the environment of everything in the prefix."""
        self.extra_env = extra_env or {}
        found = subprocess.run([FIND_WINE], capture_output=True, text=True)
        if found.returncode != 0:
            # A release without Wine still builds the zip; its tests say they did not run.
            print("SKIPPED: %s: the Windows zip is built but not played" % NO_WINE)
            raise unittest.SkipTest(NO_WINE)
        self.wine = found.stdout.strip()
        self.wineserver = _program(
            "wineserver", "/usr/lib/wine/wineserver64", "/usr/lib/wine/wineserver"
        )
        self.root = self.xvfb = self.wm = None
        self.left_behind = []

    def __enter__(self):
        try:
            self.root = tempfile.mkdtemp(prefix="fila windows-")
            self.prefix = os.path.join(self.root, "prefix")
            self.xvfb = harness.Xvfb().__enter__()
            self.wm = subprocess.Popen(
                ["openbox"],
                env=self.xvfb.env(),
                start_new_session=True,
                stdin=subprocess.DEVNULL,
                stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL,
            )
            self._wait_for_window_manager()
            # Made on the display the games will use: a prefix made without one leaves its
            # desktop process displayless, and the next start fails in the library's start-up.
            boot = subprocess.run(
                [self.wine, "wineboot", "--init"],
                env=self.env(),
                stdin=subprocess.DEVNULL,
                capture_output=True,
                timeout=PREFIX_READY,
            )
            if boot.returncode != 0:
                raise harness.HarnessError(
                    "wineboot failed (%d): %s"
                    % (boot.returncode, boot.stderr.decode(errors="replace")[-2000:])
                )
            # Everything wineboot started settles before the first game.
            subprocess.run(
                [self.wineserver, "--wait"],
                env=self.env(),
                timeout=PREFIX_READY,
                stdin=subprocess.DEVNULL,
                capture_output=True,
            )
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
        e = {
            "WINEPREFIX": self.prefix,
            "WINEARCH": "win64",
            "WINEDEBUG": "-all",
            # No prompts to install the .NET and HTML engines into the new prefix.
            "WINEDLLOVERRIDES": "mscoree,mshtml=",
            "HOME": self.root,
            # Folder names reach Windows programs as the UTF-8 they are, accents and all.
            "LC_ALL": "C.UTF-8",
            # No sound device unless a test brings its own: none of the machine's is reached.
            "PULSE_SERVER": "unix:%s/no-sound-server" % self.root,
        }
        e.update(self.extra_env)
        e.update(extra or {})
        return self.xvfb.env(e)

    def unzip(self, zip_path, where="game"):
        """The release unpacked into a new folder; returns the game's folder in it."""
        dest = os.path.join(self.root, where)
        with zipfile.ZipFile(zip_path) as z:
            z.extractall(dest)
        return os.path.join(dest, FOLDER)

    def launcher(self, folder, before=None, exe=EXE):
        """A program that starts the game's .exe (or another in its folder) under this Wine,
        from its folder: what harness.Game runs. It replaces itself with Wine, so its status is
        the game's. `before`: a Windows program that starts the game itself (given the .exe's
        name) and returns its status."""
        path = os.path.join(os.path.dirname(folder), "start-%s.sh" % os.path.splitext(exe)[0])
        game = '"%s" %s' % (before, exe) if before else "./" + exe
        with open(path, "w") as f:
            f.write(
                '#!/bin/sh\ncd "$(dirname "$0")/%s" && exec "%s" %s\n' % (FOLDER, self.wine, game)
            )
        os.chmod(path, 0o755)
        return path

    def processes(self):
        """Every process running in this prefix."""
        return processes(self.prefix)

    def stop_all(self):
        """Ends every process of the prefix, its server last; returns those that outlived the
        server's own shutdown (and were killed)."""
        subprocess.run(
            [self.wineserver, "--kill"],
            env=self.env(),
            timeout=30,
            stdin=subprocess.DEVNULL,
            capture_output=True,
        )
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


class SoundServer:
    """A PulseAudio server of its own with one null sink, whose output record() captures: the
    sound device a Windows player has, as Wine reaches it. Everything lives in a private
    runtime folder, removed on leaving.

        with wine.SoundServer() as s:
            game_env = s.env()
            recorder = s.record(path)   # 16-bit stereo 44.1 kHz samples into path
    """

    SINK = "fila"

    def __enter__(self):
        self.dir = tempfile.mkdtemp(prefix="fila-pulse-")
        os.chmod(self.dir, 0o700)
        self.proc = subprocess.Popen(
            [
                "pulseaudio",
                "--daemonize=no",
                "-n",
                "--exit-idle-time=-1",
                "-L",
                "module-null-sink sink_name=%s" % self.SINK,
                "-L",
                "module-native-protocol-unix",
            ],
            env=self.env(dict(os.environ)),
            stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL,
            stderr=subprocess.PIPE,
            start_new_session=True,
        )
        deadline = time.monotonic() + 20
        while (
            subprocess.run(
                ["pactl", "list", "short", "sinks"],
                env=self.env(dict(os.environ)),
                capture_output=True,
            ).returncode
            != 0
        ):
            if self.proc.poll() is not None or time.monotonic() > deadline:
                err = b"" if self.proc.poll() is None else self.proc.stderr.read()
                self.__exit__(None, None, None)
                raise harness.HarnessError(
                    "the sound server did not start: %s" % err.decode(errors="replace")[-1500:]
                )
            time.sleep(0.2)
        return self

    def env(self, base=None):
        e = dict(base or {})
        e.update(
            {
                "XDG_RUNTIME_DIR": self.dir,
                "PULSE_SERVER": "unix:%s/pulse/native" % self.dir,
                "PULSE_COOKIE": os.path.join(self.dir, "cookie"),
            }
        )
        return e

    def record(self, path):
        """Starts recording the sink's output into `path`; returns the recorder (stop it with
        .terminate())."""
        out = open(path, "wb")
        try:
            return subprocess.Popen(
                [
                    "parec",
                    "--device=%s.monitor" % self.SINK,
                    "--raw",
                    "--format=s16le",
                    "--rate=44100",
                    "--channels=2",
                ],
                env=self.env(dict(os.environ)),
                stdin=subprocess.DEVNULL,
                stdout=out,
                stderr=subprocess.DEVNULL,
            )
        finally:
            out.close()

    def __exit__(self, *exc):
        if self.proc.poll() is None:
            os.killpg(self.proc.pid, signal.SIGTERM)
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                os.killpg(self.proc.pid, signal.SIGKILL)
                self.proc.wait()
        self.proc.stderr.close()
        shutil.rmtree(self.dir, ignore_errors=True)
        return False

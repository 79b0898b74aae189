"""The sound device the game finds, redirected to a file, and how loud what it wrote is: for the
Linux and the Windows games' sound tests."""

import os
import re
import shutil
import subprocess
import tempfile

# The default sound device, as the game finds it: samples converted to 16-bit stereo at
# 44.1 kHz and written raw to a file, then thrown away.
ALSA_TO_FILE = """
pcm.!default {
  type plug
  slave { pcm "captured" format S16_LE rate 44100 channels 2 }
}
pcm.captured {
  type file
  slave.pcm "discard"
  file "%s"
  format "raw"
}
pcm.discard { type null }
"""
# Silence is 0; -30 dBFS is 0.03; quiet music is well above that. The Windows game's music
# test holds it to the same.
AUDIBLE = 0.03


def rms(raw):
    """RMS amplitude (0..1) of the raw samples, measured by sox."""
    r = subprocess.run(
        [
            "sox",
            "-t",
            "raw",
            "-r",
            "44100",
            "-e",
            "signed",
            "-b",
            "16",
            "-c",
            "2",
            raw,
            "-n",
            "stat",
        ],
        capture_output=True,
        text=True,
        check=True,
    )
    m = re.search(r"RMS\s+amplitude:\s+([0-9.]+)", r.stderr)
    if not m:
        raise AssertionError("no RMS amplitude from sox: " + r.stderr)
    return float(m.group(1))


def sound_device(test, raw):
    """Environment for a game whose default ALSA device writes its samples to `raw`. ALSA
    splits its configuration path at spaces, so the file goes to a folder without any."""
    folder = tempfile.mkdtemp(prefix="fila-alsa-")
    test.addCleanup(shutil.rmtree, folder, True)
    conf = os.path.join(folder, "asound.conf")
    if " " in conf:
        raise AssertionError("the temporary folder %s has a space, which ALSA cannot take" % folder)
    with open(conf, "w") as f:
        f.write(ALSA_TO_FILE % raw)
    return {"ALSA_CONFIG_PATH": conf}

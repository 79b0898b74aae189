"""The music is really played, and the game plays on silently when there is no sound device."""

import os
import re
import subprocess
import tempfile
import time
import unittest

import player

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


def rms(raw):
    """RMS amplitude (0..1) of the raw samples, measured by sox."""
    r = subprocess.run(["sox", "-t", "raw", "-r", "44100", "-e", "signed", "-b", "16", "-c", "2",
                        raw, "-n", "stat"], capture_output=True, text=True, check=True)
    m = re.search(r"RMS\s+amplitude:\s+([0-9.]+)", r.stderr)
    if not m:
        raise AssertionError("no RMS amplitude from sox: " + r.stderr)
    return float(m.group(1))


class Sound(player.PlayTestCase):
    def test_music_is_audible(self):
        folder = tempfile.mkdtemp(prefix="fila-sound-")
        self.addCleanup(subprocess.run, ["rm", "-rf", folder])
        raw = os.path.join(folder, "out.raw")
        conf = os.path.join(folder, "asound.conf")
        with open(conf, "w") as f:
            f.write(ALSA_TO_FILE % raw)
        g, p = self.start_playing(env={"ALSA_CONFIG_PATH": conf})
        time.sleep(1.0)
        g.tap("Escape")
        self.assertEqual(g.wait_exit(3), 0)
        self.assertTrue(os.path.exists(raw), "the game opened no sound device")
        # A few seconds of sound at least (the discarding device may take it faster).
        self.assertGreater(os.path.getsize(raw), 3 * 44100 * 4)
        level = rms(raw)
        # Silence is 0; -30 dBFS is 0.03; quiet music is well above that.
        self.assertGreater(level, 0.03, "the music is (nearly) silent: RMS %.4f" % level)

    def test_plays_without_a_sound_device(self):
        # An empty configuration: not even a default device.
        g, p = self.start_playing(env={"ALSA_CONFIG_PATH": os.devnull})
        for _ in range(3):
            person, doors, _ = p.read_play()
            p.dispatch(person, doors)
        g.tap("Escape")
        self.assertEqual(g.wait_exit(3), 0)
        self.assertIn("Unknown PCM default", g.output()[1], "a sound device was found after all")


if __name__ == "__main__":
    unittest.main()

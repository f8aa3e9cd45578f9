"""Sound under Wine, checked in the samples that reach the output: AudioCheck.exe plays a 440 Hz tone,
a source on the listener's left, stops it, waits, then loops a short clip. Wine's ALSA driver
writes what it plays to a WAV file through ALSA's file plugin (a private ALSA configuration and a
private copy of the run's prefix with Audio=alsa: the shared prefix is left as it is). With no
playback device the same program runs to its end with one line saying that sound is off."""
import math
import struct
import unittest

from harness import (ALSA_NO_DEVICE, BUILD, CAPTURE_RATE, Display, Engine, HarnessError, PrivatePrefix,
                     alsa_capture)

AUDIO_CHECK = BUILD / "tests" / "e2e" / "AudioCheck.exe"
GAME_DIR = BUILD / "examples" / "PillarDash"
RATE = CAPTURE_RATE

NO_DEVICE_LINE = "Audio: no playback device"


def read_wav(path):
    """(left, right) as lists of ints from a 16-bit stereo WAV. The data chunk is taken to the end
    of the file: the plugin fills in its size only when the stream closes."""
    data = path.read_bytes()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise HarnessError(f"{path} is not a WAV file")
    at, fmt = 12, None
    while at + 8 <= len(data):
        tag, size = data[at:at + 4], struct.unpack_from("<I", data, at + 4)[0]
        if tag == b"fmt ":
            fmt = struct.unpack_from("<HHIIHH", data, at + 8)
        if tag == b"data":
            body = data[at + 8:]
            body = body[:len(body) // 4 * 4]
            samples = struct.unpack(f"<{len(body) // 2}h", body)
            if fmt is None or fmt[1] != 2 or fmt[2] != RATE or fmt[5] != 16:
                raise HarnessError(f"unexpected format {fmt}")
            return list(samples[0::2]), list(samples[1::2])
        at += 8 + size + (size & 1)
    raise HarnessError(f"{path} has no data chunk")


def segments(left, right, quiet=3, min_gap=0.05):
    """(start, end) of the sounding parts, parted by at least min_gap seconds of silence."""
    gap = int(min_gap * RATE)
    found, start, last_loud = [], None, None
    for i, (l, r) in enumerate(zip(left, right)):
        if abs(l) > quiet or abs(r) > quiet:
            if start is None:
                start = i
            elif i - last_loud > gap:
                found.append((start, last_loud + 1))
                start = i
            last_loud = i
    if start is not None:
        found.append((start, last_loud + 1))
    return found


def goertzel(samples, frequency):
    """Power of one frequency in the samples."""
    coefficient = 2 * math.cos(2 * math.pi * frequency / RATE)
    s1 = s2 = 0.0
    for x in samples:
        s1, s2 = x + coefficient * s1 - s2, s1
    return s1 * s1 + s2 * s2 - coefficient * s1 * s2


def rms(samples):
    return math.sqrt(sum(x * x for x in samples) / max(1, len(samples))) / 32768


def strongest(samples, expected):
    """The strongest of a few frequencies around and apart from the expected one."""
    candidates = sorted({expected, 330.0, 440.0, 500.0, expected * 0.9, expected * 1.1, expected * 2})
    return max(candidates, key=lambda f: goertzel(samples, f))


def longest_silence(samples_l, samples_r, quiet=3):
    longest = run = 0
    for l, r in zip(samples_l, samples_r):
        run = run + 1 if abs(l) <= quiet and abs(r) <= quiet else 0
        longest = max(longest, run)
    return longest


@unittest.skipUnless(AUDIO_CHECK.exists(), f"{AUDIO_CHECK} not built")
class AudioTest(unittest.TestCase):
    def test_the_samples_played_reach_the_output(self):
        # Wine inserts silence when a program is fed late under load (measured: 10 to 50 ms, in about
        # one run in three on a loaded machine): a run with a gap is tried again, up to three runs.
        # A gap made by the loop itself would be at every one of its joins, in every run.
        problems = []
        with PrivatePrefix("alsa") as prefix:
            for attempt in range(3):
                wav = prefix.dir / "out.wav"
                wav.unlink(missing_ok=True)
                code, out, err = prefix.run(AUDIO_CHECK, alsa_capture(wav))
                self.assertEqual(code, 0, err)
                self.assertIn("AudioCheck: done, sound on", out)
                self.assertNotIn(NO_DEVICE_LINE, err)
                problems = self.check_capture(wav)
                if not problems:
                    return
                print(f"attempt {attempt + 1}: {problems}")
        self.fail("; ".join(problems))

    def check_capture(self, wav):
        left, right = read_wav(wav)
        parts = segments(left, right)
        # A gap Wine inserted would part a sound in two.
        if len(parts) != 3:
            return [f"{len(parts)} sounding parts instead of 3 (frames): {parts}"]
        (t0, t1), (l0, l1), (p0, p1) = parts

        # The tone: 440 Hz, 0.6 s of samples, in the middle at half amplitude (equal power: 0.707
        # on each side, a sine's RMS 0.707 of its peak).
        tone_l, tone_r = left[t0:t1], right[t0:t1]
        self.assertAlmostEqual((t1 - t0) / RATE, 0.6, delta=0.02)
        middle = slice(len(tone_l) // 4, 3 * len(tone_l) // 4)
        self.assertEqual(strongest(tone_l[middle], 440.0), 440.0)
        self.assertAlmostEqual(rms(tone_l[middle]), 0.25, delta=0.03)
        self.assertAlmostEqual(rms(tone_r[middle]), rms(tone_l[middle]), delta=0.01)

        # The source on the left: all on the left, stopped long before its 2 s.
        side_l, side_r = left[l0:l1], right[l0:l1]
        self.assertLess((l1 - l0) / RATE, 1.0)
        self.assertEqual(strongest(side_l, 330.0), 330.0)
        self.assertGreater(rms(side_l), 0.3)
        self.assertLess(rms(side_r), 0.001)
        # Silence after the stop, until the loop.
        self.assertGreater((p0 - l1) / RATE, 0.2)
        self.assertEqual(max(map(abs, left[l1:p0] + right[l1:p0]), default=0), 0)

        # The loop: 0.1 s of 500 Hz played for about a second, so several times over, then silence.
        loop_l, loop_r = left[p0:p1], right[p0:p1]
        self.assertGreater((p1 - p0) / RATE, 0.3)
        self.assertEqual(strongest(loop_l, 500.0), 500.0)
        self.assertEqual(max(map(abs, left[p1:] + right[p1:]), default=0), 0)
        problems = []
        # Gapless: no silence longer than a millisecond inside the loop, and no step between two
        # samples larger than the sine's own (a restart would jump).
        if longest_silence(loop_l, loop_r) > RATE // 1000:
            problems.append(f"a gap of {longest_silence(loop_l, loop_r)} frames in the loop")
        if longest_silence(tone_l, tone_r) > RATE // 1000:
            problems.append("a gap in the tone")
        step = max(abs(b - a) for a, b in zip(loop_l, loop_l[1:]))
        peak = max(map(abs, loop_l))
        if step > 1.5 * peak * 2 * math.pi * 500 / RATE + 4:
            problems.append(f"a jump of {step} in the loop (peak {peak})")
        return problems

    def test_without_a_playback_device_the_program_runs_silent(self):
        # Measured: no driver at all fails at the device enumerator (0x80040154); ALSA without a
        # default device at the default endpoint (0x80070490), as does a prefix with no Audio value
        # on a machine without a sound card.
        cases = (("none", ALSA_NO_DEVICE, "no audio device enumerator, 0x80040154"),
                 ("alsa", ALSA_NO_DEVICE, "no default playback endpoint, 0x80070490"))
        for driver, alsa_config, reason in cases:
            with self.subTest(driver=driver), PrivatePrefix(driver) as prefix:
                code, out, err = prefix.run(AUDIO_CHECK, alsa_config)
                self.assertEqual(code, 0, err)
                self.assertIn("AudioCheck: done, sound off", out)
                lines = [line for line in err.splitlines() if line.startswith("Audio:")]
                self.assertEqual(lines, [f"{NO_DEVICE_LINE} ({reason}); sound is off."], err)
    def test_pillar_dash_plays_its_sounds_at_the_volume_asked(self):
        """The example game with its music and hums, at full volume and at --volume=0; each run ends
        by itself (--frames) with exit code 0, the sound stopped with the main loop."""
        levels = {}
        with Display() as display, PrivatePrefix("alsa", display.name) as prefix:
            for volume in ("100", "0"):
                wav = prefix.dir / f"game-{volume}.wav"
                env = prefix.alsa_env(alsa_capture(wav), f"asoundrc-{volume}")
                with Engine(display, BUILD, workdir=GAME_DIR, exe=GAME_DIR / "PillarDash.exe", title="Pillar Dash",
                            args=["--frames=300", f"--volume={volume}", "--log-level=info"], env=env) as game:
                    self.assertEqual(game.wait_exit(60), 0, game.stderr()[-2000:])
                    self.assertNotIn(b"Audio:", game.stderr())
                left, right = read_wav(wav)
                self.assertGreater(len(left), RATE // 2, "less than half a second reached the output")
                levels[volume] = (max(map(abs, left)), max(map(abs, right)), rms(left), rms(right))
        loud, silent = levels["100"], levels["0"]
        # The music plays in the middle; the hums come from where the hazards are.
        self.assertGreater(min(loud[2], loud[3]), 0.02, loud)
        self.assertEqual(silent[:2], (0, 0), silent)


if __name__ == "__main__":
    unittest.main()

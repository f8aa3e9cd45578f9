#!/usr/bin/env python3
"""Synthesises Pillar Dash's sounds as small 16-bit mono WAV files (standard library only):
python3 tools/make_sounds.py [folder]  (default: the sounds folder beside this one)."""
import math
import struct
import sys
import wave
from pathlib import Path

RATE = 22050


def envelope(i, n, attack=0.005, release=0.05):
    t, end = i / RATE, n / RATE
    return min(1.0, t / attack if attack else 1.0, (end - t) / release if release else 1.0)


def write(path, samples):
    with wave.open(str(path), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32000)) for s in samples))


def tone(freqs, seconds, volume, shape=math.sin):
    """Notes one after the other, each seconds / len(freqs) long, with a short envelope each."""
    out = []
    per = int(seconds * RATE / len(freqs))
    phase = 0.0
    for f in freqs:
        for i in range(per):
            phase += 2 * math.pi * f / RATE
            out.append(volume * envelope(i, per, release=0.02) * shape(phase))
    return out


def pickup():
    return tone([880, 1320], 0.16, 0.6)


def hit():
    # A falling square-ish buzz.
    n = int(0.25 * RATE)
    out, phase = [], 0.0
    for i in range(n):
        f = 220 - 120 * i / n
        phase += 2 * math.pi * f / RATE
        out.append(0.5 * envelope(i, n) * math.tanh(4 * math.sin(phase)))
    return out


def goal():
    return tone([523.25, 659.25, 783.99, 1046.5], 0.6, 0.5)


def music():
    # Two bars of a bass and an arpeggio; a whole number of cycles of every note, so the loop
    # joins without a click.
    notes = [220.0, 261.63, 329.63, 261.63, 196.0, 246.94, 293.66, 246.94]
    beat = int(0.25 * RATE)
    out = []
    for k, f in enumerate(notes):
        bass = notes[0] / 2 if k < 4 else notes[4] / 2
        for i in range(beat):
            t = (k * beat + i) / RATE
            out.append(0.18 * math.sin(2 * math.pi * bass * t) + 0.12 * envelope(i, beat, release=0.1) *
                       math.sin(2 * math.pi * f * t))
    # Fade the last and first milliseconds so the joint is smooth whatever the phases.
    fade = int(0.004 * RATE)
    for i in range(fade):
        out[i] *= i / fade
        out[-1 - i] *= i / fade
    return out


def hum():
    # Half a second of a low hum, 100 and 150 Hz: whole cycles of both, so it loops seamlessly.
    return [0.35 * math.sin(2 * math.pi * 100 * i / RATE) + 0.2 * math.sin(2 * math.pi * 150 * i / RATE)
            for i in range(RATE // 2)]


def main():
    folder = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "sounds"
    folder.mkdir(parents=True, exist_ok=True)
    for name, make in (("pickup", pickup), ("hit", hit), ("goal", goal), ("music", music), ("hum", hum)):
        write(folder / f"{name}.wav", make())


if __name__ == "__main__":
    main()

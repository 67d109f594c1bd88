#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Synthesises the game's two sound effects: laser.wav and esplosi.wav.

Standard library only, fixed random seed, so every run writes the same bytes.
Usage: python3 make_sounds.py [OUTPUT_DIR]   (default: this script's folder)
"""

import math
import os
import random
import struct
import sys
import wave

RATE = 22050
PEAK_DBFS = -3.0


def normalise(samples, peak_dbfs=PEAK_DBFS):
    """Scales to a fixed peak so both effects play equally loud."""
    top = max(abs(s) for s in samples) or 1.0
    gain = 10.0 ** (peak_dbfs / 20.0) / top
    return [s * gain for s in samples]


def fade_edges(samples, fade_in_s=0.002, fade_out_s=0.01):
    """Short ramps at both ends, so playback starts and stops without a click."""
    n_in = max(1, int(fade_in_s * RATE))
    n_out = max(1, int(fade_out_s * RATE))
    out = list(samples)
    for i in range(min(n_in, len(out))):
        out[i] *= i / n_in
    for i in range(min(n_out, len(out))):
        out[-1 - i] *= i / n_out
    return out


def write_wav(path, samples):
    frames = b"".join(
        struct.pack("<h", max(-32767, min(32767, int(round(s * 32767)))))
        for s in samples
    )
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)


def laser(duration=0.35, f_start=1800.0, f_end=200.0):
    """Exponential downward sweep with a little vibrato and fast decay."""
    n = int(duration * RATE)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        x = t / duration
        freq = f_start * (f_end / f_start) ** x
        freq *= 1.0 + 0.04 * math.sin(2.0 * math.pi * 28.0 * t)  # vibrato
        phase += 2.0 * math.pi * freq / RATE
        # A touch of 2nd and 3rd harmonic gives the buzzy "zap" edge.
        tone = (math.sin(phase)
                + 0.35 * math.sin(2.0 * phase)
                + 0.18 * math.sin(3.0 * phase))
        env = math.exp(-t / 0.11)
        out.append(tone * env)
    return normalise(fade_edges(out))


def explosion(duration=0.8, seed=1987):
    """Low-passed noise burst plus a falling low rumble, exponential decay."""
    rng = random.Random(seed)
    n = int(duration * RATE)
    out = []
    lp1 = lp2 = 0.0     # two one-pole low-pass stages on the noise
    brown = 0.0         # integrated noise for the rumble
    phase = 0.0
    for i in range(n):
        t = i / RATE
        white = rng.uniform(-1.0, 1.0)
        # The cutoff falls over time: a bright crack that turns into a thud.
        cutoff = 3500.0 * math.exp(-t / 0.18) + 250.0
        a = 1.0 - math.exp(-2.0 * math.pi * cutoff / RATE)
        lp1 += a * (white - lp1)
        lp2 += a * (lp1 - lp2)
        brown = 0.995 * brown + 0.06 * white
        freq = 70.0 * math.exp(-t / 0.5) + 35.0
        phase += 2.0 * math.pi * freq / RATE
        rumble = 0.6 * math.sin(phase) + 0.5 * brown
        attack = min(1.0, t / 0.004)
        env_noise = attack * math.exp(-t / 0.16)
        env_rumble = attack * math.exp(-t / 0.30)
        out.append(1.6 * lp2 * env_noise + 0.9 * rumble * env_rumble)
    return normalise(fade_edges(out, fade_out_s=0.03))


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(
        os.path.abspath(__file__))
    write_wav(os.path.join(out_dir, "laser.wav"), laser())
    write_wav(os.path.join(out_dir, "esplosi.wav"), explosion())


if __name__ == "__main__":
    main()

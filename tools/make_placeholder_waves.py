#!/usr/bin/env python3
"""Writes the placeholder wave files under data/Sound/TXV-Q9B-Vantor-v2/.

One file for each of the aircraft's twelve sound slots, with the file names
the aircraft loads. They are small PCM waves (8 kHz, 8 bit, mono) whose
durations are plausible for their cues, because the host's sound stand-in
ends a sound played once after the duration of its wave: the engine start
lasts 3 s, so the running-engine sounds begin 3 s after the start key. The
looped sounds hold a whole number of periods, so their loops join without a
click. The output is committed; run this again only after changing it:

    python3 tools/make_placeholder_waves.py
"""

import math
import wave
from pathlib import Path

FOLDER = Path(__file__).resolve().parent.parent / "data" / "Sound" / "TXV-Q9B-Vantor-v2"
RATE_HZ = 8000


def tone(freqs_hz, duration_s, fade_s=0.0):
    """Sum of sines; the first and last fade_s seconds fade in and out."""
    n = round(duration_s * RATE_HZ)
    fade = round(fade_s * RATE_HZ)
    out = []
    for i in range(n):
        v = sum(math.sin(2 * math.pi * f * i / RATE_HZ) for f in freqs_hz) / len(freqs_hz)
        if fade:
            v *= min(1.0, i / fade, (n - 1 - i) / fade)
        out.append(v)
    return out


def sweep(f0_hz, f1_hz, duration_s):
    """A tone gliding from f0 to f1, fading in and out (engine start and stop)."""
    n = round(duration_s * RATE_HZ)
    out, phase = [], 0.0
    for i in range(n):
        f = f0_hz + (f1_hz - f0_hz) * i / n
        phase += 2 * math.pi * f / RATE_HZ
        out.append(math.sin(phase) * min(1.0, i / (0.2 * RATE_HZ), (n - 1 - i) / (0.2 * RATE_HZ)))
    return out


def noise(duration_s, seed, smooth=0.8):
    """Low-passed pseudo-random noise with a fixed seed, fading in and out."""
    n = round(duration_s * RATE_HZ)
    state, level, out = seed, 0.0, []
    for i in range(n):
        state = (1103515245 * state + 12345) % 2**31
        level = smooth * level + (1 - smooth) * (state / 2**30 - 1.0)
        out.append(3.0 * level * min(1.0, i / (0.05 * RATE_HZ), (n - 1 - i) / (0.05 * RATE_HZ)))
    return out


def beeps(freq_hz, count, duration_s):
    """count beeps of half a period each within duration_s."""
    n = round(duration_s * RATE_HZ)
    period = n // count
    return [math.sin(2 * math.pi * freq_hz * i / RATE_HZ) if i % period < period // 2 else 0.0
            for i in range(n)]


# File name -> samples in -1 .. 1. Loops: 1 s of whole periods at 8 kHz.
WAVES = {
    "P-Q9B-Vantor-v2-Eng.wav": tone([100, 150, 250], 1.0),
    "P-Q9B-Vantor-v2-Gear.wav": noise(2.0, seed=2, smooth=0.9),
    "P-Q9B-Vantor-v2-Launch.wav": noise(1.5, seed=3, smooth=0.5),
    "EngStop.wav": sweep(250, 60, 2.0),
    "EngStart.wav": sweep(60, 250, 3.0),
    "flaps.wav": noise(1.0, seed=6, smooth=0.95),
    "brake.wav": noise(1.0, seed=7, smooth=0.9),
    "EngExt.wav": tone([80, 120, 400], 1.0),
    "EngInt.wav": tone([60, 90], 1.0),
    "After.wav": noise(1.0, seed=10, smooth=0.3),
    "Warning.wav": beeps(1000, 4, 1.0),
    "Warning2.wav": beeps(700, 2, 1.0),
}


def write(path, samples):
    with wave.open(str(path), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(1)  # 8-bit PCM is unsigned, silence at 128
        w.setframerate(RATE_HZ)
        w.writeframes(bytes(max(0, min(255, round(128 + 100 * s))) for s in samples))


def main():
    FOLDER.mkdir(parents=True, exist_ok=True)
    for name, samples in WAVES.items():
        write(FOLDER / name, samples)
        print(f"{FOLDER / name}: {len(samples) / RATE_HZ:.2f} s")


if __name__ == "__main__":
    main()

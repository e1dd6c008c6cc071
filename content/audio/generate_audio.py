#!/usr/bin/env python3
"""Makes the game's sound effects as small WAV files (22050 Hz, mono, 16-bit) next to this script. The sounds
are synthesised, so the script is their source: edit it and run it again to change them."""
import math
import os
import random
import struct
import wave

RATE = 22050
HERE = os.path.dirname(os.path.abspath(__file__))


def write(name, samples):
    with wave.open(os.path.join(HERE, name + ".wav"), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1, min(1, s)) * 30000)) for s in samples))


def envelope(i, n, attack=0.01, release=0.3):
    t = i / RATE
    total = n / RATE
    a = min(1.0, t / attack) if attack > 0 else 1.0
    r = min(1.0, (total - t) / (release * total)) if release > 0 else 1.0
    return a * max(0.0, r)


def tone(freqs, seconds, wobble=0.0, noise=0.0, seed=1, decay=0.3):
    rng = random.Random(seed)
    n = int(RATE * seconds)
    out = []
    phase = [0.0] * len(freqs)
    for i in range(n):
        t = i / RATE
        s = 0.0
        for k, f in enumerate(freqs):
            f_now = f(t) if callable(f) else f
            phase[k] += 2 * math.pi * f_now * (1 + wobble * math.sin(2 * math.pi * 6 * t)) / RATE
            s += math.sin(phase[k]) / len(freqs)
        s = s * (1 - noise) + (rng.random() * 2 - 1) * noise
        out.append(0.8 * s * envelope(i, n, release=decay))
    return out


def main():
    # Blade on body: a short noisy thud with a metallic ring.
    write("hit_0", tone([180, 1250], 0.18, noise=0.55, seed=3, decay=0.8))
    write("hit_1", tone([150, 1480], 0.2, noise=0.6, seed=4, decay=0.8))
    # Voices: a short vowel-like grunt, male and female ranges come from the pitch.
    write("voice_0", tone([lambda t: 210 - 60 * t, 420, 640], 0.22, wobble=0.02, noise=0.08, seed=5))
    write("voice_1", tone([lambda t: 190 - 40 * t, 380, 700], 0.25, wobble=0.03, noise=0.1, seed=6))
    # Death cry: a falling wail.
    write("death_0", tone([lambda t: 320 - 260 * t, 640], 0.7, wobble=0.04, noise=0.05, seed=7, decay=0.6))
    # Victory call: a rising shout.
    write("victory_0", tone([lambda t: 220 + 180 * t, lambda t: 440 + 200 * t], 0.6, wobble=0.03, noise=0.04, seed=8))
    # Upgrades: variant 0 for health, 1 for power.
    write("upgrade_0", tone([lambda t: 523 if t < 0.12 else 784], 0.35, decay=0.5))
    write("upgrade_1", tone([lambda t: 392 if t < 0.12 else 587, 1175], 0.35, decay=0.5))
    # Coins: variant 1 when a coin bursts out, either when it lands.
    write("coin_0", tone([1760, 2640], 0.12, decay=0.7))
    write("coin_1", tone([2093, 3136], 0.1, decay=0.7))


if __name__ == "__main__":
    main()

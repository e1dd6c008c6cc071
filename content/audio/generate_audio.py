#!/usr/bin/env python3
"""Makes the game's sounds next to this script: the match's original effects as small WAV files (22050 Hz,
mono, 16-bit), and at 44.1 kHz the blades' swooshes and clash and the two music loops as Ogg Vorbis (encoded by
oggenc from Debian's vorbis-tools). Every sound is synthesised, so the scripts are their source: edit them and
run this one again to change them."""
import math
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import wave
import zlib

import music
import synth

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


def write_ogg(name, samples, quality):
    """Encodes 44.1 kHz mono samples to NAME.ogg (through a temporary WAV file)."""
    if not shutil.which("oggenc"):
        sys.exit("generate_audio.py: oggenc is missing (apt-get install vorbis-tools)")
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, name + ".wav")
        with wave.open(wav, "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(synth.RATE)
            w.writeframes(b"".join(struct.pack("<h", int(max(-1, min(1, s)) * 32000)) for s in samples))
        # A fixed stream serial (oggenc draws one at random), so that the same sound encodes to the same bytes.
        serial = zlib.crc32(name.encode()) & 0x7FFFFFFF
        subprocess.run(["oggenc", "--quiet", "-q", str(quality), "--serial", str(serial), "-o",
                        os.path.join(HERE, name + ".ogg"), wav], check=True)


def swoosh(height):
    """A blade cutting the air: a band of noise that sweeps up and back, brighter for a high blow, deeper and
    longer for a low one, with the faint whistle of the edge."""
    centre, top, seconds, seed = {"high": (1800, 5200, 0.26, 11), "mid": (1200, 3600, 0.3, 12),
                                  "low": (800, 2400, 0.34, 13)}[height]
    rise = synth.noise(seconds, seed, centre=centre, q=2.2, attack=seconds * 0.55, release=seconds * 0.45,
                       sweep_to=top, curve=1.6)
    whistle = synth.sine_voice(top * 0.45, seconds, attack=seconds * 0.5, release=seconds * 0.5)
    return synth.normalise([r + 0.04 * w for r, w in zip(rise, whistle)], 0.8)


def clash():
    """Steel on steel turned aside: a bright strike and the inharmonic ring of two blades."""
    seconds = 0.7
    partials = ((1340, 1.0, 0.35), (2210, 0.7, 0.28), (3170, 0.55, 0.22), (4480, 0.4, 0.16), (6230, 0.3, 0.1))
    n = int(seconds * synth.RATE)
    out = [0.0] * n
    for f, amp, decay in partials:
        for i in range(n):
            t = i / synth.RATE
            out[i] += amp * math.sin(2 * math.pi * f * t * (1 + 0.002 * math.sin(2 * math.pi * 7 * t))) * math.exp(-t / decay)
    strike = synth.noise(0.05, 21, centre=4000, q=0.8, release=0.045)
    for i, s in enumerate(strike):
        out[i] += 2.5 * s
    attack = int(0.002 * synth.RATE)
    for i in range(attack):
        out[i] *= i / attack
    return synth.normalise(out, 0.85)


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

    # The blades: a swoosh for each attack height when a blade goes live, a clash when a dodge turns it aside.
    for height in ("high", "mid", "low"):
        write_ogg(f"swoosh_{height}", swoosh(height), 4)
    write_ogg("clash_0", clash(), 4)
    # The music loops, on the mixer's music group.
    write_ogg("music_menu", music.menu_loop(), 0)
    write_ogg("music_match", music.match_loop(), 0)


if __name__ == "__main__":
    main()

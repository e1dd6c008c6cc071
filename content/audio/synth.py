"""A small synthesiser for the game's sounds and music loops: oscillators, plucked strings, drums, filters and a
reverb, all on plain lists of float samples at 44.1 kHz. Loops are rendered circularly (a note that rings past
the loop's end goes on at its start, the reverb runs twice round), so the music loops without a seam."""
import math
import random

RATE = 44100


def midi(note):
    """Frequency of a note name ("A4", "C#3", "Bb2")."""
    names = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
    n = names[note[0]]
    i = 1
    while note[i] in "#b":
        n += 1 if note[i] == "#" else -1
        i += 1
    octave = int(note[i:])
    return 440.0 * 2 ** ((n + 12 * (octave + 1) - 69) / 12)


class Loop:
    """A circular buffer of `seconds`: everything added wraps round its end."""

    def __init__(self, seconds):
        self.n = int(round(seconds * RATE))
        self.buf = [0.0] * self.n

    def add(self, start_seconds, samples, gain=1.0):
        n, buf = self.n, self.buf
        at = int(round(start_seconds * RATE)) % n
        for i, s in enumerate(samples):
            buf[(at + i) % n] += s * gain

    def mix(self, other, gain=1.0):
        for i, s in enumerate(other.buf):
            self.buf[i] += s * gain


def envelope(n, attack, release, hold=None, curve=1.0):
    """Linear attack and a curved release over n samples; `hold` (samples) keeps the level before releasing."""
    a = max(1, int(attack * RATE))
    r = max(1, int(release * RATE))
    hold = n - r if hold is None else hold
    out = []
    for i in range(n):
        if i < a:
            v = i / a
        elif i < hold:
            v = 1.0
        else:
            v = max(0.0, 1 - (i - hold) / r) ** curve
        out.append(v)
    return out


def saw_voice(freq, seconds, detune=0.0, voices=1, cutoff=2000.0, attack=0.01, release=0.2, vibrato=0.0,
              vibrato_rate=5.0, seed=0, resonance=0.0, sweep=None):
    """Detuned sawtooths through a low-pass filter: strings, brass and bass, depending on the settings. sweep
    (seconds) opens the filter from a quarter of the cutoff over that time, for a brassy swell."""
    n = int(seconds * RATE)
    rng = random.Random(seed)
    phases = [rng.random() for _ in range(voices)]
    spreads = [1 + detune * ((k - (voices - 1) / 2) / max(1, voices - 1)) * 2 for k in range(voices)]
    env = envelope(n, attack, release)
    out = [0.0] * n
    low = band = 0.0
    for i in range(n):
        t = i / RATE
        f = freq * (1 + vibrato * math.sin(2 * math.pi * vibrato_rate * t) * min(1.0, t * 3))
        s = 0.0
        for k in range(voices):
            phases[k] += f * spreads[k] / RATE
            phases[k] -= int(phases[k])
            s += 2 * phases[k] - 1
        s /= voices
        c = cutoff if sweep is None else cutoff * (0.25 + 0.75 * min(1.0, t / sweep))
        g = min(0.99, 2 * math.sin(math.pi * min(c, RATE / 6) / RATE))
        # Chamberlin state-variable filter: low-pass output, a little resonance where asked.
        low += g * band
        high = s - low - (1.6 - resonance) * band
        band += g * high
        out[i] = low * env[i]
    return out


def sine_voice(freq, seconds, attack=0.005, release=0.3, harmonics=((1, 1.0),), pitch_drop=0.0, drop_time=0.05):
    n = int(seconds * RATE)
    env = envelope(n, attack, release)
    out = [0.0] * n
    phase = [0.0] * len(harmonics)
    for i in range(n):
        t = i / RATE
        f = freq * (1 + pitch_drop * math.exp(-t / drop_time))
        s = 0.0
        for k, (mult, amp) in enumerate(harmonics):
            phase[k] += 2 * math.pi * f * mult / RATE
            s += amp * math.sin(phase[k])
        out[i] = s * env[i]
    return out


def pluck(freq, seconds, brightness=0.5, decay=0.996, seed=0):
    """A plucked string (Karplus-Strong): a burst of noise in a delay line, smoothed every pass."""
    rng = random.Random(seed)
    period = max(2, int(RATE / freq))
    line = [rng.uniform(-1, 1) for _ in range(period)]
    # Darker plucks start from smoothed noise.
    for _ in range(int((1 - brightness) * 4)):
        line = [(line[i] + line[i - 1]) / 2 for i in range(period)]
    n = int(seconds * RATE)
    out = [0.0] * n
    idx = 0
    for i in range(n):
        a = line[idx]
        b = line[(idx + 1) % period]
        out[i] = a
        line[idx] = decay * (a + b) / 2
        idx = (idx + 1) % period
    tail = min(n, int(0.02 * RATE))
    for i in range(tail):  # no click at the cut
        out[n - tail + i] *= 1 - i / tail
    return out


def noise(seconds, seed, centre=3000.0, q=1.0, attack=0.001, release=0.1, sweep_to=None, curve=2.0):
    """Band-passed noise: hats, snares, breath and whooshes. sweep_to moves the band's centre over the sound."""
    rng = random.Random(seed)
    n = int(seconds * RATE)
    env = envelope(n, attack, release, curve=curve)
    out = [0.0] * n
    low = band = 0.0
    damp = 1.0 / q
    for i in range(n):
        c = centre if sweep_to is None else centre + (sweep_to - centre) * (i / n)
        g = min(0.99, 2 * math.sin(math.pi * min(c, RATE / 6) / RATE))
        x = rng.uniform(-1, 1)
        low += g * band
        high = x - low - damp * band
        band += g * high
        out[i] = band * env[i]
    return out


def taiko(seconds=0.6, pitch=70.0, seed=1):
    """A big drum: a falling sine body and a soft skin slap."""
    body = sine_voice(pitch, seconds, attack=0.002, release=seconds * 0.9,
                      harmonics=((1, 1.0), (1.6, 0.35), (2.3, 0.12)), pitch_drop=0.9, drop_time=0.04)
    slap = noise(0.06, seed, centre=900, q=0.8, release=0.055)
    for i, s in enumerate(slap):
        body[i] += 0.5 * s
    return body


def snare(seconds=0.22, seed=2):
    crack = noise(seconds, seed, centre=2200, q=0.7, release=seconds * 0.95, curve=3.0)
    tone = sine_voice(190, 0.08, release=0.07, pitch_drop=0.3, drop_time=0.02)
    for i, s in enumerate(tone):
        crack[i] += 0.6 * s
    return crack


def hat(seconds=0.05, seed=3, open_=False):
    return noise(seconds if not open_ else 0.25, seed, centre=8500, q=1.5, release=(seconds if not open_ else 0.24) * 0.9,
                 curve=3.0)


def reverb(samples, mix=0.25, room=0.82, circular=True):
    """A Schroeder reverb (four combs, two all-passes). Circular: the input runs round twice and the second pass
    is kept, so the loop's start already holds the tail of its end."""
    n = len(samples)
    combs = [(1557, room), (1617, room * 0.98), (1491, room * 0.99), (1422, room * 0.97)]
    passes = 2 if circular else 1
    wet = [0.0] * n
    comb_lines = [([0.0] * d, d, fb) for d, fb in combs]
    comb_idx = [0] * len(combs)
    comb_low = [0.0] * len(combs)
    ap = [([0.0] * d, d) for d in (225, 556)]
    ap_idx = [0, 0]
    for p in range(passes):
        for i in range(n):
            x = samples[i] * 0.25
            y = 0.0
            for k, (line, d, fb) in enumerate(comb_lines):
                j = comb_idx[k]
                out = line[j]
                comb_low[k] += 0.3 * (out - comb_low[k])  # damped feedback: darker tails
                line[j] = x + comb_low[k] * fb
                comb_idx[k] = (j + 1) % d
                y += out
            for k, (line, d) in enumerate(ap):
                j = ap_idx[k]
                buf = line[j]
                v = -y + buf
                line[j] = y + buf * 0.5
                ap_idx[k] = (j + 1) % d
                y = v
            if p == passes - 1:
                wet[i] = y
    return [s * (1 - mix) + w * mix for s, w in zip(samples, wet)]


def high_pass(samples, cutoff):
    """A one-pole high-pass: phone speakers play nothing below about 150 Hz, so energy there only costs level."""
    a = 1 / (1 + 2 * math.pi * cutoff / RATE)
    out = [0.0] * len(samples)
    prev_x = prev_y = 0.0
    for i, x in enumerate(samples):
        prev_y = a * (prev_y + x - prev_x)
        prev_x = x
        out[i] = prev_y
    return out


def normalise(samples, peak=0.89):
    top = max(1e-9, max(abs(s) for s in samples))
    return [s * peak / top for s in samples]


def soft_clip(samples, drive=1.2):
    return [math.tanh(s * drive) / math.tanh(drive) for s in samples]

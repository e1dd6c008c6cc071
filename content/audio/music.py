"""The two music loops: the menu's theme (calm, 90 beats a minute) and the match's drive (120 beats a minute),
both eight bars in D minor that end on the chord that leads back to their start."""
from synth import Loop, hat, high_pass, midi, normalise, pluck, reverb, saw_voice, snare, soft_clip, taiko

# Chords of the two loops, as pad voicings and bass notes.
CHORDS = {
    "Dm": (["D3", "A3", "D4", "F4"], "D2"),
    "Bb": (["Bb2", "F3", "Bb3", "D4"], "Bb1"),
    "F": (["F3", "A3", "C4", "F4"], "F2"),
    "C": (["C3", "G3", "C4", "E4"], "C2"),
    "Gm": (["G3", "Bb3", "D4", "G4"], "G1"),
    "A": (["A3", "C#4", "E4", "A4"], "A1"),
}


def menu_loop():
    bpm = 90
    beat = 60 / bpm
    bar = 4 * beat
    progression = ["Dm", "Bb", "F", "C", "Dm", "Bb", "Gm", "A"]
    loop = Loop(8 * bar)
    pads, plucks, horn, drums = (Loop(8 * bar) for _ in range(4))
    for b, name in enumerate(progression):
        notes, bass = CHORDS[name]
        start = b * bar
        # Strings: a soft pad that swells into each bar and overlaps the next.
        for k, n in enumerate(notes):
            pads.add(start, saw_voice(midi(n), bar + 0.6, detune=0.006, voices=3, cutoff=1400, attack=0.5,
                                      release=0.9, seed=b * 7 + k), 0.17)
        pads.add(start, saw_voice(midi(bass) * 2, bar + 0.3, detune=0.003, voices=2, cutoff=600, attack=0.08,
                                  release=0.5, seed=b), 0.16)
        # A harp picks the chord upwards and back in eighths.
        order = [0, 1, 2, 3, 2, 1, 2, 3]
        for e, k in enumerate(order):
            f = midi(notes[k]) * 2
            plucks.add(start + e * beat / 2, pluck(f, 1.2, brightness=0.55, decay=0.994, seed=b * 16 + e),
                       0.34 if e % 2 == 0 else 0.24)
        # A low drum on the first beat, a softer one on the third.
        drums.add(start, taiko(0.9, 78, seed=b), 0.3)
        drums.add(start + 2 * beat, taiko(0.7, 86, seed=b + 40), 0.16)
        if b % 4 == 3:  # a roll into the next phrase
            for r in range(3):
                drums.add(start + 3 * beat + r * beat / 3, taiko(0.35, 110, seed=b + r), 0.12 + 0.04 * r)
    # The theme, on a horn: (note, beats).
    theme = [[("D4", 1), ("A4", 1), ("A4", 1.5), ("G4", 0.5)], [("F4", 2), ("D4", 2)],
             [("C4", 1), ("F4", 1), ("A4", 1.5), ("C5", 0.5)], [("G4", 4)],
             [("D5", 1.5), ("C5", 0.5), ("A4", 2)], [("Bb4", 1), ("A4", 1), ("F4", 2)],
             [("G4", 1), ("Bb4", 1), ("D5", 1), ("C5", 1)], [("C#5", 2), ("E5", 2)]]
    for b, phrase in enumerate(theme):
        t = b * bar
        for n, beats in phrase:
            horn.add(t, saw_voice(midi(n), beats * beat + 0.15, detune=0.004, voices=2, cutoff=1500, attack=0.06,
                                  release=0.25, vibrato=0.006, sweep=0.25, seed=b), 0.3)
            t += beats * beat
    loop.mix(pads)
    loop.mix(plucks)
    loop.mix(horn)
    wet = reverb(loop.buf, mix=0.3, room=0.84)
    out = [w + d * 0.9 for w, d in zip(wet, drums.buf)]
    return soft_clip(normalise(high_pass(out, 90)), 1.1)


def match_loop():
    bpm = 120
    beat = 60 / bpm
    bar = 4 * beat
    progression = ["Dm", "Dm", "Bb", "C", "Dm", "Dm", "Bb", "A"]
    strings, brass, bass_line, drums = (Loop(8 * bar) for _ in range(4))
    sixteenth = beat / 4
    for b, name in enumerate(progression):
        notes, bass = CHORDS[name]
        start = b * bar
        # The bass drives in eighths: root, root, octave, root (an octave up from the chord's bass note, where a
        # phone's speaker still plays it).
        root = midi(bass) * 2
        for e in range(8):
            f = root * (2 if e in (2, 6) else 1) * (1.5 if e == 7 and b % 2 else 1)
            bass_line.add(start + e * beat / 2, saw_voice(f, beat / 2 * 0.9, detune=0.004, voices=2, cutoff=700,
                                                          attack=0.004, release=0.08, seed=b * 8 + e,
                                                          resonance=0.4), 0.2)
        # Staccato strings in sixteenths over the chord.
        pattern = [1, 2, 3, 2, 1, 2, 3, 2, 1, 2, 3, 2, 0, 1, 2, 3]
        for s, k in enumerate(pattern):
            strings.add(start + s * sixteenth, saw_voice(midi(notes[k]) * 2, sixteenth * 0.8, detune=0.005,
                                                         voices=2, cutoff=2600, attack=0.003, release=0.06,
                                                         seed=b * 16 + s), 0.2 if s % 4 else 0.28)
        # Drums: the big drum on one, two-and, three and four-and; a snare on the back beats; hats in eighths.
        for at, pitch, gain in ((0, 96, 0.4), (1.5, 104, 0.26), (2, 96, 0.34), (3.5, 110, 0.26)):
            drums.add(start + at * beat, taiko(0.55, pitch, seed=b * 4 + int(at * 2)), gain)
        for at in (1, 3):
            drums.add(start + at * beat, snare(0.2, seed=b * 2 + at), 0.4)
        for e in range(8):
            drums.add(start + e * beat / 2, hat(0.045, seed=b * 8 + e), 0.12 if e % 2 == 0 else 0.18)
        if b in (3, 7):  # a tom fill into the next phrase
            for r, pitch in enumerate((110, 95, 82, 70)):
                drums.add(start + 3 * beat + r * sixteenth, taiko(0.3, pitch * 1.3, seed=90 + r + b), 0.22)
    # Brass: a chord on each phrase's first beat, then a rising call in the second half.
    for b in (0, 4):
        for k, n in enumerate(CHORDS[progression[b]][0]):
            brass.add(b * bar, saw_voice(midi(n), beat * 1.2, detune=0.005, voices=3, cutoff=1800, attack=0.03,
                                         release=0.3, sweep=0.15, seed=200 + b + k), 0.2)
    call = [("D4", 4, 0.5), ("F4", 4.5, 0.5), ("G4", 5, 0.5), ("A4", 5.5, 1.0), ("Bb4", 6.5, 0.5),
            ("A4", 7, 0.5), ("G4", 7.5, 0.25), ("E4", 7.75, 0.25)]  # (note, bar, bars long)
    for n, at, length in call:
        for octave in (1, 0.5):
            brass.add(at * bar, saw_voice(midi(n) * octave, length * bar * 0.95, detune=0.004, voices=2, cutoff=1600,
                                          attack=0.04, release=0.15, vibrato=0.004, sweep=0.2, seed=int(at * 10)),
                      0.3 if octave == 1 else 0.16)
    tonal = Loop(8 * bar)
    tonal.mix(strings)
    tonal.mix(brass)
    tonal.mix(bass_line)
    wet = reverb(tonal.buf, mix=0.18, room=0.78)
    room = reverb(drums.buf, mix=0.12, room=0.7)
    out = [a + d for a, d in zip(wet, room)]
    return soft_clip(normalise(high_pass(out, 90)), 1.3)


def lengths():
    """Seconds of each loop, for checks and notes."""
    return {"music_menu": 8 * 4 * 60 / 90, "music_match": 8 * 4 * 60 / 120}

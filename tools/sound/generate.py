#!/usr/bin/python3
"""Synthesises the game's sound effects and its background music with numpy and encodes them to MP3
with lame. Deterministic: fixed seeds, no time stamps.

    tools/sound/generate.py            # everything
    tools/sound/generate.py --only clickbtn bg
    tools/sound/generate.py --wav DIR  # also keep the PCM files in DIR (for listening / checks)

Output: assets/sound/<name>.mp3 (mono, 64 kbit/s) and assets/music/bg.mp3 (stereo, 112 kbit/s).
"""
import argparse
import os
import subprocess
import sys
import tempfile
import wave

import numpy as np

SR = 44100
HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.normpath(os.path.join(HERE, "..", "..", "assets"))


# ---------------------------------------------------------------- building blocks

def t_axis(dur):
    return np.arange(int(dur * SR)) / SR


def env(n, attack=0.005, release=0.05, hold=None, curve=3.0):
    """Attack-decay envelope of n samples: a raised-cosine attack, then an exponential-ish fall
    that reaches exactly 0 at the end (so no effect ends in a click)."""
    e = np.ones(n)
    a = max(1, int(attack * SR))
    a = min(a, n)
    e[:a] = 0.5 - 0.5 * np.cos(np.linspace(0, np.pi, a))
    rest = n - a
    if rest > 0:
        x = np.linspace(0, 1, rest)
        if hold:
            h = min(rest, int(hold * SR))
            fall = np.ones(rest)
            fall[h:] = (1 - np.linspace(0, 1, rest - h)) ** curve
            e[a:] = fall
        else:
            e[a:] = (1 - x) ** curve
    r = min(n, max(1, int(release * SR)))
    e[-r:] *= np.linspace(1, 0, r) ** 0.5
    return e


def tone(freq, dur, harmonics=((1, 1.0),), attack=0.004, curve=3.0, vibrato=0.0, phase=0.0):
    """A note whose frequency may change over time (freq: number or array per sample)."""
    n = int(dur * SR)
    f = np.full(n, float(freq)) if np.isscalar(freq) else np.asarray(freq, dtype=float)[:n]
    if vibrato:
        f = f * (1 + vibrato * np.sin(2 * np.pi * 5.5 * np.arange(n) / SR))
    ph = 2 * np.pi * np.cumsum(f) / SR + phase
    out = np.zeros(n)
    for k, amp in harmonics:
        out += amp * np.sin(k * ph)
    return out * env(n, attack=attack, curve=curve)


def glide(f0, f1, dur, shape=1.0):
    x = np.linspace(0, 1, int(dur * SR)) ** shape
    return f0 * (f1 / f0) ** x


def noise(dur, seed):
    return np.random.default_rng(seed).standard_normal(int(dur * SR))


def bandpass(x, lo, hi):
    """Zero-phase band-pass by FFT mask with soft edges."""
    n = len(x)
    X = np.fft.rfft(x)
    f = np.fft.rfftfreq(n, 1 / SR)
    m = 1 / (1 + (lo / np.maximum(f, 1)) ** 4) / (1 + (f / hi) ** 4)
    return np.fft.irfft(X * m, n)


def sweep_noise(dur, f0, f1, seed, width=0.6, steps=24):
    """Noise whose pass band slides from f0 to f1 (a whoosh)."""
    n = int(dur * SR)
    src = noise(dur, seed)
    out = np.zeros(n)
    seg = n // steps
    win = np.hanning(seg * 2)
    for i in range(steps):
        fc = f0 * (f1 / f0) ** (i / max(1, steps - 1))
        a = max(0, i * seg - seg // 2)
        b = min(n, a + seg * 2)
        part = bandpass(src[a:b], fc * (1 - width / 2), fc * (1 + width))
        out[a:b] += part * win[:b - a]
    return out / (np.max(np.abs(out)) + 1e-9)


def reverb(x, seconds=0.6, mix=0.22, seed=5, predelay=0.012):
    """A soft room: convolution with a decaying, darkened noise tail."""
    n = int(seconds * SR)
    rng = np.random.default_rng(seed)
    ir = rng.standard_normal(n) * np.exp(-np.linspace(0, 7, n))
    ir = bandpass(ir, 150, 6000)
    ir = np.concatenate([np.zeros(int(predelay * SR)), ir])
    ir /= np.sqrt(np.sum(ir ** 2)) + 1e-9
    wet = np.fft.irfft(np.fft.rfft(x, len(x) + len(ir)) * np.fft.rfft(ir, len(x) + len(ir)), len(x) + len(ir))
    out = np.zeros(len(wet))
    out[:len(x)] += x * (1 - mix)
    out += wet * mix
    return out


def mix(*parts):
    n = max(len(p[1]) + int(p[0] * SR) for p in parts)
    out = np.zeros(n)
    for start, sig in parts:
        s = int(start * SR)
        out[s:s + len(sig)] += sig
    return out


def finish(x, peak=0.7):
    """Rounds off the top end, normalises to peak and fades the last 10 ms to silence."""
    x = bandpass(x, 40, 8000)
    m = np.max(np.abs(x)) + 1e-9
    x = x * (peak / m)
    f = min(len(x), int(0.01 * SR))
    x[-f:] *= np.linspace(1, 0, f)
    x[:16] *= np.linspace(0, 1, 16)
    return x


def note(name):
    """'C5' -> Hz."""
    names = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    semi = names[name[0]]
    i = 1
    if name[1] == "#":
        semi += 1
        i = 2
    elif name[1] == "b":
        semi -= 1
        i = 2
    octave = int(name[i:])
    return 440.0 * 2 ** ((semi + (octave - 4) * 12) / 12)


BELL = ((1, 1.0), (2, 0.35), (3, 0.12), (4.2, 0.06))
SOFT = ((1, 1.0), (2, 0.18), (3, 0.05))
MARIMBA = ((1, 1.0), (4, 0.22), (10, 0.03))


def chime(notes, step, dur=0.35, harm=BELL, curve=4.0, start=0.0):
    return mix(*[(start + i * step, tone(note(n), dur, harm, curve=curve)) for i, n in enumerate(notes)])


# ---------------------------------------------------------------- effects

def fx():
    S = {}
    S["clickbtn"] = finish(tone(glide(1100, 700, 0.07), 0.07, SOFT, attack=0.001, curve=2.5), 0.6)
    w = sweep_noise(0.32, 400, 2400, 1) * env(int(0.32 * SR), 0.08, curve=2) * 0.5
    S["openwin"] = finish(reverb(mix((0, w), (0.02, tone(glide(330, 660, 0.28), 0.28, SOFT, attack=0.05,
                                                            curve=2) * 0.6)), 0.4, 0.2), 0.55)
    S["getgoods"] = finish(reverb(chime(["B5", "E6"], 0.08, 0.4), 0.5, 0.25), 0.6)
    sparkle = mix(*[(i * 0.035, tone(note(n), 0.3, BELL, curve=5) * 0.5)
                    for i, n in enumerate(["C7", "G6", "E7", "C7"])])
    S["lightstar"] = finish(reverb(mix((0, chime(["C6", "E6", "G6"], 0.06, 0.5)), (0.18, sparkle)), 0.7, 0.3), 0.6)
    S["countdown"] = finish(reverb(tone(note("A5"), 0.16, MARIMBA, attack=0.001, curve=5), 0.3, 0.15), 0.6)
    S["readygo"] = finish(reverb(mix((0, tone(note("G5"), 0.22, MARIMBA, curve=4)),
                                     (0.25, tone(note("C6"), 0.45, BELL, curve=3))), 0.6, 0.25), 0.6)
    S["selectitem"] = finish(tone(glide(900, 1300, 0.09), 0.09, SOFT, attack=0.002, curve=3), 0.45)
    w = sweep_noise(0.2, 1500, 600, 2) * env(int(0.2 * SR), 0.05, curve=2)
    S["exchangeitem"] = finish(mix((0, w * 0.6), (0, tone(glide(500, 380, 0.18), 0.18, SOFT, attack=0.03) * 0.4)), 0.45)
    pop = tone(glide(500, 1400, 0.12, 0.5), 0.12, SOFT, attack=0.002, curve=2.5)
    S["clearitem"] = finish(reverb(mix((0, pop), (0.04, tone(note("E6"), 0.22, BELL, curve=5) * 0.5)), 0.4, 0.2), 0.55)
    S["dropitem"] = finish(tone(glide(260, 150, 0.14), 0.14, SOFT, attack=0.003, curve=3), 0.45)
    rise = mix(*[(i * 0.05, tone(note(n), 0.3, BELL, curve=4) * 0.6)
                 for i, n in enumerate(["C5", "E5", "G5", "C6", "E6", "G6"])])
    S["createbomb"] = finish(reverb(mix((0, rise), (0, sweep_noise(0.4, 800, 5000, 3) * env(int(0.4 * SR), 0.2) * 0.2)),
                                    0.6, 0.3), 0.6)
    S["surprise"] = finish(reverb(mix((0, chime(["G5", "C6"], 0.07, 0.3)),
                                      (0.14, tone(note("E6"), 0.4, BELL, vibrato=0.006, curve=3))), 0.6, 0.3), 0.55)
    combos = [["C6", "E6", "G6"], ["D6", "F#6", "A6", "D7"], ["E6", "G#6", "B6", "E7", "G#7"],
              ["F6", "A6", "C7", "F7", "A7", "C8"]]
    for i, ns in enumerate(combos):
        S["combo_%d" % (i + 1)] = finish(reverb(chime(ns, 0.055, 0.45), 0.8, 0.3), 0.6)
    zap = tone(glide(2200, 500, 0.35, 0.6), 0.35, SOFT, attack=0.002, curve=2)
    S["lineorvertical"] = finish(reverb(mix((0, zap * 0.6), (0, sweep_noise(0.35, 5000, 1200, 4) *
                                                            env(int(0.35 * SR), 0.01, curve=2) * 0.35)), 0.4, 0.2), 0.55)
    boom = tone(glide(140, 45, 0.6), 0.6, SOFT, attack=0.003, curve=2.5)
    body = bandpass(noise(0.6, 5), 80, 900) * env(int(0.6 * SR), 0.005, curve=4)
    S["rangebomb"] = finish(reverb(mix((0, boom), (0, body * 0.25 / (np.max(np.abs(body)) + 1e-9))), 0.7, 0.25), 0.65)
    wh = sweep_noise(0.4, 600, 3500, 6) * env(int(0.4 * SR), 0.3, curve=1.5)
    big = tone(glide(160, 40, 0.7), 0.7, SOFT, attack=0.003, curve=2.2)
    S["launchbomb"] = finish(reverb(mix((0, wh * 0.5), (0.35, big), (0.35, chime(["C6", "G6"], 0.05, 0.5) * 0.3)),
                                    0.8, 0.3), 0.65)
    gl = mix(*[(i * 0.03, tone(note(n), 0.35, BELL, curve=4) * 0.5) for i, n in
               enumerate(["C5", "D5", "E5", "G5", "A5", "C6", "D6", "E6", "G6", "A6", "C7", "E7"])])
    S["colorbomb"] = finish(reverb(mix((0, gl), (0, sweep_noise(0.7, 500, 6000, 7) * env(int(0.7 * SR), 0.3) * 0.2)),
                                   0.9, 0.35), 0.6)
    wh = sweep_noise(0.3, 500, 3000, 8) * env(int(0.3 * SR), 0.2, curve=1.5)
    S["launchprop"] = finish(reverb(mix((0, wh * 0.5), (0.2, chime(["G6", "C7", "E7"], 0.04, 0.35) * 0.6)), 0.6, 0.3), 0.6)
    S["addtime"] = finish(reverb(chime(["E6", "A6"], 0.12, 0.4, MARIMBA, curve=4), 0.5, 0.25), 0.6)
    return S


# ---------------------------------------------------------------- music

BPM = 112
BEAT = 60.0 / BPM
BARS = 16
CHORDS = ["C", "G", "Am", "F", "C", "G", "F", "G",
          "Am", "Em", "F", "C", "Dm", "G", "C", "G"]
CHORD_NOTES = {"C": ["C", "E", "G"], "G": ["G", "B", "D"], "Am": ["A", "C", "E"], "F": ["F", "A", "C"],
               "Em": ["E", "G", "B"], "Dm": ["D", "F", "A"]}
SCALE = ["C", "D", "E", "F", "G", "A", "B"]


def mnote(deg, octave):
    return note(SCALE[deg % 7] + str(octave + deg // 7))


def melody_plan(seed=12):
    """One note list per bar: (start in beats, length in beats, scale degree from C5)."""
    rng = np.random.default_rng(seed)
    rhythms = [[(0, 1), (1, 0.5), (1.5, 0.5), (2, 1.5), (3.5, 0.5)],
               [(0, 0.5), (0.5, 0.5), (1, 1), (2, 0.5), (2.5, 0.5), (3, 1)],
               [(0, 1.5), (1.5, 0.5), (2, 2)],
               [(0, 0.5), (0.5, 0.5), (1, 0.5), (1.5, 0.5), (2, 1), (3, 1)]]
    form = [0, 1, 0, 2, 0, 1, 3, 2, 1, 1, 0, 2, 3, 1, 0, 2]
    plan = []
    deg = 4   # G5
    for bar, ch in enumerate(CHORDS):
        tones = [SCALE.index(n) for n in CHORD_NOTES[ch]]
        notes = []
        for i, (st, ln) in enumerate(rhythms[form[bar]]):
            on_beat = st in (0, 2)
            cands = []
            for d in range(-2, 10):
                if on_beat and d % 7 not in tones:
                    continue
                cands.append(d)
            cands.sort(key=lambda d: (abs(d - deg), rng.random()))
            deg = cands[0] if rng.random() < 0.6 else cands[min(len(cands) - 1, 1 + int(rng.random() * 2))]
            deg = max(0, min(9, deg))
            notes.append((st, ln, deg))
        plan.append(notes)
    # end on the tonic so the loop resolves back to the first bar
    plan[14][-1] = (plan[14][-1][0], plan[14][-1][1], 7)
    return plan


def music():
    total = BARS * 4 * BEAT
    n = int(round(total * SR))
    tail = int(2.0 * SR)
    L = np.zeros(n + tail)
    R = np.zeros(n + tail)

    def add(sig, start, pan=0.0, gain=1.0):
        s = int(round(start * SR))
        e = s + len(sig)
        gl, gr = gain * np.sqrt(0.5 * (1 - pan)), gain * np.sqrt(0.5 * (1 + pan))
        L[s:e] += sig[:len(L) - s] * gl if e > len(L) else sig * gl
        R[s:e] += sig[:len(R) - s] * gr if e > len(R) else sig * gr

    plan = melody_plan()
    for bar in range(BARS):
        t0 = bar * 4 * BEAT
        ch = CHORDS[bar]
        root = CHORD_NOTES[ch][0]
        # bass: root on 1, fifth on 3, a little pickup on 4.5
        fifth = CHORD_NOTES[ch][2]
        for (b, nm, ln) in ((0, root + "2", 1.6), (2, fifth + "2", 1.2), (3.5, root + "2", 0.45)):
            add(tone(note(nm), ln * BEAT, ((1, 1.0), (2, 0.4), (3, 0.1)), attack=0.01, curve=1.6), t0 + b * BEAT,
                0.0, 0.34)
        # pad: soft chord, slow attack
        for i, nm in enumerate(CHORD_NOTES[ch]):
            f = note(nm + "4")
            pad = tone(f, 4 * BEAT + 0.25, ((1, 1.0), (2, 0.25), (3, 0.08)), attack=0.35, curve=1.2, vibrato=0.002,
                       phase=i)
            add(pad, t0, (-0.4, 0.0, 0.4)[i], 0.07)
        # marimba arpeggio in eighths
        arp = CHORD_NOTES[ch] + [CHORD_NOTES[ch][1]]
        for k in range(8):
            nm = arp[k % 4] + ("5" if k % 4 == 2 else "4")
            add(tone(note(nm), 0.35, MARIMBA, attack=0.002, curve=5), t0 + k * 0.5 * BEAT, 0.35 if k % 2 else -0.35,
                0.09)
        # melody: a bell-like lead
        for (st, ln, deg) in plan[bar]:
            f = mnote(deg, 5)
            add(tone(f, ln * BEAT + 0.3, BELL, attack=0.006, curve=2.5, vibrato=0.003), t0 + st * BEAT, 0.1, 0.2)
        # gentle percussion: soft kick on 1 and 3, shaker on the off-beats
        for b in (0, 2):
            add(tone(glide(120, 50, 0.18), 0.18, SOFT, attack=0.001, curve=3), t0 + b * BEAT, 0.0, 0.28)
        for k in range(8):
            sh = bandpass(noise(0.06, 100 + bar * 8 + k), 5000, 12000) * env(int(0.06 * SR), 0.004, curve=4)
            add(sh / (np.max(np.abs(sh)) + 1e-9), t0 + (k * 0.5 + 0.25) * BEAT, 0.25, 0.035 if k % 2 else 0.05)

    # wrap everything that rings past the end back onto the start: the loop is sample-exact
    L[:tail] += L[n:n + tail]
    R[:tail] += R[n:n + tail]
    L, R = L[:n], R[:n]
    wetL = reverb(np.concatenate([L, L]), 1.2, 0.18, seed=21)[n:2 * n]
    wetR = reverb(np.concatenate([R, R]), 1.2, 0.18, seed=22)[n:2 * n]
    st = np.stack([wetL, wetR], axis=1)
    st *= 0.8 / (np.max(np.abs(st)) + 1e-9)
    return st


# ---------------------------------------------------------------- output

def write_wav(path, x):
    x = np.asarray(x)
    ch = 1 if x.ndim == 1 else x.shape[1]
    pcm = np.clip(np.round(x * 32767), -32768, 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(ch)
        w.setsampwidth(2)
        w.setframerate(SR)
        w.writeframes(pcm.tobytes())


def encode(x, rel, stereo=False, keep=None):
    out = os.path.join(ASSETS, rel)
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "in.wav")
        write_wav(wav, x)
        if keep:
            os.makedirs(keep, exist_ok=True)
            write_wav(os.path.join(keep, os.path.basename(rel)[:-4] + ".wav"), x)
        args = ["lame", "--quiet", "--noreplaygain", "-q", "2"]
        args += ["-m", "j", "-b", "112"] if stereo else ["-m", "m", "-b", "64"]
        subprocess.run(args + [wav, out], check=True)
    return rel


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--only", nargs="*")
    ap.add_argument("--wav")
    a = ap.parse_args()
    written = []
    effects = fx()
    for name, sig in sorted(effects.items()):
        if a.only and name not in a.only:
            continue
        written.append(encode(sig, "sound/%s.mp3" % name, keep=a.wav))
    if not a.only or "bg" in a.only:
        written.append(encode(music(), "music/bg.mp3", stereo=True, keep=a.wav))
    for w in written:
        print(w)


if __name__ == "__main__":
    sys.exit(main())

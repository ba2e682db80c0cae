#!/usr/bin/env python3
"""Synthesises the speaker cabinet impulse response shipped in "NAM models".

A closed-back 1x12 guitar cabinet as a close microphone hears it, built from a filter design rather
than a measurement: a unit impulse plus a short decaying noise tail (the cabinet's own reverberation)
runs through a chain of second-order filters that give the familiar shape (bass resonance, boxy dip,
presence peak, cone break-up, steep roll-off above 5 kHz); two delayed copies add the baffle and
floor reflections. The result is scaled to 0 dB at 1 kHz, faded out and written as a mono 24-bit
48 kHz WAV file. Only the Python standard library is used, and the output is the same on every run.

    tools/cabinet/make_cabinet_ir.py "Resources/NAM models/Cabinet 1x12.wav"
"""
import cmath
import math
import struct
import sys
import wave

RATE = 48000
LENGTH = 2048  # 42.7 ms
FADE = 512


def biquad(kind, f0, q, gain_db=0.0):
    """RBJ cookbook coefficients (b0, b1, b2, a1, a2), normalised by a0."""
    w = 2.0 * math.pi * f0 / RATE
    cw, sw = math.cos(w), math.sin(w)
    alpha = sw / (2.0 * q)
    a = 10.0 ** (gain_db / 40.0)
    if kind == "highpass":
        b = ((1 + cw) / 2, -(1 + cw), (1 + cw) / 2)
        den = (1 + alpha, -2 * cw, 1 - alpha)
    elif kind == "lowpass":
        b = ((1 - cw) / 2, 1 - cw, (1 - cw) / 2)
        den = (1 + alpha, -2 * cw, 1 - alpha)
    elif kind == "peak":
        b = (1 + alpha * a, -2 * cw, 1 - alpha * a)
        den = (1 + alpha / a, -2 * cw, 1 - alpha / a)
    else:
        raise ValueError(kind)
    return (b[0] / den[0], b[1] / den[0], b[2] / den[0], den[1] / den[0], den[2] / den[0])


CHAIN = [
    biquad("highpass", 72.0, 1.3),           # sealed-box bass roll-off with its resonance
    biquad("peak", 115.0, 1.1, 3.5),          # low thump
    biquad("peak", 420.0, 1.2, -5.0),         # boxy dip
    biquad("peak", 1400.0, 0.9, 1.5),
    biquad("peak", 2600.0, 1.6, 5.0),         # presence peak
    biquad("peak", 3900.0, 3.5, -6.0),        # cone break-up notch
    biquad("peak", 4700.0, 3.0, 3.0),
    biquad("lowpass", 4400.0, 0.7),           # steep roll-off above the speaker's range
    biquad("lowpass", 5600.0, 1.2),
    biquad("lowpass", 7500.0, 0.6),
]


def run_chain(x):
    for b0, b1, b2, a1, a2 in CHAIN:
        s1 = s2 = 0.0
        y = []
        for v in x:
            out = b0 * v + s1
            s1 = b1 * v - a1 * out + s2
            s2 = b2 * v - a2 * out
            y.append(out)
        x = y
    return x


def noise_tail():
    """Decaying noise from a fixed linear congruential generator, so every run is identical."""
    state = 12345
    tail = []
    for n in range(LENGTH):
        state = (1103515245 * state + 12345) % (1 << 31)
        v = state / float(1 << 31) * 2.0 - 1.0
        tail.append(0.035 * v * math.exp(-n / (0.006 * RATE)))
    return tail


def gain_at(h, hz):
    w = 2.0 * math.pi * hz / RATE
    return abs(sum(v * cmath.exp(-1j * w * n) for n, v in enumerate(h)))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    x = noise_tail()
    x[0] += 1.0
    h = run_chain(x)

    # Baffle edge (0.35 ms, inverted) and floor (2.4 ms) reflections.
    for delay_ms, gain in ((0.35, -0.22), (2.4, 0.12)):
        d = int(round(delay_ms * RATE / 1000.0))
        h = [v + (gain * h[n - d] if n >= d else 0.0) for n, v in enumerate(h)]

    for n in range(FADE):
        h[LENGTH - FADE + n] *= 0.5 * (1.0 + math.cos(math.pi * n / FADE))

    scale = 1.0 / gain_at(h, 1000.0)
    h = [v * scale for v in h]
    peak = max(abs(v) for v in h)
    if peak >= 1.0:
        h = [v / peak * 0.99 for v in h]

    frames = b"".join(struct.pack("<i", int(round(v * 8388607.0)))[:3] for v in h)
    with wave.open(sys.argv[1], "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(3)
        out.setframerate(RATE)
        out.writeframes(frames)
    for hz in (60, 100, 200, 420, 1000, 2600, 3900, 5000, 8000, 12000):
        print("%6d Hz %6.1f dB" % (hz, 20.0 * math.log10(max(gain_at(h, hz), 1e-9))))


if __name__ == "__main__":
    main()

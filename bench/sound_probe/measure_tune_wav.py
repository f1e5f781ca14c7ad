#!/usr/bin/env python3
"""Measures a WAV made by intro_sound_probe against its speaker-change list.

For every note: the fundamental found in its sounding stretch against 1,193,180 / divisor; for
every note that starts out of silence: where the sound begins against the tick time of its start;
for the long high notes: the strongest component other than the tone (aliases) in dB relative to
the tone. Needs numpy (Debian: python3-numpy).

    intro_sound_probe /tmp/probe && python3 measure_tune_wav.py /tmp/probe
"""
import sys

import numpy as np

PIT_HZ = 1193180
TICK_NS = 65536e9 / PIT_HZ


def read_float_wav(path):
    raw = open(path, "rb").read()
    pos, rate, data = 12, None, None
    while pos < len(raw):
        tag, size = raw[pos:pos + 4], int.from_bytes(raw[pos + 4:pos + 8], "little")
        if tag == b"fmt ":
            rate = int.from_bytes(raw[pos + 12:pos + 16], "little")
        elif tag == b"data":
            data = np.frombuffer(raw[pos + 8:pos + 8 + size], dtype="<f4").astype(np.float64)
        pos += 8 + size
    return rate, data


def sounding_stretches(events):
    """(start_ns, end_ns, divisor, tick) for every stretch with the gate on."""
    out, start = [], None
    for t, tick, on, div in events:
        if on and start is None:
            start = (t, div, tick)
        elif start is not None and (not on or div != start[1]):
            if t > start[0]:
                out.append((start[0], t, start[1], start[2]))
            start = (t, div, tick) if on else None
    return out


def spectrum(x, rate, window):
    n = 1 << max(18, int(np.ceil(np.log2(len(x)))) + 2)
    mag = np.abs(np.fft.rfft(x * window(len(x)), n))
    return np.fft.rfftfreq(n, 1 / rate), mag


def peak_hz(freqs, mag, lo=20.0):
    valid = freqs >= lo
    i = int(np.argmax(np.where(valid, mag, 0)))
    a, b, c = np.log(mag[i - 1:i + 2] + 1e-300)
    return freqs[i] + 0.5 * (a - c) / (a - 2 * b + c) * (freqs[1] - freqs[0])


def blackman_harris(n):
    k = np.arange(n) / (n - 1) * 2 * np.pi
    return 0.35875 - 0.48829 * np.cos(k) + 0.14128 * np.cos(2 * k) - 0.01168 * np.cos(3 * k)


def main(stem):
    rate, y = read_float_wav(stem + ".wav")
    rows = np.loadtxt(stem + ".csv", delimiter=",", skiprows=1, dtype=np.int64, ndmin=2)
    events = [(int(t), int(k), bool(o), int(d)) for t, k, o, d in rows]
    latency_s = 16 / rate

    print(f"{len(y)} samples at {rate} Hz, peak {np.max(np.abs(y)):.3f}, mean {np.mean(y):.2e}")
    print("\nnote  divisor  expected_hz  measured_hz  error_%")
    worst = 0.0
    stretches = sounding_stretches(events)
    for i, (t0, t1, div, _) in enumerate(stretches):
        expected = PIT_HZ / (div or 65536)
        a = int((t0 / 1e9 + latency_s) * rate) + int(0.005 * rate)
        b = int((t1 / 1e9 + latency_s) * rate) - int(0.005 * rate)
        freqs, mag = spectrum(y[a:b], rate, np.hanning)
        measured = peak_hz(freqs, mag)
        err = 100 * (measured - expected) / expected
        worst = max(worst, abs(err))
        print(f"{i:4d}  {div:7d}  {expected:11.2f}  {measured:11.2f}  {err:+7.3f}")
    print(f"worst pitch error {worst:.3f} % over {len(stretches)} notes")

    print("\nstarts out of silence: tick, tick time vs the sound's start (10% of its peak)")
    offsets, sounding, off_since, tick_mismatch = [], False, None, 0
    for t, tick, on, div in events:
        if abs(t - round(tick * TICK_NS)) > 1:
            tick_mismatch += 1
        # A start out of silence: the gate was off for more than the 10 ms looked at before it
        # (an off and on again at one instant is one note joining the next).
        if on and not sounding and (off_since is None or t - off_since > 1e7):
            a = int(t / 1e9 * rate) - int(0.01 * rate)
            seg = np.abs(y[a:a + int(0.06 * rate)])
            first = np.argmax(seg >= 0.1 * seg.max())
            offsets.append((a + first) / rate - t / 1e9)
        if sounding and not on:
            off_since = t
        sounding = on
    offsets_ms = np.array(offsets) * 1e3
    print(f"{len(offsets_ms)} starts: sound begins {offsets_ms.min():.3f} to {offsets_ms.max():.3f} ms "
          f"after the tick (synthesiser latency {latency_s * 1e3:.3f} ms)")
    print(f"speaker changes off their tick time: {tick_mismatch}")

    print("\nalias check on the long notes (steady part, Blackman-Harris window)")
    for t0, t1, div, _ in stretches:
        if t1 - t0 < 1e9:
            continue
        tone = PIT_HZ / div
        a = int((t0 / 1e9 + latency_s + 0.05) * rate)
        b = int((t1 / 1e9 + latency_s - 0.05) * rate)
        freqs, mag = spectrum(y[a:b], rate, blackman_harris)
        db = 20 * np.log10(mag / mag.max() + 1e-300)
        # The tone's own harmonics below half the rate are sound, not aliases (an odd divisor
        # makes the halves unequal, so even harmonics exist).
        harmonics = np.zeros_like(freqs, dtype=bool)
        for k in range(1, int(rate / 2 / tone) + 1):
            harmonics |= np.abs(freqs - k * tone) < 60
        j = int(np.argmax(np.where(~harmonics & (freqs > 5), db, -400)))
        h = [f"{k * tone:.0f} Hz {db[np.argmin(np.abs(freqs - k * tone))]:.1f} dB"
             for k in range(2, int(rate / 2 / tone) + 1)]
        print(f"tone {tone:8.1f} Hz: strongest alias {db[j]:7.1f} dB at {freqs[j]:8.1f} Hz"
              + (f"; own harmonics {', '.join(h)}" if h else ""))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "tune_probe")

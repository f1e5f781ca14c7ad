#!/usr/bin/env python3
"""Finds gaps and jumps in a recording of the live player's sound, against the offline render.

    sound_gaps.py RECORDING.raw REFERENCE.wav

RECORDING.raw: what the sound device played, as recorded from a PulseAudio monitor (parec
--format=s16le --rate=48000 --channels=1). REFERENCE.wav: `intro render -o REFERENCE.wav` of the
same show and keys (16-bit mono, 48 kHz). The two are aligned on their loudness, 1 ms blocks;
second by second (a change of alignment is counted as a shift: sound lost or held back); a gap
is a block inside a note of the reference (the reference sounds in it and in the blocks
around it) where the recording is below a tenth of the loudness it has elsewhere against the
reference. A jump is a step between two samples larger than the reference ever takes. Standard
library only. Prints one summary line and the gaps; exit code 1 when there is any gap.
"""
import array
import statistics
import sys
import wave

RATE = 48000
BLOCK = RATE // 1000  # 1 ms
CHUNK = 1000  # blocks aligned together


def read_reference(path):
    with wave.open(path) as w:
        assert w.getnchannels() == 1 and w.getsampwidth() == 2 and w.getframerate() == RATE, path
        samples = array.array("h", w.readframes(w.getnframes()))
    return samples


def read_raw(path):
    samples = array.array("h")
    with open(path, "rb") as f:
        samples.frombytes(f.read())
    return samples


def envelope(samples, block):
    return [max(map(abs, samples[i:i + block]), default=0) for i in range(0, len(samples), block)]


def best_offset(ref_on, rec_on, candidates, near):
    """The offset that puts most of the reference's sounding blocks on sounding blocks of the
    recording; of equals, the one nearest `near`."""
    best, best_score = near, -1
    for k in sorted(candidates, key=lambda k: abs(k - near)):
        score = sum(1 for i, on in enumerate(ref_on) if on and 0 <= i + k < len(rec_on) and rec_on[i + k])
        if score > best_score:
            best, best_score = k, score
    return best


def main():
    rec, ref = read_raw(sys.argv[1]), read_reference(sys.argv[2])
    ref_env, rec_env = envelope(ref, BLOCK), envelope(rec, BLOCK)
    ref_top, rec_top = max(ref_env), max(rec_env, default=0)
    if ref_top == 0:
        sys.exit("the reference is silent: the show plays no tune before its key")
    if rec_top == 0:
        sys.exit("the recording is silent: the player's sound did not reach the sink")
    ref_on = [e > 0.05 * ref_top for e in ref_env]
    rec_on = [e > 0.05 * rec_top for e in rec_env]
    # The first note of each, then the best match near it (the tune repeats, so a search over
    # the whole recording could land a bar away). Then second by second, near the offset before:
    # a change of offset is sound that was lost or held back, itself a fault.
    anchor = rec_on.index(True) - ref_on.index(True)
    offset = best_offset(ref_on, rec_on, range(anchor - 50, anchor + 51), anchor)
    first_offset = offset
    offsets, shifts = [], []
    for chunk in range(0, len(ref_on), CHUNK):
        part = ref_on[chunk:chunk + CHUNK]
        if any(not a and b for a, b in zip(part, part[1:])):  # a note starts: something to align
            tail = [False] * chunk
            found = best_offset(tail + part, rec_on, range(offset - 100, offset + 101), offset)
            if found != offset:
                shifts.append((chunk, found - offset))
            offset = found
        offsets.append(offset)

    def rec_at(i):
        j = i + offsets[i // CHUNK]
        return rec_env[j] if 0 <= j < len(rec_env) else None

    shown = [i for i in range(len(ref_env)) if rec_at(i) is not None]
    gain = statistics.median(rec_at(i) / ref_env[i] for i in shown if ref_env[i] > 0.2 * ref_top)
    loud = set(i for i in shown if ref_env[i] > 0.2 * ref_top)
    gaps, compared = [], 0
    for i in shown:
        if not all(j in loud for j in range(i - 2, i + 3)):
            continue  # not inside a note of the reference
        compared += 1
        if rec_at(i) < 0.1 * gain * ref_env[i]:
            gaps.append(i)
    # Runs of gap blocks are one gap each.
    runs = []
    for i in gaps:
        if runs and runs[-1][1] == i - 1:
            runs[-1][1] = i
        else:
            runs.append([i, i])

    offset = first_offset
    aligned = rec[max(0, offset) * BLOCK:(offset + len(ref_env)) * BLOCK]
    ref_step = max(abs(ref[i] - ref[i - 1]) for i in range(1, len(ref)))
    rec_step, step_at = max(((abs(aligned[i] - aligned[i - 1]), i) for i in range(1, len(aligned))),
                            default=(0, 0))
    step_at = step_at / RATE + max(0, -offset) / 1000
    print(f"compared {compared} ms inside notes ({len(ref) / RATE:.1f} s of reference, recording "
          f"{len(rec) / RATE:.1f} s, the show starts {offset} ms into it, level {gain:.2f} of the "
          f"reference): {len(runs)} gaps, {sum(b - a + 1 for a, b in runs)} ms; largest step between "
          f"samples {rec_step} ({rec_step / max(gain, 1e-9):.0f} at the reference's level, whose "
          f"largest is {ref_step}) at {step_at:.3f} s")
    print(f"timeline shifts (sound lost or held back): {len(shifts)}")
    for at, by in shifts[:20]:
        print(f"  at {at / 1000:.3f} s of the show the sound moves by {by} ms")
    for a, b in runs[:20]:
        print(f"  gap at {a / 1000:.3f} s of the show, {b - a + 1} ms")
    return 1 if runs or shifts else 0


if __name__ == "__main__":
    sys.exit(main())

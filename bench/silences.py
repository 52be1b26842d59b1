#!/usr/bin/env python3
"""Breaks in a recorded tune: reads a recording of a sink's monitor (16-bit
signed little-endian mono at 44.1 kHz), finds where the tune starts (the first
clearly audible sample) and where it ends (the last one), and counts the runs
of near-silence (|sample| <= 1) longer than a limit in between. With --key, the
byte offset the recording had reached when a key was sent: how long after it
the sound fell silent for good (an upper bound, since the recorder's own
latency is counted in).

Prints one line:
  tune LENGTH_MS breaks N longest MS [silent_after_key MS]
"""
import argparse
import array
import sys

RATE = 44100
AUDIBLE = 256
QUIET = 1


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("recording")
    parser.add_argument("--limit-ms", type=float, default=20.0)
    parser.add_argument("--key", type=int, help="byte offset of the recording when the key was sent")
    args = parser.parse_args()

    samples = array.array("h")
    with open(args.recording, "rb") as f:
        data = f.read()
    samples.frombytes(data[: len(data) // 2 * 2])
    if sys.byteorder != "little":
        samples.byteswap()

    first = next((i for i, s in enumerate(samples) if abs(s) > AUDIBLE), -1)
    if first < 0:
        print("tune none breaks 0 longest 0")
        return 1
    last = next(i for i in range(len(samples) - 1, -1, -1) if abs(samples[i]) > AUDIBLE)

    limit = int(args.limit_ms * RATE / 1000)
    breaks, longest, run = 0, 0, 0
    for i in range(first, last + 1):
        if abs(samples[i]) <= QUIET:
            run += 1
        else:
            if run > limit:
                breaks += 1
            longest = max(longest, run)
            run = 0
    line = "tune %.0f breaks %d longest %.1f" % ((last - first) * 1000 / RATE, breaks, longest * 1000 / RATE)

    if args.key is not None:
        key = args.key // 2
        # The last sample that is not quiet, from the key on: after it, silence.
        end = key
        for i in range(len(samples) - 1, key - 1, -1):
            if abs(samples[i]) > QUIET:
                end = i + 1
                break
        line += " silent_after_key %.1f" % ((end - key) * 1000 / RATE)
    print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""The render's speed: a three-minute song into a WAV file by sontrix --render
and by the FluidSynth program's own fast render (fluidsynth -F), same file,
same soundfont, each timed as the best of several runs of the whole process.

    bench/host/render_speed.py --program build/sontrix [--soundfont SF2] [--runs 3]

The song: 180 s at 120 beats a minute on four channels: a piano chord of
four notes each beat, a bass note each half beat, a melody note each quarter
of a beat, and drums each half beat (about 5,000 notes, a dozen voices at
once with their releases).
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "data"))
from midi_bytes import format0, vlq  # noqa: E402

SECONDS = 180
DIVISION = 96  # file ticks a quarter note; the tempo is 500,000 us a quarter


def song_bytes():
    events = []  # (tick, order, bytes)
    beats = SECONDS * 2
    chords = [(48, 52, 55, 60), (45, 48, 52, 57), (41, 45, 48, 53), (43, 47, 50, 55)]
    for channel, program in ((0, 0), (1, 33), (2, 73)):
        events.append((0, 0, bytes([0xC0 | channel, program])))
    for beat in range(beats):
        t = beat * DIVISION
        chord = chords[(beat // 4) % 4]
        for n in chord:
            events.append((t, 1, bytes([0x90, n, 80])))
            events.append((t + DIVISION - 8, 0, bytes([0x80, n, 0])))
        for half in range(2):
            b = t + half * DIVISION // 2
            events.append((b, 1, bytes([0x91, chord[0] - 12, 90])))
            events.append((b + DIVISION // 2 - 4, 0, bytes([0x81, chord[0] - 12, 0])))
            events.append((b, 1, bytes([0x99, 36 if half == 0 else 38, 100])))
            events.append((b + 10, 0, bytes([0x89, 36 if half == 0 else 38, 0])))
            events.append((b, 1, bytes([0x99, 42, 70])))
            events.append((b + 10, 0, bytes([0x89, 42, 0])))
        for quarter in range(4):
            q = t + quarter * DIVISION // 4
            n = chord[(beat + quarter) % 4] + 12
            events.append((q, 1, bytes([0x92, n, 70])))
            events.append((q + DIVISION // 4 - 2, 0, bytes([0x82, n, 0])))
    events.sort(key=lambda e: (e[0], e[1]))
    track = b"\x00\xff\x51\x03\x07\xa1\x20"
    now = 0
    for tick, _, message in events:
        track += vlq(tick - now) + message
        now = tick
    track += b"\x00\xff\x2f\x00"
    return (format0(DIVISION, track),
            sum(1 for e in events if e[2][0] & 0xF0 == 0x90))


def best_of(runs, command, env):
    times = []
    for _ in range(runs):
        start = time.monotonic()
        subprocess.run(command, check=True, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times.append(time.monotonic() - start)
    return min(times)


def length_of(path):
    r = subprocess.run(["soxi", "-D", path], capture_output=True, text=True, check=True)
    return float(r.stdout)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--soundfont", default="/usr/share/sounds/sf2/TimGM6mb.sf2")
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    program = os.path.abspath(args.program)
    with tempfile.TemporaryDirectory() as work:
        env = dict(os.environ, HOME=work, XDG_CONFIG_HOME=work)
        song = os.path.join(work, "three_minutes.mid")
        data, notes = song_bytes()
        with open(song, "wb") as f:
            f.write(data)
        ours = os.path.join(work, "sontrix.wav")
        theirs = os.path.join(work, "fluidsynth.wav")
        sontrix = best_of(args.runs, [program, "--soundfont", args.soundfont, "--render", song, ours], env)
        fluid = best_of(args.runs, ["fluidsynth", "-ni", "-q", "-F", theirs, "-T", "wav", "-r", "44100",
                                    args.soundfont, song], env)
        print("song: %d s, %d notes, soundfont %s" % (SECONDS, notes, os.path.basename(args.soundfont)))
        print("| renderer | wall time (best of %d) | file length | of real time |" % args.runs)
        print("|---|---|---|---|")
        for name, seconds, path in (("sontrix --render", sontrix, ours), ("fluidsynth -F", fluid, theirs)):
            length = length_of(path)
            print("| %s | %.2f s | %.1f s | %.1f %% |" % (name, seconds, length, 100 * seconds / SECONDS))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Prints what an independent parser (mido) sees in a format 0 or 1 MIDI file,
in the terms of the SONTRIX song: one line "time note channel" per key event
of every track, a release as "-note", the tracks merged by time, earlier
tracks first at equal times. A time is the event's time in seconds on the
file's tempo map (the Set Tempo events of all tracks, 500000 before the
first), as mido converts it, at 146 ticks a second, truncated.

With --events it prints every message of every track instead, with its
absolute time in file ticks, for checking a written file exactly."""
import bisect
import sys

import mido

FILE_TICKS_PER_SECOND = 146


def main():
    events_mode = sys.argv[1] == "--events"
    path = sys.argv[-1]
    mid = mido.MidiFile(path)
    if events_mode:
        print("type %d tracks %d division %d" % (mid.type, len(mid.tracks), mid.ticks_per_beat))
        for number, track in enumerate(mid.tracks):
            tick = 0
            for msg in track:
                tick += msg.time
                print(number, tick, msg.copy(time=0))
        return
    if mid.type not in (0, 1):
        sys.exit("format %d" % mid.type)

    # The tempo map: (tick, tempo) in time order, earlier tracks first at equal
    # ticks, so the last tempo given for a tick holds from it on.
    changes = []
    for number, track in enumerate(mid.tracks):
        tick = 0
        for seq, msg in enumerate(track):
            tick += msg.time
            if msg.type == "set_tempo":
                changes.append((tick, number, seq, msg.tempo))
    changes.sort()
    ticks, starts, tempos = [0], [0.0], [500000]
    for tick, _, _, tempo in changes:
        if tick == ticks[-1]:
            tempos[-1] = tempo
            continue
        starts.append(starts[-1] + mido.tick2second(tick - ticks[-1], mid.ticks_per_beat, tempos[-1]))
        ticks.append(tick)
        tempos.append(tempo)

    def seconds(tick):
        i = bisect.bisect_right(ticks, tick) - 1
        return starts[i] + mido.tick2second(tick - ticks[i], mid.ticks_per_beat, tempos[i])

    events = []
    for number, track in enumerate(mid.tracks):
        tick = 0
        for seq, msg in enumerate(track):
            tick += msg.time
            if msg.type in ("note_on", "note_off"):
                release = msg.type == "note_off" or msg.velocity == 0
                note = msg.note or 12
                events.append((int(seconds(tick) * FILE_TICKS_PER_SECOND), number, seq,
                               "%s%d" % ("-" if release else "", note), msg.channel + 1))
    events.sort(key=lambda e: (e[0], e[1], e[2]))
    for t, _, _, note, channel in events:
        print(t, note, channel)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Prints what an independent parser (mido) sees in a format 1 MIDI file, in
the terms of the SONTRIX song: first "conductor meta-only" or "conductor
events" (whether the first track holds only meta events), then one line "time note channel" per key event of
every track but the first, a release as "-note", times converted with the
first tempo of the first track (500000 without one) and the tracks merged by
time, earlier tracks first at equal times.

With --events it prints every message of every track instead, with its
absolute time in file ticks, for checking a written file exactly."""
import sys

import mido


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
    meta_only = all(msg.is_meta for msg in mid.tracks[0]) if mid.tracks else True
    print("conductor", "meta-only" if meta_only else "events")
    tempo = 500000
    for msg in mid.tracks[0]:
        if msg.type == "set_tempo":
            tempo = msg.tempo
            break
    q = tempo * 146 / 1000000 / mid.ticks_per_beat
    events = []
    for number, track in enumerate(mid.tracks[1:], start=1):
        tick = 0
        for seq, msg in enumerate(track):
            tick += msg.time
            if msg.type in ("note_on", "note_off"):
                release = msg.type == "note_off" or msg.velocity == 0
                note = msg.note or 12
                events.append((int(tick * q), number, seq, "%s%d" % ("-" if release else "", note),
                               msg.channel + 1))
    events.sort(key=lambda e: (e[0], e[1], e[2]))
    for t, _, _, note, channel in events:
        print(t, note, channel)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the small MIDI fixtures of the reader's result codes (midi_*.mid) and of
the files a save keeps a copy of (keep_*.mid)."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from midi_bytes import chunk, header, vlq  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))


EOT = b"\x00\xff\x2f\x00"
CONDUCTOR = chunk(b"MTrk", b"\x00\xff\x51\x03\x0f\x42\x40" + EOT)
NOTES = chunk(b"MTrk", b"\x00\x90\x3c\x6e\x10\x3c\x00" + EOT)

FIXTURES = {
    "midi_loads.mid": header(1, 2, 146) + CONDUCTOR + NOTES,
    "midi_not_midi.mid": b"RIFF\x00\x00\x00\x0cRMIDdata",
    "midi_format0.mid": header(0, 1, 146) + NOTES,
    "midi_format2.mid": header(2, 2, 146) + CONDUCTOR + NOTES,
    "midi_track_tag.mid": header(1, 2, 146) + CONDUCTOR + b"MTrX" + NOTES[4:],
    "midi_first_track_note.mid": header(1, 2, 146) + chunk(b"MTrk", b"\x00\x90\x3c\x6e" + EOT) + NOTES,
    "midi_tempo_length.mid": header(1, 2, 146) + chunk(b"MTrk", b"\x00\xff\x51\x04\x0f\x42\x40\x00" + EOT) + NOTES,
    "midi_division_zero.mid": header(1, 2, 0) + CONDUCTOR + NOTES,
    "midi_truncated.mid": (header(1, 2, 146) + CONDUCTOR + NOTES)[:-5],
    "midi_end_of_track_length.mid": header(1, 2, 146) + CONDUCTOR + chunk(b"MTrk", b"\x00\x90\x3c\x6e\x00\xff\x2f\x01\x00"),
    # The render's song at 146 file ticks a second: a note on channel 1 from
    # 0.5 to 1.0 s, one on channel 3 (its volume 0 in the file) from 1.5 to
    # 2.0 s, one on channel 2 (patch 41) from 3.0 to 3.5 s.
    "render_song.mid": header(1, 2, 146) + CONDUCTOR + chunk(
        b"MTrk", b"\x00\xc1\x28\x00\xb2\x07\x00" + vlq(73) + b"\x90\x3c\x64" + vlq(73) + b"\x80\x3c\x40"
        + vlq(73) + b"\x92\x40\x64" + vlq(73) + b"\x82\x40\x40"
        + vlq(146) + b"\x91\x43\x64" + vlq(73) + b"\x81\x43\x40" + EOT),
    # A soft note (velocity 20) on channel 1 from 0.5 to 1.0 s.
    "render_soft.mid": header(1, 2, 146) + CONDUCTOR + chunk(
        b"MTrk", vlq(73) + b"\x90\x3c\x14" + vlq(73) + b"\x80\x3c\x40" + EOT),
    "midi_too_late.mid": header(1, 2, 146) + CONDUCTOR + chunk(b"MTrk", b"\x00\x90\x3c\x6e" + vlq(21474837) + b"\x3c\x00" + EOT),
}


# A song as SONTRIX's writer lays it out: format 1, 17 tracks at 146 ticks a
# quarter note, the conductor track with its text, one second a quarter note
# and 4/4, then a track for each channel with its name, program, volume,
# modulation and sustain, and its notes pressed at velocity 110, released at 0,
# in running status after the first event that follows time 0.
SONG = {1: [(0, 60, True), (10, 64, True), (20, 60, False), (30, 64, False)], 3: [(5, 40, True), (15, 40, False)]}
CONDUCTOR_TEXT = b"Recorded with SONTRIX, a keyboard sequencer"


def sontrix_file(song=SONG, extra_track_events=b"", velocity=110, tracks=17, name=b"SONTRIX Channel %d: %d: Patch"):
    conductor = (b"\x00\xff\x02" + bytes([len(CONDUCTOR_TEXT)]) + CONDUCTOR_TEXT + b"\x00\xff\x51\x03\x0f\x42\x40"
                 + b"\x00\xff\x58\x04\x04\x02\x18\x08" + EOT)
    out = header(1, tracks, 146) + chunk(b"MTrk", conductor)
    for k in range(16):
        patch = 129 if k == 9 else 1 + k
        track_name = name % (k + 1, patch)
        body = b"\x00\xff\x03" + bytes([len(track_name)]) + track_name
        body += bytes([0x00, 0xC0 + k, patch - (129 if patch > 128 else 1), 0x00, 0xB0 + k, 7, 100,
                       0x00, 0xB0 + k, 1, 0, 0x00, 0xB0 + k, 64, 0])
        prev = 0
        for time, note, press in song.get(k + 1, []):
            body += vlq(max(time - prev, 0))
            if prev == 0:
                body += bytes([0x90 + k])
            prev = max(prev, time)
            body += bytes([note, velocity if press else 0])
        if k == 0:
            body += extra_track_events
        out += chunk(b"MTrk", body + EOT)
    for _ in range(tracks - 17):
        out += chunk(b"MTrk", EOT)
    return out


# What another program writes: three tracks, the lyrics and a pitch bend.
KARAOKE = (header(1, 3, 96) + chunk(b"MTrk", b"\x00\xff\x51\x03\x07\xa1\x20\x00\xff\x01\x05Words" + EOT)
           + chunk(b"MTrk", b"\x00\xff\x05\x03La \x00\x90\x3c\x50\x30\xe0\x00\x50\x30\x80\x3c\x40" + EOT)
           + chunk(b"MTrk", b"\x00\x91\x30\x64\x60\x30\x00" + EOT))

FIXTURES.update({
    "keep_sontrix.mid": sontrix_file(),
    "keep_sontrix_other_names.mid": sontrix_file(name=b"Channel %d, patch %d"),
    "keep_lyrics.mid": sontrix_file(extra_track_events=b"\x00\xff\x05\x02La"),
    "keep_pitch_bend.mid": sontrix_file(extra_track_events=b"\x00\xe0\x00\x50"),
    "keep_velocity.mid": sontrix_file(velocity=64),
    "keep_eighteen_tracks.mid": sontrix_file(tracks=18),
    "keep_karaoke.mid": KARAOKE,
})

if __name__ == "__main__":
    for name, data in FIXTURES.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)

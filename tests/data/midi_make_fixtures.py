#!/usr/bin/env python3
"""Writes the small MIDI fixtures of the reader's result codes (midi_*.mid)."""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from midi_bytes import chunk, vlq  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))


def header(fmt, tracks, division):
    return chunk(b"MThd", struct.pack(">HHH", fmt, tracks, division))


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
    "midi_too_late.mid": header(1, 2, 146) + CONDUCTOR + chunk(b"MTrk", b"\x00\x90\x3c\x6e" + vlq(21474837) + b"\x3c\x00" + EOT),
}

if __name__ == "__main__":
    for name, data in FIXTURES.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)

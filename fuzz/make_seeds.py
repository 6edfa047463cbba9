#!/usr/bin/env python3
"""Writes the small seed inputs of the fuzz targets into tests/data/fuzz-seeds/."""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data"))
from midi_bytes import chunk, vlq  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data", "fuzz-seeds")


def header(fmt, tracks, division=146):
    return chunk(b"MThd", struct.pack(">HHH", fmt, tracks, division))


def smf(tracks, fmt=1, division=146):
    return header(fmt, len(tracks), division) + b"".join(chunk(b"MTrk", t) for t in tracks)


EOT = b"\x00\xff\x2f\x00"
CONDUCTOR = b"\x00\xff\x51\x03\x0f\x42\x40" + b"\x00\xff\x58\x04\x04\x02\x18\x08" + EOT
# Tempo changes at 0, 100 and 300 ticks, two of them at one time.
TEMPO_CHANGES = (b"\x00\xff\x51\x03\x0f\x42\x40\x64\xff\x51\x03\x07\xa1\x20\x00\xff\x51\x03\x05\x16\x15"
                 b"\x81\x48\xff\x51\x03\x1e\x84\x80" + EOT)


def midi_seeds():
    notes = b"\x00\xff\x03\x04name\x00\xc0\x05\x00\xb0\x07\x64\x00\x90\x3c\x6e\x40\x3c\x00\x00\x3e\x6e\x81\x00\x3e\x00" + EOT
    drums = b"\x00\xc9\x10\x00\x99\x24\x6e\x10\x89\x24\x40\x00\xb9\x40\x7f\x00\x01\x22" + EOT
    running = (b"\x00\xb2\x07\x20\x00\x07\x50\x00\x92\x00\x50\x05\x30\x00\x00\xff\x01\x02hi\x00\x40\x50"
               b"\x00\xf0\x03\x7e\x7f\xf7\x00\x40\x00\x00\xf7\x02\x01\xf7\x00\xe2\x00\x40\x00\xa2\x40\x10"
               b"\x00\xd2\x05\x00\xc2\x07\x00\x08" + EOT)
    long_meta = b"\x00\xff\x01\x81\x48" + b"m" * 200 + b"\x00\x93\x40\x60\x83\xff\x7f\x40\x00" + EOT
    seeds = {
        "writer-like.mid": smf([CONDUCTOR, notes, drums]),
        "running-status.mid": smf([CONDUCTOR, running]),
        "long-meta.mid": smf([CONDUCTOR, long_meta]),
        "no-tempo.mid": smf([EOT, notes], division=96),
        "format0.mid": smf([notes], fmt=0),
        "truncated.mid": smf([CONDUCTOR, notes])[:-7],
        "first-track-note.mid": smf([b"\x00\x90\x3c\x40" + EOT, notes]),
        "empty-tracks.mid": smf([CONDUCTOR] + [b"\x00\xff\x03\x01x" + EOT] * 3),
        "not-midi.mid": b"RIFF\x00\x00\x00\x04MIDI",
        "tempo-map.mid": smf([TEMPO_CHANGES, notes, b"\x00\xff\x51\x03\x07\xa1\x20" + drums]),
        "format0-tempo-map.mid": smf([TEMPO_CHANGES[:-4] + notes], fmt=0, division=480),
        "smpte.mid": smf([b"\x00\xff\x51\x03\x07\xa1\x20" + notes], fmt=0, division=0xE728),
        "long-header.mid": b"MThd" + struct.pack(">IHHHI", 10, 1, 2, 96, 0) + chunk(b"MTrk", CONDUCTOR)
                           + chunk(b"MTrk", notes),
        "unknown-chunk.mid": header(1, 2) + chunk(b"MTrk", CONDUCTOR) + chunk(b"XFIR", b"MTrk\x00\x00")
                             + chunk(b"MTrk", notes),
        "after-end-of-track.mid": smf([CONDUCTOR + b"\x00\x90\x3c\x40", notes + b"junk"]),
        "zero-length.mid": header(1, 3) + chunk(b"MTrk", CONDUCTOR) + b"MTrk\x00\x00\x00\x00" + notes
                           + chunk(b"MTrk", drums),
        "system-common.mid": smf([b"\x00\xf1\x07\x00\xf2\x10\x20\x00\xf3\x05\x00\xf6" + notes], fmt=0),
    }
    return seeds


def picture(width, height, colour):
    header = bytes(1536) + bytes([width, 0, height, 0])
    pixels = bytes(((x + y + colour) % 16, 0)[i % 2] for y in range(height) for x in range(width) for i in range(2))
    return header + pixels


def picture_seeds():
    return {
        "small.pic": picture(4, 3, 1),
        "empty.pic": picture(0, 0, 0),
        "cut-short.pic": picture(8, 8, 5)[:1540 + 20],
    }


def patch_seeds():
    return {
        "names.lst": b"# patch names\nAcoustic Grand\nBright\n\n #not a comment\nlast without end",
        "long.lst": b"#" + b"c" * 150 + b"\n" + b"n" * 120 + b"\r\nshort\r\n",
        "many.lst": b"".join(b"name %d\n" % i for i in range(200)),
    }


def main():
    for folder, seeds in (("midi", midi_seeds()), ("picture", picture_seeds()), ("patches", patch_seeds())):
        os.makedirs(os.path.join(ROOT, folder), exist_ok=True)
        for name, data in seeds.items():
            with open(os.path.join(ROOT, folder, name), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()

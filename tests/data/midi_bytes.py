"""Building blocks of Standard MIDI File bytes, shared by the fixture and seed scripts."""
import struct


def vlq(v):
    """A variable-length quantity: 7 bits per byte, most significant group first."""
    out = [v & 0x7F]
    v >>= 7
    while v:
        out.append(0x80 | (v & 0x7F))
        v >>= 7
    return bytes(reversed(out))


def chunk(tag, body):
    return tag + struct.pack(">I", len(body)) + body


def header(fmt, tracks, division):
    return chunk(b"MThd", struct.pack(">HHH", fmt, tracks, division))


def format0(division, events):
    """A format 0 file: its one track holds `events` (their end of track included)."""
    return header(0, 1, division) + chunk(b"MTrk", events)

#!/usr/bin/env python3
"""The resident memory of the real program with the undo history at its
bound: the largest store (32,767 events) holding a song that fills it, and
100 takes (F6 then Esc: play+record merges the whole song back, so each keeps
a step of the whole song), with the embedded synthesizer on SDL's dummy audio
driver. Run under a virtual X server:

    xvfb-run -a python3 bench/host/undo_memory.py [BUILD-DIR] [STEPS] [OPTION...]
"""
import os
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "data"))
from midi_bytes import format0, vlq  # noqa: E402


def song_file(path, presses):
    """One track of `presses` notes, each pressed and released, on channel 1."""
    body = bytearray()
    for i in range(presses):
        note = 40 + i % 40
        body += vlq(3) + bytes([0x90, note, 100])
        body += vlq(3) + bytes([0x80, note, 0])
    body += b"\x00\xff\x2f\x00"
    with open(path, "wb") as f:
        f.write(format0(96, bytes(body)))


def resident_mib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    return float("nan")


def keys(*names):
    for name in names:
        subprocess.run(["xdotool", "keydown", name], check=False)
        time.sleep(0.03)
        subprocess.run(["xdotool", "keyup", name], check=False)
        time.sleep(0.03)


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "build"))
    steps = int(sys.argv[2]) if len(sys.argv) > 2 else 100
    work = tempfile.mkdtemp(prefix="sontrix-undo-")
    song = os.path.join(work, "stsontx.mid")  # the file name the program starts with
    song_file(song, 16400)  # more than the store takes: the load fills it
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_RENDER_DRIVER="software")
    p = subprocess.Popen([os.path.join(build, "sontrix"), "--output", "synth", "--audio", "sdl2", "--input", "none"]
                         + sys.argv[3:] + ["32767"], cwd=work, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        window = ""
        for _ in range(100):
            out = subprocess.run(["xdotool", "search", "--pid", str(p.pid)], capture_output=True, text=True).stdout
            if out.split():
                window = out.split()[0]
                break
            time.sleep(0.1)
        time.sleep(2.0)
        subprocess.run(["xdotool", "mousemove", "--window", window, "300", "300"], check=False)
        subprocess.run(["xdotool", "windowfocus", "--sync", window], check=False)
        keys("F9", "y")  # the load, as a capacity on the command line loads nothing
        time.sleep(1.0)
        before = resident_mib(p.pid)
        for _ in range(steps):
            keys("F6", "Escape")
        time.sleep(1.0)
        after = resident_mib(p.pid)
        print("Resident memory, the largest song loaded, synthesizer: %.1f MiB" % before)
        print("... after %d takes, each a step of the whole song: %.1f MiB" % (steps, after))
    finally:
        p.send_signal(signal.SIGTERM)
        try:
            p.wait(timeout=10)
        except subprocess.TimeoutExpired:
            p.kill()


if __name__ == "__main__":
    main()

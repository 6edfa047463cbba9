#!/usr/bin/env python3
"""A note after a long rest comes on time (run inside x_server.py).

The song holds a note at its start and one after a rest of REST_TICKS; the
program plays it (F7) into a capture output. The second Note On must come
when the clock reaches its time, within a few milliseconds: a poll that sleeps
through the whole rest at once is let run late by the kernel by a thousandth
of the rest.
"""
import os
import subprocess
import sys
import time

from host_checks import READY_MESSAGES, arguments, check, read_capture, report, stop, wait_for, window_of

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data"))
from midi_bytes import format0, vlq  # noqa: E402

# At 146 ticks a quarter note and one quarter note a second a file tick is a
# store tick: the rest is exactly this many ticks of the program's clock.
REST_TICKS = 25 * 146
TICK_SECONDS = 8192 / 1193182
LATE_ALLOWED = 0.008
X_KEYCODE_F7 = 73


def write_song(path):
    events = (vlq(0) + bytes([0xFF, 0x51, 3, 0x0F, 0x42, 0x40])  # 1,000,000 us a quarter
              + vlq(0) + bytes([0x90, 0x3C, 0x64]) + vlq(73) + bytes([0x80, 0x3C, 0])
              + vlq(REST_TICKS - 73) + bytes([0x90, 0x3E, 0x64])
              + vlq(73) + bytes([0x80, 0x3E, 0]) + vlq(0) + bytes([0xFF, 0x2F, 0]))
    with open(path, "wb") as f:
        f.write(format0(146, events))


def note_on_time(capture, note):
    for t, message in read_capture(capture):
        parts = message.split()
        if len(parts) == 3 and parts[0] == "90" and parts[1] == note and parts[2] != "00":
            return t
    return None


def main():
    args = arguments("--program", "--work")
    work = os.path.abspath(args.work)
    song = os.path.join(work, "rest.mid")
    write_song(song)
    capture = os.path.join(work, "rest.capture")
    if os.path.exists(capture):
        os.unlink(capture)
    env = dict(os.environ, LC_ALL="C.UTF-8", SDL_RENDER_DRIVER="software", SDL_FRAMEBUFFER_ACCELERATION="0",
               SDL_AUDIODRIVER="dummy", XDG_CONFIG_HOME=os.path.join(work, "config"))
    process = subprocess.Popen([args.program, "--output", "capture:" + capture, "--input", "none", song],
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env, cwd=work)
    try:
        ready = wait_for(lambda: len(read_capture(capture)) >= READY_MESSAGES, 10)
        window = window_of(process.pid)
        if check(ready and window, "the program starts with the song and shows its window"):
            time.sleep(0.5)
            subprocess.run(["xdotool", "mousemove", "--window", window, "300", "300"], check=False)
            subprocess.run(["xdotool", "keydown", "--window", window, str(X_KEYCODE_F7)], check=False)
            subprocess.run(["xdotool", "keyup", "--window", window, str(X_KEYCODE_F7)], check=False)
            rest = REST_TICKS * TICK_SECONDS
            first = wait_for(lambda: note_on_time(capture, "3C"), 5)
            second = wait_for(lambda: note_on_time(capture, "3E"), rest + 5, step=0.2)
            if check(first and second, "both notes play (%s, %s)" % (first, second)):
                # The first note sounds within the tick the clock starts in.
                late = (second - first) / 1e6 - rest
                check(-TICK_SECONDS - 0.001 <= late <= LATE_ALLOWED,
                      "the note after a rest of %.3f s comes on time (%.1f ms late)" % (rest, late * 1000))
    finally:
        status = stop(process)
        err = process.stderr.read().decode(errors="replace")
    check(status == 0, "the program ends cleanly (%d, %s)" % (status, err))
    return report("long rest")


if __name__ == "__main__":
    sys.exit(main())

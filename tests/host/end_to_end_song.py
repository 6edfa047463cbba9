#!/usr/bin/env python3
"""The mouse wheel's live velocity and undo/redo on the real program (run
inside x_server.py).

With --velocity keep, four wheel steps down over the window (X buttons 5)
make W sound at 95; a take of W plays back at 95 and is saved with it. F10
and y undo the take (F7 then plays nothing), F12 and y redo it (W plays at 95
again). Two steps up (X buttons 4) make W sound at 111.
"""
import os
import subprocess
import sys
import time

from host_checks import arguments, check, read_capture, report, start_focused, stop, wait_for

# X keycodes: set 1 code + 8.
KEY_ESC, KEY_W, KEY_Y, KEY_F4, KEY_F5, KEY_F7, KEY_F10, KEY_F12 = 9, 25, 29, 70, 71, 73, 76, 96


def key(window, code, action="key"):
    subprocess.run(["xdotool", action, "--window", window, str(code)], check=False)
    time.sleep(0.1)


def wheel(window, button, steps):
    subprocess.run(["xdotool", "mousemove", "--window", window, "300", "300"], check=False)
    for _ in range(steps):
        subprocess.run(["xdotool", "click", str(button)], check=False)
        time.sleep(0.05)
    time.sleep(0.2)


def asked(window, code):
    key(window, code)
    time.sleep(0.2)
    key(window, KEY_Y)
    time.sleep(0.3)


def note_ons_after(capture, start, message="90 30"):
    return [m for _, m in read_capture(capture)[start:] if m.startswith(message) and not m.endswith(" 00")]


def saved_velocities(path):
    """The velocities of the file's Note Ons, track after track."""
    with open(path, "rb") as f:
        b = f.read()
    out, at = [], 14
    while at + 8 <= len(b):
        end = at + 8 + int.from_bytes(b[at + 4:at + 8], "big")
        i, status = at + 8, 0
        while i < end:
            while b[i] & 0x80:
                i += 1
            i += 1
            if b[i] & 0x80:
                status = b[i]
                i += 1
            if status == 0xFF:
                i += 2 + b[i + 1]
                continue
            if status & 0xF0 == 0x90 and b[i + 1]:
                out.append(b[i + 1])
            i += 1 if status & 0xF0 in (0xC0, 0xD0) else 2
        at = end
    return out


def main():
    args = arguments("--program", "--close-window", "--work")
    capture = os.path.join(args.work, "song.capture")
    song = os.path.join(args.work, "stsontx.mid")  # the file name the program starts with
    for path in (capture, song):
        if os.path.exists(path):
            os.unlink(path)
    env = dict(os.environ, LC_ALL="C.UTF-8", SDL_RENDER_DRIVER="software", SDL_FRAMEBUFFER_ACCELERATION="0",
               SDL_AUDIODRIVER="dummy", HOME=args.work, XDG_CONFIG_HOME=args.work)
    process, window = start_focused(args, capture, ["--input", "none", "--velocity", "keep"], env)
    if not check(window, "the program reaches the ready state"):
        process.kill()
        return report("song")

    wheel(window, 5, 4)
    start = len(read_capture(capture))
    key(window, KEY_F5)
    key(window, KEY_W)
    key(window, KEY_ESC)
    check(note_ons_after(capture, start) == ["90 30 5F"], "four wheel steps down: W sounds at 95")
    start = len(read_capture(capture))
    key(window, KEY_F7)
    check(wait_for(lambda: note_ons_after(capture, start) == ["90 30 5F"], 5), "the take plays W at 95")
    time.sleep(0.3)
    asked(window, KEY_F4)
    check(wait_for(lambda: os.path.exists(song) and saved_velocities(song) == [95], 5), "F4: W is saved at 95")

    asked(window, KEY_F10)
    start = len(read_capture(capture))
    key(window, KEY_F7)
    time.sleep(0.5)
    check(note_ons_after(capture, start) == [], "F10 and y undo the take: nothing plays")
    asked(window, KEY_F12)
    start = len(read_capture(capture))
    key(window, KEY_F7)
    check(wait_for(lambda: note_ons_after(capture, start) == ["90 30 5F"], 5),
          "F12 and y redo the take: W plays at 95 again")
    time.sleep(0.3)

    wheel(window, 4, 2)
    start = len(read_capture(capture))
    key(window, KEY_W)
    check(wait_for(lambda: note_ons_after(capture, start) == ["90 30 6F"], 5), "two steps up: W sounds at 111")
    check(stop(process) == 0, "the program ends")
    return report("song")


if __name__ == "__main__":
    sys.exit(main())

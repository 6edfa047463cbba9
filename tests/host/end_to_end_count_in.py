#!/usr/bin/env python3
"""The count-in on the real program (run inside x_server.py).

With --count-in 3 and the metronome off, F5 sounds three clicks 73 ticks
(0.501 s) apart, then records with its time 0 where the fourth would sound,
and no fourth click comes. W struck during the count-in and let go after it
sounds at once and is stored at the take's start: played back, its note lasts
from the take's start to its release. ScrollLock then switches the count-in
off: F5 records at once, without a click. Timing is the timer thread's, so
each is held to 15 ms.
"""
import os
import subprocess
import sys
import time

from host_checks import arguments, check, read_capture, report, start_focused, stop, wait_for

TICK = 8192 / 1193182  # seconds
KEY_F5, KEY_F7, KEY_ESC, KEY_W, KEY_SCROLL_LOCK = 71, 73, 9, 25, 78  # X keycodes: set 1 code + 8
CLICK = "99 21 7F"


def key(window, code, action="key"):
    subprocess.run(["xdotool", action, "--window", window, str(code)], check=False)


def main():
    args = arguments("--program", "--close-window", "--work")
    capture = os.path.join(args.work, "count_in.capture")
    if os.path.exists(capture):
        os.unlink(capture)
    env = dict(os.environ, LC_ALL="C.UTF-8", SDL_RENDER_DRIVER="software", SDL_FRAMEBUFFER_ACCELERATION="0",
               SDL_AUDIODRIVER="dummy", HOME=args.work, XDG_CONFIG_HOME=args.work)
    process, window = start_focused(args, capture, ["--count-in", "3"], env)
    if not check(window, "the program reaches the ready state"):
        process.kill()
        return report("count-in")

    start = len(read_capture(capture))
    key(window, KEY_F5)
    time.sleep(0.3)
    key(window, KEY_W, "keydown")
    time.sleep(1.5)  # past the take's start, 1.5 s after F5
    key(window, KEY_W, "keyup")
    time.sleep(0.8)
    key(window, KEY_ESC)
    time.sleep(0.3)
    take = read_capture(capture)[start:]
    clicks = [t for t, m in take if m == CLICK]
    check(len(clicks) == 3, "three clicks, none where the take begins: %r" % clicks)
    gaps = [(b - a) / 1e6 for a, b in zip(clicks, clicks[1:])]
    check(all(abs(g - 73 * TICK) < 0.015 for g in gaps), "the clicks come 73 ticks apart: %r" % gaps)
    w_on = [t for t, m in take if m == "90 30 7F"]
    w_off = [t for t, m in take if m == "90 30 00"]
    check(len(w_on) == 1 and clicks and clicks[0] < w_on[0] < clicks[-1] + 73 * TICK * 1e6,
          "W sounds when struck during the count-in")
    if not (len(clicks) == 3 and len(w_off) == 1):
        stop(process)
        return report("count-in")
    take_start = clicks[-1] + 73 * TICK * 1e6
    held_in_take = (w_off[0] - take_start) / 1e6

    start = len(read_capture(capture))
    key(window, KEY_F7)
    wait_for(lambda: any(m == "90 30 00" for _, m in read_capture(capture)[start:]), 5)
    played = read_capture(capture)[start:]
    on = [t for t, m in played if m == "90 30 7F"]
    off = [t for t, m in played if m == "90 30 00"]
    check(len(on) == 1 and len(off) == 1, "the take plays W once: %r" % played[-4:])
    if on and off:
        length = (off[0] - on[0]) / 1e6
        check(abs(length - held_in_take) < 0.015,
              "W is stored at the take's start: it plays %.3f s, held %.3f s into the take" % (length, held_in_take))

    time.sleep(0.3)
    start = len(read_capture(capture))
    key(window, KEY_SCROLL_LOCK)
    key(window, KEY_F5)
    time.sleep(0.3)
    key(window, KEY_W)
    time.sleep(0.3)
    key(window, KEY_ESC)
    time.sleep(0.8)
    after = read_capture(capture)[start:]
    check(not any(m == CLICK for _, m in after), "ScrollLock switched the count-in off: no click")
    check(any(m == "90 30 7F" for _, m in after), "F5 records at once: W sounds")
    check(stop(process) == 0, "the program ends")
    return report("count-in")


if __name__ == "__main__":
    sys.exit(main())

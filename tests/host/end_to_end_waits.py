#!/usr/bin/env python3
"""Notes held into the program's waits, on the real program (run inside x_server.py).

A note key held into a question, the file name field or step recording's
question and let go while it waits ends at once; struck again afterwards it
ends once. Of T, Y and U tapped while step recording's question waits, Y
answers: U is the first step, and nothing is sent for Y's release. A song
that play+record's closing copy leaves a few events short of the capacity
plays the keys as usual.
"""
import os
import subprocess
import sys
import time

from host_checks import READY_MESSAGES, arguments, capture_messages, check, report, stop, wait_for, window_of

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data"))
from midi_bytes import format0, vlq  # noqa: E402

ALL_NOTES_OFF_16 = "BF 7B 00"  # the last channel of a resync's first pass


class Run:
    """The program with a capture output, its window focused, in the ready state."""

    def __init__(self, args, label, extra=()):
        self.label = label
        self.capture = os.path.join(args.work, label + ".capture")
        if os.path.exists(self.capture):
            os.unlink(self.capture)
        env = dict(os.environ, LC_ALL="C.UTF-8", SDL_RENDER_DRIVER="software", SDL_FRAMEBUFFER_ACCELERATION="0",
                   SDL_AUDIODRIVER="dummy")
        self.process = subprocess.Popen([args.program, "--output", "capture:" + self.capture] + list(extra),
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env,
                                        cwd=args.work)
        self.ready = wait_for(lambda: len(self.messages()) >= READY_MESSAGES, 15)
        self.window = window_of(self.process.pid) if self.ready else None
        self.ready = check(self.ready and self.window, label + ": the program reaches the ready state")
        if self.ready:
            subprocess.run([args.close_window, "--focus", self.window], check=False)
            geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", self.window],
                                      capture_output=True, text=True).stdout
            width = int(dict(line.split("=") for line in geometry.split())["WIDTH"])
            self.scale = max(1, width // 640)
            self.mark()
        time.sleep(0.3)

    def messages(self):
        return capture_messages(self.capture)

    def mark(self):
        self.start = len(self.messages())

    def since(self):
        return self.messages()[self.start:]

    def arrives(self, message, seconds=2):
        return wait_for(lambda: message in self.since(), seconds)

    def click(self, x, y):
        """A left click at a point of the 640 x 480 screen."""
        subprocess.run(["xdotool", "mousemove", "--window", self.window, str(x * self.scale + self.scale // 2),
                        str(y * self.scale + self.scale // 2)], check=False)
        time.sleep(0.05)
        subprocess.run(["xdotool", "mousedown", "1"], check=False)
        time.sleep(0.05)
        subprocess.run(["xdotool", "mouseup", "1"], check=False)
        time.sleep(0.2)

    def end(self):
        return stop(self.process)


def down(key):
    subprocess.run(["xdotool", "keydown", key], check=False)


def up(key):
    subprocess.run(["xdotool", "keyup", key], check=False)


def tap(key, hold=0.1):
    down(key)
    time.sleep(hold)
    up(key)
    time.sleep(0.15)


def take_of_w():
    tap("F5")
    tap("w")
    tap("Escape")
    time.sleep(0.2)


def open_undo_question(run):
    tap("F10")


def open_file_name(run):
    run.click(100, 66)


def open_step_record_question(run):
    run.click(40, 262)


def test_release_during_a_wait(args, label, key, note, opening, answer):
    run = Run(args, label)
    if run.ready:
        take_of_w()
        run.mark()
        on, off = "90 %02X 7F" % note, "90 %02X 00" % note
        down(key)
        check(run.arrives(on), label + ": " + on + " at the press")
        time.sleep(0.1)
        opening(run)
        time.sleep(0.3)
        up(key)
        check(run.arrives(off, 1), label + ": " + off + " at the release, while the wait goes on")
        time.sleep(0.2)
        tap(answer)
        time.sleep(0.3)
        run.mark()
        tap(key)
        wait_for(lambda: off in run.since(), 2)
        time.sleep(0.2)
        notes = [m for m in run.since() if m.split()[:2] == ["90", "%02X" % note]]
        check(notes == [on, off], label + ": struck again, it sounds and ends once (%r)" % notes)
    check(run.end() == 0, label + ": the program ends normally")


def test_step_record_answered_by_y(args):
    label = "step-rec answered by y"
    run = Run(args, label)
    if run.ready:
        take_of_w()
        run.mark()
        open_step_record_question(run)
        for key in ("t", "y", "u"):
            tap(key, 0.15)
        time.sleep(0.2)
        run.click(436, 10)  # "yes": the question was answered already
        tap("Escape")
        time.sleep(0.3)
        notes = [m for m in run.since() if m[:1] == "9"]
        check(notes == ["90 39 7F", "90 39 00"],
              label + ": T is not played, Y's release sends nothing, U is the first step (%r)" % notes)
        run.mark()
        tap("F7")
        check(run.arrives("90 39 7F", 3), label + ": U was stored: play sounds it")
        time.sleep(0.3)
    check(run.end() == 0, label + ": the program ends normally")


def write_song(path, notes, step):
    """A format 0 file of `notes` notes, each held half a step; 96 ticks a quarter note at 120 bpm."""
    events = b""
    for k in range(notes):
        events += vlq(0 if k == 0 else step // 2) + bytes([0x90, 72 + k % 12, 100])
        events += vlq(step // 2) + bytes([0x80, 72 + k % 12, 0])
    events += b"\x00\xff\x2f\x00"
    with open(path, "wb") as f:
        f.write(format0(96, events))


def test_nearly_full_song(args):
    label = "nearly full song"
    song = os.path.join(args.work, "nearly-full.mid")
    write_song(song, 85, 22)  # 170 events over about 10 s
    run = Run(args, label, ["200", "nearly-full.mid"])
    if run.ready:
        tap("F9")
        tap("y")
        time.sleep(0.5)
        tap("F6")
        for key in "qwertyuiop":
            tap(key, 0.05)
        tap("Escape")
        time.sleep(0.5)
        run.mark()
        down("w")
        check(run.arrives("90 30 7F"), label + ": W sounds")
        time.sleep(0.2)
        tap("e")
        check(run.arrives("90 32 00"), label + ": E sounds and ends")
        time.sleep(0.2)
        up("w")
        check(run.arrives("90 30 00"), label + ": the held W ends at its release")
        time.sleep(0.2)
        messages = run.since()
        check(ALL_NOTES_OFF_16 not in messages, label + ": no key acted as a stop (%r)" % messages)
        check([m for m in messages if m[:1] == "9"] == ["90 30 7F", "90 32 7F", "90 32 00", "90 30 00"],
              label + ": every key sounded (%r)" % messages)
    check(run.end() == 0, label + ": the program ends normally")


def main():
    args = arguments("--program", "--close-window", "--work")

    # With the octave position -1: E plays 50 (32 hex), R 52, T 53.
    test_release_during_a_wait(args, "undo question", "e", 0x32, open_undo_question, "n")
    test_release_during_a_wait(args, "file name field", "r", 0x34, open_file_name, "Return")
    test_release_during_a_wait(args, "step-rec question", "t", 0x35, open_step_record_question, "n")
    test_step_record_answered_by_y(args)
    test_nearly_full_song(args)
    return report("waits end-to-end")


if __name__ == "__main__":
    sys.exit(main())

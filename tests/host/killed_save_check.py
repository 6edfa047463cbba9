#!/usr/bin/env python3
"""The real program killed in the middle of a save (run inside x_server.py).

The program runs under strace, which holds every fsync for a few seconds, so
that the save stands still after its write. Once the program holds the file it
is writing open in the song's folder, it is killed with SIGKILL. Then the song's
name holds the old file whole, or nothing where the song had never been saved,
and nothing else is in the folder: the temporary was nameless.
"""
import os
import shutil
import signal
import struct
import subprocess
import sys
import time

from host_checks import READY_MESSAGES, arguments, check, read_capture, report, wait_for, window_of

FSYNC_HELD = "4s"
# X key codes of a US keyboard.
KEYS = {"F4": 70, "F5": 71, "F8": 74, "w": 25, "y": 29}


def sontrix_song():
    """A song as SONTRIX writes it, so that its save keeps no copy beside it."""
    text = b"Recorded with SONTRIX, a keyboard sequencer"
    eot = b"\x00\xff\x2f\x00"
    def chunk(body):
        return b"MTrk" + struct.pack(">I", len(body)) + body
    out = b"MThd" + struct.pack(">IHHH", 6, 1, 17, 146)
    out += chunk(b"\x00\xff\x02" + bytes([len(text)]) + text + b"\x00\xff\x51\x03\x0f\x42\x40"
                 + b"\x00\xff\x58\x04\x04\x02\x18\x08" + eot)
    for k in range(16):
        patch = 129 if k == 9 else 1
        name = b"SONTRIX Channel %d: %d: " % (k + 1, patch)
        body = b"\x00\xff\x03" + bytes([len(name)]) + name
        body += bytes([0, 0xC0 + k, 0, 0, 0xB0 + k, 7, 100, 0, 0xB0 + k, 1, 0, 0, 0xB0 + k, 64, 0])
        if k == 0:
            body += bytes([0x00, 0x90, 60, 110, 20, 60, 0])
        out += chunk(body + eot)
    return out


def press(window, key):
    subprocess.run(["xdotool", "keydown", "--window", window, str(KEYS[key])], check=False)
    time.sleep(0.05)
    subprocess.run(["xdotool", "keyup", "--window", window, str(KEYS[key])], check=False)
    time.sleep(0.15)


def traced_program(strace_pid):
    """The program strace started (its one child)."""
    try:
        for task in os.listdir("/proc/%d/task" % strace_pid):
            with open("/proc/%d/task/%s/children" % (strace_pid, task)) as f:
                children = f.read().split()
            if children:
                return int(children[0])
    except OSError:
        pass
    return None


def file_written_in(pid, folder):
    """What the program holds open in `folder`, if anything: the save's file."""
    try:
        for fd in os.listdir("/proc/%d/fd" % pid):
            try:
                target = os.readlink("/proc/%d/fd/%s" % (pid, fd))
            except OSError:
                continue
            if target.startswith(folder + "/"):
                return target
    except OSError:
        pass
    return None


def killed_save(args, work, label, song_name, old_bytes):
    folder = os.path.join(work, label)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    song = os.path.join(folder, song_name)
    if old_bytes is not None:
        with open(song, "wb") as f:
            f.write(old_bytes)
    capture = os.path.join(work, label + ".capture")
    if os.path.exists(capture):
        os.unlink(capture)
    env = dict(os.environ, LC_ALL="C.UTF-8", SDL_RENDER_DRIVER="software", SDL_FRAMEBUFFER_ACCELERATION="0",
               SDL_AUDIODRIVER="dummy", XDG_CONFIG_HOME=os.path.join(work, "config"))
    # --seccomp-bpf: only the fsync calls stop the program.
    tracer = subprocess.Popen(["strace", "-f", "--seccomp-bpf", "-o", "/dev/null", "-e", "trace=fsync",
                               "-e", "inject=fsync:delay_enter=" + FSYNC_HELD,
                               args.program, "--output", "capture:" + capture, "--input", "none", song],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env, cwd=work)
    pid = None
    try:
        ready = wait_for(lambda: len(read_capture(capture)) >= READY_MESSAGES, 20)
        pid = traced_program(tracer.pid)
        window = window_of(pid) if pid else None
        if not check(ready and window, label + ": the program starts under strace and shows its window"):
            return
        time.sleep(0.5)
        subprocess.run(["xdotool", "mousemove", "--window", window, "300", "300"], check=False)
        if old_bytes is None:
            # A song to save: one note recorded.
            press(window, "F5")
            press(window, "w")
            press(window, "F8")
            time.sleep(0.5)
        press(window, "F4")
        press(window, "y")
        writing = wait_for(lambda: file_written_in(pid, folder), 10)
        check(writing, label + ": the program holds the file it saves open")
        time.sleep(0.3)
        os.kill(pid, signal.SIGKILL)
        tracer.wait(timeout=10)
        left = sorted(os.listdir(folder))
        expected = [song_name] if old_bytes is not None else []
        check(left == expected, label + ": killed while it saved (writing %s), the folder holds %s (%s)"
              % (writing, expected, left))
        if old_bytes is not None and os.path.exists(song):
            with open(song, "rb") as f:
                check(f.read() == old_bytes, label + ": the old song stays whole")
    finally:
        if tracer.poll() is None:
            if pid:
                os.kill(pid, signal.SIGKILL)
            tracer.kill()
            tracer.wait(timeout=10)


def main():
    args = arguments("--program", "--work")
    work = os.path.abspath(args.work)
    # Where the system lets no process trace another, nothing here can run.
    if subprocess.run(["strace", "-o", "/dev/null", "true"], capture_output=True).returncode != 0:
        print("strace cannot trace here: the killed save is not tried")
        return 0
    killed_save(args, work, "old", "old.mid", sontrix_song())
    killed_save(args, work, "first", "new.mid", None)
    return report("killed save")


if __name__ == "__main__":
    sys.exit(main())

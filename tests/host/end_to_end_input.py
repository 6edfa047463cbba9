#!/usr/bin/env python3
"""The MIDI input of the real program end to end (run inside x_server.py).

Where no MIDI system runs, the default virtual input says nothing and starts
no JACK server, and a named source that is not there is reported once while
the program goes on. Then, with a JACK dummy server of the test's own and a
small JACK MIDI source: `--list-ports` names the source, `--input port:NAME`
and the default virtual input each bring a note into the capture with the
velocity played, a note and the pedal let go while the file name field or a
question waits end at once, and `--input none` makes no port.
"""
import os
import subprocess
import sys
import time

from host_checks import READY_MESSAGES, CaptureProgram, arguments, check, report, wait_for, window_of


class Run(CaptureProgram):
    """The program with a capture output, until it is ready to play."""

    def __init__(self, args, work, label, env, extra=()):
        super().__init__(args.program, work, label, extra, env)
        self.ready = wait_for(lambda: len(self.messages()) >= READY_MESSAGES, 15)
        check(self.ready, label + ": the program reaches the ready state")
        time.sleep(0.2)


def environment(server):
    env = dict(os.environ)
    env.update({"LC_ALL": "C.UTF-8", "SDL_RENDER_DRIVER": "software", "SDL_FRAMEBUFFER_ACCELERATION": "0",
                "SDL_AUDIODRIVER": "dummy", "JACK_DEFAULT_SERVER": server})
    env.pop("JACK_NO_START_SERVER", None)  # the program must keep the server from starting by itself
    return env


def server_socket(server):
    return "/dev/shm/jack_%s_%d_0" % (server, os.getuid())


def test_without_a_server(args, work, server):
    env = environment(server)
    program = Run(args, work, "input-default", env)
    check(program.end() == 0, "no server: the program ends normally")
    check(program.stderr() == "", "no server: the default input says nothing (%r)" % program.stderr())
    check(not os.path.exists(server_socket(server)), "no server: none was started")

    program = Run(args, work, "input-missing", env, ["--input", "port:no-such-source"])
    count = sum("no-such-source" in line for line in program.stderr().splitlines())
    check(program.end() == 0, "missing source: the program went on and ends normally")
    check(count == 1, "missing source: reported once (%r)" % program.stderr())


def send(source, command):
    source.stdin.write(command + "\n")
    source.stdin.flush()
    return source.stdout.readline().startswith("sent ")


def note_arrives(program, source, note, velocity, label):
    on = "90 %02X %02X" % (note, velocity)
    off = "90 %02X 00" % note
    check(send(source, "on %d %d" % (note, velocity)), label + ": the source sent the Note On")
    check(wait_for(lambda: on in program.messages(), 5), label + ": " + on + " in the capture")
    check(send(source, "off %d" % note), label + ": the source sent the Note Off")
    check(wait_for(lambda: off in program.messages()[program.messages().index(on):], 5),
          label + ": " + off + " follows")


def click_screen(window, x, y):
    """A left click at a point of the program's 640 x 480 screen."""
    geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], capture_output=True,
                              text=True).stdout
    scale = max(1, int(dict(line.split("=") for line in geometry.split())["WIDTH"]) // 640)
    subprocess.run(["xdotool", "mousemove", "--window", window, str(x * scale + scale // 2),
                    str(y * scale + scale // 2)], check=False)
    time.sleep(0.05)
    subprocess.run(["xdotool", "click", "1"], check=False)
    time.sleep(0.3)


def releases_during_waits(program, source):
    """A note and the pedal held into the file name field and into the load question end while they wait."""
    window = window_of(program.process.pid)
    if not check(window, "waits: the window is shown"):
        return
    subprocess.run(["xdotool", "windowfocus", "--sync", window], check=False)
    waits = [("file name field", lambda: click_screen(window, 100, 66), "Return"),
             ("load question", lambda: subprocess.run(["xdotool", "key", "F9"], check=False), "n")]
    for label, opening, answer in waits:
        start = len(program.messages())
        since = lambda: program.messages()[start:]
        send(source, "on 62 90")
        send(source, "cc 64 127")
        check(wait_for(lambda: "90 3E 5A" in since() and "B0 40 7F" in since(), 5),
              label + ": the note and the pedal arrive")
        opening()
        time.sleep(0.3)
        send(source, "off 62")
        send(source, "cc 64 0")
        check(wait_for(lambda: "90 3E 00" in since() and "B0 40 00" in since(), 1),
              label + ": the Note Off and the pedal's release go out while it waits (%r)" % since()[-4:])
        subprocess.run(["xdotool", "key", answer], check=False)
        time.sleep(0.3)


def test_with_a_server(args, work, server):
    env = environment(server)
    jackd = subprocess.Popen(["jackd", "-n", server, "-d", "dummy", "-r", "48000", "-p", "64"],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    source = None
    try:
        if not check(wait_for(lambda: os.path.exists(server_socket(server)), 10), "the JACK dummy server runs"):
            return
        name = "sontrix-test-source-%d" % os.getpid()
        source = subprocess.Popen([args.source, name], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                                  env=env)
        if not check(source.stdout.readline().strip() == "ready", "the JACK MIDI source runs"):
            return

        for option in ("--list-ports", "--list-outputs"):
            listed = subprocess.run([args.program, option], env=env, capture_output=True, text=True, timeout=30)
            check(listed.returncode == 0 and "MIDI sources (port:NAME or port:NUMBER):" in listed.stdout and
                  (name + ":out") in listed.stdout, option + " names the JACK MIDI source (%r)" % listed.stdout)

        program = Run(args, work, "input-port", env, ["--input", "port:" + name])
        if program.ready:
            note_arrives(program, source, 60, 100, "port")
        check(program.end() == 0, "port: the program ends normally")

        program = Run(args, work, "input-virtual", env)
        if program.ready:
            connected = subprocess.run(["jack_connect", name + ":out", "SONTRIX:midi_in"], env=env,
                                       capture_output=True, text=True)
            if check(connected.returncode == 0, "virtual: the port SONTRIX:midi_in takes a connection (%s)"
                     % connected.stderr.strip()):
                note_arrives(program, source, 64, 33, "virtual")
                releases_during_waits(program, source)
        check(program.end() == 0, "virtual: the program ends normally")

        program = Run(args, work, "input-off", env, ["--input", "none"])
        if program.ready:
            ports = subprocess.run(["jack_lsp"], env=env, capture_output=True, text=True).stdout.split("\n")
            check(not any(p.startswith("SONTRIX") for p in ports), "none: no input port is made (%r)" % ports)
        check(program.end() == 0, "none: the program ends normally")
    finally:
        if source:
            try:
                source.stdin.write("quit\n")
                source.stdin.flush()
                source.wait(timeout=5)
            except (OSError, subprocess.TimeoutExpired):
                source.kill()
                source.wait()
        jackd.terminate()
        try:
            jackd.wait(timeout=10)
        except subprocess.TimeoutExpired:
            jackd.kill()
            jackd.wait()


def main():
    args = arguments("--program", "--source", "--work")
    server = "sontrix-test-input-%d" % os.getpid()

    test_without_a_server(args, args.work, server)
    test_with_a_server(args, args.work, server)

    return report("MIDI input end-to-end")


if __name__ == "__main__":
    sys.exit(main())

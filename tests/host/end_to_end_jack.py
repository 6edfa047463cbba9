#!/usr/bin/env python3
"""The program as one JACK client, end to end (run inside x_server.py), each part
under a JACK dummy server of its own name (48 kHz, 128 frames).

- For each set-up of outputs and inputs, jack_lsp shows exactly the ports
  SONTRIX:left, SONTRIX:right, SONTRIX:midi_in and SONTRIX:midi_out that it
  needs, and no other client of the program; --list-ports names them.
- The README's jack_connect lines connect (their other end stood in for by the
  test's own clients); a MIDI note from the test's JACK source at
  SONTRIX:midi_in sounds at SONTRIX:left, where an audio listener hears it, and
  reaches the logic; the logic's messages come out of SONTRIX:midi_out, which
  --output port:NAME connects to a JACK port.
- A second program at the same time gets JACK's numbered name and says so.
- The server killed under the program: it says so and goes on with its other
  outputs; a server started again under the same name is joined, with the
  connections the ports had.
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import time

from host_checks import READY_MESSAGES, CaptureProgram, arguments, check, report, wait_for, window_of

ALL_PORTS = sorted(["SONTRIX:left", "SONTRIX:right", "SONTRIX:midi_in", "SONTRIX:midi_out"])
SYNTH_AND_INPUT = sorted(["SONTRIX:left", "SONTRIX:right", "SONTRIX:midi_in"])


def environment(server):
    env = dict(os.environ)
    env.update({"LC_ALL": "C.UTF-8", "SDL_RENDER_DRIVER": "software", "SDL_FRAMEBUFFER_ACCELERATION": "0",
                "SDL_VIDEODRIVER": "offscreen", "JACK_DEFAULT_SERVER": server})
    env.pop("JACK_NO_START_SERVER", None)  # the program must keep the server from starting by itself
    return env


class Server:
    def __init__(self, name):
        self.name = name
        self.env = environment(name)
        self.process = None
        self.start()

    def socket(self):
        return "/dev/shm/jack_%s_%d_0" % (self.name, os.getuid())

    def start(self):
        self.process = subprocess.Popen(["jackd", "--no-realtime", "-n", self.name, "-d", "dummy", "-r", "48000",
                                         "-p", "128"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                        env=self.env)
        return check(wait_for(lambda: "system:playback_1" in self.ports(), 10), self.name + ": the server runs")

    def kill(self):
        self.process.kill()
        self.process.wait()
        # A killed server leaves its socket behind; jackd clears it when it starts.

    def end(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()

    def ports(self, connections=False):
        r = subprocess.run(["jack_lsp"] + (["-c"] if connections else []), capture_output=True, text=True,
                           timeout=10, env=dict(self.env, JACK_NO_START_SERVER="1"))
        return r.stdout if r.returncode == 0 else ""

    def program_ports(self, client="SONTRIX"):
        return sorted(p for p in self.ports().split("\n") if p.startswith(client + ":") or
                      p.startswith(client + "-"))

    def connected(self, a, b):
        """True when jack_lsp -c lists b under a."""
        text = self.ports(True)
        block = re.search(r"^%s\n((?:   .*\n)*)" % re.escape(a), text, re.M)
        return bool(block) and ("   " + b + "\n") in block.group(1)

    def connect(self, a, b):
        r = subprocess.run(["jack_connect", a, b], capture_output=True, text=True, env=self.env, timeout=10)
        return r.returncode == 0


class Program(CaptureProgram):
    def __init__(self, args, work, label, server, options, window=False):
        self.work, self.label = work, label
        env = dict(server.env)
        if window:
            del env["SDL_VIDEODRIVER"]
        super().__init__(args.program, work, label, options, env)
        self.ready = check(wait_for(lambda: len(self.messages()) >= READY_MESSAGES, 15),
                           label + ": the program reaches the ready state")

    def message_line_ink(self):
        """Pixels of the message line (at scale 1) that are not its background,
        from a shot of the window; None where it cannot be taken."""
        if not (shutil.which("import") and shutil.which("convert")):
            return None
        window = window_of(self.process.pid)
        if not window:
            return None
        shot = os.path.join(self.work, self.label + "-screen.png")
        subprocess.run(["import", "-window", window, shot], check=False, timeout=30)
        r = subprocess.run(["convert", shot, "-crop", "521x8+80+23", "+repage", "txt:-"], capture_output=True,
                           text=True, timeout=30)
        colours = [line.split()[2] for line in r.stdout.splitlines() if not line.startswith("#")]
        if not colours:
            return None
        background = max(set(colours), key=colours.count)
        return sum(c != background for c in colours)


class Source:
    """The tests' JACK MIDI source, a client with the port NAME:out."""

    def __init__(self, args, server, name):
        self.name = name
        self.process = subprocess.Popen([args.source, name], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        text=True, env=server.env)
        self.ready = check(self.process.stdout.readline().strip() == "ready", name + ": the JACK MIDI source runs")

    def send(self, command):
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()
        return self.process.stdout.readline().startswith("sent ")

    def end(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()


class Listener:
    """A JACK client that connects an audio input to PORT and tells when it
    hears a sound (bench/host/jack_listener.c)."""

    def __init__(self, args, server, port):
        self.process = subprocess.Popen([args.listener, port], stdout=subprocess.PIPE, text=True, env=server.env)
        os.set_blocking(self.process.stdout.fileno(), False)
        self.text = ""

    def heard(self, word):
        try:
            self.text += self.process.stdout.read() or ""
        except (BlockingIOError, TypeError):
            pass
        return word in self.text

    def end(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()


def test_port_sets(args, work, server):
    cases = [
        ("the synthesizer and the default input", ["--output", "synth"], SYNTH_AND_INPUT),
        ("a virtual output and the default input", ["--output", "virtual"], ["SONTRIX:midi_in", "SONTRIX:midi_out"]),
        ("everything", ["--output", "synth", "--output", "virtual"], ALL_PORTS),
        ("the synthesizer alone", ["--output", "synth", "--input", "none"], ["SONTRIX:left", "SONTRIX:right"]),
        ("the input alone", ["--input", "virtual"], ["SONTRIX:midi_in"]),
        ("nothing of JACK", ["--input", "none"], []),
    ]
    for label, options, expected in cases:
        program = Program(args, work, "ports", server, options)
        if program.ready:
            # The client opens beside the window: its ports follow shortly.
            wait_for(lambda: server.program_ports() == sorted(expected), 5)
            check(server.program_ports() == sorted(expected),
                  "%s: exactly %s (%s)" % (label, expected, server.program_ports()))
        check(program.end() == 0, label + ": the program ends normally")
        check(wait_for(lambda: server.program_ports() == [], 5), label + ": its ports go with it")

    listed = subprocess.run([args.program, "--list-ports"], capture_output=True, text=True, env=server.env,
                            timeout=30).stdout
    for name in ALL_PORTS:
        check(name in listed, "--list-ports names " + name)


def readme_connections(args):
    with open(args.readme, encoding="utf-8") as f:
        text = f.read()
    return re.findall(r"^jack_connect (\S+) (\S+)$", text, re.M)


def test_connections(args, work, server):
    lines = readme_connections(args)
    check(len(lines) >= 3, "the README gives jack_connect lines for the input, the output and the audio (%r)" % lines)
    source = Source(args, server, "sontrix-test-source-%d" % os.getpid())
    program = Program(args, work, "connect", server, ["--output", "synth", "--output", "virtual"])
    dump = subprocess.Popen(["jack_midi_dump"], stdout=subprocess.PIPE, text=True, env=server.env)
    listener = None
    try:
        if not (source.ready and program.ready):
            return
        check(wait_for(lambda: server.program_ports() == ALL_PORTS and
                       any(p.startswith("midi-monitor:") for p in server.ports().split("\n")), 5),
              "the program's ports and jack_midi_dump's are up")
        # The program connects its audio ports to the playback ports by itself,
        # just after it registers them: the README's lines come after that.
        check(wait_for(lambda: server.connected("SONTRIX:left", "system:playback_1") and
                       server.connected("SONTRIX:right", "system:playback_2"), 5),
              "the audio ports are connected to the playback ports from the start")
        monitor = [p for p in server.ports().split("\n") if p.startswith("midi-monitor:")]
        for a, b in lines:
            # The README's other end is a program the test does not run: its
            # own clients stand in for it.
            if b == "SONTRIX:midi_in":
                a = source.name + ":out"
            elif a == "SONTRIX:midi_out":
                b = monitor[0] if monitor else b
            if server.connected(a, b):  # the playback ports are connected from the start
                subprocess.run(["jack_disconnect", a, b], env=server.env, timeout=10)
            check(server.connect(a, b) and server.connected(a, b), "jack_connect %s %s connects" % (a, b))
        listener = Listener(args, server, "SONTRIX:left")
        check(wait_for(lambda: listener.heard("connected"), 10), "the listener is connected to SONTRIX:left")
        time.sleep(0.3)
        check(source.send("on 60 100"), "the source sent a Note On")
        check(wait_for(lambda: "90 3C 64" in program.messages(), 5), "the note reaches the logic")
        check(wait_for(lambda: listener.heard("onset"), 5), "the note sounds at SONTRIX:left")
        check(source.send("off 60"), "the source sent the Note Off")
        check(wait_for(lambda: listener.heard("quiet"), 5), "the note ends")
        if check(wait_for(lambda: dump.poll() is None, 1), "jack_midi_dump runs"):
            dump.send_signal(signal.SIGINT)
        out, _ = dump.communicate(timeout=10)
        check("90 3c 64" in out.lower(), "the logic's Note On came out of SONTRIX:midi_out (%r)" % out[-300:])
    finally:
        if dump.poll() is None:
            dump.kill()
            dump.wait()
        if listener:
            listener.end()
        source.end()
        check(program.end() == 0, "connections: the program ends normally")


def test_output_port(args, work, server):
    """--output port:NAME with a JACK port connects SONTRIX:midi_out to it."""
    dump = subprocess.Popen(["jack_midi_dump"], stdout=subprocess.PIPE, text=True, env=server.env)
    try:
        if not check(wait_for(lambda: "midi-monitor:input" in server.ports(), 5), "jack_midi_dump runs"):
            return
        program = Program(args, work, "output-port", server, ["--output", "port:midi-monitor", "--input", "none"])
        if program.ready:
            check(server.program_ports() == ["SONTRIX:midi_out"], "only SONTRIX:midi_out (%s)" % server.ports())
            check(server.connected("SONTRIX:midi_out", "midi-monitor:input"), "it is connected to the port named")
        check(program.end() == 0, "output port: the program ends normally")
        # Looking the port up while the client opens does not take its name.
        program = Program(args, work, "synth-and-port", server, ["--output", "synth", "--output", "port:midi-monitor"])
        if program.ready:
            wait_for(lambda: server.program_ports() == ALL_PORTS, 5)
            check(server.program_ports() == ALL_PORTS, "the synthesizer and the port: %s" % server.program_ports())
        check(program.end() == 0, "synthesizer and port: the program ends normally")
        dump.send_signal(signal.SIGINT)
        out, _ = dump.communicate(timeout=10)
        check("b0 0a 40" in out.lower() and "b0 7b 00" in out.lower(),
              "the start-up's pan and the shutdown's notes off reached the port (%r)" % out[-300:])
    finally:
        if dump.poll() is None:
            dump.kill()
            dump.wait()


def test_second_program(args, work, server):
    first = Program(args, work, "first", server, ["--output", "synth"])
    second = Program(args, work, "second", server, ["--output", "synth"])
    if first.ready and second.ready:
        check(wait_for(lambda: "SONTRIX-01:left" in server.program_ports("SONTRIX-01"), 5),
              "the second program's ports are SONTRIX-01:... (%s)" % server.ports())
        check("SONTRIX-01" in second.stderr(), "the second program says its JACK name (%r)" % second.stderr())
        check("SONTRIX-01" not in first.stderr(), "the first says nothing (%r)" % first.stderr())
    check(second.end() == 0 and first.end() == 0, "both programs end normally")


def test_server_restart(args, work, server):
    source = Source(args, server, "sontrix-test-return-%d" % os.getpid())
    program = Program(args, work, "restart", server, ["--output", "synth", "--scale", "1"], window=True)
    listener = None
    try:
        if not (source.ready and program.ready):
            return
        wait_for(lambda: server.program_ports() == SYNTH_AND_INPUT, 5)
        check(server.connect(source.name + ":out", "SONTRIX:midi_in"), "the source is connected")
        time.sleep(0.5)  # the server tells its clients of a connection after it is made
        # A note held from SONTRIX:midi_in ends when the window loses the focus.
        window = window_of(program.process.pid)
        if check(window, "the window is there"):
            subprocess.run([args.close_window, "--focus", window], check=False)
            time.sleep(0.2)
            check(source.send("on 62 80"), "the source sent a Note On")
            check(wait_for(lambda: "90 3E 50" in program.messages(), 5), "the held note reaches the logic")
            subprocess.run([args.close_window, "--focus", "none"], check=False)
            check(wait_for(lambda: "90 3E 00" in program.messages(), 5), "losing the focus ends it")
            source.send("off 62")
        count = len(program.messages())
        before = program.message_line_ink()
        server.kill()
        source.end()
        check(wait_for(lambda: "the JACK server stopped" in program.stderr(), 5),
              "the program says the server went (%r)" % program.stderr())
        if before is None:
            print("NOTE: no window shot (ImageMagick's import and convert): the message line is not looked at")
        else:
            check(before == 0, "the message line is empty before (%d pixels)" % before)
            check(wait_for(lambda: program.message_line_ink() > 0, 5), "the message line says the server went")
        check("Cannot" not in program.stderr(), "the JACK library's own complaints stay off stderr (%r)"
              % program.stderr())
        time.sleep(1.5)
        check(program.process.poll() is None, "the program runs on without the server")
        server.start()
        source = Source(args, server, source.name)
        check(wait_for(lambda: "joined the JACK server again" in program.stderr(), 5),
              "the program joins the server again within a second or two (%r)" % program.stderr())
        check(wait_for(lambda: server.program_ports() == SYNTH_AND_INPUT, 5),
              "the same ports are back (%s)" % server.program_ports())
        check(wait_for(lambda: server.connected("SONTRIX:left", "system:playback_1") and
                       server.connected("SONTRIX:right", "system:playback_2"), 5),
              "the audio ports are connected to the playback ports again")
        check(wait_for(lambda: server.connected(source.name + ":out", "SONTRIX:midi_in"), 5),
              "the source's connection is made again when the source is back")
        listener = Listener(args, server, "SONTRIX:left")
        check(wait_for(lambda: listener.heard("connected"), 10), "the listener is connected again")
        time.sleep(0.3)
        check(source.send("on 64 90"), "the source sent a Note On")
        check(wait_for(lambda: "90 40 5A" in program.messages()[count:], 5), "the note reaches the logic again")
        check(wait_for(lambda: listener.heard("onset"), 5), "the note sounds again")
        source.send("off 64")
    finally:
        if listener:
            listener.end()
        source.end()
        check(program.end() == 0, "restart: the program ends normally")


def main():
    args = arguments("--program", "--source", "--listener", "--close-window", "--readme", "--work")
    os.environ["XDG_CONFIG_HOME"] = os.path.join(os.path.abspath(args.work), "config")

    for part, test in (("ports", test_port_sets), ("connect", test_connections), ("output", test_output_port),
                       ("second", test_second_program),
                       ("restart", test_server_restart)):
        server = Server("sontrix-test-jack-%s-%d" % (part, os.getpid()))
        try:
            test(args, args.work, server)
        finally:
            server.end()

    return report("JACK client end-to-end")


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Measurements of the host program under an X server (run inside xvfb-run;
run_all.sh does that). Prints a Markdown table of the figures.

  measure_host.py --build BUILD-DIR [--quick] [--only NAME ...]

- idle: CPU of the program in the ready state over 30 s, with a capture
  output, and with the embedded synthesizer rendering (SDL's dummy audio
  driver stands in for a sound card) plus a capture.
- latency: XTest key press/release to the message handed to the outputs, from
  the capture's timestamps (taken on the monotonic clock for this, with
  SONTRIX_CAPTURE_CLOCK=monotonic), 400 presses and 400 releases.
- timer: lateness of the timer handler over 60 s, idle and with every core
  busy; as root also as a normal user (no real-time priority).
- playback: a take recorded through XTest with the metronome on, played back
  with play+record: each played event against the tick it fell due on (the
  metronome's clicks, sent by the timer thread, show where the ticks fall).
- startup: fork to the window mapped, and the resident memory once ready,
  median of 15 runs, with the synthesizer and each installed soundfont.
- sound: through a JACK dummy server (48 kHz, 128 frames), XTest key press to
  the first loud sample at the synthesizer's JACK port, as a JACK client
  listening there (sontrix_jack_listener) sees it, beside the key-to-MIDI
  time of the same presses.
- underruns: ten minutes through the JACK dummy server with the metronome on
  and a 30-note chord struck every two seconds; the xruns the server reports.
- input: MIDI input to the message handed to the outputs, under a JACK dummy
  server of its own (48 kHz, 64-frame periods): the tests' JACK MIDI source,
  connected with --input port:NAME, sends 1,000 notes; each Note On and Note
  Off is timed from the cycle that took it, and from the moment it was asked
  for (which adds the wait for the next cycle), to the capture's time stamp.

- jack: SONTRIX beside jack-keyboard and the FluidSynth program on one JACK
  dummy server (48 kHz, 128 frames), in the same run: start-up to the mapped
  window and resident memory without JACK's shared memory; memory with the
  same 16 programs chosen; idle CPU and wakeups; key to the first sample
  (SONTRIX, and jack-keyboard into the FluidSynth program); a JACK MIDI note
  into the FluidSynth program (the floor) and into SONTRIX:midi_in, each to
  its first sample.

startup and idle also run with --input none beside the default virtual
input, which opens nothing where no MIDI system runs.
"""
import argparse
import ctypes
import os
import random
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

KEYS = [24, 25, 26, 27, 28, 29, 30, 31, 32, 33]  # X keycodes of Q..P (evdev 16..25 + 8)


def env(**extra):
    e = dict(os.environ)
    e.update({"SDL_RENDER_DRIVER": "software", "SDL_FRAMEBUFFER_ACCELERATION": "0", "LC_ALL": "C.UTF-8"})
    e.update(extra)
    return e


def percentile(values, p):
    s = sorted(values)
    return s[min(len(s) - 1, int(len(s) * p / 100))]


def start(build, outputs, extra_env=None, settle=2.0, options=()):
    work = tempfile.mkdtemp(prefix="sontrix-bench-")
    capture = os.path.join(work, "capture.txt")
    args = [os.path.join(build, "sontrix")] + list(options)
    for o in outputs:
        args += ["--output", o.replace("CAPTURE", capture)]
    p = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=work,
                         env=env(**(extra_env or {})))
    time.sleep(settle)
    return p, capture


def stop(p):
    p.send_signal(signal.SIGTERM)
    try:
        p.wait(timeout=10)
    except subprocess.TimeoutExpired:
        p.kill()


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def threads(pid):
    return len(os.listdir("/proc/%d/task" % pid))


def thread_runs(pid):
    """Per thread: name, CPU ns and the times it was put on a CPU (its
    wakeups), from /proc/PID/task/*/schedstat."""
    result = {}
    for tid in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, tid)) as f:
                ns, _, runs = (int(v) for v in f.read().split())
            with open("/proc/%d/task/%s/comm" % (pid, tid)) as f:
                name = f.read().strip()
        except OSError:
            continue
        result[tid] = (name, ns, runs)
    return result


def idle_figures(pid, seconds):
    """CPU share and wakeups a second of the whole process and per thread."""
    a = thread_runs(pid)
    time.sleep(seconds)
    b = thread_runs(pid)
    total_ns = total_runs = 0
    per_thread = []
    for tid, (name, ns, runs) in b.items():
        ns0, runs0 = a[tid][1:] if tid in a else (0, 0)
        total_ns += ns - ns0
        total_runs += runs - runs0
        if runs - runs0 > 0:
            per_thread.append("%s %.1f/s" % (name, (runs - runs0) / seconds))
    return (100.0 * total_ns / 1e9 / seconds, total_runs / seconds, len(b),
            ", ".join(per_thread) if per_thread else "no thread woke")


class JackServer:
    """A JACK dummy server of its own name, so that nothing else is touched
    and nothing is started by a client library."""

    def __init__(self, frames=128):
        self.name = "sontrix-bench-%d" % os.getpid()
        self.env = {"JACK_DEFAULT_SERVER": self.name, "JACK_NO_START_SERVER": "1"}
        self.p = subprocess.Popen(["jackd", "-d", "dummy", "-r", "48000", "-p", str(frames)],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env(**self.env))
        end = time.monotonic() + 10
        while time.monotonic() < end:
            r = subprocess.run(["jack_lsp"], capture_output=True, text=True, env=env(**self.env))
            if "system:playback_1" in r.stdout:
                return
            time.sleep(0.1)
        raise SystemExit("the JACK dummy server did not start")

    def close(self):
        self.p.terminate()
        self.p.wait(timeout=10)


TIMGM = ["--soundfont", "/usr/share/sounds/sf2/TimGM6mb.sf2"]


def synthesizer_soundfonts():
    """The General MIDI soundfonts installed, smallest first."""
    fonts = [("TimGM6mb", "/usr/share/sounds/sf2/TimGM6mb.sf2"), ("FluidR3_GM", "/usr/share/sounds/sf2/FluidR3_GM.sf2")]
    return [(name, path) for name, path in fonts if os.path.exists(path)]


def measure_idle(build, seconds):
    rows = []
    cases = [("capture output", ["capture:CAPTURE"], {}, []),
             ("capture output, --input none", ["capture:CAPTURE"], {}, ["--input", "none"]),
             ("synthesizer (TimGM6mb) through SDL's dummy audio driver + capture", ["synth", "capture:CAPTURE"],
              {"SDL_AUDIODRIVER": "dummy"}, TIMGM + ["--audio", "sdl2"])]
    jack = JackServer() if shutil.which("jackd") else None
    if jack:
        cases.append(("synthesizer (TimGM6mb) through a JACK dummy server (48 kHz, 128 frames) + capture",
                      ["synth", "capture:CAPTURE"], jack.env, TIMGM))
    try:
        for label, outputs, extra, options in cases:
            p, _ = start(build, outputs, extra, settle=4.0, options=options)
            cpu, wakeups, count, per_thread = idle_figures(p.pid, seconds)
            rows.append(("Idle in the ready state, %s, %g s" % (label, seconds),
                         "%.3f %% of one core, %.1f wakeups/s (%d threads; %s)" % (cpu, wakeups, count, per_thread)))
            stop(p)
    finally:
        if jack:
            jack.close()
    return rows


class Listener:
    def __init__(self, build, jack, port):
        self.p = subprocess.Popen([os.path.join(build, "bench", "host", "sontrix_jack_listener"), port],
                                  stdout=subprocess.PIPE, env=env(**jack.env))
        os.set_blocking(self.p.stdout.fileno(), False)
        self.partial = ""
        if self.next("connected", 10) is None:
            raise SystemExit("the listener did not connect to " + port)

    def next(self, word, timeout):
        """The value of the next line that begins with word, or None."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            try:
                self.partial += os.read(self.p.stdout.fileno(), 65536).decode()
            except BlockingIOError:
                pass
            while "\n" in self.partial:
                line, self.partial = self.partial.split("\n", 1)
                if line.split()[0] == word:
                    return int(line.split()[1]) if len(line.split()) > 1 else 0
            time.sleep(0.0005)
        return None

    def close(self):
        self.p.send_signal(signal.SIGTERM)
        xruns = self.next("xruns", 10)
        self.p.wait(timeout=10)
        return xruns


def window_of(p):
    wid = subprocess.run(["xdotool", "search", "--sync", "--pid", str(p.pid)], capture_output=True, text=True,
                         timeout=10).stdout.split()
    return wid[0] if wid else None


def start_listened(build, listener_build, jack):
    """The program of `build` with its synthesizer on JACK and a capture on the
    monotonic clock, a listener (of `listener_build`) on its left output, and
    the pointer over its window. Returns the program, its capture and the
    listener."""
    p, capture = start(build, ["synth", "capture:CAPTURE"], dict(jack.env, SONTRIX_CAPTURE_CLOCK="monotonic"),
                       settle=3.0, options=TIMGM)
    listener = Listener(listener_build, jack, "SONTRIX:left")
    wid = window_of(p)
    if wid:
        subprocess.run(["xdotool", "mousemove", "--window", wid, "300", "300"])
    time.sleep(0.3)
    return p, capture, listener


def measure_sound(build, presses):
    if not shutil.which("jackd"):
        return [("Key to sound through JACK", "jackd is not installed")]
    jack = JackServer()
    rows = []
    try:
        p, capture, listener = start_listened(build, build, jack)
        x = XTest()
        follow = CaptureFollower(capture)
        to_sound, to_midi, missed = [], [], 0
        for i in range(presses):
            time.sleep(random.uniform(0.02, 0.05))
            key = KEYS[i % len(KEYS)]
            sent = x.key(key, True)
            midi = follow.next_matching(lambda m: m.startswith("9") and not m.endswith(" 00") and len(m.split()) == 3)
            onset = listener.next("onset", 1.0)
            x.key(key, False)
            if onset is None or midi is None:
                missed += 1
            else:
                to_sound.append((onset - sent) / 1e6)
                to_midi.append(midi / 1000.0 - sent / 1e6)
            listener.next("quiet", 5.0)
        xruns = listener.close()
        stop(p)
        if to_sound:
            rows.append(("Key to sound: XTest key press to the first sample above -60 dBFS at SONTRIX:left, JACK "
                         "dummy server 48 kHz / 128 frames, TimGM6mb piano, %d presses" % len(to_sound),
                         "median %.2f ms, p99 %.2f ms, max %.2f ms (key to MIDI of the same presses: median %.2f, "
                         "p99 %.2f ms)%s; %s xruns" %
                         (statistics.median(to_sound), percentile(to_sound, 99), max(to_sound),
                          statistics.median(to_midi), percentile(to_midi, 99),
                          ", %d missed" % missed if missed else "", xruns)))
        else:
            rows.append(("Key to sound through JACK", "no sound heard"))
    finally:
        jack.close()
    return rows


# Thirty note keys (X keycodes): Q to ], Z to /, the digits 1 3 4 6 7 8 and A, D.
CHORD = list(range(24, 36)) + list(range(52, 62)) + [10, 12, 13, 15, 16, 17, 38, 40]


def measure_underruns(build, seconds):
    if not shutil.which("jackd"):
        return [("Underruns through JACK", "jackd is not installed")]
    jack = JackServer()
    try:
        p, capture = start(build, ["synth", "capture:CAPTURE"], jack.env, settle=3.0, options=TIMGM)
        listener = Listener(build, jack, "SONTRIX:left")
        wid = window_of(p)
        if not wid:
            stop(p)
            return [("Underruns through JACK", "no window")]
        subprocess.run(["xdotool", "mousemove", "--window", wid, "982", "520", "click", "1"])  # metronome on
        time.sleep(0.3)
        x = XTest()
        cpu0 = cpu_seconds(p.pid)
        end = time.monotonic() + seconds
        strikes = 0
        while time.monotonic() < end:
            for k in CHORD:
                x.key(k, True)
            time.sleep(1.8)
            for k in CHORD:
                x.key(k, False)
            strikes += 1
            time.sleep(0.2)
        cpu = 100 * (cpu_seconds(p.pid) - cpu0) / seconds
        xruns = listener.close()
        stop(p)
        lines = [l.split(" ", 1) for l in open(capture).read().splitlines()]
        note_ons = sum(1 for _, m in notes_of([(0, m) for _, m in lines]) if not m.endswith(" 00"))
        return [("Underruns: %g s through the JACK dummy server (48 kHz, 128 frames), metronome on, a 30-note chord "
                 "struck every 2 s (%d strikes)" % (seconds, strikes),
                 "%s xruns; %.1f notes sounded per strike; the program used %.1f %% of one core" %
                 (xruns, note_ons / max(strikes, 1), cpu))]
    finally:
        jack.close()


class XTest:
    def __init__(self):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.x11.XWarpPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                          ctypes.c_int, ctypes.c_uint, ctypes.c_uint, ctypes.c_int, ctypes.c_int]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(None)
        if not self.display:
            raise SystemExit("no X display")

    def key(self, keycode, down):
        """Sends the key event and returns the monotonic time (ns) it left."""
        t = time.clock_gettime_ns(time.CLOCK_MONOTONIC)
        self.xtst.XTestFakeKeyEvent(self.display, keycode, 1 if down else 0, 0)
        self.x11.XFlush(self.display)
        return t


class CaptureFollower:
    def __init__(self, path):
        self.f = open(path)
        self.f.seek(0, os.SEEK_END)
        self.partial = ""

    def next_matching(self, predicate, timeout=2.0):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            chunk = self.f.read()
            if chunk:
                self.partial += chunk
                while "\n" in self.partial:
                    line, self.partial = self.partial.split("\n", 1)
                    t, _, rest = line.partition(" ")
                    if predicate(rest):
                        return int(t)
            else:
                time.sleep(0.0001)
        return None


def measure_latency(build, presses):
    p, capture = start(build, ["capture:CAPTURE"], {"SONTRIX_CAPTURE_CLOCK": "monotonic"}, settle=2.5)
    wid = subprocess.run(["xdotool", "search", "--pid", str(p.pid)], capture_output=True, text=True).stdout.split()
    if wid:
        subprocess.run(["xdotool", "mousemove", "--window", wid[0], "300", "300"])
        time.sleep(0.3)
    x = XTest()
    follow = CaptureFollower(capture)
    down_lat, up_lat, missed = [], [], 0
    for i in range(presses):
        key = KEYS[i % len(KEYS)]
        for down, store in ((True, down_lat), (False, up_lat)):
            time.sleep(random.uniform(0.02, 0.05))  # not in step with the ticks
            sent = x.key(key, down)
            got = follow.next_matching(
                lambda m: m.startswith("9") and (m.endswith(" 00") != down) and len(m.split()) == 3)
            if got is None:
                missed += 1
            else:
                store.append(got - sent / 1000.0)
    stop(p)
    both = down_lat + up_lat
    if not both:
        return [("Key to MIDI (XTest to capture)", "no notes seen")]
    ms = lambda v: "%.2f" % (v / 1000.0)
    return [("Key to MIDI, XTest event to message handed over, %d presses + %d releases" % (len(down_lat), len(up_lat)),
             "median %s ms, p99 %s ms, max %s ms (presses: median %s, p99 %s; releases: median %s, p99 %s)%s" %
             (ms(statistics.median(both)), ms(percentile(both, 99)), ms(max(both)),
              ms(statistics.median(down_lat)), ms(percentile(down_lat, 99)),
              ms(statistics.median(up_lat)), ms(percentile(up_lat, 99)),
              ", %d missed" % missed if missed else ""))]


TICK_US = 8192 * 1e6 / 1193182  # 6865.7 us at divisor 8192


def notes_of(messages):
    return [(t, m) for t, m in messages if m[:1] == "9" and m.split()[0] != "99"]


def measure_playback(build, presses):
    """Records a take through XTest (metronome on, so that its clicks from
    the timer thread show where the ticks fall), then plays it back with
    play+record and compares each played event with the tick it fell due on."""
    p, capture = start(build, ["capture:CAPTURE"], {"SONTRIX_CAPTURE_CLOCK": "monotonic"}, settle=2.5)
    wid = subprocess.run(["xdotool", "search", "--pid", str(p.pid)], capture_output=True, text=True).stdout.split()
    if not wid:
        stop(p)
        return [("Playback timing", "no window")]
    subprocess.run(["xdotool", "mousemove", "--window", wid[0], "300", "300"])
    time.sleep(0.2)
    x = XTest()
    # The metronome's " toggle " button, at (491, 260) on the 640 x 480 screen (window at scale 2).
    subprocess.run(["xdotool", "mousemove", "--window", wid[0], "982", "520", "click", "1"])
    time.sleep(0.3)
    F5, F6, ESC = 71, 72, 9
    x.key(F5, True); x.key(F5, False)
    time.sleep(0.3)
    record_start = time.monotonic()
    for i in range(presses):
        key = KEYS[i % len(KEYS)]
        x.key(key, True)
        time.sleep(random.uniform(0.01, 0.06))
        x.key(key, False)
        time.sleep(random.uniform(0.01, 0.06))
    take = time.monotonic() - record_start
    time.sleep(0.2)
    x.key(ESC, True); x.key(ESC, False)
    time.sleep(0.5)
    before = len(open(capture).readlines())
    x.key(F6, True); x.key(F6, False)
    cpu0 = cpu_seconds(p.pid)
    time.sleep(take + 0.6)
    cpu = (cpu_seconds(p.pid) - cpu0) / (take + 0.6)
    x.key(ESC, True); x.key(ESC, False)
    time.sleep(0.3)
    stop(p)

    lines = [l.split(" ", 1) for l in open(capture).read().splitlines()]
    messages = [(int(t), m) for t, m in lines]
    clicks = [t for t, m in messages if m == "99 21 7F"]
    if len(clicks) < 3:
        return [("Playback timing", "no metronome clicks seen")]
    # The tick grid: the earliest click after its tick falls due, modulo one tick.
    offsets = [((c - clicks[0] + TICK_US / 2) % TICK_US) - TICK_US / 2 for c in clicks]
    phase = clicks[0] + min(offsets)
    tick_of = lambda t: int((t - phase) // TICK_US)
    recorded = notes_of(messages[:before])
    played = notes_of(messages[before:])
    if not recorded or len(played) != len(recorded):
        return [("Playback timing", "%d recorded, %d played" % (len(recorded), len(played)))]
    same = all(a[1] == b[1] for a, b in zip(recorded, played))
    late = [t - (phase + tick_of(t) * TICK_US) for t, _ in played]
    slips = sum(1 for (r, _), (q, _) in zip(recorded, played)
                if (tick_of(q) - tick_of(played[0][0])) != (tick_of(r) - tick_of(recorded[0][0])))
    resync = [t for t, m in messages[before:] if m == "B0 7B 00"]
    lead_in = tick_of(played[0][0]) - tick_of(resync[0]) if resync else -1
    return [("Playback: %d events of a take played back (play+record), each against the tick it fell due on" %
             len(played),
             "median %.2f ms, p99 %.2f ms, max %.2f ms after the tick; %d of %d on another tick than recorded "
             "(a key read just across a tick counts); first event %d ticks after the start (its recorded time); same messages: %s" %
             (statistics.median(late) / 1000, percentile(late, 99) / 1000, max(late) / 1000, slips, len(played),
              lead_in, "yes" if same else "NO")),
            ("CPU while playing the take back (about %.0f events a second, with the metronome)" %
             (len(played) / take), "%.2f %% of one core" % (100 * cpu))]


def measure_timer(build, seconds):
    tool = os.path.join(build, "bench", "host", "sontrix_timer_lateness")
    commands = [("", [tool, str(seconds)])]
    # As root the thread gets SCHED_FIFO; a normal user's run shows the
    # fallback (SCHED_OTHER with timer slack 1).
    if os.geteuid() == 0 and shutil.which("setpriv"):
        commands.append((", as a normal user", ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups",
                                                tool, str(seconds)]))
    rows = []
    for who, command in commands:
        idle = subprocess.run(command, capture_output=True, text=True).stdout.strip()
        rows.append(("Timer lateness, idle machine%s, %g s" % (who, seconds), idle))
        burners = [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(os.cpu_count() or 1)]
        try:
            busy = subprocess.run(command, capture_output=True, text=True).stdout.strip()
        finally:
            for b in burners:
                b.kill()
                b.wait()
        rows.append(("Timer lateness, all %d cores busy%s, %g s" % (os.cpu_count(), who, seconds), busy))
    return rows


def measure_startup(build, runs):
    tool = os.path.join(build, "bench", "host", "sontrix_startup_time")
    rows = []
    cases = [("synthesizer with %s loaded" % name, ["--output", "synth", "--soundfont", path, "--audio", "sdl2"],
              {"SDL_AUDIODRIVER": "dummy"}) for name, path in synthesizer_soundfonts()]
    for label, args, extra in cases + [("capture output", ["--output", "capture:/dev/null"], {}),
                                       ("capture output, --input none",
                                        ["--output", "capture:/dev/null", "--input", "none"], {})]:
        shown, rss = [], []
        for _ in range(runs):
            out = subprocess.run([tool, "1.5", os.path.join(build, "sontrix")] + args, capture_output=True,
                                 text=True, env=env(**extra), cwd=tempfile.gettempdir()).stdout.split()
            if len(out) == 3:
                shown.append(float(out[0]))
                rss.append(int(out[1]) / 1024.0)
        if shown:
            rows.append(("Start-up to the window shown, " + label,
                         "median %.0f ms (min %.0f, max %.0f, %d runs)" %
                         (statistics.median(shown), min(shown), max(shown), len(shown))))
            rows.append(("Resident memory in the ready state, " + label, "%.1f MiB" % statistics.median(rss)))
    return rows


def wait_until(predicate, seconds):
    end = time.monotonic() + seconds
    while not predicate() and time.monotonic() < end:
        time.sleep(0.02)
    return predicate()


def measure_input(build, notes):
    source_tool = os.path.join(build, "tests", "host", "sontrix_jack_midi_source")
    if not (os.path.exists(source_tool) and shutil.which("jackd")):
        return [("MIDI input to MIDI", "left out: it needs jackd and the tests' JACK MIDI source")]
    server = "sontrix-bench-%d" % os.getpid()
    socket = "/dev/shm/jack_%s_%d_0" % (server, os.getuid())
    jack_env = env(JACK_DEFAULT_SERVER=server)
    jackd = subprocess.Popen(["jackd", "-n", server, "-d", "dummy", "-r", "48000", "-p", "64"],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=jack_env)
    source = p = None
    try:
        if not wait_until(lambda: os.path.exists(socket), 10):
            return [("MIDI input to MIDI", "the JACK dummy server did not start")]
        name = "sontrix-bench-source-%d" % os.getpid()
        source = subprocess.Popen([source_tool, name], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                                  env=jack_env)
        if source.stdout.readline().strip() != "ready":
            return [("MIDI input to MIDI", "the JACK MIDI source did not start")]
        p, capture = start(build, ["capture:CAPTURE"], {"SONTRIX_CAPTURE_CLOCK": "monotonic",
                                                        "JACK_DEFAULT_SERVER": server},
                           settle=2.5, options=["--input", "port:" + name])
        follow = CaptureFollower(capture)
        from_cycle, from_request, missed = [], [], 0
        for i in range(notes):
            note = 48 + i % 24
            for command, expected in (("on %d 100" % note, "90 %02X 64" % note),
                                      ("off %d" % note, "90 %02X 00" % note)):
                time.sleep(random.uniform(0.005, 0.02))  # not in step with the cycles or the ticks
                source.stdin.write(command + "\n")
                source.stdin.flush()
                _, requested, taken = source.stdout.readline().split()
                got = follow.next_matching(lambda m: m == expected)
                if got is None:
                    missed += 1
                    continue
                from_cycle.append(got - int(taken))
                from_request.append(got - int(requested))
    finally:
        if p:
            stop(p)
        if source:
            source.stdin.write("quit\n")
            source.stdin.flush()
            source.wait(timeout=10)
        jackd.terminate()
        jackd.wait(timeout=10)
    if not from_cycle:
        return [("MIDI input to MIDI", "no notes seen")]
    ms = lambda v: "%.2f" % (v / 1000.0)
    figure = lambda v: "median %s ms, p99 %s ms, max %s ms" % (ms(statistics.median(v)), ms(percentile(v, 99)),
                                                              ms(max(v)))
    return [("MIDI input to MIDI, the JACK cycle that took the message to the message handed over, "
             "%d notes (Note On + Note Off), 64-frame periods at 48 kHz" % notes,
             figure(from_cycle) + (", %d missed" % missed if missed else "")),
            ("MIDI input to MIDI, the same from the moment the source was asked (adds the wait for the next cycle)",
             figure(from_request))]



# --- SONTRIX beside its JACK peers, all on one JACK dummy server ---------------

JACK_KEYBOARD_KEYS = [52, 53, 54, 55, 56, 57, 58]  # X keycodes of Z..M: notes on jack-keyboard


class Source:
    """The tests' JACK MIDI source (tests/host/jack_midi_source.c)."""

    def __init__(self, build, jack, name):
        self.name = name
        self.p = subprocess.Popen([os.path.join(build, "tests", "host", "sontrix_jack_midi_source"), name],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, env=env(**jack.env))
        if self.p.stdout.readline().strip() != "ready":
            raise SystemExit("the JACK MIDI source did not start")

    def send(self, command):
        """(requested, taken by the cycle), monotonic µs."""
        self.p.stdin.write(command + "\n")
        self.p.stdin.flush()
        _, requested, taken = self.p.stdout.readline().split()
        return int(requested), int(taken)

    def close(self):
        self.p.stdin.write("quit\n")
        self.p.stdin.flush()
        self.p.wait(timeout=10)


def jack_connect(jack, a, b):
    end = time.monotonic() + 10
    while time.monotonic() < end:
        if subprocess.run(["jack_connect", a, b], env=env(**jack.env), capture_output=True).returncode == 0:
            return True
        time.sleep(0.05)
    return False


def own_rss_mib(pid):
    """Resident memory without the JACK server's shared memory, MiB."""
    total = jack = 0
    in_jack = False
    with open("/proc/%d/smaps" % pid) as f:
        for line in f:
            head = line.split(None, 1)[0]
            if "-" in head and not head.endswith(":"):
                in_jack = "/dev/shm/jack" in line
            elif head == "Rss:":
                kib = int(line.split()[1])
                total += kib
                jack += kib if in_jack else 0
    return (total - jack) / 1024.0


def fluidsynth_program(jack, soundfont):
    """The FluidSynth program with JACK MIDI in and JACK audio out, as one client
    (fluidsynth-midi), loading big soundfonts' samples when a preset is chosen
    as SONTRIX does."""
    p = subprocess.Popen(["fluidsynth", "-a", "jack", "-m", "jack", "-i", "-s", "-g", "0.5", "-r", "48000",
                          "-o", "synth.dynamic-sample-loading=1", "-o", "audio.jack.autoconnect=0", soundfont],
                         stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                         env=env(**jack.env))
    end = time.monotonic() + 20
    while time.monotonic() < end:
        ports = subprocess.run(["jack_lsp"], capture_output=True, text=True, env=env(**jack.env)).stdout
        if "fluidsynth-midi:midi_00" in ports and "fluidsynth-midi:left" in ports:
            return p
        time.sleep(0.05)
    p.kill()
    raise SystemExit("the FluidSynth program did not come up")


def figures(values):
    return "median %.2f ms, p99 %.2f ms" % (statistics.median(values), percentile(values, 99))


def onsets(listener, send, count):
    """Strikes `count` notes through send(i) -> start time (ns) or None; the
    times to the first loud sample, ms."""
    times = []
    for i in range(count):
        time.sleep(random.uniform(0.02, 0.05))  # not in step with the periods
        started = send(i, True)
        onset = listener.next("onset", 1.0)
        send(i, False)
        if onset is not None and started is not None:
            times.append((onset - started) / 1e6)
        listener.next("quiet", 5.0)
    return times


def measure_jack_peers(build, runs, seconds, presses, before=None):
    """SONTRIX, jack-keyboard and the FluidSynth program on the same JACK
    dummy server (48 kHz, 128 frames), in one run; with `before`, also the
    build of an earlier SONTRIX."""
    builds = [("", build)] + ([(" (before)", before)] if before else [])
    missing = [t for t in ("jackd", "jack-keyboard", "fluidsynth") if not shutil.which(t)]
    if missing:
        return [("SONTRIX beside its JACK peers", "left out: %s not installed" % ", ".join(missing))]
    rows = []
    jack = JackServer(128)
    timgm = "/usr/share/sounds/sf2/TimGM6mb.sf2"
    try:
        # Start-up to the mapped window, with the server running.
        tool = os.path.join(build, "bench", "host", "sontrix_startup_time")
        cases = [("SONTRIX%s, synthesizer through JACK with %s, default input" % (tag, name),
                  [os.path.join(b, "sontrix"), "--soundfont", path])
                 for tag, b in builds for name, path in synthesizer_soundfonts()]
        cases.append(("jack-keyboard", [shutil.which("jack-keyboard")]))
        for label, command in cases:
            shown, own = [], []
            for _ in range(runs):
                out = subprocess.run([tool, "2.5"] + command, capture_output=True, text=True, env=env(**jack.env),
                                     cwd=tempfile.gettempdir()).stdout.split()
                if len(out) == 3:
                    shown.append(float(out[0]))
                    own.append(int(out[2]) / 1024.0)
            if shown:
                rows.append(("JACK running: start-up to the window mapped, " + label,
                             "median %.0f ms (min %.0f, max %.0f, %d runs); resident without JACK's shared memory "
                             "%.1f MiB" % (statistics.median(shown), min(shown), max(shown), len(shown),
                                           statistics.median(own))))

        # Memory with FluidR3 beside the FluidSynth program holding the same
        # 16 programs (those SONTRIX chooses at its start).
        fonts = dict(synthesizer_soundfonts())
        for name in ("FluidR3_GM", "TimGM6mb"):
            if name not in fonts:
                continue
            ours = []
            for _, b in builds:
                p, capture = start(b, ["synth", "capture:CAPTURE"], jack.env, settle=4.0,
                                   options=["--soundfont", fonts[name]])
                ours.append(own_rss_mib(p.pid))
                programs = [m.split() for m in (l.split(" ", 1)[1] for l in open(capture).read().splitlines())
                            if m.startswith("C") and len(m.split()) == 2]
                stop(p)
            fs = fluidsynth_program(jack, fonts[name])
            source = Source(build, jack, "sontrix-bench-programs")
            jack_connect(jack, source.name + ":out", "fluidsynth-midi:midi_00")
            chosen = {}
            for status, number in programs:
                chosen[int(status[1], 16)] = int(number, 16)
            for channel, number in sorted(chosen.items()):
                source.send("program %d %d" % (channel, number))
            time.sleep(4.0)
            theirs = own_rss_mib(fs.pid)
            source.close()
            fs.terminate()
            fs.wait(timeout=10)
            rows.append(("JACK running: resident memory without JACK's shared memory, %s, the %d programs SONTRIX "
                         "chooses at its start" % (name, len(chosen)),
                         ", ".join("SONTRIX%s %.1f MiB" % (tag, mib) for (tag, _), mib in zip(builds, ours)) +
                         ", the FluidSynth program %.1f MiB" % theirs))

        # Idle, the three at the same time, each measured over the same
        # seconds (the machine's load changes from one minute to the next).
        import threading
        programs = [("SONTRIX%s, synthesizer through JACK (TimGM6mb) and the default input" % tag,
                     start(b, ["synth"], jack.env, settle=0.0, options=TIMGM)[0]) for tag, b in builds]
        programs += [("jack-keyboard", subprocess.Popen([shutil.which("jack-keyboard")], stdout=subprocess.DEVNULL,
                                                        stderr=subprocess.DEVNULL, env=env(**jack.env))),
                     ("the FluidSynth program (TimGM6mb, JACK MIDI and audio)", fluidsynth_program(jack, timgm))]
        time.sleep(5.0)
        results = {}

        def sample(label, pid):
            results[label] = idle_figures(pid, seconds)

        workers = [threading.Thread(target=sample, args=(label, p.pid)) for label, p in programs]
        for w in workers:
            w.start()
        for w in workers:
            w.join()
        for label, p in programs:
            cpu, wakeups, count, per_thread = results[label]
            rows.append(("JACK running: idle %g s, side by side, %s" % (seconds, label),
                         "%.3f %% of one core, %.1f wakeups/s (%d threads; %s)" % (cpu, wakeups, count, per_thread)))
        for _, p in programs:
            stop(p)

        x = XTest()
        # SONTRIX: key to sound, MIDI input to sound.
        sontrix = []  # (tag, key to sound, key to MIDI, MIDI input to sound)
        for tag, b in builds:
            p, capture, listener = start_listened(b, build, jack)
            follow = CaptureFollower(capture)
            key_to_midi = []

            def sontrix_key(i, down):
                t = x.key(KEYS[i % len(KEYS)], down)
                if down:
                    midi = follow.next_matching(lambda m: m.startswith("9") and not m.endswith(" 00") and
                                                len(m.split()) == 3)
                    if midi is not None:
                        key_to_midi.append(midi / 1000.0 - t / 1e6)
                return t

            key_sound = onsets(listener, sontrix_key, presses)
            source = Source(build, jack, "sontrix-bench-keyboard")
            # The MIDI input's port: SONTRIX:midi_in, or where each port was a
            # client of its own, the one whose port is named SONTRIX.
            ports = subprocess.run(["jack_lsp"], capture_output=True, text=True, env=env(**jack.env)).stdout.split()
            midi_in = "SONTRIX:midi_in" if "SONTRIX:midi_in" in ports else \
                next((q for q in ports if q.endswith(":SONTRIX")), "SONTRIX:midi_in")
            jack_connect(jack, source.name + ":out", midi_in)

            def source_note(i, down):
                requested, _ = source.send(("on %d 100" if down else "off %d") % (48 + i % 24))
                return requested * 1000 if down else None

            midi_sound = onsets(listener, source_note, presses)
            source.close()
            listener.close()
            stop(p)
            sontrix.append((tag, key_sound, key_to_midi, midi_sound))

        # The floor: the same JACK MIDI notes into the FluidSynth program.
        fs = fluidsynth_program(jack, timgm)
        listener = Listener(build, jack, "fluidsynth-midi:left")
        source = Source(build, jack, "sontrix-bench-floor")
        jack_connect(jack, source.name + ":out", "fluidsynth-midi:midi_00")

        def floor_note(i, down):
            requested, _ = source.send(("on %d 100" if down else "off %d") % (48 + i % 24))
            return requested * 1000 if down else None

        floor = onsets(listener, floor_note, presses)
        source.close()

        # jack-keyboard into the FluidSynth program, keys through XTest.
        kb = subprocess.Popen([shutil.which("jack-keyboard")], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              env=env(**jack.env))
        peer = []
        if jack_connect(jack, "jack-keyboard:midi_out", "fluidsynth-midi:midi_00"):
            kwid = wait_until(lambda: subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(kb.pid)],
                                                     capture_output=True, text=True).stdout.split(), 10)
            if kwid:
                subprocess.run(["xdotool", "mousemove", "--window", kwid[0], "20", "20"])
                subprocess.run(["xdotool", "windowfocus", kwid[0]], stderr=subprocess.DEVNULL)
            time.sleep(0.5)
            peer = onsets(listener, lambda i, down: x.key(JACK_KEYBOARD_KEYS[i % len(JACK_KEYBOARD_KEYS)], down),
                          presses)
        kb.terminate()
        kb.wait(timeout=10)
        listener.close()
        fs.terminate()
        fs.wait(timeout=10)

        key_path = statistics.median(sontrix[0][2]) if sontrix[0][2] else 0.0
        for tag, key_sound, key_to_midi, _ in sontrix:
            if key_sound:
                rows.append(("JACK running: key to the first sample above -60 dBFS, SONTRIX%s (XTest key, TimGM6mb "
                             "piano), %d presses" % (tag, len(key_sound)),
                             figures(key_sound) + "; its key to MIDI %s" % (figures(key_to_midi) if key_to_midi
                                                                           else "-")))
        if peer:
            rows.append(("JACK running: the same, jack-keyboard into the FluidSynth program, %d presses" % len(peer),
                         figures(peer)))
        if floor:
            rows.append(("JACK running: the floor, a JACK MIDI note (asked for at a random moment) into the "
                         "FluidSynth program to its first sample, %d notes" % len(floor),
                         figures(floor) + "; plus SONTRIX's key path (its key to MIDI, %.2f ms): %.2f ms" %
                         (key_path, statistics.median(floor) + key_path)))
        for tag, _, _, midi_sound in sontrix:
            if midi_sound:
                rows.append(("JACK running: the same JACK MIDI notes into SONTRIX%s's MIDI input to the first sample "
                             "at SONTRIX:left, %d notes" % (tag, len(midi_sound)), figures(midi_sound)))
    finally:
        jack.close()
    return rows


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--quick", action="store_true", help="short runs, to try the scripts")
    parser.add_argument("--before", help="the build directory of an earlier SONTRIX, measured beside (jack)")
    parser.add_argument("--only", nargs="*", default=["idle", "latency", "input", "playback", "timer", "startup",
                                                      "sound", "underruns", "jack"])
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)
    q = args.quick
    rows = []
    if "startup" in args.only:
        rows += measure_startup(args.build, 3 if q else 15)
    if "idle" in args.only:
        rows += measure_idle(args.build, 5 if q else 30)
    if "latency" in args.only:
        rows += measure_latency(args.build, 40 if q else 400)
    if "input" in args.only:
        rows += measure_input(args.build, 100 if q else 1000)
    if "playback" in args.only:
        rows += measure_playback(args.build, 40 if q else 300)
    if "sound" in args.only:
        rows += measure_sound(args.build, 20 if q else 200)
    if "underruns" in args.only:
        rows += measure_underruns(args.build, 20 if q else 600)
    if "jack" in args.only:
        rows += measure_jack_peers(args.build, 3 if q else 15, 5 if q else 30, 20 if q else 200,
                                   os.path.abspath(args.before) if args.before else None)
    if "timer" in args.only:
        rows += measure_timer(args.build, 5 if q else 60)
    print("| Measurement | Figure |")
    print("|---|---|")
    for what, figure in rows:
        print("| %s | %s |" % (what, figure))


if __name__ == "__main__":
    main()

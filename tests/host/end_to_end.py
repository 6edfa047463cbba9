#!/usr/bin/env python3
"""The real program end to end under an X server (run inside x_server.py).

Starts sontrix with a capture output, waits for its window and its start-up
sequence, plays a key through real X input, holds one while the window loses
the keyboard focus, holds keys past the desktop's repeat delay, ends it by each
exit path (window close, SIGTERM, SIGINT) and checks the capture and the
farewell box. Also the refusals: no display, a file name too long, the option
texts and unknown options; outputs and set-up files that cannot be opened or
read, which the start goes on without; a song that cannot be loaded at start,
which does not hold the keys; and a moved copy of the program that
finds its data files beside it or names the one that is gone; a WAV file
still whole after a kill, and the synthesizer through a JACK dummy server.
"""
import os
import shutil
import signal
import subprocess
import sys
import time
import wave

from host_checks import arguments, check, read_capture, report, stop, wait_for, window_of

FAREWELL = ("\n\u2554" + "\u2550" * 50 + "\u2557\n"
            "\u2551 Hope you had fun with SONTRIX - see you later... \u2551\n"
            "\u255a" + "\u2550" * 50 + "\u255d\n\n")
SYNTAX = "\n\nSYNTAX: SONTRIX [buffer in notes (on/off)] [filename] [midiport]\n\n"
RESYNC_MESSAGES = 7 * 16
# initMidi, the master volume display's 16 volumes, the ready state's resync:
# then the ready loop reads its first key reference.
READY_MESSAGES = 1 + 32 + RESYNC_MESSAGES + 16 + RESYNC_MESSAGES





def environment(**extra):
    env = dict(os.environ)
    env.update({"LC_ALL": "C.UTF-8", "SDL_RENDER_DRIVER": "software", "SDL_FRAMEBUFFER_ACCELERATION": "0",
                "SDL_AUDIODRIVER": "dummy"})
    env.update(extra)
    return {k: v for k, v in env.items() if v is not None}






def is_resync(messages):
    """Seven passes over channels 1..16: the 320-byte resynchronisation."""
    if len(messages) != RESYNC_MESSAGES:
        return False
    passes = [("B", "7B", "00"), ("B", "79", "00"), ("B", "40", "00"), ("B", "01", None), ("B", "07", None),
              ("B", "40", None)]
    i = 0
    total = 0
    for kind, controller, value in passes:
        for k in range(16):
            parts = messages[i].split()
            if len(parts) != 3 or parts[0] != "%s%X" % (kind, k) or parts[1] != controller:
                return False
            if value is not None and parts[2] != value:
                return False
            total += 3
            i += 1
    for k in range(16):
        parts = messages[i].split()
        if len(parts) != 2 or parts[0] != "C%X" % k:
            return False
        total += 2
        i += 1
    return total == 320


def startup_seen(path):
    messages = [m for _, m in read_capture(path)]
    return len(messages) >= 1 + 32 + RESYNC_MESSAGES and messages


def check_startup(messages, label):
    check(messages[0] == "cmd 3F", label + ": the UART command comes first")
    check(messages[1:17] == ["B%X 0A 40" % k for k in range(16)], label + ": pan centred on 16 channels")
    check(messages[17:33] == ["E%X 00 40" % k for k in range(16)], label + ": pitch bend centred on 16 channels")
    check(is_resync(messages[33:33 + RESYNC_MESSAGES]), label + ": the start-up resync of 320 bytes")




def run_until_ready(args, work, label, env=None, arguments=()):
    capture = os.path.join(work, label + ".capture")
    if os.path.exists(capture):
        os.unlink(capture)
    out = open(os.path.join(work, label + ".stdout"), "wb")
    err = open(os.path.join(work, label + ".stderr"), "wb")
    process = subprocess.Popen([args.program, "--output", "capture:" + capture] + list(arguments), stdout=out,
                               stderr=err, env=env or environment(), cwd=work)
    ready = wait_for(lambda: startup_seen(capture), 10)
    check(ready, label + ": the start-up sequence reaches the capture")
    # A key pressed before the ready loop took its first reference would be
    # that reference, not a key event.
    wait_for(lambda: len(read_capture(capture)) >= READY_MESSAGES, 10)
    time.sleep(0.2)
    return process, capture


def finish(process, capture, work, label, startup_count):
    try:
        status = process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        check(False, label + ": the program ends")
        return
    check(status == 0, label + ": exit status 0 (got %d)" % status)
    messages = [m for _, m in read_capture(capture)]
    times = [t for t, _ in read_capture(capture)]
    check(times == sorted(times), label + ": capture times run forward")
    if check(len(messages) >= startup_count + RESYNC_MESSAGES, label + ": a shutdown sequence follows"):
        check_startup(messages, label)
        check(is_resync(messages[-RESYNC_MESSAGES:]), label + ": the shutdown resync ends the capture")
    with open(os.path.join(work, label + ".stdout"), encoding="utf-8", errors="replace") as f:
        text = f.read()
    check(FAREWELL in text, label + ": the farewell box in UTF-8 on stdout")


def test_window_close(args, work):
    process, capture = run_until_ready(args, work, "close")
    window = window_of(process.pid)
    if not check(window, "close: the window is shown"):
        process.kill()
        return
    startup_count = len(read_capture(capture))
    # A key played through real X input: its Note On and its note off. X
    # keycode 25 is the W position, which plays note 48 (30 hex) on channel 1
    # with the start-up octave.
    subprocess.run(["xdotool", "mousemove", "--window", window, "300", "300"], check=False)
    subprocess.run(["xdotool", "keydown", "--window", window, "25"], check=False)
    time.sleep(0.1)
    subprocess.run(["xdotool", "keyup", "--window", window, "25"], check=False)
    def note_pair():
        new = [m.split() for _, m in read_capture(capture)[startup_count:]]
        ons = [m for m in new if len(m) == 3 and m[0].startswith("9") and m[2] != "00"]
        offs = [m for m in new if len(m) == 3 and m[0].startswith("9") and m[2] == "00"]
        return ons and offs and ons[0][:2] == ["90", "30"] and offs[0][:2] == ["90", "30"]
    check(wait_for(note_pair, 5), "close: the W key plays note 48 on and off")

    # A key still held when the window loses the keyboard focus: its release
    # goes to another window, so the program ends the note itself.
    held_from = len(read_capture(capture))
    subprocess.run([args.close_window, "--focus", window], check=False)
    subprocess.run(["xdotool", "keydown", "--window", window, "25"], check=False)
    def sent(velocity):
        new = [m.split() for _, m in read_capture(capture)[held_from:]]
        return any(m == ["90", "30", velocity] for m in new)
    check(wait_for(lambda: sent("7F"), 5), "focus: the held W key sounds")
    subprocess.run([args.close_window, "--focus", "none"], check=False)
    check(wait_for(lambda: sent("00"), 5), "focus: losing the focus ends the held note")
    subprocess.run(["xdotool", "keyup", "--window", window, "25"], check=False)
    startup_count = len(read_capture(capture))
    subprocess.run([args.close_window, window], check=False)
    finish(process, capture, work, "close", startup_count)


def test_held_keys(args, work):
    # Held past the desktop's repeat delay, Down repeats its command (the
    # volume falls step by step) while a note key sounds once.
    process, capture = run_until_ready(args, work, "held")
    window = window_of(process.pid)
    if not check(window, "held: the window is shown"):
        process.kill()
        return
    subprocess.run([args.close_window, "--focus", window], check=False)

    def new_messages(start):
        return [m.split() for _, m in read_capture(capture)[start:]]

    start = len(read_capture(capture))
    subprocess.run(["xdotool", "keydown", "Down"], check=False)
    time.sleep(1.5)
    subprocess.run(["xdotool", "keyup", "Down"], check=False)
    wait_for(lambda: new_messages(start), 5)
    time.sleep(0.2)
    volumes = [int(m[2], 16) for m in new_messages(start) if len(m) == 3 and m[:2] == ["B0", "07"]]
    check(len(volumes) > 1 and volumes == list(range(126, 126 - len(volumes), -1)),
          "held: Down held repeats, the volume falls by one a step (%r)" % volumes)

    start = len(read_capture(capture))
    subprocess.run(["xdotool", "keydown", "w"], check=False)
    time.sleep(1.0)
    subprocess.run(["xdotool", "keyup", "w"], check=False)
    wait_for(lambda: any(m[:1] == ["90"] and m[2:] == ["00"] for m in new_messages(start)), 5)
    notes = [m for m in new_messages(start) if len(m) == 3 and m[0] == "90"]
    check(notes == [["90", "30", "7F"], ["90", "30", "00"]], "held: a held note key sounds once (%r)" % notes)

    startup_count = len(read_capture(capture))
    process.send_signal(signal.SIGTERM)
    finish(process, capture, work, "held", startup_count)


def test_song_that_cannot_be_loaded(args, work):
    """A song named at start that cannot be loaded (division 0) leaves the keys
    playing at once; its message stands meanwhile."""
    song = os.path.join(work, "division-zero.mid")
    with open(song, "wb") as f:
        f.write(b"MThd\0\0\0\6\0\1\0\1\0\0" + b"MTrk\0\0\0\4\0\xff\x2f\0")
    capture = os.path.join(work, "badsong.capture")
    if os.path.exists(capture):
        os.unlink(capture)
    out = open(os.path.join(work, "badsong.stdout"), "wb")
    process = subprocess.Popen([args.program, "--output", "capture:" + capture, song], stdout=out,
                               stderr=subprocess.DEVNULL, env=environment(), cwd=work)
    # The load sends notes off on all channels; the ready state follows at
    # once rather than after the message's ten seconds.
    loading = 1 + 32 + RESYNC_MESSAGES + 16
    check(wait_for(lambda: len(read_capture(capture)) >= loading, 10), "bad song: the load begins")
    tried = time.monotonic()
    ready = wait_for(lambda: len(read_capture(capture)) >= READY_MESSAGES + 16, 10)
    check(ready and time.monotonic() - tried < 3,
          "bad song: the ready state follows the load at once (%.1f s)" % (time.monotonic() - tried))
    time.sleep(0.2)
    window = window_of(process.pid)
    if not check(window, "bad song: the window is shown"):
        process.kill()
        return
    subprocess.run([args.close_window, "--focus", window], check=False)
    start = len(read_capture(capture))
    subprocess.run(["xdotool", "keydown", "w"], check=False)
    time.sleep(0.1)
    subprocess.run(["xdotool", "keyup", "w"], check=False)
    played = wait_for(lambda: ["90", "30", "7F"] in [m.split() for _, m in read_capture(capture)[start:]], 3)
    check(played, "bad song: W sounds")
    startup_count = len(read_capture(capture))
    process.send_signal(signal.SIGTERM)
    finish(process, capture, work, "badsong", startup_count)


def run_past_bad_outputs(args, work, label, command, env):
    """Starts the program with outputs that cannot be opened beside one capture
    that can: it plays on, the bad ones named once on stderr."""
    capture = os.path.join(work, label + ".capture")
    if os.path.exists(capture):
        os.unlink(capture)
    err_path = os.path.join(work, label + ".stderr")
    with open(err_path, "wb") as err:
        process = subprocess.Popen([args.program] + command, stdout=subprocess.DEVNULL, stderr=err, env=env,
                                   cwd=work)
        check(wait_for(lambda: startup_seen(capture), 10), label + ": the program starts with the good output")
        status = stop(process)
    check(status == 0, label + ": exit status 0 (got %d)" % status)
    with open(err_path) as f:
        return f.read()


def test_outputs_that_cannot_be_opened(args, work):
    missing = os.path.join(work, "no-such-dir", "x")
    good = "capture:" + os.path.join(work, "badout.capture")
    err = run_past_bad_outputs(args, work, "badout", ["--output", "capture:" + missing, "--output", good,
                                                      "--output", "port:no such port", "--output", "none"],
                               environment())
    for name in ("capture:" + missing, "port:no such port"):
        check(err.count("cannot open the output %s:" % name) == 1, "bad outputs: %s named once (%r)" % (name, err))
    check("MIDI ports" in err, "bad outputs: the ports are listed for the missing port (%r)" % err)

    # A soundfont and a capture folder that vanished since the set-up was saved.
    config = os.path.join(work, "vanished-config")
    os.makedirs(os.path.join(config, "sontrix"), exist_ok=True)
    with open(os.path.join(config, "sontrix", "sontrix.conf"), "w") as f:
        f.write("soundfont = %s\noutput = synth\noutput = capture:%s\noutput = %s\n" %
                (os.path.join(work, "vanished.sf2"), missing, good.replace("badout", "vanished")))
    err = run_past_bad_outputs(args, work, "vanished", [], environment(XDG_CONFIG_HOME=config))
    check("vanished.sf2" in err and err.count("going on without it") == 2,
          "vanished set-up: the soundfont and the folder are named (%r)" % err)


def test_moved_tree(args, work):
    # An installed tree moved elsewhere: bin/sontrix finds its data files in
    # share/sontrix beside it, whatever the current folder; with one of them
    # gone it names it and ends before any window or output opens.
    tree = os.path.join(work, "moved")
    shutil.rmtree(tree, ignore_errors=True)
    os.makedirs(os.path.join(tree, "bin"))
    share = os.path.join(tree, "share", "sontrix")
    shutil.copytree(os.path.join(os.path.dirname(args.program), "assets"), share)
    program = os.path.join(tree, "bin", "sontrix")
    shutil.copy2(args.program, program)
    elsewhere = os.path.join(tree, "elsewhere")
    os.makedirs(elsewhere)
    env = environment(SONTRIX_DATA=os.path.join(tree, "no-such-folder"), SDL_VIDEODRIVER="offscreen")

    capture = os.path.join(tree, "moved.capture")
    process = subprocess.Popen([program, "--output", "capture:" + capture], stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, env=env, cwd=elsewhere)
    check(wait_for(lambda: startup_seen(capture), 10), "moved: the program starts with its data beside it")
    status = stop(process)
    check(status == 0, "moved: ends with status 0 (got %d)" % status)

    os.unlink(capture)
    os.unlink(os.path.join(share, "sxlogo.pic"))
    r = subprocess.run([program, "--output", "capture:" + capture], capture_output=True, text=True, env=env,
                       cwd=elsewhere, timeout=20)
    check(r.returncode != 0, "moved, a file missing: non-zero exit status")
    check("sxlogo.pic" in r.stderr and share in r.stderr, "moved, a file missing: named on stderr (%r)" % r.stderr)
    check(not os.path.exists(capture), "moved, a file missing: no output opened")
    shutil.rmtree(tree, ignore_errors=True)


def test_window_destroyed(args, work):
    # The window destroyed from outside (as xkill or a crashing window manager
    # would) still ends through the shutdown sequence.
    process, capture = run_until_ready(args, work, "destroyed")
    window = window_of(process.pid)
    if not check(window, "destroyed: the window is shown"):
        process.kill()
        return
    startup_count = len(read_capture(capture))
    subprocess.run(["xdotool", "windowclose", window], check=False)
    finish(process, capture, work, "destroyed", startup_count)


def test_signal(args, work, sig, label, env=None):
    process, capture = run_until_ready(args, work, label, env)
    startup_count = len(read_capture(capture))
    process.send_signal(sig)
    finish(process, capture, work, label, startup_count)


def test_refusals(args, work):
    capture = os.path.join(work, "nodisplay.capture")
    r = subprocess.run([args.program, "--output", "capture:" + capture], capture_output=True, text=True,
                       env=environment(DISPLAY=None, WAYLAND_DISPLAY=None, SDL_VIDEODRIVER=None), timeout=20)
    check(r.returncode != 0, "no display: non-zero exit status")
    check("no display" in r.stderr, "no display: said on stderr (%r)" % r.stderr)
    check(not os.path.exists(capture), "no display: nothing touched")

    # A song file name too long for the program is refused before any output
    # is opened: no capture file appears.
    capture = os.path.join(work, "longname.capture")
    if os.path.exists(capture):
        os.unlink(capture)
    r = subprocess.run([args.program, "--output", "capture:" + capture, "100", "n" * 96], capture_output=True,
                       text=True, env=environment(), timeout=20)
    check(r.returncode != 0 and "file name too long" in r.stderr, "long file name: refused (%r)" % r.stderr)
    check(not os.path.exists(capture), "long file name: refused before the outputs are opened")

    r = subprocess.run([args.program, "--help"], capture_output=True, text=True, env=environment(), timeout=20)
    check(r.returncode == 0 and r.stdout.startswith(SYNTAX) and "--output" in r.stdout, "--help text")
    r = subprocess.run([args.program, "?"], capture_output=True, text=True,
                       env=environment(DISPLAY=None), timeout=20)
    check(r.returncode == 0 and r.stdout == SYNTAX, "? prints only the syntax, with no display needed")
    r = subprocess.run([args.program, "--version"], capture_output=True, text=True, env=environment(), timeout=20)
    check(r.returncode == 0 and r.stdout.startswith("SONTRIX "), "--version")
    r = subprocess.run([args.program, "--bogus"], capture_output=True, text=True, env=environment(), timeout=20)
    check(r.returncode != 0 and "--bogus" in r.stderr, "an unknown option is refused")
    # Every argument that begins with a dash is an option: no window opens.
    for arg in ("-v", "-x", "--out"):
        r = subprocess.run([args.program, arg, "song.mid"], capture_output=True, text=True,
                           env=environment(DISPLAY=None), timeout=20)
        check(r.returncode == 2 and ("unknown option %s\n" % arg) in r.stderr and SYNTAX.strip() in r.stderr,
              "%s: named with the syntax, status 2 (%d, %r)" % (arg, r.returncode, r.stderr))
    r = subprocess.run([args.program, "-?"], capture_output=True, text=True, env=environment(DISPLAY=None),
                       timeout=20)
    check(r.returncode == 0 and r.stdout == SYNTAX, "-? prints only the syntax")


def test_setup_file(args, work):
    """The remembered set-up: --save-config writes it, the next run reads it."""
    conf = os.path.join(os.environ["XDG_CONFIG_HOME"], "sontrix", "sontrix.conf")
    if os.path.exists(conf):
        os.unlink(conf)
    for flag in ("-h", "-V"):
        r = subprocess.run([args.program, flag], capture_output=True, text=True, env=environment(), timeout=20)
        check(r.returncode == 0 and r.stdout == subprocess.run(
            [args.program, "--help" if flag == "-h" else "--version"], capture_output=True, text=True,
            env=environment(), timeout=20).stdout, flag + " is its long form")
    capture = os.path.join(work, "saved.capture")
    r = subprocess.run([args.program, "--output", "capture:" + capture, "--soundfont", "/no/such.sf2",
                        "--save-config", "--list-ports"], capture_output=True, text=True, env=environment(),
                       timeout=20)
    check(r.returncode == 0 and os.path.exists(conf), "--save-config writes %s (%r)" % (conf, r.stderr))
    if os.path.exists(conf):
        with open(conf) as f:
            text = f.read()
        check("output = capture:" + capture + "\n" in text and "soundfont = /no/such.sf2\n" in text,
              "the saved set-up holds the options in effect (%r)" % text)
        with open(conf, "a") as f:
            f.write("volume = 11\n")
    r = subprocess.run([args.program, "--list-ports"], capture_output=True, text=True, env=environment(),
                       timeout=20)
    check("Soundfont: /no/such.sf2" in r.stdout, "the saved soundfont is used (%r)" % r.stdout)
    check("sontrix.conf, line 5: unknown key" in r.stderr, "a bad line is reported with its number (%r)" % r.stderr)
    r = subprocess.run([args.program, "--list-ports", "--soundfont", "given.sf2"], capture_output=True, text=True,
                       env=environment(), timeout=20)
    check("Soundfont: given.sf2" in r.stdout, "the command line replaces the file's soundfont")
    os.unlink(conf)


def test_setup_file_that_is_no_file(args, work):
    """Whatever stands at the set-up file's name, the start goes on at once and
    says what it found; --save-config through it says why and leaves it."""
    config = os.path.join(work, "odd-config")
    shutil.rmtree(config, ignore_errors=True)
    os.makedirs(os.path.join(config, "sontrix"))
    conf = os.path.join(config, "sontrix", "sontrix.conf")
    env = environment(XDG_CONFIG_HOME=config)
    for kind, make, why in (("fifo", lambda: os.mkfifo(conf), "a FIFO"),
                            ("zero", lambda: os.symlink("/dev/zero", conf), "not a regular file"),
                            ("null", lambda: os.symlink("/dev/null", conf), "not a regular file"),
                            ("loop", lambda: os.symlink("sontrix.conf", conf), "a loop of symbolic links"),
                            ("folder", lambda: os.mkdir(conf), "a folder")):
        make()
        label = "setup-" + kind
        capture = os.path.join(work, label + ".capture")
        err_path = os.path.join(work, label + ".stderr")
        if os.path.exists(capture):
            os.unlink(capture)
        with open(err_path, "wb") as err:
            process = subprocess.Popen([args.program, "--output", "capture:" + capture], stdout=subprocess.DEVNULL,
                                       stderr=err, env=env, cwd=work)
            check(wait_for(lambda: startup_seen(capture), 10), label + ": the program starts")
            status = stop(process, 5)
        check(status == 0, label + ": ends on SIGTERM with status 0 (got %d)" % status)
        with open(err_path) as f:
            text = f.read()
        check(("the set-up file %s is not read: %s\n" % (conf, why)) in text, label + ": named (%r)" % text)
        if kind != "folder":
            r = subprocess.run([args.program, "--scale", "2", "--save-config"], capture_output=True, text=True,
                               env=env, timeout=20)
            check(r.returncode == 1 and ("%s; it is left as it was" % why) in r.stderr,
                  label + ": --save-config says why (%r)" % r.stderr)
            check(os.path.islink(conf) == (kind != "fifo") and os.path.lexists(conf),
                  label + ": --save-config leaves it")
        if os.path.isdir(conf) and not os.path.islink(conf):
            os.rmdir(conf)
        else:
            os.unlink(conf)
    check(os.path.exists("/dev/null") and not os.path.isfile("/dev/null"), "/dev/null is left alone")


def test_ports_of_a_bare_jack_server(args, work):
    """A JACK dummy server of the test's own, without MIDI ports: the listing says so."""
    if not shutil.which("jackd"):
        print("jackd not installed: the bare JACK server listing is not checked", flush=True)
        return
    name = "sontrix-test-%d" % os.getpid()
    server = subprocess.Popen(["jackd", "--no-realtime", "-n", name, "-d", "dummy", "-r", "48000", "-p", "1024"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        def listing():
            r = subprocess.run([args.program, "--list-ports"], capture_output=True, text=True,
                               env=environment(JACK_DEFAULT_SERVER=name), timeout=20)
            return "JACK server running" in r.stdout and r.stdout
        text = wait_for(listing, 10)
        check(text and "MIDI ports: no MIDI ports (" in text, "a bare JACK server: no MIDI ports (%r)" % text)
    finally:
        server.terminate()
        server.wait(timeout=10)


def start_wav_run(args, work, name, label):
    """The program with a WAV and a capture output, once it has started: (process, WAV path)."""
    path = os.path.join(work, name + ".wav")
    capture = os.path.join(work, name + ".capture")
    for p in (path, capture):
        if os.path.exists(p):
            os.unlink(p)
    process = subprocess.Popen([args.program, "--output", "wav:" + path, "--output", "capture:" + capture],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               env=environment(SDL_VIDEODRIVER="offscreen"), cwd=work)
    check(wait_for(lambda: startup_seen(capture), 10), label + ": the program starts")
    return process, path


def test_wav(args, work):
    process, path = start_wav_run(args, work, "take", "wav")
    time.sleep(0.5)
    process.send_signal(signal.SIGTERM)
    process.wait(timeout=10)
    try:
        with wave.open(path) as w:
            seconds = w.getnframes() / w.getframerate()
            check(w.getnchannels() == 2 and w.getsampwidth() == 2, "wav: 16-bit stereo")
            check(seconds >= 0.4, "wav: rendered in real time while it ran (%.2f s)" % seconds)
    except (OSError, wave.Error) as e:
        check(False, "wav: a readable WAV file (%s)" % e)


def test_wav_survives_a_kill(args, work):
    process, path = start_wav_run(args, work, "killed", "killed wav")
    time.sleep(1.5)
    process.kill()
    process.wait(timeout=10)
    try:
        with wave.open(path) as w:
            seconds = w.getnframes() / w.getframerate()
            data_bytes = os.path.getsize(path) - 44
            check(seconds >= 0.5, "killed wav: the header counts what was written (%.2f s)" % seconds)
            check(w.getnframes() * 4 <= data_bytes, "killed wav: the header counts no more than the file holds")
    except (OSError, wave.Error) as e:
        check(False, "killed wav: a readable WAV file (%s)" % e)


def jack_ports(server):
    r = subprocess.run(["jack_lsp", "-c"], capture_output=True, text=True, timeout=10,
                       env=environment(JACK_DEFAULT_SERVER=server, JACK_NO_START_SERVER="1"))
    return r.stdout if r.returncode == 0 else ""


def test_jack(args, work):
    """With only a JACK server running, the synthesizer plays through it and
    its ports are connected to the playback ports."""
    if not shutil.which("jackd") or not shutil.which("jack_lsp"):
        print("SKIP: jack: jackd and jack_lsp are not installed", flush=True)
        return
    server = "sontrix-end-to-end-%d" % os.getpid()
    jack_env = environment(JACK_DEFAULT_SERVER=server, JACK_NO_START_SERVER="1")
    jackd = subprocess.Popen(["jackd", "--no-realtime", "-d", "dummy", "-r", "48000", "-p", "128"],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=jack_env)
    try:
        if not check(wait_for(lambda: "system:playback_1" in jack_ports(server), 10), "jack: the dummy server runs"):
            return
        capture = os.path.join(work, "jack.capture")
        if os.path.exists(capture):
            os.unlink(capture)
        process = subprocess.Popen([args.program, "--output", "synth", "--output", "capture:" + capture],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                                   env=dict(jack_env, SDL_VIDEODRIVER="offscreen",
                                            SDL_AUDIODRIVER="no-such-driver", XDG_RUNTIME_DIR=work), cwd=work)
        check(wait_for(lambda: startup_seen(capture), 10), "jack: the program starts")
        # The synthesizer joins the server beside the window, once its soundfont is in.
        def connected():
            ports = jack_ports(server)
            return "SONTRIX:left\n   system:playback_1" in ports and "SONTRIX:right\n   system:playback_2" in ports
        check(wait_for(connected, 10), "jack: the synthesizer's ports are connected to the playback ports:\n"
              + jack_ports(server))
        process.send_signal(signal.SIGTERM)
        _, err = process.communicate(timeout=10)
        check("no audio device" not in err, "jack: the synthesizer found its device: " + err)
    finally:
        jackd.terminate()
        jackd.wait(timeout=10)


def test_opened_file_is_kept(args, work):
    """A file of another program opened as the song (as the desktop opens it) and saved over with F4 and y: the
    original stays beside it as NAME.mid~."""
    folder = os.path.join(work, "opened")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    # Three tracks with lyrics, a pitch bend and velocities of its own.
    def chunk(tag, body):
        return tag + len(body).to_bytes(4, "big") + body
    eot = b"\x00\xff\x2f\x00"
    original = (b"MThd\x00\x00\x00\x06\x00\x01\x00\x03\x00\x60"
                + chunk(b"MTrk", b"\x00\xff\x51\x03\x07\xa1\x20" + eot)
                + chunk(b"MTrk", b"\x00\xff\x05\x03La \x00\x90\x3c\x50\x30\xe0\x00\x50\x30\x80\x3c\x40" + eot)
                + chunk(b"MTrk", b"\x00\x91\x30\x64\x60\x30\x00" + eot))
    song = os.path.join(folder, "karaoke.mid")
    with open(song, "wb") as f:
        f.write(original)
    process, capture = run_until_ready(args, folder, "opened", arguments=[song])
    window = window_of(process.pid)
    if not check(window, "opened: the window is shown"):
        process.kill()
        return
    time.sleep(0.3)
    subprocess.run([args.close_window, "--focus", window], check=False)
    subprocess.run(["xdotool", "key", "F4"], check=False)
    time.sleep(0.3)
    subprocess.run(["xdotool", "key", "y"], check=False)
    kept = song + "~"
    check(wait_for(lambda: os.path.exists(kept), 5), "opened: F4 and y keep the original as karaoke.mid~")
    time.sleep(0.2)
    if os.path.exists(kept):
        with open(kept, "rb") as f:
            check(f.read() == original, "opened: karaoke.mid~ holds the original's bytes")
    with open(song, "rb") as f:
        check(b"Recorded with SONTRIX" in f.read(), "opened: karaoke.mid holds the song as SONTRIX saves it")
    startup_count = len(read_capture(capture))
    process.send_signal(signal.SIGTERM)
    finish(process, capture, folder, "opened", startup_count)


def main():
    args = arguments("--program", "--close-window", "--work")
    # The set-up of whoever runs the tests stays out of them.
    os.environ["XDG_CONFIG_HOME"] = os.path.join(os.path.abspath(args.work), "config")

    test_window_close(args, args.work)
    test_held_keys(args, args.work)
    test_song_that_cannot_be_loaded(args, args.work)
    test_window_destroyed(args, args.work)
    test_signal(args, args.work, signal.SIGTERM, "sigterm")
    test_signal(args, args.work, signal.SIGINT, "sigint-headless", environment(SDL_VIDEODRIVER="offscreen"))
    test_refusals(args, args.work)
    test_outputs_that_cannot_be_opened(args, args.work)
    test_moved_tree(args, args.work)
    test_wav(args, args.work)
    test_setup_file(args, args.work)
    test_setup_file_that_is_no_file(args, args.work)
    test_ports_of_a_bare_jack_server(args, args.work)
    test_wav_survives_a_kill(args, args.work)
    test_jack(args, args.work)
    test_opened_file_is_kept(args, args.work)

    return report("end-to-end")


if __name__ == "__main__":
    sys.exit(main())

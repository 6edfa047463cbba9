#!/usr/bin/env python3
"""sontrix --render: a small song into WAV and FLAC, checked sample by sample.

The song (tests/data/render_song.mid) holds a note on channel 1 from 0.5 to
1.0 s, a note on channel 3 whose volume the file sets to 0 from 1.5 to 2.0 s,
and a note on channel 2 from 3.0 to 3.5 s. The file must sound where the
notes sound and be silent before them and where the only note has no volume,
end with the decay of the last note, and the FLAC must hold the same samples
as the WAV. The set-up file's velocity rule decides how loud a soft note of
the file sounds. A song that cannot be loaded writes nothing and ends with
status 1.
"""
import array
import math
import os
import pty
import shutil
import subprocess
import sys
import wave

from host_checks import arguments, check, report

SOUNDFONT = "/usr/share/sounds/sf2/TimGM6mb.sf2"


def run(program, work, *args):
    env = dict(os.environ, HOME=work, XDG_CONFIG_HOME=work, LC_ALL="C.UTF-8")
    return subprocess.run([program, *args], cwd=work, env=env, capture_output=True, text=True, timeout=60)


def run_on_terminal(program, work, *args):
    """Runs the program with a terminal as its standard output and error."""
    env = dict(os.environ, HOME=work, XDG_CONFIG_HOME=work, LC_ALL="C.UTF-8")
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(work)
        os.execve(program, [program, *args], env)
    text = b""
    while True:
        try:
            chunk = os.read(fd, 4096)
        except OSError:
            break
        if not chunk:
            break
        text += chunk
    _, status = os.waitpid(pid, 0)
    return os.waitstatus_to_exitcode(status), text.decode(errors="replace")


def samples(path):
    with wave.open(path) as w:
        assert w.getnchannels() == 2 and w.getsampwidth() == 2
        rate = w.getframerate()
        data = array.array("h", w.readframes(w.getnframes()))
    return rate, data


def level(rate, data, start, end):
    """The peak of both channels from start to end (seconds), 0..1."""
    a, b = int(start * rate) * 2, int(end * rate) * 2
    window = data[a:b]
    return max((abs(v) for v in window), default=0) / 32768


def db(x):
    return 20 * math.log10(x) if x > 0 else -math.inf


def onset(rate, data, threshold, after=0.0):
    """The first moment (seconds) past `after` that the sound reaches threshold."""
    for i in range(int(after * rate) * 2, len(data)):
        if abs(data[i]) / 32768 >= threshold:
            return (i // 2) / rate
    return None


def main():
    args = arguments("--program", "--data", "--work")
    work = os.path.abspath(args.work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(os.path.join(work, "sontrix"))
    song = os.path.join(work, "song.mid")
    shutil.copy(os.path.join(args.data, "render_song.mid"), song)
    with open(os.path.join(work, "sontrix", "sontrix.conf"), "w") as f:
        f.write("soundfont = %s\n" % SOUNDFONT)

    r = run(args.program, work, "--render", "song.mid", "out.wav")
    check(r.returncode == 0, "the render ends with status 0 (%d: %s)" % (r.returncode, r.stderr))
    rate, data = samples(os.path.join(work, "out.wav"))
    length = len(data) / 2 / rate
    check(r.stdout == "%.1f s rendered into out.wav\n" % length, "the length is printed: %r" % r.stdout)
    check(rate == 44100, "44.1 kHz")
    check(3.6 < length < 8.0, "the file holds the song and the decay after it: %.2f s" % length)
    check(r.stderr == "", "standard error is not a terminal: no progress line (%r)" % r.stderr)

    check(level(rate, data, 0.0, 0.49) == 0, "silence before the first note")
    first = onset(rate, data, 0.01)
    # The song's clock runs at 1,193,182 / 8192 ticks a second.
    check(first is not None and abs(first - 73 * 8192 / 1193182) < 0.01,
          "the first note begins at tick 73 (0.501 s): %s" % first)
    check(db(level(rate, data, 0.55, 0.95)) > -20, "channel 1 sounds while its note is held")
    check(db(level(rate, data, 1.6, 2.9)) < -60,
          "silence where only the note of the channel without volume plays: %.1f dB"
          % db(level(rate, data, 1.6, 2.9)))
    second = onset(rate, data, 0.01, after=2.9)
    check(second is not None and abs(second - 438 * 8192 / 1193182) < 0.01,
          "the last note begins at tick 438 (3.007 s): %s" % second)
    check(db(level(rate, data, 3.52, 3.6)) > -60, "the last note's decay follows its release")
    check(db(level(rate, data, length - 0.05, length)) < -60, "the file ends once the decay has died away")

    # On a terminal a progress line, rewritten in place and cleared at the end.
    status, progress = run_on_terminal(args.program, work, "--render", "song.mid", "tty.wav")
    check(status == 0 and "\rrendering 1 of 4 s" in progress and "\rrendering 3 of 4 s" in progress
          and progress.endswith("\r\x1b[K%.1f s rendered into tty.wav\r\n" % length),
          "a terminal sees the progress line: %r" % progress)

    r = run(args.program, work, "--render", "song.mid", "out.flac")
    check(r.returncode == 0, "the FLAC render ends with status 0 (%s)" % r.stderr)
    kind = subprocess.run(["soxi", "-t", os.path.join(work, "out.flac")], capture_output=True, text=True)
    check(kind.stdout.strip() == "flac", "a .flac name gives a FLAC file: %r" % kind.stdout)
    subprocess.run(["sox", os.path.join(work, "out.flac"), "-b", "16", os.path.join(work, "flac.wav")],
                   check=True)
    _, flac = samples(os.path.join(work, "flac.wav"))
    check(flac == data, "the FLAC file holds the WAV file's samples")

    # The set-up's velocity rule: kept, the soft note sounds soft; typed, at 127.
    shutil.copy(os.path.join(args.data, "render_soft.mid"), os.path.join(work, "soft.mid"))
    peaks = {}
    for rule in ("typed", "keep"):
        with open(os.path.join(work, "sontrix", "sontrix.conf"), "w") as f:
            f.write("soundfont = %s\nvelocity = %s\n" % (SOUNDFONT, rule))
        r = run(args.program, work, "--render", "soft.mid", rule + ".wav")
        check(r.returncode == 0, "velocity %s: status 0 (%s)" % (rule, r.stderr))
        rate, soft = samples(os.path.join(work, rule + ".wav"))
        peaks[rule] = db(level(rate, soft, 0.5, 1.0))
    check(peaks["keep"] < peaks["typed"] - 10, "velocity keep plays the file's velocity 20 softer: %r" % peaks)
    with open(os.path.join(work, "sontrix", "sontrix.conf"), "w") as f:
        f.write("soundfont = %s\n" % SOUNDFONT)

    for name, message in [("missing.mid", "-- file not found --"), ("bad.mid", "-- no midi file --")]:
        if name == "bad.mid":
            with open(os.path.join(work, name), "wb") as f:
                f.write(b"RIFF\x00\x00\x00\x0cRMIDdata")
        r = run(args.program, work, "--render", name, "none.wav")
        check(r.returncode == 1, "%s: status 1 (%d)" % (name, r.returncode))
        check(message in r.stderr, "%s: says %s: %r" % (name, message, r.stderr))
        check(not os.path.exists(os.path.join(work, "none.wav")), "%s: no file is written" % name)

    with open(os.path.join(work, "sontrix", "sontrix.conf"), "w") as f:
        f.write("soundfont = %s\n" % os.path.join(work, "no-such.sf2"))
    r = run(args.program, work, "--render", "song.mid", "other.wav")
    check(r.returncode == 1 and "no-such.sf2" in r.stderr,
          "the set-up file's soundfont is the one loaded: %d %r" % (r.returncode, r.stderr))
    check(not os.path.exists(os.path.join(work, "other.wav")), "no file without a soundfont")

    r = run(args.program, work, "--render", "song.mid", "out.mp3")
    check(r.returncode == 2 and not os.path.exists(os.path.join(work, "out.mp3")),
          "another kind of sound file is refused: %d %r" % (r.returncode, r.stderr))
    return report("render")


if __name__ == "__main__":
    sys.exit(main())

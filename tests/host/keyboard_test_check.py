#!/usr/bin/env python3
"""sontrix --keyboard-test under an X server (run inside x_server.py): ten keys
held at once through XTest all arrive, the first chord asked for arrives
whole, Esc ends the test with the result on standard output, and
--list-ports names the keyboards."""
import os
import subprocess
import sys
import time

from host_checks import arguments, check, report, stop, wait_for, window_of

TEN_KEYS = ["q", "w", "e", "r", "t", "y", "u", "i", "o", "p"]


def environment():
    env = dict(os.environ)
    env.update({"LC_ALL": "C.UTF-8", "SDL_RENDER_DRIVER": "software", "SDL_FRAMEBUFFER_ACCELERATION": "0",
                "SDL_AUDIODRIVER": "dummy", "XDG_CONFIG_HOME": os.path.join(os.getcwd(), "config")})
    return env


def xdotool(*words):
    subprocess.run(["xdotool"] + list(words), check=False, timeout=30)


def main():
    args = arguments("--program", "--work")
    work = os.path.abspath(args.work)
    os.makedirs(os.path.join(work, "config"), exist_ok=True)
    os.chdir(work)
    subprocess.run(["setxkbmap", "us"], check=False)

    r = subprocess.run([args.program, "--list-ports", "--output", "none"], capture_output=True, text=True,
                       env=environment(), timeout=30)
    check(r.returncode == 0 and "\nKeyboards (the keys each reports at once, besides the modifiers):\n" in r.stdout,
          "--list-ports has the keyboards' part (%r)" % r.stdout[-300:])

    out_path = os.path.join(work, "keyboard-test.stdout")
    with open(out_path, "wb") as out:
        process = subprocess.Popen([args.program, "--keyboard-test", "--scale", "1"], stdout=out,
                                   stderr=subprocess.PIPE, env=environment())
    try:
        window = window_of(process.pid)
        if check(window, "the keyboard test shows its window"):
            time.sleep(0.5)
            xdotool("windowfocus", "--sync", window)
            # Without --window xdotool types through XTest, as a keyboard would.
            xdotool("keydown", *TEN_KEYS)
            time.sleep(0.3)
            xdotool("keyup", *TEN_KEYS)
            time.sleep(0.2)
            xdotool("key", "Escape")
        status = process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        status = stop(process)
        check(False, "Esc ends the keyboard test")
    err = process.stderr.read().decode(errors="replace")
    check(status == 0, "the keyboard test ends cleanly (%d, %s)" % (status, err))
    with open(out_path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    check("most keys held at once: 10\n" in text, "ten keys held at once all arrive (%r)" % text)
    check("largest chord that arrived whole: 3 keys (q w e)\n" in text, "the first chord arrives whole (%r)" % text)
    check("chords that did not arrive whole: none\n" in text, "no chord is judged lost (%r)" % text)
    check("\nkeyboards:\n" in text, "the keyboards are named (%r)" % text)
    return report("keyboard test")


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""The Menu key's legends in the real program's window (run inside
xvfb-run): under the X server's US layout, and under a German one set with
setxkbmap, the window after Menu and a held W is the picture that the
simulated machine's test keeps in tests/data."""
import argparse
import os
import subprocess
import sys
import time

from host_checks import capture_messages, check, report, stop, wait_for, window_of

# Start-up sends 1 + 32 + 112 + 16 + 112 messages before the ready loop.
READY_MESSAGES = 273


def environment(work):
    env = dict(os.environ)
    env.update({"LC_ALL": "C.UTF-8", "SDL_RENDER_DRIVER": "software", "SDL_FRAMEBUFFER_ACCELERATION": "0",
                "SDL_AUDIODRIVER": "dummy", "XDG_CONFIG_HOME": os.path.join(work, "config")})
    return env


def layout_taken(layout):
    """Whether the X server took the layout: its key map has Z at the Y key's place under German."""
    subprocess.run(["setxkbmap", layout], check=False, timeout=30)
    r = subprocess.run(["xkbcomp", os.environ["DISPLAY"], "-xkb", "-"], capture_output=True, text=True, timeout=30)
    lines = r.stdout.split("\n")
    for i, line in enumerate(lines):
        if "key <AD06>" in line:
            symbols = " ".join(lines[i:i + 3])
            return ("z," if layout == "de" else "y,") in symbols.replace(" ", "")
    return False


def legends_window(args, work, layout, picture):
    capture = os.path.join(work, layout + ".capture")
    if os.path.exists(capture):
        os.unlink(capture)
    process = subprocess.Popen([args.program, "--scale", "1", "--output", "capture:" + capture], cwd=work,
                               env=environment(work), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        check(wait_for(lambda: len(capture_messages(capture)) >= READY_MESSAGES, 10), layout + ": the program starts")
        window = window_of(process.pid)
        if check(window, layout + ": the window is shown"):
            time.sleep(0.3)
            subprocess.run(["xdotool", "windowfocus", "--sync", window], check=False, timeout=30)
            subprocess.run(["xdotool", "key", "Menu"], check=False, timeout=30)
            subprocess.run(["xdotool", "keydown", "w"], check=False, timeout=30)
            time.sleep(0.4)
            shot = os.path.join(work, layout + "-screen.png")
            subprocess.run(["import", "-window", window, shot], check=False, timeout=30)
            subprocess.run(["xdotool", "keyup", "w"], check=False, timeout=30)
            r = subprocess.run(["compare", "-metric", "AE", shot, picture, os.path.join(work, layout + "-diff.png")],
                               capture_output=True, text=True, timeout=30)
            check(r.stderr.strip() == "0", "%s: the window shows the legends of %s (%s pixels differ; see %s)"
                  % (layout, os.path.basename(picture), r.stderr.strip(), shot))
    finally:
        status = stop(process)
        err = process.stderr.read().decode(errors="replace")
    check(status == 0, "%s: the program ends cleanly (%d, %s)" % (layout, status, err))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--data", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    work = os.path.abspath(args.work)
    os.makedirs(os.path.join(work, "config"), exist_ok=True)
    if check(layout_taken("us"), "the X server has a US layout"):
        legends_window(args, work, "us", os.path.join(args.data, "key_legends_us.png"))
    if layout_taken("de"):
        legends_window(args, work, "de", os.path.join(args.data, "key_legends_de.png"))
    else:
        # Some X servers keep their key map whatever a client asks; the
        # German picture is then held by the simulated machine's test alone.
        print("NOTE: this X server did not take the German layout; its window was not compared")
    return report("key legends")


if __name__ == "__main__":
    sys.exit(main())

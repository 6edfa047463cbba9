#!/usr/bin/env python3
"""The Menu key's legends in the real program's window (run inside x_server.py,
its X server started with -noreset): the program started under a US and
under a German layout set with setxkbmap, and each switched to the other
while it runs, the window after Menu and a held W is the picture that the
simulated machine's test keeps in tests/data for that layout."""
import os
import subprocess
import sys
import time

from host_checks import READY_MESSAGES, arguments, capture_messages, check, report, stop, wait_for, window_of

# The symbol the Y key's place (a QWERTZ keyboard's Z) has under each layout.
Y_PLACE = {"us": "y", "de": "z"}


def environment(work):
    env = dict(os.environ)
    env.update({"LC_ALL": "C.UTF-8", "SDL_RENDER_DRIVER": "software", "SDL_FRAMEBUFFER_ACCELERATION": "0",
                "SDL_AUDIODRIVER": "dummy", "XDG_CONFIG_HOME": os.path.join(work, "config")})
    return env


def set_layout(layout):
    """Sets the X server's layout; true when its key map then has the layout's
    symbol at the Y key's place."""
    subprocess.run(["setxkbmap", layout], check=False, timeout=30)
    r = subprocess.run(["xkbcomp", os.environ["DISPLAY"], "-xkb", "-"], capture_output=True, text=True, timeout=30)
    lines = r.stdout.split("\n")
    for i, line in enumerate(lines):
        if "key <AD06>" in line:
            return "[%s," % Y_PLACE[layout] in " ".join(lines[i:i + 3]).replace(" ", "")
    return False


def layout_taken(layout):
    # An X server started without -noreset goes back to its own key map each
    # time its last client leaves, setxkbmap included.
    return check(set_layout(layout), "the X server takes the %s layout (is it started with -noreset?)" % layout)


def compare_window(work, window, name, picture):
    """Holds W and compares the window with the picture."""
    subprocess.run(["xdotool", "keydown", "w"], check=False, timeout=30)
    time.sleep(0.4)
    shot = os.path.join(work, name + "-screen.png")
    subprocess.run(["import", "-window", window, shot], check=False, timeout=30)
    subprocess.run(["xdotool", "keyup", "w"], check=False, timeout=30)
    r = subprocess.run(["compare", "-metric", "AE", shot, picture, os.path.join(work, name + "-diff.png")],
                       capture_output=True, text=True, timeout=30)
    check(r.stderr.strip() == "0", "%s: the window shows the legends of %s (%s pixels differ; see %s)"
          % (name, os.path.basename(picture), r.stderr.strip(), shot))


def legends_window(args, work, first, then):
    """The program started under the layout `first`, then switched to `then`."""
    name = first + "-then-" + then
    picture = {layout: os.path.join(args.data, "key_legends_%s.png" % layout) for layout in (first, then)}
    if not layout_taken(first):
        return
    capture = os.path.join(work, name + ".capture")
    if os.path.exists(capture):
        os.unlink(capture)
    process = subprocess.Popen([args.program, "--scale", "1", "--output", "capture:" + capture], cwd=work,
                               env=environment(work), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        check(wait_for(lambda: len(capture_messages(capture)) >= READY_MESSAGES, 10), name + ": the program starts")
        window = window_of(process.pid)
        if check(window, name + ": the window is shown"):
            time.sleep(0.3)
            subprocess.run(["xdotool", "windowfocus", "--sync", window], check=False, timeout=30)
            subprocess.run(["xdotool", "key", "Menu"], check=False, timeout=30)
            compare_window(work, window, name + "-" + first, picture[first])
            # The legends follow the switch at the next key, the held W.
            if layout_taken(then):
                compare_window(work, window, name + "-" + then, picture[then])
    finally:
        status = stop(process)
        err = process.stderr.read().decode(errors="replace")
    check(status == 0, "%s: the program ends cleanly (%d, %s)" % (name, status, err))


def main():
    args = arguments("--program", "--data", "--work")
    work = os.path.abspath(args.work)
    os.makedirs(os.path.join(work, "config"), exist_ok=True)
    for first, then in (("us", "de"), ("de", "us")):
        legends_window(args, work, first, then)
    return report("key legends")


if __name__ == "__main__":
    sys.exit(main())

"""What the host's script tests share: the command line, the failed checks,
waiting for a condition, the program started with a capture output, the
capture as the program writes it, the program's window."""
import argparse
import os
import signal
import subprocess
import time

# The messages the program sends at start-up before its ready loop reads the
# first key: initMidi, the master volume display, the ready state's resync.
READY_MESSAGES = 1 + 32 + 7 * 16 + 16 + 7 * 16

failures = []


def arguments(*options):
    """The script's command line, each of `options` (such as "--program")
    required; the folder --work names is made."""
    parser = argparse.ArgumentParser()
    for option in options:
        parser.add_argument(option, required=True)
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    return args


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what, flush=True)
    return condition


def report(what):
    """The script's exit status after its checks."""
    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    print("all %s checks passed" % what)
    return 0


def wait_for(predicate, seconds, step=0.02):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(step)
    return predicate()


def stop(process, seconds=10):
    """Asks the program to end (SIGTERM); kills it when it has not ended after
    `seconds`. Returns its exit status."""
    process.send_signal(signal.SIGTERM)
    try:
        return process.wait(timeout=seconds)
    except subprocess.TimeoutExpired:
        process.kill()
        return process.wait()


def read_capture(path):
    """The capture file's whole lines as (time, message) pairs."""
    messages = []
    if not os.path.exists(path):
        return messages
    with open(path) as f:
        for line in f:
            if not line.endswith("\n"):
                break  # being written
            time_text, _, rest = line.rstrip("\n").partition(" ")
            messages.append((int(time_text), rest))
    return messages


def capture_messages(path):
    """The capture file's messages without their times."""
    return [message for _, message in read_capture(path)]


class CaptureProgram:
    """The program started in `work` with a capture output (LABEL.capture) and
    its standard error kept (LABEL.stderr)."""

    def __init__(self, program, work, label, options, env):
        self.capture = os.path.join(work, label + ".capture")
        self.stderr_path = os.path.join(work, label + ".stderr")
        if os.path.exists(self.capture):
            os.unlink(self.capture)
        self.process = subprocess.Popen([program, "--output", "capture:" + self.capture] + list(options),
                                        stdout=subprocess.DEVNULL, stderr=open(self.stderr_path, "wb"),
                                        env=env, cwd=work)

    def messages(self):
        return capture_messages(self.capture)

    def stderr(self):
        with open(self.stderr_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def end(self):
        return stop(self.process)


def start_focused(args, capture, options, env):
    """The program of --program with a capture output, in --work; once it has
    reached its ready loop its window is focused by --close-window. Returns the
    process and its window (None where it did not get there)."""
    process = subprocess.Popen([args.program, "--output", "capture:" + capture] + list(options),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env, cwd=args.work)
    ready = wait_for(lambda: len(read_capture(capture)) >= READY_MESSAGES, 15)
    window = window_of(process.pid) if ready else None
    if window:
        subprocess.run([args.close_window, "--focus", window], check=False)
        time.sleep(0.3)
    return process, window


def window_of(pid):
    def find():
        r = subprocess.run(["xdotool", "search", "--pid", str(pid)], capture_output=True, text=True)
        ids = r.stdout.split()
        return ids[0] if ids else None
    return wait_for(find, 10)

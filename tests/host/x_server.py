#!/usr/bin/env python3
"""Runs a command under a virtual X server of its own and returns its status.

    x_server.py [XVFB-ARGUMENT...] -- COMMAND [ARGUMENT...]

Xvfb itself picks a free display and tells it (-displayfd), so that tests
started at the same moment never meet on one display, as they can with
xvfb-run -a, which guesses a free number before its server takes it.
"""
import os
import select
import subprocess
import sys


def main():
    if "--" not in sys.argv:
        sys.exit(__doc__)
    split = sys.argv.index("--")
    server_args, command = sys.argv[1:split], sys.argv[split + 1:]
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp"] + server_args,
                              pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    told = b""
    while not told.endswith(b"\n") and select.select([read_end], [], [], 30)[0]:
        part = os.read(read_end, 16)
        if not part:
            break
        told += part
    os.close(read_end)
    if not told.strip().isdigit():
        server.kill()
        server.wait()
        sys.exit("x_server.py: Xvfb did not start")
    env = dict(os.environ, DISPLAY=":" + told.decode().strip())
    env.pop("XAUTHORITY", None)
    try:
        status = subprocess.call(command, env=env)
    finally:
        server.terminate()
        try:
            server.wait(timeout=10)
        except subprocess.TimeoutExpired:
            server.kill()
            server.wait()
    return status


if __name__ == "__main__":
    sys.exit(main())

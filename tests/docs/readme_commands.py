#!/usr/bin/env python3
"""The README's two commands, as root on a machine without sudo and as a user
who may use sudo, in bash and in sh.

Each command runs in an empty folder on a search path of its own: apt-get,
dpkg-query (nothing installed), git, cmake, ctest, nproc and id are stand-ins
that log what they are asked and as whom; sudo, there only for the user, runs
its command as root with the environment cleared, as sudo does. The clone's
tools/install-deps.sh and tools/run-tests.sh are the real ones. The chain must
reach its end, apt-get must always run as root and install without questions,
and nothing else may run as root for the user.

    readme_commands.py SOURCE-FOLDER
"""
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile

USER_UID = "1000"

LOGGER = """#!/bin/sh
echo "${0##*/} $* | uid=$SHIM_UID frontend=${DEBIAN_FRONTEND-}" >> "$SHIM_LOG"
"""
STAND_INS = {
    "apt-get": LOGGER,
    "ctest": LOGGER,
    "dpkg-query": "#!/bin/sh\nexit 1\n",
    "nproc": "#!/bin/sh\necho 4\n",
    "id": "#!/bin/sh\necho \"$SHIM_UID\"\n",
    # The clone: the scripts the commands run, from this source tree.
    "git": LOGGER + 'mkdir -p "$3/tools" && cp "$SHIM_SOURCE/tools/install-deps.sh" '
                    '"$SHIM_SOURCE/tools/run-tests.sh" "$3/tools/"\n',
    # The build leaves a program that logs its start.
    "cmake": LOGGER + 'if [ "$1" = --build ]; then cp "${0%/*}/ctest" "$2/sontrix"; else mkdir -p "$4"; fi\n',
}
SUDO = """#!/bin/sh
exec env -i PATH="$PATH" SHIM_LOG="$SHIM_LOG" SHIM_SOURCE="$SHIM_SOURCE" SHIM_UID=0 "$@"
"""
REAL_TOOLS = ("bash", "sh", "env", "grep", "mkdir", "cp", "dirname")

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
    return condition


def readme_commands(source):
    with open(os.path.join(source, "README.md"), encoding="utf-8") as f:
        text = f.read()
    section = text.split("## Two commands", 1)[1].split("\n## ", 1)[0]
    return re.findall(r"```sh\n(.*?)\n```", section, re.S)


def make_bin(folder, with_sudo):
    os.makedirs(folder)
    scripts = dict(STAND_INS, **({"sudo": SUDO} if with_sudo else {}))
    for name, body in scripts.items():
        path = os.path.join(folder, name)
        with open(path, "w") as f:
            f.write(body)
        os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)
    for name in REAL_TOOLS:
        os.symlink(shutil.which(name), os.path.join(folder, name))


def run(source, command, shell, uid, work):
    with_sudo = uid != "0"
    bin_folder = os.path.join(work, "bin")
    make_bin(bin_folder, with_sudo)
    home = os.path.join(work, "home")
    os.makedirs(home)
    log = os.path.join(work, "log")
    open(log, "w").close()
    # The placeholder would be read as a redirection.
    command = command.replace("<repository-url>", "REPOSITORY")
    env = {"PATH": bin_folder, "HOME": home, "SHIM_LOG": log, "SHIM_SOURCE": source, "SHIM_UID": uid}
    r = subprocess.run([shutil.which(shell), "-c", command], cwd=home, env=env, capture_output=True, text=True,
                       timeout=60)
    with open(log) as f:
        lines = f.read().splitlines()
    return r, lines


def verify(case, r, lines, uid, last):
    said = "%s: status %d, log %s, stderr %s" % (case, r.returncode, lines, r.stderr.strip())
    check(r.returncode == 0 and lines and lines[-1].startswith(last + " "), "the chain reaches %s (%s)" % (last, said))
    apt = [line for line in lines if line.startswith("apt-get ")]
    check(any(line.startswith("apt-get install -y git ") for line in apt), "git is installed (%s)" % said)
    check(any(line.startswith("apt-get update ") for line in apt), "the package lists are read (%s)" % said)
    deps = [line for line in apt if "--no-install-recommends" in line]
    check(deps and all(line.endswith("frontend=noninteractive") for line in deps),
          "the dependencies install without questions (%s)" % said)
    check(all("| uid=0 " in line for line in apt), "apt-get runs as root (%s)" % said)
    others = [line for line in lines if not line.startswith("apt-get ")]
    check(all("| uid=%s " % uid in line for line in others), "the rest runs as the user (%s)" % said)


def main():
    source = os.path.abspath(sys.argv[1])
    commands = readme_commands(source)
    if not check(len(commands) == 2, "the README has its two commands (found %d)" % len(commands)):
        commands = []
    for command, last in zip(commands, ("sontrix", "ctest")):
        for uid in ("0", USER_UID):
            for shell in ("bash", "sh"):
                case = "%s as %s in %s" % (last, "root without sudo" if uid == "0" else "a user with sudo", shell)
                with tempfile.TemporaryDirectory() as work:
                    r, lines = run(source, command, shell, uid, work)
                    verify(case, r, lines, uid, last)
    for failure in failures:
        print("FAIL: " + failure)
    print("%d failed" % len(failures) if failures else "the README's commands hold")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

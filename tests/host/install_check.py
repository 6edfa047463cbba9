#!/usr/bin/env python3
"""The installed tree (run inside x_server.py) and the Debian package.

Installs the build into a staging folder with DESTDIR and a prefix, checks
that every file is in place and that the desktop's validators accept the menu
entry, the AppStream data and the manual page; then moves the tree elsewhere
and starts the program from there, from a folder without data files, and
compares its window with the start screen of docs/screen.png.
"""
import argparse
import os
import shutil
import subprocess
import sys
import time

from host_checks import capture_messages, check, report, stop, wait_for, window_of

APP_ID = "org.sontrix.sontrix"
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)






def expected_files():
    files = ["bin/sontrix", "share/applications/%s.desktop" % APP_ID, "share/metainfo/%s.metainfo.xml" % APP_ID,
             "share/man/man1/sontrix.1.gz", "share/doc/sontrix/copyright", "share/doc/sontrix/changelog.gz"]
    files += ["share/sontrix/" + name for name in ("chars.pic", "sxlogo.pic", "bwwlogoo.pic", "patches.lst")]
    files += ["share/icons/hicolor/%dx%d/apps/sontrix.png" % (n, n) for n in ICON_SIZES]
    return files


def run_quiet(command, what, output_too=False):
    """The command succeeds and says nothing on stderr (nor on stdout with output_too)."""
    r = subprocess.run(command, capture_output=True, text=True, timeout=60, env=dict(os.environ, MANWIDTH="80"))
    quiet = not r.stderr.strip() and not (output_too and r.stdout.strip())
    check(r.returncode == 0 and quiet, "%s (%d: %s%s)" % (what, r.returncode, r.stdout, r.stderr))
    return r


def install(args, stage, prefix):
    shutil.rmtree(stage, ignore_errors=True)
    r = subprocess.run(["cmake", "--install", args.build, "--prefix", prefix], capture_output=True, text=True,
                       env=dict(os.environ, DESTDIR=stage), timeout=120)
    check(r.returncode == 0, "cmake --install with DESTDIR (%s)" % r.stderr)
    root = stage + prefix
    for name in expected_files():
        check(os.path.isfile(os.path.join(root, name)), "installed: %s%s/%s" % ("$DESTDIR", prefix, name))
    check(os.access(os.path.join(root, "bin/sontrix"), os.X_OK), "the program is executable")
    return root


def validate(root):
    run_quiet(["desktop-file-validate", os.path.join(root, "share/applications/%s.desktop" % APP_ID)],
              "desktop-file-validate is quiet", output_too=True)
    r = subprocess.run(["appstreamcli", "validate", "--pedantic", "--no-net",
                        os.path.join(root, "share/metainfo/%s.metainfo.xml" % APP_ID)],
                       capture_output=True, text=True, timeout=60)
    check(r.returncode == 0 and "successful" in r.stdout and "\nW:" not in "\n" + r.stdout
          and "\nI:" not in "\n" + r.stdout and "\nP:" not in "\n" + r.stdout,
          "appstreamcli validate --pedantic passes clean (%s)" % r.stdout)
    run_quiet(["man", "--warnings", "-l", "-Tutf8", os.path.join(root, "share/man/man1/sontrix.1.gz")],
              "man --warnings -l is quiet")
    with open(os.path.join(root, "share/applications/%s.desktop" % APP_ID)) as f:
        entry = f.read()
    check("\nCategories=AudioVideo;Audio;Midi;" in entry and "\nExec=sontrix %f\n" in entry
          and "\nIcon=sontrix\n" in entry, "the menu entry: Audio/Midi, starts sontrix with its icon")
    check_no_default_claim(entry, [os.path.relpath(os.path.join(d, f), root) for d, _, names in os.walk(root)
                                   for f in names])


def check_no_default_claim(entry, files):
    """The entry offers the program for "Open With" on MIDI files but claims to be the default nowhere: no
    InitialPreference, no mimeapps.list or defaults.list installed."""
    check("\nMimeType=audio/midi;audio/x-midi;\n" in entry, "the menu entry offers itself for MIDI files")
    check("InitialPreference" not in entry, "the menu entry claims no preference over other programs")
    claims = [f for f in files if os.path.basename(f) in ("mimeapps.list", "defaults.list")]
    check(not claims, "no list of default programs is installed (%s)" % claims)


def package(args, work):
    """cpack -G DEB: the run-time dependencies, and lintian finds no error."""
    out = os.path.join(work, "package")
    shutil.rmtree(out, ignore_errors=True)
    # With the build's own generator cpack first builds whatever is out of
    # date, relinking the program that the other tests are running at the
    # same time; a generator without that step packs the build as it is.
    r = subprocess.run(["cpack", "-G", "DEB", "-B", out, "--config", os.path.join(args.build, "CPackConfig.cmake"),
                        "-D", "CPACK_CMAKE_GENERATOR=Ninja"], capture_output=True, text=True, timeout=300)
    debs = [f for f in os.listdir(out) if f.startswith("sontrix_") and f.endswith(".deb")] if os.path.isdir(out) else []
    if not check(r.returncode == 0 and len(debs) == 1, "cpack -G DEB makes sontrix_*.deb (%s)" % r.stderr):
        return
    deb = os.path.join(out, debs[0])
    depends = subprocess.run(["dpkg-deb", "-f", deb, "Depends"], capture_output=True, text=True).stdout
    for package in ("libsdl2-2.0-0", "libfluidsynth3", "librtmidi", "timgm6mb-soundfont | sf2-soundfont-gm"):
        check(package in depends, "the package depends on %s (%s)" % (package, depends.strip()))
    contents = subprocess.run(["dpkg-deb", "-c", deb], capture_output=True, text=True).stdout
    for name in expected_files():
        check("./usr/" + name in contents, "packaged: /usr/" + name)
    unpacked = os.path.join(out, "unpacked")
    shutil.rmtree(unpacked, ignore_errors=True)
    subprocess.run(["dpkg-deb", "-x", deb, unpacked], check=False, timeout=120)
    with open(os.path.join(unpacked, "usr/share/applications/%s.desktop" % APP_ID)) as f:
        entry = f.read()
    check_no_default_claim(entry, [line.split()[-1] for line in contents.splitlines() if line.split()])
    # apt takes it with what is installed here (the build needs the same
    # libraries and the soundfont), without changing the system; an
    # installed sontrix of the same version would make it do nothing at all.
    r = subprocess.run(["apt-get", "install", "-s", "--no-download", "--reinstall", deb], capture_output=True,
                       text=True, timeout=120)
    check(r.returncode == 0 and "Inst sontrix " in r.stdout, "apt would install the package (%s%s)" % (r.stdout, r.stderr))
    r = subprocess.run(["lintian", "--allow-root", deb], capture_output=True, text=True, timeout=300)
    errors = [line for line in r.stdout.splitlines() if line.startswith("E:")]
    check(not errors, "lintian finds no error (%s)" % "; ".join(errors))






def start_moved(args, root, work):
    """The moved tree's program from an empty folder: its window is the start screen."""
    moved = os.path.join(work, "moved", "somewhere else")
    shutil.rmtree(os.path.join(work, "moved"), ignore_errors=True)
    os.makedirs(os.path.dirname(moved))
    shutil.move(root, moved)
    empty = os.path.join(work, "empty")
    shutil.rmtree(empty, ignore_errors=True)
    os.makedirs(os.path.join(empty, "config"))
    capture = os.path.join(work, "moved.capture")
    env = {k: v for k, v in os.environ.items() if k != "SONTRIX_DATA"}
    env.update({"LC_ALL": "C.UTF-8", "SDL_RENDER_DRIVER": "software", "SDL_FRAMEBUFFER_ACCELERATION": "0",
                "SDL_AUDIODRIVER": "dummy", "XDG_CONFIG_HOME": os.path.join(empty, "config")})
    program = os.path.join(moved, "bin", "sontrix")
    out = open(os.path.join(work, "moved.stdout"), "wb")
    process = subprocess.Popen([program, "--scale", "1", "--output", "capture:" + capture], cwd=empty, env=env,
                               stdout=out, stderr=subprocess.PIPE)
    try:
        # Start-up sends 1 + 32 + 112 + 16 + 112 messages before the ready loop.
        check(wait_for(lambda: len(capture_messages(capture)) >= 273, 10), "the moved tree's program starts")
        window = window_of(process.pid)
        if check(window, "the moved tree's program shows its window"):
            time.sleep(0.3)
            shot = os.path.join(work, "moved-screen.png")
            subprocess.run(["import", "-window", window, shot], check=False, timeout=30)
            r = subprocess.run(["compare", "-metric", "AE", shot, args.screen, os.path.join(work, "moved-diff.png")],
                               capture_output=True, text=True, timeout=30)
            check(r.stderr.strip() == "0", "the moved tree shows the start screen of docs/screen.png "
                                           "(%s pixels differ; see %s)" % (r.stderr.strip(), shot))
    finally:
        status = stop(process)
        err = process.stderr.read().decode(errors="replace")
    check(status == 0, "the moved tree's program ends cleanly (%d, %s)" % (status, err))
    with open(os.path.join(work, "moved.stdout"), encoding="utf-8", errors="replace") as f:
        check("Hope you had fun with SONTRIX" in f.read(), "the farewell box on stdout")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--screen", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--part", choices=("files", "moved", "package"), required=True,
                        help="files: the staged files and their validators; moved: the moved tree starts; "
                             "package: the Debian package")
    args = parser.parse_args()
    work = os.path.abspath(args.work)
    os.makedirs(work, exist_ok=True)
    if args.part == "package":
        package(args, work)
        return report("install")
    root = install(args, os.path.join(work, "stage"), "/usr")
    if args.part == "files":
        validate(root)
    else:
        start_moved(args, root, work)
    return report("install")




if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env bash
# Installs the Debian packages SONTRIX needs: to build and run it, and with
# --tests also to test it, with --bench to measure it beside its peers. Skips apt entirely when everything is there.
set -euo pipefail

packages=(build-essential cmake pkg-config libsdl2-dev libfluidsynth-dev timgm6mb-soundfont
          librtmidi-dev libjack-jackd2-dev libpng-dev libsndfile1-dev)
if [[ "${1:-}" == "--tests" ]]; then
  packages+=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool x11-utils imagemagick sox
             python3 python3-mido midicsv abcmidi x11-xkb-utils clang-14 libclang-rt-14-dev
             desktop-file-utils appstream man-db lintian dpkg-dev jackd2 strace)
fi
# The peers bench/host/measure_host.py measures SONTRIX beside (--only jack).
if [[ "${1:-}" == "--bench" ]]; then
  packages+=(xvfb xauth xdotool jackd2 jack-keyboard fluidsynth fluid-soundfont-gm)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=""
[[ $(id -u) -ne 0 ]] && sudo="sudo"
$sudo apt-get update -qq
# librtmidi-dev accepts JACK1 or JACK2; naming jackd2's package keeps apt
# from choosing JACK1 and later removing librtmidi-dev. sudo clears the
# environment, so the front end is set on its far side (jackd2 asks a question).
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"

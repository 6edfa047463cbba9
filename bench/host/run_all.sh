#!/bin/sh
# Runs the host measurements under a virtual X server and prints the table.
#   bench/host/run_all.sh [BUILD-DIR] [--quick]
set -e
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
shift || true
exec xvfb-run -a -s "-screen 0 1600x1200x24" python3 "$here/measure_host.py" --build "$build" "$@"

#!/usr/bin/env bash
# Times SONTRIX's save and load of the largest song, its load of a saved
# song of 32,000 events, of a format 0 file and of a file with a tempo map
# (bench_files), against two independent readers of the same files:
# python3-mido and midicsv, each as a whole process, median of 9 runs. Prints
# a table for README.md.
#
#   tools/bench-files.sh [build-dir]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
"$build/bench/bench_files" --benchmark_format=json --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true >bench.json 2>/dev/null

# The python that has mido (Debian's python3-mido).
python=""
IFS=: read -ra dirs <<<"$PATH"
for d in "${dirs[@]}"; do
  if [[ -x "$d/python3" ]] && "$d/python3" -c 'import mido' 2>/dev/null; then python="$d/python3"; break; fi
done

"${python:-python3}" - "$python" <<'PY'
import json, os, statistics, subprocess, sys, time

python = sys.argv[1]
song = "bench_files_song.mid"
results = json.load(open("bench.json"))["benchmarks"]
def median_ms(name):
    for b in results:
        if b["name"] == name + "_median":
            return b["real_time"]  # milliseconds
    return float("nan")

def whole_process_ms(cmd):
    times = []
    for _ in range(9):
        t = time.perf_counter()
        subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        times.append((time.perf_counter() - t) * 1000)
    return statistics.median(times)

def in_process_mido(path):
    out = subprocess.run([python, "-c",
        "import mido, time, statistics\n"
        "t=[]\n"
        "for _ in range(9):\n"
        "    s=time.perf_counter(); mido.MidiFile('%s'); t.append((time.perf_counter()-s)*1000)\n"
        "print(statistics.median(t))" % path], capture_output=True, text=True, check=True)
    return float(out.stdout)

files = [
    ("BM_LoadLargestSong", song, "the largest song: 17 tracks, 32,766 key events on 16 channels"),
    ("BM_LoadSaved32000EventsOn17Tracks", "bench_files_saved32000.mid",
     "a saved song: 17 tracks, 32,000 key events on 16 channels, loaded whole"),
    ("BM_LoadFormatZero32000Notes", "bench_files_format0.mid", "format 0: one track, 32,000 key events on 16 channels"),
    ("BM_LoadTempoMap30000Notes", "bench_files_tempo_map.mid",
     "format 1: 13 tracks, 30,000 key events, 1,000 tempo changes"),
]
print("| File | Reader or writer | Time | SONTRIX load is faster by |")
print("|---|---|---|---|")
for name, path, what in files:
    load = median_ms(name)
    label = "%s (%d bytes)" % (what, os.path.getsize(path))
    if name == "BM_LoadLargestSong":
        print("| %s | SONTRIX save, in-process | %.2f ms | |" % (label, median_ms("BM_SaveLargestSong")))
        label = ""
    print("| %s | SONTRIX load (read, check, merge), in-process | %.2f ms | 1x |" % (label, load))
    if python:
        mido_parse = in_process_mido(path)
        mido_whole = whole_process_ms([python, "-c", "import mido, sys; mido.MidiFile(sys.argv[1])", path])
        print("| | python3-mido parse, in-process | %.0f ms | %.0fx |" % (mido_parse, mido_parse / load))
        print("| | python3-mido, whole process | %.0f ms | %.0fx |" % (mido_whole, mido_whole / load))
    try:
        csv = whole_process_ms(["midicsv", path])
        print("| | midicsv, whole process | %.1f ms | %.1fx |" % (csv, csv / load))
    except FileNotFoundError:
        pass
PY

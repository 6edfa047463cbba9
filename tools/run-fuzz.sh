#!/usr/bin/env bash
# Builds the fuzz targets with clang-14 (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs all four in parallel.
#
#   tools/run-fuzz.sh [--short | --seconds N] [build-dir]
#
# Default: 600 seconds per target; --short: 30 seconds (the CI run). New
# inputs go to fuzz-out/<target>/, crashes to fuzz-out/crashes/ (or under
# <build-dir>/out when a build folder is given). Before the
# run every seed and every file of the public MIDI corpus is replayed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds=600
if [[ "${1:-}" == "--short" ]]; then seconds=30; shift; fi
if [[ "${1:-}" == "--seconds" ]]; then seconds="$2"; shift 2; fi
if [[ -n "${1:-}" ]]; then
  build="$1"
  out="$build/out"
else
  build="$root/build-fuzz"
  out="$root/fuzz-out"
fi
seeds="$root/tests/data/fuzz-seeds"
corpus="$root/tests/data/midi-corpus"

cmake -S "$root/fuzz" -B "$build" -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null

declare -A seedDir=([midi_reader]=midi [picture]=picture [patch_list]=patches [hid_descriptor]=hid)
mkdir -p "$out/crashes"
extra=()
[[ -d "$corpus" ]] && extra=("$corpus")
"$build/replay_midi_reader" "$seeds/midi" "${extra[@]}"
"$build/replay_picture" "$seeds/picture"
"$build/replay_patch_list" "$seeds/patches"
"$build/replay_hid_descriptor" "$seeds/hid"

pids=()
for target in midi_reader picture patch_list hid_descriptor; do
  mkdir -p "$out/$target"
  dirs=("$out/$target" "$seeds/${seedDir[$target]}")
  [[ "$target" == midi_reader ]] && dirs+=("${extra[@]}")
  "$build/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$out/crashes/$target-" "${dirs[@]}" \
    >"$out/$target.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || status=1
done
for target in midi_reader picture patch_list hid_descriptor; do
  echo "== $target: $(grep -E '^stat::number_of_executed_units' "$out/$target.log" | awk '{print $2}') executions"
  grep -E 'ERROR|SUMMARY|crash-|leak-|timeout-' "$out/$target.log" || true
done
exit $status

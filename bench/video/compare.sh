#!/usr/bin/env bash
# Runs the recording benchmark and prints frames a second of our writer and of ffmpeg
# muxing the same material, and their ratio. Usage: compare.sh <build dir>
set -euo pipefail
build=${1:-build}
json=$(mktemp)
trap 'rm -f "$json"' EXIT
"$build/bench/video/bench_video" --benchmark_format=json --benchmark_out="$json" --benchmark_out_format=json >/dev/null
python3 - "$json" <<'PY'
import json, sys
runs = {b["name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"] if "items_per_second" in b}
fps = {run["run_name"].split("/iterations")[0].replace("/real_time", ""): run["items_per_second"]
       for run in runs.values()}
for name, value in fps.items():
    print(f"{name:28s} {value:8.1f} frames/s")
ours, theirs = fps.get("BM_Capture/uncompressed"), fps.get("BM_FfmpegMux")
if ours and theirs:
    print(f"uncompressed writer / ffmpeg mux: {ours / theirs:.2f}")
PY

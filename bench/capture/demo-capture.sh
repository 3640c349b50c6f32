#!/usr/bin/env bash
# Times recording the example demo at 640x480 (rendering, readback and the uncompressed AVI
# writer together) and ffmpeg muxing the same raw frames and sound into an AVI, and prints
# frames a second of both and their ratio. Usage: demo-capture.sh [BUILD-DIR]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
player="$build/src/shell/pallomir"
[ -x "$player" ] || { echo "demo-capture: $player is not built" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/pallomir-capture.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp "$root"/examples/aurora/*.png "$root"/examples/aurora/*.jpg "$root"/examples/aurora/*.fx "$root"/examples/aurora/script.txt "$work"/
cp "$root"/examples/music/demo-music.ogg "$work"/

seconds() { date +%s.%N; }

start=$(seconds)
(cd "$work" && "$player" -s -w -dim 640 480 -i FILE script.txt -video --video-file ours.avi >/dev/null 2>&1)
ours="$start $(seconds)"
frames=$(ffprobe -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets \
  -of csv=p=0 "$work/ours.01.avi")

# The same material as ffmpeg's input: raw BGR frames and 16-bit PCM.
ffmpeg -v error -i "$work/ours.01.avi" -map 0:v -f rawvideo -pix_fmt bgr24 "$work/frames.raw"
ffmpeg -v error -i "$work/ours.01.avi" -map 0:a -f s16le "$work/sound.raw"
rate=$(ffprobe -v error -select_streams a:0 -show_entries stream=sample_rate -of csv=p=0 "$work/ours.01.avi")
start=$(seconds)
ffmpeg -v error -y -f rawvideo -pix_fmt bgr24 -s 640x480 -r 60 -i "$work/frames.raw" \
  -f s16le -ar "$rate" -ac 2 -i "$work/sound.raw" -c:v rawvideo -c:a pcm_s16le "$work/theirs.avi"
theirs="$start $(seconds)"

python3 - "$frames" $ours $theirs <<'PY'
import sys
frames = int(sys.argv[1])
ours = float(sys.argv[3]) - float(sys.argv[2])
theirs = float(sys.argv[5]) - float(sys.argv[4])
print(f"example demo, {frames} frames at 640x480 with sound")
print(f"player recording (render + readback + write): {frames / ours:8.1f} frames/s")
print(f"ffmpeg muxing the same frames and sound:       {frames / theirs:8.1f} frames/s")
print(f"ratio player / ffmpeg: {theirs / ours:.2f}")
PY

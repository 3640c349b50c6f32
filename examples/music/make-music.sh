#!/usr/bin/env bash
# Synthesises the example demo's music and encodes it as Ogg Vorbis.
#
#   120 BPM (a beat every 500 ms), 4/4, 12 bars = 24 s, 44100 Hz stereo.
#   Kick on every beat, hi-hat on the off-beats, plucked bass in eighths, a soft pad and
#   an arpeggio over A minor - F - C - G, three times round; fades in over the first bar
#   and out over the last.
#
# Usage: make-music.sh [output.ogg]   (default: demo-music.ogg beside this script)
# Needs sox and oggenc. Noise and dither are seeded and the Ogg serial number is fixed, so
# the same tools give the same file.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here/demo-music.ogg}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

RATE=44100
BEAT=0.5   # seconds per beat at 120 BPM
BAR=2      # seconds per bar
ROUNDS=3   # times through the four chords
S=(sox -R -q)

# One sound of a given length: synth arguments after the length, then effects.
tone() { # file seconds synth-args... [-- effects...]
    local file=$1 len=$2
    shift 2
    local synth=() fx=()
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do synth+=("$1"); shift; done
    [ $# -gt 0 ] && shift
    fx=("$@")
    "${S[@]}" -n -r $RATE -c 1 -b 16 "$tmp/$file" synth "$len" "${synth[@]}" "${fx[@]}"
}

# Drums: one beat each, repeated over the whole piece.
beats=$((ROUNDS * 4 * 4))
tone kick1.wav 0.3 sine 130:42 -- fade q 0.002 0.3 0.26 gain -4 pad 0 0.2
tone hat1.wav 0.05 whitenoise -- gain -20 highpass 7000 fade q 0.001 0.05 0.045 pad 0.25 0.2
"${S[@]}" "$tmp/kick1.wav" "$tmp/kick.wav" repeat $((beats - 1))
"${S[@]}" "$tmp/hat1.wav" "$tmp/hat.wav" repeat $((beats - 1))

# Chords: root for the bass, three notes for the pad, four for the arpeggio.
CHORDS=("A2 A3 C4 E4 A4 C5 E5 C5" "F2 F3 A3 C4 F4 A4 C5 A4" "C3 G3 C4 E4 C5 E5 G5 E5" "G2 G3 B3 D4 G4 B4 D5 B4")
bars=()
for i in "${!CHORDS[@]}"; do
    read -r root p1 p2 p3 a1 a2 a3 a4 <<<"${CHORDS[$i]}"
    tone "bass$i.wav" 0.25 pluck "$root" -- gain -6 repeat 7
    for n in p1 p2 p3; do
        tone "pad$i$n.wav" $BAR triangle "${!n}" -- fade t 0.3 $BAR 0.4 gain -15
    done
    notes=()
    for a in a1 a2 a3 a4 a1 a2 a3 a4; do
        tone "arp$i$a.wav" 0.25 pluck "${!a}" -- gain -9
        notes+=("$tmp/arp$i$a.wav")
    done
    "${S[@]}" "${notes[@]}" "$tmp/arp$i.wav"
    "${S[@]}" -m "$tmp/bass$i.wav" "$tmp/pad${i}p1.wav" "$tmp/pad${i}p2.wav" "$tmp/pad${i}p3.wav" \
        "$tmp/arp$i.wav" "$tmp/bar$i.wav"
    bars+=("$tmp/bar$i.wav")
done
"${S[@]}" "${bars[@]}" "$tmp/round.wav"
"${S[@]}" "$tmp/round.wav" "$tmp/harmony.wav" repeat $((ROUNDS - 1))

# Mix, widen into stereo with a little room, fade, and level.
"${S[@]}" -m -v 1 "$tmp/kick.wav" -v 1 "$tmp/hat.wav" -v 1 "$tmp/harmony.wav" "$tmp/mono.wav"
"${S[@]}" "$tmp/mono.wav" -c 2 "$tmp/mix.wav" remix 1 1 reverb 25 50 60 fade t $BAR 0 $BAR gain -n -1 \
    trim 0 $((ROUNDS * 4 * BAR))
oggenc -Q -q 0 -s 120 -o "$out" "$tmp/mix.wav"
echo "$out: $(stat -c %s "$out") bytes, $((ROUNDS * 4 * BAR)) s at 120 BPM"

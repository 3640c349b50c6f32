#!/usr/bin/env bash
# Regenerates the small music files the sound tests decode (needs sox and oggenc).
# The two channels of the stereo file differ, so a swapped or dropped channel shows.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
sox -R -n -r 44100 -c 2 -b 16 "$tmp/s.wav" synth 3 sine 440:880 sine 330:220 gain -6
oggenc -Q -q 0 -s 11 -o stereo44k.ogg "$tmp/s.wav"
sox -R -n -r 22050 -c 1 -b 16 "$tmp/m.wav" synth 2 sine 300:600 gain -6
oggenc -Q -q 0 -s 12 -o mono22k.ogg "$tmp/m.wav"

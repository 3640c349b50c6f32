#!/bin/sh
# Draws the loading-screen picture (1024 x 768 JPEG) built into the player. The progress bar
# is drawn over it at run time: from 7.3 % to 91.8 % of the width and from 90.1 % to 94.4 %
# of the height, so the frame here sits just outside that rectangle.
# Needs ffmpeg with drawtext and the DejaVu fonts. Usage: make_loader.sh [output.jpg]
set -eu
out=${1:-"$(dirname "$0")/loader.jpg"}
ffmpeg -hide_banner -loglevel error -y \
  -f lavfi -i "color=c=black:s=1024x768:d=1,format=rgb24" \
  -vf "geq=r='10+14*(1-Y/H)':g='12+16*(1-Y/H)':b='22+30*(1-Y/H)',
       drawtext=font='DejaVu Sans':fontsize=132:fontcolor=0xD8DCE8:text='Pallomir':x=(w-text_w)/2:y=250,
       drawbox=x=212:y=420:w=600:h=2:color=0x5A6482:t=fill,
       drawtext=font='DejaVu Sans':fontsize=26:fontcolor=0x8C96B4:text='loading':x=68:y=646,
       drawbox=x=66:y=684:w=882:h=50:color=0x8C96B4:t=2,
       drawbox=x=70:y=688:w=874:h=42:color=0x05060C:t=fill" \
  -frames:v 1 -q:v 4 "$out"

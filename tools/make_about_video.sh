#!/usr/bin/env bash
# Remakes the About video, Files/Video/About.mpg: the artwork generator draws
# its frames (tools/artwork/about_video.cpp) and ffmpeg encodes them as an
# MPEG-1 program stream, 320 x 240 at 25 frames per second, without sound.
#   tools/make_about_video.sh [BUILD_FOLDER]     (default: build)
# ffmpeg is needed only here, to make the video; `apt-get install ffmpeg`.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
command -v ffmpeg > /dev/null || { echo "make_about_video.sh: ffmpeg is not installed" >&2; exit 1; }
[ -f "$build/build.ninja" ] || [ -f "$build/Makefile" ] || cmake -S . -B "$build" -G Ninja > /dev/null
cmake --build "$build" --target lv-make-artwork

frames=$(mktemp -d)
trap 'rm -rf "$frames"' EXIT
"$build/tools/artwork/lv-make-artwork" . --about-frames "$frames"

mkdir -p Files/Video
# Constant quality with a ceiling on the rate keeps the file near 1 MB;
# GOP of 12 frames and two B-frames as MPEG-1 players expect.
ffmpeg -loglevel error -y -framerate 25 -i "$frames/frame%04d.png" \
  -c:v mpeg1video -pix_fmt yuv420p -q:v 4 -maxrate 1000k -bufsize 400k \
  -g 12 -bf 2 -an -f mpeg Files/Video/About.mpg
ls -l Files/Video/About.mpg

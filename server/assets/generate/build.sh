#!/usr/bin/env bash
# Rebuilds server/assets/bundle/textures and bundle/sounds from catalogue.json,
# generate/art.json and the game-icons set, then checks the whole bundle.
# Run by hand after changing the catalogue or the art; commit the results.
# The build and the tests never run it.
#
# Needs: node + npm, rsvg-convert (librsvg2-bin), ImageMagick, pngquant, optipng,
#        sox + libsox-fmt-all, python3.
#        fonts-play (the card back's lettering).
#   apt-get install -y librsvg2-bin imagemagick pngquant optipng sox libsox-fmt-all fonts-play
set -euo pipefail
cd "$(dirname "$0")"

missing=()
for tool in node npm rsvg-convert pngquant optipng sox identify python3; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
[ -x /usr/bin/convert ] || command -v convert >/dev/null || missing+=(convert)
if [ ${#missing[@]} -gt 0 ]; then
  echo "missing tools: ${missing[*]}" >&2
  exit 1
fi
fc-list | grep -q 'Play:style=Bold' || { echo "the Play font is not installed (fonts-play)" >&2; exit 1; }
sox -h 2>/dev/null | grep -q 'AUDIO FILE FORMATS:.* vorbis' || { echo "sox cannot write Ogg Vorbis (libsox-fmt-all)" >&2; exit 1; }

[ -d node_modules/@iconify-json/game-icons ] || npm ci --no-audit --no-fund

node textures.mjs
./sounds.sh
../check_bundle.sh

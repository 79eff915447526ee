#!/usr/bin/env bash
# Synthesises the 14 interface and table sounds of the assets bundle with sox
# and writes them as Ogg Vorbis to ../bundle/sounds/<name>.ogg.
#
# sox runs with -R (repeatable: fixed seeds for noise and dither, fixed stream
# serial), so two runs give the same bytes. Needs: sox, libsox-fmt-all.
set -euo pipefail
cd "$(dirname "$0")"
out=../bundle/sounds
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out"

RATE=44100
s() { sox -R "$@"; }                      # every call repeatable
tone() { # tone FILE SECONDS SYNTH-ARGS... : a mono 44.1 kHz WAV piece
  local f=$1 len=$2; shift 2
  s -n -r $RATE -c 1 -b 16 "$tmp/$f.wav" synth "$len" "$@"
}
silence() { s -n -r $RATE -c 1 -b 16 "$tmp/$1.wav" trim 0 "$2"; }
ogg() { # ogg NAME INPUT.wav [EFFECTS...] : normalise and encode
  local name=$1 in=$2; shift 2
  s "$in" -C 4 "$out/$name.ogg" "$@" norm -1
}

# gui_click: a short wooden tick
tone click 0.05 pinknoise highpass 1800 lowpass 7000 fade q 0.001 0.05 0.045
tone clickb 0.05 sine 1400 fade q 0.001 0.05 0.04
s -m "$tmp/click.wav" "$tmp/clickb.wav" "$tmp/click_m.wav"
ogg gui_click "$tmp/click_m.wav" gain -3

# gui_success: a bright rising triad
tone s1 0.12 pluck C5 fade q 0.002 0.12 0.06
tone s2 0.12 pluck E5 fade q 0.002 0.12 0.06
tone s3 0.45 pluck G5 fade q 0.002 0.45 0.35
s "$tmp/s1.wav" "$tmp/s2.wav" "$tmp/s3.wav" "$tmp/success.wav"
ogg gui_success "$tmp/success.wav" reverb 30 50 60

# gui_buy: two coins ringing against each other
tone b1 0.35 pluck E6 fade q 0.001 0.35 0.3
tone b2 0.5 pluck A6 fade q 0.001 0.5 0.45
silence bgap 0.07
s "$tmp/bgap.wav" "$tmp/b2.wav" "$tmp/b2d.wav"
s -m "$tmp/b1.wav" "$tmp/b2d.wav" "$tmp/buy.wav"
ogg gui_buy "$tmp/buy.wav" reverb 20 40 40

# gui_fail: a falling, buzzing two-note drop
tone f1 0.22 sawtooth G3 lowpass 1200 fade q 0.005 0.22 0.05
tone f2 0.45 sawtooth 146.8:110 lowpass 900 tremolo 9 40 fade q 0.005 0.45 0.3
s "$tmp/f1.wav" "$tmp/f2.wav" "$tmp/fail.wav"
ogg gui_fail "$tmp/fail.wav" gain -4

# gui_levelup: a quick climbing arpeggio that opens into a shimmer
i=0
for n in C5 E5 G5 C6 E6; do
  tone "l$i" 0.09 pluck "$n" fade q 0.002 0.09 0.04
  i=$((i + 1))
done
tone ltail 0.8 pluck G6 fade q 0.002 0.8 0.7
tone lshim 0.8 sine 1567.98 sine 2093 tremolo 14 60 fade q 0.05 0.8 0.6
s -m -v 0.8 "$tmp/ltail.wav" -v 0.25 "$tmp/lshim.wav" "$tmp/ltailm.wav"
s "$tmp/l0.wav" "$tmp/l1.wav" "$tmp/l2.wav" "$tmp/l3.wav" "$tmp/l4.wav" "$tmp/ltailm.wav" "$tmp/levelup.wav"
ogg gui_levelup "$tmp/levelup.wav" reverb 40 50 70

# gui_coins: a handful of coins dropped on the table
pieces=()
i=0
for hit in "0.00 E6" "0.06 B6" "0.11 G6" "0.19 D7" "0.24 A6" "0.33 F6" "0.41 C7"; do
  set -- $hit
  tone "c$i" 0.3 pluck "$2" fade q 0.001 0.3 0.26
  silence "cg$i" "$1"
  s "$tmp/cg$i.wav" "$tmp/c$i.wav" "$tmp/cd$i.wav"
  pieces+=("$tmp/cd$i.wav")
  i=$((i + 1))
done
s -m "${pieces[@]}" "$tmp/coins.wav"
ogg gui_coins "$tmp/coins.wav" reverb 25 40 40

# gui_shuffle: a riffle of cards, many short paper flicks
pieces=()
for i in $(seq 0 17); do
  len=$(printf '0.%02d' $((3 + (i * 7) % 4)))
  tone "r$i" "$len" whitenoise bandpass $((2500 + (i * 613) % 2200)) 1.2q lowpass 7000 fade q 0.001 "$len" "$len"
  pieces+=("$tmp/r$i.wav")
done
s "${pieces[@]}" "$tmp/riffle.wav"
tone rthump 0.12 brownnoise lowpass 300 fade q 0.002 0.12 0.1
s "$tmp/riffle.wav" "$tmp/rthump.wav" "$tmp/shuffle.wav"
ogg gui_shuffle "$tmp/shuffle.wav"

# gui_eq: a card slid off the deck into the hand
tone eq 0.28 pinknoise sinc 800-6000 fade q 0.03 0.28 0.2
ogg gui_eq "$tmp/eq.wav" bend 0,600,0.25 gain -2

# place1..place5: a card slapped onto the table, five slightly different takes
for n in 1 2 3 4 5; do
  hp=$((300 + n * 90))
  tone "pn$n" 0.16 pinknoise highpass "$hp" lowpass $((3000 + n * 500)) fade q 0.001 0.16 0.14
  tone "pt$n" 0.12 sine $((90 + n * 14)):$((60 + n * 8)) fade q 0.001 0.12 0.1
  s -m -v 0.9 "$tmp/pn$n.wav" -v 0.7 "$tmp/pt$n.wav" "$tmp/place$n.wav"
  ogg "place$n" "$tmp/place$n.wav"
done

# gui_win: a short brass fanfare ending on a held major chord
brass() { # brass FILE SECONDS NOTE
  tone "$1a" "$2" sawtooth "$3" lowpass 2200 fade q 0.02 "$2" 0.08
  tone "$1b" "$2" square "$3" lowpass 1600 fade q 0.02 "$2" 0.08
  s -m "$tmp/$1a.wav" "$tmp/$1b.wav" "$tmp/$1.wav"
}
brass w1 0.14 G4
brass w2 0.14 C5
brass w3 0.14 E5
brass w4 0.30 G5
silence wgap 0.04
for n in C5 E5 G5 C6; do brass "wc$n" 1.1 "$n"; done
s -m "$tmp/wcC5.wav" "$tmp/wcE5.wav" "$tmp/wcG5.wav" "$tmp/wcC6.wav" "$tmp/wchord.wav" fade q 0.02 1.1 0.7
s "$tmp/w1.wav" "$tmp/w2.wav" "$tmp/w3.wav" "$tmp/w4.wav" "$tmp/wgap.wav" "$tmp/wchord.wav" "$tmp/win.wav"
ogg gui_win "$tmp/win.wav" reverb 40 50 80

echo "sounds: $(ls "$out"/*.ogg | wc -l) files, $(du -ck "$out"/*.ogg | tail -1 | cut -f1) KiB"

#!/usr/bin/env bash
# Launch time of the client against the local server: from process start to the
# first frame of the main menu on screen ("Drew the first frame of MainMenu"),
# with and without the bundle cache next to the program, and to the first frame
# of the sign-in window (AuthRequired, cache present, no credentials). The state
# change ("State ... -> MainMenu") comes a frame earlier, before that frame has
# composed its card faces and baked its fonts; its wall time is printed too.
# Wall time suffers from whatever else the machine runs, so each row also gives the
# client's CPU time (user + system, all threads) and its peak resident memory when
# it got there, and the client's own figures: the milliseconds it spent on fonts
# until then ("Fonts loaded in" at start-up and each "Font ... baked in" since)
# and "Assets loaded in". Prints a table of medians; the budgets (1 s to the main
# menu with the cache, 250 MB at the sign-in window) are goals to read the figures
# against, not checks.
#
#   bench/launch_bench.sh [BUILD_DIR]      # default: build; RUNS=n runs per mode (default 3)
#
# Needs port 63444 free and a display; without one it runs itself inside Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
runs=${RUNS:-3}

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$@"
fi
for program in client/brasswick server/brasswick-server tools/brasswick-wire; do
  [ -x "$build/$program" ] || { echo "missing $build/$program: build it first" >&2; exit 1; }
done
if (exec 3<>/dev/tcp/127.0.0.1/63444) 2>/dev/null; then
  echo "something already listens on 127.0.0.1:63444; stop it first" >&2
  exit 1
fi

work=$(mktemp -d /tmp/brasswick-launch-bench.XXXXXX)
server=""
client=""
cleanup() {
  [ -n "$client" ] && kill -9 "$client" 2>/dev/null && wait "$client" 2>/dev/null
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/server" "$work/bin" "$work/client"
cp "$build/client/brasswick" "$work/bin/brasswick"  # the cache lands next to this copy

"$build/server/brasswick-server" --listen 127.0.0.1:63444 --data "$work/server" \
  --port-file "$work/port" >"$work/server.out" 2>&1 &
server=$!
for _ in $(seq 1 300); do [ -f "$work/port" ] && break; sleep 0.1; done
[ -f "$work/port" ] || { echo "the server did not start:" >&2; tail "$work/server.out" >&2; exit 1; }

# An account to sign in with: the opening and a sign-up, written straight to the socket.
crc=$(sed -n 's/.*bundle of .* crc \([0-9]*\).*/\1/p' "$work/server/server.log" | head -1)
version=$("$build/tools/brasswick-wire" --version | cut -d' ' -f2)
printf '%s\n' "{\"InitRequest\":{\"client_version\":\"$version\",\"assets_crc\":${crc:-0}}}" \
  '{"HandshakeRequest":{"pid":"launch_bench","key":"launch-bench-key","name":"Bencher"}}' |
  "$build/tools/brasswick-wire" encode >"$work/signup.bin"
exec 3<>/dev/tcp/127.0.0.1/63444
cat "$work/signup.bin" >&3
for _ in $(seq 1 100); do grep -q "signed in as launch_bench" "$work/server/server.log" && break; sleep 0.1; done
exec 3>&-
grep -q "signed in as launch_bench" "$work/server/server.log" || { echo "sign-up failed" >&2; exit 1; }

ticks=$(getconf CLK_TCK)

# One launch up to the first frame of state $1 (credentials unless $1 is AuthRequired);
# prints "frame_ms fonts_ms assets_ms cpu_ms peak_rss_mb state_ms".
launch() {
  local state=$1 log="$work/client/log.txt" start line loaded usage="- -"
  local credentials=(pid=launch_bench key=launch-bench-key)
  [ "$state" = AuthRequired ] && credentials=()
  rm -f "$log" "$work/client/cfg"
  start=$(date +%s%N)
  (cd "$work/client" && LOG_LEVEL=debug exec "$work/bin/brasswick" server_addr=127.0.0.1 \
    "${credentials[@]}" >"$work/client/output.txt" 2>&1) &
  client=$!
  line=""
  for _ in $(seq 1 2400); do
    line=$(grep -m1 -F "client::app] Drew the first frame of $state" "$log" 2>/dev/null || true)
    # The sign-in window can open before the bundle is loaded: the later of the two counts.
    loaded=$(grep -m1 -F "Assets loaded in" "$log" 2>/dev/null || true)
    [ -n "$loaded" ] && [[ "$loaded" > "$line" ]] && [ -n "$line" ] && line=$loaded
    if [ -n "$line" ] && [ -n "$loaded" ]; then
      # CPU ticks of every thread (fields 14 and 15 after the command name) and the high-water mark.
      usage=$(awk -v t="$ticks" '{sub(/.*\) /, ""); printf "%d", ($12 + $13) * 1000 / t}' "/proc/$client/stat" \
        2>/dev/null || echo -)
      usage+=" $(awk '/^VmHWM/ {printf "%d", $2 / 1024}' "/proc/$client/status" 2>/dev/null || echo -)"
      break
    fi
    kill -0 "$client" 2>/dev/null || break
    sleep 0.02
  done
  kill -9 "$client" 2>/dev/null; wait "$client" 2>/dev/null || true
  client=""
  if [ -z "$line" ]; then
    echo "the client did not draw $state; its log ends:" >&2
    tail -5 "$log" >&2 || true
    exit 1
  fi
  since_start() {  # milliseconds from the launch to the record $1 (2026-01-31T18:04:05.123Z ...)
    local stamp=${1:1:24}
    echo $(( ($(date -u -d "${stamp%Z}" +%s%N) - start) / 1000000 ))
  }
  local changed fonts assets
  changed=$(grep -m1 -E "client::app\] State [^ ]+ -> $state\$" "$log" || true)
  # Time on fonts up to the counted record: the start-up step and every font baked since.
  fonts=$(UNTIL=$line awk '$0 == ENVIRON["UNTIL"] {exit}
    /Fonts loaded in/ {sub(/.*Fonts loaded in /, ""); sum += $1}
    /Font .* baked in/ {sub(/.*baked in /, ""); sum += $1}
    END {printf "%d", sum}' "$log")
  assets=$(sed -n 's/.*Assets loaded in \([0-9]*\)ms.*/\1/p' "$log" | head -1)
  echo "$(since_start "$line") ${fonts:--} ${assets:--} $usage $([ -n "$changed" ] && since_start "$changed" || echo -)"
}

median() { sort -n | awk '{v[NR]=$1} END {if (NR == 0) print "-"; else print v[int((NR + 1) / 2)]}'; }

declare -A results
for mode in no-cache cache sign-in; do
  for i in $(seq 1 "$runs"); do
    [ "$mode" = no-cache ] && rm -f "$work/bin/ass.bin" "$work/bin/ass.crc"
    if [ "$mode" = sign-in ]; then results[$mode,$i]=$(launch AuthRequired); else results[$mode,$i]=$(launch MainMenu); fi
  done
done

echo "Brasswick launch ($(basename "$build"), $runs runs each, local server, load $(cut -d' ' -f1-3 /proc/loadavg))"
printf '%-8s %10s %8s %9s %9s %9s %11s   %s\n' mode "wall (ms)" "cpu (ms)" "rss (MB)" "fonts (ms)" "assets (ms)" \
  "state (ms)" "each run: wall/cpu/rss"
for mode in no-cache cache sign-in; do
  all=""
  for i in $(seq 1 "$runs"); do all+="${results[$mode,$i]}"$'\n'; done
  each=$(printf '%s' "$all" | awk '{printf "%s/%s/%s  ", $1, $4, $5}')
  column() { printf '%s' "$all" | awk -v c="$1" '{print $c}' | median; }
  printf '%-8s %10s %8s %9s %9s %9s %11s   %s\n' "$mode" "$(column 1)" "$(column 4)" "$(column 5)" "$(column 2)" \
    "$(column 3)" "$(column 6)" "$each"
done
echo "budgets: 1000 ms to the main menu with the cache; 250 MB peak at the sign-in window"

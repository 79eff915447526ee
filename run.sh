#!/usr/bin/env bash
# Sets everything up, starts the local server (unless one already listens on 63444) and the
# client connected to it. The client runs in var/client/, where its log.txt and cfg land.
# Without a display the client runs inside Xvfb and a picture of the screen is saved every few
# seconds as var/client/screenshots/NNNNN.png, numbered on from the previous run's; the newest 50
# are kept. BRASSWICK_RUN_SECONDS=n ends the run after n seconds; otherwise close the window (or
# press Ctrl-C).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"

root=$PWD
if [ -x build/server/brasswick-server ] && ! (exec 3<>/dev/tcp/127.0.0.1/63444) 2>/dev/null; then
  mkdir -p var/server
  build/server/brasswick-server >>var/server/server.out 2>&1 &
  server=$!
  trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null || true' EXIT
fi

mkdir -p var/client && cd var/client
client=("$root/build/client/brasswick" server_addr=127.0.0.1)
limit=(); [ -n "${BRASSWICK_RUN_SECONDS:-}" ] && limit=(timeout -s INT "$BRASSWICK_RUN_SECONDS")
if [ -n "${DISPLAY:-}" ]; then
  "${limit[@]}" "${client[@]}" || true
else
  shots="$PWD/screenshots"
  mkdir -p "$shots"
  last=$(ls -1 "$shots" | grep -E '^[0-9]+\.png$' | sort | tail -1 || true)
  first=0
  if [ -n "$last" ]; then first=$((10#${last%.png})); fi
  echo "No display: running the client in Xvfb; a screenshot every 5 s goes to $shots/"
  xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
    shots=$1; n=$2; shift 2
    "$@" & client=$!
    trap "kill $client 2>/dev/null" INT TERM
    sleep 4; xdotool mousemove 960 540
    while kill -0 $client 2>/dev/null; do
      n=$((n + 1))
      import -window root "$shots/$(printf %05d $n).png" 2>/dev/null || true
      ls -1 "$shots" | sort | head -n -50 | while read -r old; do rm -f "$shots/$old"; done
      sleep 5
    done
    wait $client' _ "$shots" "$first" "${limit[@]}" "${client[@]}" || true
fi

#!/usr/bin/env bash
# Sets everything up, starts the local server (unless one already listens on 63444) and the
# client connected to it. The client runs in var/client/, where its log.txt and cfg land.
# BRASSWICK_RUN_SECONDS=n ends the run after n seconds; otherwise close the window (or press
# Ctrl-C).
# Without a display it plays a demo instead, inside Xvfb: a server of its own in var/demo/, a
# demo player signed up, and one match against a Normal bot played with real input; the pictures
# of the main menu, the bid, the table, a round's results and the final window are kept in
# var/demo/screenshots/ (each run starts afresh).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"

root=$PWD
if [ -z "${DISPLAY:-}" ]; then
  if (exec 3<>/dev/tcp/127.0.0.1/63444) 2>/dev/null; then
    echo "Port 63444 is taken: stop the server that listens there for the demo." >&2
    exit 1
  fi
  echo "No display: a demo match against a Normal bot in Xvfb; pictures go to var/demo/screenshots/"
  exec xvfb-run -a -s "-screen 0 1920x1080x24" build/tests/e2e/pvp_demo "$root/var/demo"
fi

if [ -x build/server/brasswick-server ] && ! (exec 3<>/dev/tcp/127.0.0.1/63444) 2>/dev/null; then
  mkdir -p var/server
  build/server/brasswick-server >>var/server/server.out 2>&1 &
  server=$!
  trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null || true' EXIT
fi

mkdir -p var/client && cd var/client
limit=(); [ -n "${BRASSWICK_RUN_SECONDS:-}" ] && limit=(timeout -s INT "$BRASSWICK_RUN_SECONDS")
"${limit[@]}" "$root/build/client/brasswick" server_addr=127.0.0.1 || true

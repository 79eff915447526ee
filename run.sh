#!/usr/bin/env bash
# Sets everything up, starts the local server and the client connected to it.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
echo "The client and the server are not built yet: only the shared library and tools exist so far."

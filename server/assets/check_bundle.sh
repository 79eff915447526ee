#!/usr/bin/env bash
# Data-level check of the catalogue and the assets bundle sources; see check_bundle.py.
# Usage: server/assets/check_bundle.sh [--assets DIR] [--max-bytes N]
exec python3 "$(dirname "$0")/check_bundle.py" "$@"

#!/usr/bin/env bash
# Installs what is missing, builds Quorlin (Release) and starts it on the current X display.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh build
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORLIN_BUILD_TESTS=OFF >/dev/null
cmake --build build/release --target quorlin

if [ -z "${DISPLAY:-}" ]; then
  echo "No X display (DISPLAY is not set): built build/release/bin/quorlin but cannot start it here." >&2
  exit 1
fi
exec build/release/bin/quorlin "$@"

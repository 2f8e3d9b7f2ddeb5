#!/usr/bin/env bash
# Installs what is missing, builds Quorlin (Release) and starts it on the current X display.
set -euo pipefail
cd "$(dirname "$0")/.."
# Let ccache reuse objects across checkouts in other folders (paths below the tree are rewritten).
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(pwd)}"

scripts/deps.sh build
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORLIN_BUILD_TESTS=OFF >/dev/null
cmake --build build/release --target quorlin

# Register with the desktop so decks and images can be opened with Quorlin. The program path is
# quoted as desktop entries require (", `, $ and \ escaped).
apps="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
mkdir -p "$apps"
exec_path=$(printf '%s' "$(pwd)/build/release/bin/quorlin" | sed -e 's/[\\"`$]/\\\\&/g')
entry=$(<app/resources/quorlin.desktop.in)
printf '%s\n' "${entry//@QUORLIN_EXEC@/"\"$exec_path\""}" >"$apps/quorlin.desktop"
command -v update-desktop-database >/dev/null 2>&1 && update-desktop-database "$apps" >/dev/null 2>&1 || true
# The file types of session bundles and books, so that the desktop hands them to Quorlin.
mime="${XDG_DATA_HOME:-$HOME/.local/share}/mime"
mkdir -p "$mime/packages"
cp app/resources/quorlin-mime.xml "$mime/packages/quorlin.xml"
command -v update-mime-database >/dev/null 2>&1 && update-mime-database "$mime" >/dev/null 2>&1 || true
# The entry's icon, in the user's hicolor theme (scalable and the usual PNG sizes).
icons="${XDG_DATA_HOME:-$HOME/.local/share}/icons/hicolor"
QT_QPA_PLATFORM=offscreen build/release/bin/quorlin --install-icons "$icons"
command -v gtk-update-icon-cache >/dev/null 2>&1 && gtk-update-icon-cache -f -t "$icons" >/dev/null 2>&1 || true

if [ -z "${DISPLAY:-}" ]; then
  echo "No X display (DISPLAY is not set): built build/release/bin/quorlin but cannot start it here." >&2
  exit 1
fi
exec build/release/bin/quorlin "$@"

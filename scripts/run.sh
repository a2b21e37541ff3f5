#!/usr/bin/env bash
# Installs what is needed, builds, installs the program, prepares its installation folder and
# starts it.
#   build folder: build/ (MORVANE_BUILD_DIR to change it)
#   prefix:       $HOME/.local/opt/morvane (MORVANE_PREFIX to change it); the program is
#                 bin/morvane there, its bundle and the shipped database share/morvane.
# morvane-setup then copies the shipped files into the installation folder ("7.6/Path" of the
# profile, else the program's data folder), never over an existing qorvel.mdb, and marks a
# new profile for the first-run set-up. The desktop entry and its icon go into the user's data
# folder ($XDG_DATA_HOME, else ~/.local/share), so that the desktop's menu starts the program.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/install-deps.sh"
build="${MORVANE_BUILD_DIR:-$here/build}"
prefix="$(realpath -m "${MORVANE_PREFIX:-$HOME/.local/opt/morvane}")"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX="$prefix"
cmake --build "$build" -j "$(nproc)"
cmake --install "$build"
"$prefix/bin/morvane-setup"
data="${XDG_DATA_HOME:-$HOME/.local/share}"
install -D -m 0644 "$prefix/share/applications/morvane.desktop" "$data/applications/morvane.desktop"
for icon in "$prefix"/share/icons/hicolor/*/apps/morvane.png; do
  size="$(basename "$(dirname "$(dirname "$icon")")")"
  install -D -m 0644 "$icon" "$data/icons/hicolor/$size/apps/morvane.png"
done
if command -v update-desktop-database >/dev/null; then
  update-desktop-database -q "$data/applications" || true
fi
exec "$prefix/bin/morvane"

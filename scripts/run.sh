#!/usr/bin/env bash
# Installs what is needed, builds, installs the program, prepares its installation folder and
# starts it.
#   build folder: build/ (MORVANE_BUILD_DIR to change it)
#   prefix:       $HOME/.local/opt/morvane (MORVANE_PREFIX to change it); the program is
#                 bin/morvane there, its bundle and the shipped database share/morvane.
# morvane-setup then copies the shipped files into the installation folder ("7.6/Path" of the
# profile, else the program's data folder), never over an existing qorvel.mdb, and marks a
# new profile for the first-run set-up.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/install-deps.sh"
build="${MORVANE_BUILD_DIR:-$here/build}"
prefix="${MORVANE_PREFIX:-$HOME/.local/opt/morvane}"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX="$prefix"
cmake --build "$build" -j "$(nproc)"
cmake --install "$build"
"$prefix/bin/morvane-setup"
exec "$prefix/bin/morvane"

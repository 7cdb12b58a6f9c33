#!/usr/bin/env bash
# Builds Kestrane (installing what is missing) and starts it. Arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")"
cmake/install_deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc 2>/dev/null || echo 2)" --target kestrane
cd build/game
exec ./kestrane "$@"

#!/usr/bin/env bash
# Installs what is missing, builds, and starts the viewer in the repo root,
# where its shader files and resources/ live.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh

ensurePackages "${kestrovalim_packages[@]}"
buildProject --target kestrovalim_camera

status=0
./build/kestrovalim_camera || status=$?
if [ "$status" -eq 255 ]; then
    echo "The viewer could not start: usually there is no display, or no OpenGL 3.3 core context. Check with: glxinfo -B" >&2
fi
exit "$status"

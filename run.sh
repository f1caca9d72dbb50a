#!/usr/bin/env bash
# Installs what is missing, builds, and starts the viewer in the repo root,
# where its shader files and resources/ live. On a machine with no display
# it runs the viewer on a private virtual screen and saves a screenshot.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh

ensurePackages "${kestrovalim_packages[@]}"
buildProject kestrovalim_camera viewer_snapshot

explainStatus() {
    if [ "$1" -eq 255 ]; then
        echo "The viewer could not start: usually there is no display, or no OpenGL 3.3 core context. Check with: glxinfo -B" >&2
    fi
}

if [ -n "${DISPLAY:-}" ]; then
    status=0
    ./build/kestrovalim_camera || status=$?
    explainStatus "$status"
    exit "$status"
fi

echo "There is no display (DISPLAY is not set): running the viewer on a private Xvfb for a few seconds and taking a screenshot."
buildProject with_xvfb
screenshot="$PWD/build/screenshot.png"
status=0
./build/with_xvfb bash -c '
    ./build/kestrovalim_camera &
    viewer=$!
    ./build/viewer_snapshot --after 3 "$1" || kill "$viewer" 2>/dev/null
    wait "$viewer"' snapshot "$screenshot" || status=$?
explainStatus "$status"
if [ "$status" -ne 0 ] || [ ! -s "$screenshot" ]; then
    echo "The viewer did not run through on the virtual screen (status $status)." >&2
    exit 1
fi
echo "Screenshot of the viewer: $screenshot"

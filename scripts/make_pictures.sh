#!/usr/bin/env bash
# Remakes the README's pictures in docs/ from the real viewer on a private Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

ensurePackages "${kestrovalim_packages[@]}"
buildProject kestrovalim_camera viewer_snapshot with_xvfb
if [ -z "${DISPLAY:-}" ]; then
    exec ./build/with_xvfb "$0" "$@"
fi
mkdir -p docs

# picture NAME [viewer_snapshot options...]
picture() {
    local name=$1
    shift
    ./build/kestrovalim_camera >/dev/null &
    local viewer=$!
    if ! ./build/viewer_snapshot --after 2 "$@" "docs/$name.png"; then
        kill "$viewer" 2>/dev/null || true
        echo "Could not take docs/$name.png" >&2
        exit 1
    fi
    wait "$viewer"
    echo "docs/$name.png"
}

picture quads_type1
picture cubes_type2 --tap s --tap r
picture cubes_type3 --tap s --tap r --tap r
picture wireframe --hold p

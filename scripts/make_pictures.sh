#!/usr/bin/env bash
# Takes the README's pictures of the real viewer on a private Xvfb.
#   scripts/make_pictures.sh            into build/pictures/
#   scripts/make_pictures.sh --replace  over the committed ones in docs/
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

outDir=build/pictures
case "${1:-}" in
    "") ;;
    --replace) outDir=docs ;;
    -h | --help) sed -n '2,4p' "$0" | cut -c3-; exit 0 ;;
    *) echo "Unknown option '$1'. Usage: scripts/make_pictures.sh [--replace]" >&2; exit 2 ;;
esac

useLog build/pictures.log
ensurePackages "${viewerPackages[@]}" "${testPackages[@]}"
buildProject --configure -DKESTROVALIM_TESTS=ON kestrovalim_camera viewer_snapshot with_xvfb
if [ -z "${DISPLAY:-}" ]; then
    exec ./build/tools/with_xvfb "$0" "$@"
fi
mkdir -p "$outDir"

# picture NAME [viewer_snapshot options...]
picture() {
    local name=$1
    shift
    ./build/kestrovalim_camera >/dev/null &
    local viewer=$!
    if ! ./build/tools/viewer_snapshot --after 2 "$@" "$outDir/$name.png"; then
        kill "$viewer" 2>/dev/null || true
        echo "Could not take $outDir/$name.png" >&2
        exit 1
    fi
    wait "$viewer"
    echo "$outDir/$name.png"
}

picture quads_type1
picture cubes_type2 --tap s --tap r
picture cubes_type3 --tap s --tap r --tap r
picture wireframe --hold p

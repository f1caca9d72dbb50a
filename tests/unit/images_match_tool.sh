#!/usr/bin/env bash
# The committed images (resources/ and the package's icon) must be exactly
# what the image tool draws.
#   images_match_tool.sh MAKE_IMAGES REPO_DIR
set -euo pipefail
tool=$1
repo=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
mkdir "$out/resources" "$out/packaging"
"$tool" "$out"
status=0
diff -r "$out/resources" "$repo/resources" >&2 || status=1
cmp "$out/packaging/kestrovalim-camera.png" "$repo/packaging/kestrovalim-camera.png" >&2 || status=1
if [ "$status" -ne 0 ]; then
    echo "The images differ from what tools/make_images draws; rerun: build/tools/make_images . (built by ./test.sh)" >&2
    exit 1
fi

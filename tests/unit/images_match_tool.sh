#!/usr/bin/env bash
# The committed images must be exactly what the image tool draws.
#   images_match_tool.sh MAKE_IMAGES REPO_DIR
set -euo pipefail
tool=$1
repo=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
mkdir "$out/resources"
"$tool" "$out"
if ! diff -r "$out/resources" "$repo/resources" >&2; then
    echo "resources/ differs from what tools/make_images draws; rerun: build/tools/make_images . (built by ./test.sh)" >&2
    exit 1
fi

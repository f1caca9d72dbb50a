#!/usr/bin/env bash
# The committed images must be exactly what the image tool draws.
#   images_match_tool.sh MAKE_IMAGES RESOURCES_DIR
set -euo pipefail
tool=$1
resources=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$tool" "$out"
status=0
for image in image_icon1.jpg image_icon2_w_transparency.png; do
    if ! cmp -s "$out/$image" "$resources/$image"; then
        echo "resources/$image differs from what tools/make_images draws; rerun: build/make_images resources" >&2
        status=1
    fi
done
exit "$status"

#!/usr/bin/env bash
# Remakes the test fixture that the project cannot encode itself: a small
# progressive JPEG cut from the first image. Needs ImageMagick.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v convert >/dev/null || { echo "ImageMagick's convert is needed: apt-get install imagemagick" >&2; exit 1; }
convert resources/image_icon1.jpg -resize '64x48!' -interlace Plane -quality 85 tests/fixtures/progressive.jpg

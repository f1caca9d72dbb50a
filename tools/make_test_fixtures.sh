#!/usr/bin/env bash
# Remakes the test fixtures that the project cannot encode itself: progressive
# JPEGs cut from the first image.
#   tests/fixtures/progressive.jpg       64x48, small (ImageMagick)
#   tests/fixtures/wide_progressive.jpg  16384x16, as wide as the GL takes
#                                        (libjpeg-turbo's djpeg and cjpeg)
set -euo pipefail
cd "$(dirname "$0")/.."
command -v convert >/dev/null || { echo "ImageMagick's convert is needed: apt-get install imagemagick" >&2; exit 1; }
command -v cjpeg >/dev/null || { echo "cjpeg is needed: apt-get install libjpeg-turbo-progs" >&2; exit 1; }
convert resources/image_icon1.jpg -resize '64x48!' -interlace Plane -quality 85 tests/fixtures/progressive.jpg
# ImageMagick's policy stops at 16000 pixels a side, so the wide one is
# stretched here, a band of the image's rows repeated across.
djpeg -pnm resources/image_icon1.jpg | python3 -c '
import sys
data = sys.stdin.buffer.read()
header = data.split(b"\n", 3)
width, height = map(int, header[1].split())
pixels = header[3]
out_width, out_height = 16384, 16
rows = []
for y in range(out_height):
    source = pixels[(y * height // out_height) * width * 3:][:width * 3]
    rows.append(b"".join(source[(x * width // out_width) * 3:][:3] for x in range(out_width)))
sys.stdout.buffer.write(b"P6\n%d %d\n255\n" % (out_width, out_height) + b"".join(rows))
' | cjpeg -progressive -quality 85 -outfile tests/fixtures/wide_progressive.jpg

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

# Scan scripts of real encoders, each from the same 64x48 picture: libjpeg's
# own by cjpeg and jpegtran (which only reorders the coefficients, so each
# decodes to the pixels of the sequential file), ImageMagick's and PIL's
# each beside its own sequential file of the same quality.
scans=tests/fixtures/scans
mkdir -p "$scans"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
convert resources/image_icon1.jpg -resize '64x48!' "$work/picture.ppm"
cjpeg -quality 85 -outfile "$scans/sequential.jpg" "$work/picture.ppm"
jpegtran -progressive -outfile "$scans/libjpeg_default_progression.jpg" "$scans/sequential.jpg"
# A script of one line a scan: components, band, then the high and low bit
# of successive approximation.
script() {
    local name=$1 from=$2
    shift 2
    printf '%s\n' "$@" >"$work/$name.txt"
    jpegtran -scans "$work/$name.txt" -outfile "$scans/$name.jpg" "$scans/$from"
}
# One coefficient a scan takes 64 scans for each component, and the
# scripts' reader stops at 100: these are of the picture in grey.
cjpeg -quality 85 -grayscale -outfile "$scans/sequential_grey.jpg" "$work/picture.ppm"
oneAScan=("0: 0-0, 0, 0;")
refined=("0: 0-0, 0, 1;")
for k in $(seq 1 63); do
    oneAScan+=("0: $k-$k, 0, 0;")
    refined+=("0: $k-$k, 0, 1;")
done
refined+=("0: 0-0, 1, 0;" "0: 1-63, 1, 0;")
script one_coefficient_a_scan sequential_grey.jpg "${oneAScan[@]}"
script one_coefficient_a_scan_refined sequential_grey.jpg "${refined[@]}"
passes() { # the whole band of every component, first at bit $1 and refined to bit 0
    local lines=("0,1,2: 0-0, 0, 0;") component bit
    for component in 0 1 2; do
        lines+=("$component: 1-63, 0, $1;")
        for ((bit = $1; bit > 0; --bit)); do lines+=("$component: 1-63, $bit, $((bit - 1));"); done
    done
    printf '%s\n' "${lines[@]}"
}
mapfile -t four < <(passes 3)
mapfile -t five < <(passes 4)
script four_refinement_passes sequential.jpg "${four[@]}"
script five_refinement_passes sequential.jpg "${five[@]}"
convert "$work/picture.ppm" -quality 85 -interlace none "$scans/imagemagick_sequential.jpg"
convert "$work/picture.ppm" -quality 85 -interlace Plane "$scans/imagemagick_progressive.jpg"
/usr/bin/python3 - "$work/picture.ppm" "$scans" <<'PYTHON'
import sys
from PIL import Image
picture = Image.open(sys.argv[1])
picture.save(sys.argv[2] + "/pil_sequential.jpg", quality=85)
picture.save(sys.argv[2] + "/pil_progressive.jpg", quality=85, progressive=True)
PYTHON

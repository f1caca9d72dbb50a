#!/usr/bin/env bash
# Writes the browser's copies of the two images into web/resources/: the
# same pixels as resources/ (a test decodes both), in fewer bytes, since a
# visitor fetches them. The JPEG's coefficients are kept and only coded
# again, with Huffman tables made for them (jpegtran -optimize); the PNG is
# deflated again, and its pixels stored as the fewest channels that hold
# them (zopflipng, trying every filter strategy).
#   tools/make_site_images.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

usage() {
    cat <<'USAGE'
Usage: tools/make_site_images.sh
Writes web/resources/ from resources/: the images the browser's site holds,
coded again without changing a pixel. Installs libjpeg-turbo-progs and
zopfli when they are missing.
USAGE
}
answerHelp "$@"
[ "$#" -eq 0 ] || refuse "Unknown option '$1'."
useLog build/site-images.log
ensurePackages libjpeg-turbo-progs zopfli
mkdir -p web/resources
jpegtran -optimize -copy none -outfile web/resources/image_icon1.jpg resources/image_icon1.jpg
zopflipng -y --iterations=200 --filters=01234mepb resources/image_icon2_w_transparency.png web/resources/image_icon2_w_transparency.png >>"$logFile"
echo "Wrote web/resources/: $(wc -c <web/resources/image_icon1.jpg) and" \
     "$(wc -c <web/resources/image_icon2_w_transparency.png) bytes."

#!/usr/bin/env bash
# Measures the viewer against the platform's floor (a bare clear-and-swap loop
# with the same window and context) and prints one table.
#   bench/run_bench.sh [--rounds N] [--seconds S] [--no-callgrind]   the table (a few minutes)
#   bench/run_bench.sh --long MINUTES                 the endurance run
#   bench/run_bench.sh --web                          the web build's figures beside the desktop's
# Runs on a private Xvfb unless DISPLAY is set. Ratios are of medians over
# alternating runs, since a shared machine's load drifts.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

case "${1:-}" in
    -h | --help) sed -n '2,8p' "$0" | cut -c3-; exit 0 ;;
    --web)
        useLog build-web/bench.log
        source scripts/web.sh
        ensurePackages "${webPackages[@]}" "${webTestPackages[@]}"
        ensureNode
        buildSite
        npmInstall tests/web
        echo "The web build, in headless Chromium (WebGL 2 on the CPU):"
        node bench/web_bench.js "$webDir/site"
        echo "The desktop build on this machine, for comparison:"
        exec "$0" --rounds 3 --seconds 2 --no-callgrind
        ;;
esac
useLog build/bench.log
ensurePackages "${viewerPackages[@]}" "${testPackages[@]}" valgrind
buildProject --configure -DKESTROVALIM_TESTS=ON kestrovalim_camera bench_bare_loop bench_driver frame_probe with_xvfb
if [ -z "${DISPLAY:-}" ]; then
    exec ./build/tools/with_xvfb "$0" "$@"
fi
./build/bench/bench_driver "$PWD/build/kestrovalim_camera" "$PWD/build/bench/bench_bare_loop" \
    "$PWD/build/bench/libframe_probe.so" "$@"

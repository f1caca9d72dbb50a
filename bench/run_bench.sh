#!/usr/bin/env bash
# Measures the viewer against the platform's floor (a bare clear-and-swap loop
# with the same window and context) and prints one table. Runs on a private
# Xvfb unless DISPLAY is set. Ratios are of medians over alternating runs,
# since a shared machine's load drifts.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

usage() {
    cat <<'USAGE'
Usage: bench/run_bench.sh [--rounds N] [--seconds S] [--no-callgrind] [--hostile]
       bench/run_bench.sh --long MINUTES
       bench/run_bench.sh --web
       bench/run_bench.sh --images [--rounds N]
  (no option)     the table: start-up, frame time and memory against the bare
                  loop (a few minutes, most of it under callgrind)
  --rounds N      alternating runs of each program (default 5)
  --seconds S     how long each run draws (default 3)
  --no-callgrind  leave out the instruction counts
  --hostile       start-up with each hostile seed in an image's place
  --long MINUTES  the endurance run: input for that long, resident memory sampled
  --web           the web build's figures, then the desktop's beside them
  --images        image loading: against stb alone, and each kind of costly
                  file against an honest one of its size (no window; about a
                  minute a round)
  -h, --help      this text
Options may come in any order; --long and --web each stand alone, and
--images takes only --rounds.
USAGE
}

answerHelp "$@"
web=false
long=false
images=false
driverOptions=()
while [ "$#" -gt 0 ]; do
    case "$1" in
        --rounds | --seconds | --long)
            case "${2:-}" in
                '' | *[!0-9.]* | *.*.*) refuse "$1 takes a number." ;;
            esac
            [ "$1" = --long ] && long=true
            driverOptions+=("$1" "$2")
            shift 2
            ;;
        --no-callgrind | --hostile) driverOptions+=("$1"); shift ;;
        --web) web=true; shift ;;
        --images) images=true; shift ;;
        *) refuse "Unknown option '$1'." ;;
    esac
done
if $web && [ "${#driverOptions[@]}" -gt 0 ]; then
    refuse "--web stands alone: it runs the desktop's figures itself."
fi
if $images; then
    if $web || $long; then
        refuse "--images takes only --rounds."
    fi
    for option in "${driverOptions[@]}"; do
        case "$option" in
            --seconds | --no-callgrind | --hostile) refuse "--images takes only --rounds." ;;
        esac
    done
fi
if $long && [ "${#driverOptions[@]}" -gt 2 ]; then
    refuse "--long stands alone: the endurance run has no rounds, seconds or seeds."
fi

if $web; then
    useLog build-web/bench.log
    source scripts/web.sh
    ensureWebTestPackages chromium firefox webkit
    ensureNode
    buildSite
    npmInstall tests/web
    echo "The web build, in the three engines as the web tests drive them (WebGL 2 on the CPU):"
    node bench/web_bench.js "$webDir/site"
    echo "The desktop build on this machine, for comparison:"
    exec "$0" --rounds 3 --seconds 2 --no-callgrind
fi
useLog build/bench.log
if $images; then
    ensurePackages "${viewerPackages[@]}" "${testPackages[@]}"
    buildProject --configure -DKESTROVALIM_TESTS=ON bench_image_decode
    exec ./build/bench/bench_image_decode "${driverOptions[@]}"
fi
ensurePackages "${viewerPackages[@]}" "${testPackages[@]}" valgrind
buildProject --configure -DKESTROVALIM_TESTS=ON kestrovalim_camera bench_bare_loop bench_driver frame_probe with_xvfb
if [ -z "${DISPLAY:-}" ]; then
    exec ./build/tools/with_xvfb "$0" "${driverOptions[@]}"
fi
./build/bench/bench_driver "$PWD/build/kestrovalim_camera" "$PWD/build/bench/bench_bare_loop" \
    "$PWD/build/bench/libframe_probe.so" "${driverOptions[@]}"

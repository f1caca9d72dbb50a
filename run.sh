#!/usr/bin/env bash
# Installs what the viewer needs, builds it and starts it in the repository
# root, where its shader files and resources/ live.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh

usage() {
    cat <<'USAGE'
Usage: ./run.sh [--web]
  Installs the packages the viewer needs (only those missing), builds it in
  build/ and starts it. Escape quits.
  With no display (DISPLAY unset) it runs the viewer on a private Xvfb,
  saves a screenshot to build/screenshot.png and closes the viewer.
  --web       builds the browser's version into build-web/site/ and serves it
              on 127.0.0.1 on a free port, printing the address; Ctrl-C stops it
  -h, --help  this text
  Install and build output goes to a log in the build folder, shown when a
  step fails.
USAGE
}

answerHelp "$@"
web=false
for argument in "$@"; do
    case "$argument" in
        --web) web=true ;;
        *) refuse "Unknown option '$argument'." ;;
    esac
done

if $web; then
    useLog build-web/build.log
    source scripts/web.sh
    serveSite
fi

useLog build/build.log
headless=false
[ -z "${DISPLAY:-}" ] && headless=true

if $headless; then
    ensurePackages "${viewerPackages[@]}" "${headlessPackages[@]}"
else
    ensurePackages "${viewerPackages[@]}"
fi
echo "Building the viewer in build/ (log: build/build.log)"
buildProject kestrovalim_camera

explainStatus() {
    if [ "$1" -eq 255 ]; then
        echo "The viewer could not start: usually there is no display, or no OpenGL 3.3 core context." >&2
        echo "To see what the driver offers: apt-get install mesa-utils && glxinfo -B" >&2
    fi
}

if ! $headless; then
    status=0
    ./build/kestrovalim_camera || status=$?
    explainStatus "$status"
    exit "$status"
fi

echo "There is no display (DISPLAY is not set): running the viewer on a private Xvfb for a few seconds."
cmake -S tools/headless -B build/headless >>"$logFile" 2>&1 &&
    cmake --build build/headless -j "$(nproc)" >>"$logFile" 2>&1 ||
    failWithLog "Building the screenshot helper in build/headless/ failed."
screenshot="$PWD/build/screenshot.png"
rm -f "$screenshot"
status=0
./build/headless/screenshot_run --after 3 "$screenshot" ./build/kestrovalim_camera || status=$?
explainStatus "$status"
if [ "$status" -ne 0 ] || [ ! -s "$screenshot" ]; then
    echo "The viewer did not run through on the virtual screen (status $status)." >&2
    exit 1
fi
echo "Screenshot of the viewer: $screenshot"

#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test under a private Xvfb.
#   ./test.sh             the normal build, in build/
#   ./test.sh --sanitize  the whole suite under AddressSanitizer and UBSan, in build-sanitize/
#   ./test.sh --clang     the whole tree built with clang, warnings as errors in CI, in build-clang/
#   ./test.sh --windows   the Windows build: its tests and the real .exe under Wine, and its zip
#   ./test.sh --driver softpipe   any of these on Mesa's softpipe (exactly GL 3.3, and slow)
#                                 instead of llvmpipe
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh

usage="Usage: ./test.sh [--sanitize | --clang | --windows] [--driver llvmpipe | softpipe]"
mode=normal
driver=llvmpipe
while [ "$#" -gt 0 ]; do
    case "$1" in
        --sanitize | --clang | --windows) mode=${1#--}; shift ;;
        --driver)
            case "${2:-}" in
                llvmpipe | softpipe) driver=$2; shift 2 ;;
                *) echo "--driver takes llvmpipe or softpipe. $usage" >&2; exit 2 ;;
            esac
            ;;
        *) echo "Unknown option '$1'. $usage" >&2; exit 2 ;;
    esac
done
# Mesa's software drivers; the GL tests check that the one asked for answered.
export GALLIUM_DRIVER=$driver

ensurePackages "${kestrovalim_packages[@]}"

if [ "$mode" = windows ]; then
    source scripts/windows.sh
    runWindowsStage
    exit 0
fi

buildDir=build
case "$mode" in
    sanitize)
        buildDir=build-sanitize
        buildProject --dir "$buildDir" --configure -DCMAKE_BUILD_TYPE=Debug --configure -DKESTROVALIM_SANITIZE=ON
        export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:verify_asan_link_order=0"
        export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizer/lsan.supp:print_suppressions=0"
        export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
        ;;
    clang)
        ensurePackages clang
        buildDir=build-clang
        CC=clang CXX=clang++ buildProject --dir "$buildDir"
        ;;
    *)
        buildProject
        ;;
esac

# The tests start private X servers of their own.
if [ "$mode" = sanitize ]; then
    # The preload that keeps the GL driver loaded; the tests' Xvfb servers drop it.
    export LD_PRELOAD="$PWD/$buildDir/tests/libkeep_modules.so"
fi
ctest --test-dir "$buildDir" --output-on-failure -j "$(nproc)" --timeout 900

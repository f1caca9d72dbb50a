#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test under a private Xvfb.
#   ./test.sh             the normal build
#   ./test.sh --sanitize  the whole suite under AddressSanitizer and UBSan
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh

sanitize=0
for arg in "$@"; do
    case "$arg" in
        --sanitize) sanitize=1 ;;
        *) echo "Unknown option '$arg'. Usage: ./test.sh [--sanitize]" >&2; exit 2 ;;
    esac
done

ensurePackages "${kestrovalim_packages[@]}"

buildDir=build
if [ "$sanitize" -eq 1 ]; then
    buildDir=build-sanitize
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
    export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizer/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    if [ ! -f "$buildDir/CMakeCache.txt" ]; then
        cmake -S . -B "$buildDir" -DCMAKE_BUILD_TYPE=Debug -DKESTROVALIM_SANITIZE=ON >/dev/null
    fi
    cmake --build "$buildDir" -j "$(nproc)"
    export ASAN_OPTIONS="$ASAN_OPTIONS:verify_asan_link_order=0"
    export LD_PRELOAD="$PWD/$buildDir/tests/libkeep_modules.so"
else
    buildProject
fi

trap stopXvfb EXIT
startXvfb
ctest --test-dir "$buildDir" --output-on-failure -j "$(nproc)" --timeout 900

#!/usr/bin/env bash
# Installs what the tests need, builds, and runs every test; each test starts
# the private Xvfb servers it needs.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh

usage() {
    cat <<'USAGE'
Usage: ./test.sh [STAGE] [--driver llvmpipe | softpipe]
       ./test.sh --web [--engine chromium | firefox | webkit]
       ./test.sh --mutation [--workers N] [--timeout S] [--list] [--only CLASSES] [FILE...]
  (no stage)    the whole suite, built in build/
Stages, one at a time:
  --sanitize    the whole suite under AddressSanitizer and UBSan, in build-sanitize/
  --clang       the whole suite built with clang, in build-clang/
  --windows     the Windows build: its tests and the real .exe under Wine, and
                its zip, in build-windows/ (fetches Debian's glfw3 source once)
  --package     the Debian package: built in build-package/, checked with lintian
                and desktop-file-validate, run unpacked and installed, removed
  --web         the browser's build: the site in build-web/site/ and its zip, tested
                in the three browser engines: Chromium, Firefox ESR and WebKitGTK
  --coverage    the whole suite with gcc's coverage counters, in build-coverage/: a
                table of line and branch coverage per product file, and an HTML
                report in build-coverage/coverage/index.html
  --mutation    the mutation check: faults put into each file named (FILE...:
                product files, the shaders, or the browser's web/*.cpp and the
                page's scripts web/*.js; every product file and both shaders
                when none is), each built in a scratch copy under build-mutation/ and run
                against the suite (the browser's against the web tests); prints
                the mutants no test caught, then 'mutants: K killed of N'
Options:
  --driver D    Mesa's llvmpipe (the default) or softpipe (exactly GL 3.3, slow)
  --engine E    with --web: the web tests in that engine alone, for a quick look
  --workers N   with --mutation: scratch copies built and tested at once
                (default: half the cores)
  --timeout S   with --mutation: seconds each test layer may take a mutant
  --list        with --mutation: list the mutants and stop
  --only CLASSES  with --mutation: only these classes, separated by commas:
                operator, number, condition, return, deletion, swap,
                substitution, swizzle, placement
  -h, --help    this text
Options may come in any order. Installs the packages it needs (only those
missing). Install, build and test output goes to a log in the build folder;
a failure shows its output.
USAGE
}

answerHelp "$@"

mode=normal
driver=llvmpipe
mutationOptions=()
mutationFiles=()
webEngines=(chromium firefox webkit)
engineGiven=
while [ "$#" -gt 0 ]; do
    case "$1" in
        --sanitize | --clang | --windows | --package | --web | --coverage | --mutation)
            if [ "$mode" != normal ]; then
                echo "--$mode and $1 are two stages, which run one at a time: give one, then run the other." >&2
                exit 2
            fi
            mode=${1#--}
            shift
            ;;
        --driver)
            case "${2:-}" in
                llvmpipe | softpipe) driver=$2; shift 2 ;;
                *) refuse "--driver takes llvmpipe or softpipe." ;;
            esac
            ;;
        --engine)
            case "${2:-}" in
                chromium | firefox | webkit) webEngines=("$2"); engineGiven=$2; shift 2 ;;
                *) refuse "--engine takes chromium, firefox or webkit." ;;
            esac
            ;;
        --workers | --timeout)
            case "${2:-}" in
                '' | *[!0-9]*) refuse "$1 takes a whole number." ;;
            esac
            mutationOptions+=("$1" "$2")
            shift 2
            ;;
        --list) mutationOptions+=("$1"); shift ;;
        --only)
            case "${2:-}" in
                '' | -*) refuse "--only takes classes of mutants, separated by commas." ;;
            esac
            mutationOptions+=("$1" "$2")
            shift 2
            ;;
        -*) refuse "Unknown option '$1'." ;;
        *) mutationFiles+=("$1"); shift ;;
    esac
done
if [ "$mode" != mutation ] && [ "${#mutationOptions[@]}" -gt 0 ]; then
    refuse "${mutationOptions[0]} belongs to --mutation."
fi
if [ "$mode" != web ] && [ -n "$engineGiven" ]; then
    refuse "--engine belongs to --web."
fi
if [ "$mode" != mutation ] && [ "${#mutationFiles[@]}" -gt 0 ]; then
    refuse "Files to mutate ('${mutationFiles[0]}') belong to --mutation."
fi
# Mesa's software drivers; the GL tests check that the one asked for answered.
export GALLIUM_DRIVER=$driver

buildDir=build
case "$mode" in
    sanitize) buildDir=build-sanitize ;;
    clang) buildDir=build-clang ;;
    windows) buildDir=build-windows ;;
    package) buildDir=build-package ;;
    web) buildDir=build-web ;;
    coverage) buildDir=build-coverage ;;
    mutation) buildDir=build-mutation ;;
esac
# Counters of objects that no longer exist would confuse the report: the
# coverage build starts afresh.
[ "$mode" = coverage ] && rm -rf "$buildDir"
useLog "$buildDir/test.log"
ensurePackages "${viewerPackages[@]}" "${testPackages[@]}"

if [ "$mode" = windows ]; then
    source scripts/windows.sh
    runWindowsStage
    exit 0
fi
if [ "$mode" = web ]; then
    source scripts/web.sh
    runWebStage "${webEngines[@]}"
    exit 0
fi
if [ "$mode" = package ]; then
    source scripts/package.sh
    runPackageStage
    exit 0
fi
if [ "$mode" = mutation ]; then
    # Scratch copies only: the working tree is never written.
    exec python3 tests/mutation/run_mutants.py "${mutationOptions[@]}" "${mutationFiles[@]}"
fi

echo "Building the viewer and its tests in $buildDir/ (log: $buildDir/test.log)"
case "$mode" in
    sanitize)
        buildProject --dir "$buildDir" --configure -DKESTROVALIM_TESTS=ON \
            --configure -DCMAKE_BUILD_TYPE=Debug --configure -DKESTROVALIM_SANITIZE=ON
        export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:verify_asan_link_order=0"
        export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizer/lsan.supp:print_suppressions=0"
        export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
        ;;
    coverage)
        ensurePackages gcovr
        buildProject --dir "$buildDir" --configure -DKESTROVALIM_TESTS=ON --configure -DCMAKE_BUILD_TYPE=Debug \
            --configure -DCMAKE_C_FLAGS=--coverage --configure -DCMAKE_CXX_FLAGS=--coverage \
            --configure -DCMAKE_EXE_LINKER_FLAGS=--coverage --configure -DCMAKE_SHARED_LINKER_FLAGS=--coverage
        ;;
    clang)
        ensurePackages clang
        CC=clang CXX=clang++ buildProject --dir "$buildDir" --configure -DKESTROVALIM_TESTS=ON
        ;;
    *)
        buildProject --configure -DKESTROVALIM_TESTS=ON
        ;;
esac

if [ "$mode" = sanitize ]; then
    # The preload that keeps the GL driver loaded; the tests' Xvfb servers drop it.
    export LD_PRELOAD="$PWD/$buildDir/tests/libkeep_modules.so"
fi
echo "Running the tests on $driver"
status=0
ctest --test-dir "$buildDir" --output-on-failure -j "$(nproc)" --timeout 900 >>"$logFile" 2>&1 || status=$?
unset LD_PRELOAD
reportTests "$logFile" "$status"
if [ "$mode" = coverage ]; then
    reportCoverage "$buildDir"
fi

#!/usr/bin/env bash
# The commands' options, read as a user gives them: --help anywhere answers
# with the usage and status 0, an unknown option anywhere gives status 2 and
# the usage, two stages given together are refused with status 2 and a
# reason. None of these may install or build anything: each command runs in
# a scratch copy of the scripts, which must hold no new file afterwards.
#   script_options_test.sh REPO_ROOT MAKE_IMAGES
set -euo pipefail
repo=$1
makeImages=$2

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/scripts" "$scratch/bench" "$scratch/tests/fuzz"
cp "$repo/run.sh" "$repo/test.sh" "$scratch/"
cp "$repo/scripts/"*.sh "$scratch/scripts/"
cp "$repo/bench/run_bench.sh" "$scratch/bench/"
cp "$repo/tests/fuzz/run_fuzzer.sh" "$scratch/tests/fuzz/"
before=$(cd "$scratch" && find . | sort)

# command | arguments | status | what the first line says (stdout for 0, stderr otherwise)
cases=$(cat <<'CASES'
./run.sh|--help|0|Usage: ./run.sh [--web]
./run.sh|-h|0|Usage: ./run.sh [--web]
./run.sh|--web --help|0|Usage: ./run.sh [--web]
./run.sh|--bogus --help|0|Usage: ./run.sh [--web]
./run.sh|--web --bogus|2|Unknown option '--bogus'.
./run.sh|--bogus|2|Unknown option '--bogus'.
./run.sh|extra|2|Unknown option 'extra'.
./test.sh|--help|0|Usage: ./test.sh [STAGE] [--driver llvmpipe | softpipe]
./test.sh|--package --help|0|Usage: ./test.sh [STAGE] [--driver llvmpipe | softpipe]
./test.sh|--mutation --workers 4 --help|0|Usage: ./test.sh [STAGE] [--driver llvmpipe | softpipe]
./test.sh|--web --bogus -h|0|Usage: ./test.sh [STAGE] [--driver llvmpipe | softpipe]
./test.sh|--web --clang|2|--web and --clang are two stages, which run one at a time: give one, then run the other.
./test.sh|--mutation --sanitize|2|--mutation and --sanitize are two stages, which run one at a time: give one, then run the other.
./test.sh|--clang --bogus|2|Unknown option '--bogus'.
./test.sh|--driver swrast|2|--driver takes llvmpipe or softpipe.
./test.sh|--driver|2|--driver takes llvmpipe or softpipe.
./test.sh|--workers 4|2|--workers belongs to --mutation.
./test.sh|--engine webkit|2|--engine belongs to --web.
./test.sh|--web --engine opera|2|--engine takes chromium, firefox or webkit.
./test.sh|--web --engine|2|--engine takes chromium, firefox or webkit.
./test.sh|--mutation --workers four|2|--workers takes a whole number.
./test.sh|math/vec3.cpp|2|Files to mutate ('math/vec3.cpp') belong to --mutation.
./test.sh|--only swap|2|--only belongs to --mutation.
./test.sh|--mutation --only|2|--only takes classes of mutants, separated by commas.
bench/run_bench.sh|--help|0|Usage: bench/run_bench.sh [--rounds N] [--seconds S] [--no-callgrind] [--hostile]
bench/run_bench.sh|--hostile --help|0|Usage: bench/run_bench.sh [--rounds N] [--seconds S] [--no-callgrind] [--hostile]
bench/run_bench.sh|--bogus|2|Unknown option '--bogus'.
bench/run_bench.sh|--rounds|2|--rounds takes a number.
bench/run_bench.sh|--web --rounds 2|2|--web stands alone: it runs the desktop's figures itself.
bench/run_bench.sh|--images --hostile|2|--images takes only --rounds.
bench/run_bench.sh|--seconds 2 --images|2|--images takes only --rounds.
bench/run_bench.sh|--images --web|2|--images takes only --rounds.
bench/run_bench.sh|--long 5 --hostile|2|--long stands alone: the endurance run has no rounds, seconds or seeds.
tests/fuzz/run_fuzzer.sh|--help|0|Usage: tests/fuzz/run_fuzzer.sh [--generated] [SECONDS [-LIBFUZZER_OPTION=VALUE...]]
tests/fuzz/run_fuzzer.sh|900 -fork=8 --help|0|Usage: tests/fuzz/run_fuzzer.sh [--generated] [SECONDS [-LIBFUZZER_OPTION=VALUE...]]
tests/fuzz/run_fuzzer.sh|--bogus|2|SECONDS comes first, as a whole number; '--bogus' is not one.
tests/fuzz/run_fuzzer.sh|60 --bogus|2|'--bogus' is not a libFuzzer option (-name=value).
tests/fuzz/run_fuzzer.sh|--generated --help|0|Usage: tests/fuzz/run_fuzzer.sh [--generated] [SECONDS [-LIBFUZZER_OPTION=VALUE...]]
tests/fuzz/run_fuzzer.sh|--generated 5s|2|SECONDS comes first, as a whole number; '5s' is not one.
MAKE_IMAGES|--help|0|Usage: make_images ROOT_DIR
MAKE_IMAGES|some/dir -h|0|Usage: make_images ROOT_DIR
MAKE_IMAGES|--bogus|2|Unknown option '--bogus'.
MAKE_IMAGES||2|Usage: make_images ROOT_DIR
CASES
)

failures=0
passed=0
while IFS='|' read -r command arguments status firstLine; do
    read -r -a args <<<"$arguments"
    runnable="$scratch/$command"
    [ "$command" = MAKE_IMAGES ] && runnable=$makeImages
    got=0
    (cd "$scratch" && timeout 60 "$runnable" "${args[@]}" >"$scratch.out" 2>"$scratch.err" </dev/null) || got=$?
    if [ "$status" -eq 0 ]; then said=$(head -n 1 "$scratch.out"); else said=$(head -n 1 "$scratch.err"); fi
    usageShown=true
    if [ "$status" -ne 0 ] && ! grep -q '^Usage: ' "$scratch.err"; then
        # A refusal shows the usage too, except where it gives only a reason.
        case "$firstLine" in *"two stages"*) ;; *) usageShown=false ;; esac
    fi
    if [ "$got" -ne "$status" ] || [ "$said" != "$firstLine" ] || ! $usageShown; then
        echo "FAILED: $command $arguments: status $got (want $status), first line '$said'" >&2
        echo "  want '$firstLine'; usage shown: $usageShown" >&2
        failures=$((failures + 1))
    else
        passed=$((passed + 1))
    fi
done <<<"$cases"
rm -f "$scratch.out" "$scratch.err"

after=$(cd "$scratch" && find . | sort)
if [ "$before" != "$after" ]; then
    echo "FAILED: the commands made files, so they installed or built something:" >&2
    diff <(echo "$before") <(echo "$after") >&2 || true
    failures=$((failures + 1))
fi
echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]

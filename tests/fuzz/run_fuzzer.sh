#!/usr/bin/env bash
# Builds the image decoding fuzzer with clang and libFuzzer and runs it.
#   tests/fuzz/run_fuzzer.sh [SECONDS [LIBFUZZER OPTIONS...]]   (60 seconds by default)
# Wide, on 8 worker processes that carry on past a finding and collect them all:
#   tests/fuzz/run_fuzzer.sh 900 -fork=8 -ignore_crashes=1
# FUZZ_SANITIZER=memory builds with MemorySanitizer instead of ASan and UBSan,
# to catch reads of bytes the decoder never wrote.
# Findings land in build/fuzz/SANITIZER/findings/; the corpus grows in
# build/fuzz/SANITIZER/corpus/ (SANITIZER is address or memory), so the two
# can run at once.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/common.sh

usage() {
    cat <<'USAGE'
Usage: tests/fuzz/run_fuzzer.sh [SECONDS [-LIBFUZZER_OPTION=VALUE...]]
  Builds the image decoding fuzzer (clang, libFuzzer) into build/fuzz/ and
  runs it for SECONDS (default 60). libFuzzer's own options follow, each as
  -name=value, for example: tests/fuzz/run_fuzzer.sh 900 -fork=8 -ignore_crashes=1
  FUZZ_SANITIZER=memory builds with MemorySanitizer instead of ASan and UBSan.
  -h, --help  this text
USAGE
}

answerHelp "$@"
seconds=60
if [ "$#" -gt 0 ]; then
    case "$1" in
        '' | *[!0-9]*) refuse "SECONDS comes first, as a whole number; '$1' is not one." ;;
    esac
    seconds=$1
    shift
fi
for argument in "$@"; do
    case "$argument" in
        -[a-z_]*=*) ;;
        *) refuse "'$argument' is not a libFuzzer option (-name=value)." ;;
    esac
done
clang=$(command -v clang++-14 || command -v clang++ || true)
if [ -z "$clang" ]; then
    echo "clang++ is needed: apt-get install clang-14 libclang-rt-14-dev" >&2
    exit 1
fi
sanitizer=${FUZZ_SANITIZER:-address}
out=build/fuzz/$sanitizer
mkdir -p "$out/corpus" "$out/findings"
case "$sanitizer" in
    address) sanitizers=(-fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined) ;;
    memory) sanitizers=(-fsanitize=fuzzer,memory -fsanitize-memory-track-origins) ;;
    *) echo "FUZZ_SANITIZER is address or memory" >&2; exit 2 ;;
esac
"$clang" -std=c++17 -g -O1 -I. "${sanitizers[@]}" \
    tests/fuzz/decode_image_fuzzer.cpp io/regular_file.cpp image/decode_image.cpp image/decoder_budget.cpp image/decoder_memory.cpp image/jpeg_layout.cpp image/png_layout.cpp image/stb_image_impl.cpp \
    -o "$out/decode_image_fuzzer"
cp -n resources/image_icon1.jpg resources/image_icon2_w_transparency.png tests/fixtures/*.jpg \
    tests/fixtures/fuzz/*.* tests/fixtures/fuzz/seeds/* "$out/corpus/"
# Inputs as large as a real file. The largest image an input of 1 MB can
# declare and still pass the checks, 16384 x 16384, decodes in about 1.3 GB,
# in a second or so (about 25 s a channel count under the sanitizers): past
# these limits a file costs more than any real one of its size could, and
# counts as a finding.
"$out/decode_image_fuzzer" "$out/corpus" -max_total_time="$seconds" -max_len=1048576 -rss_limit_mb=2048 \
    -timeout=60 -artifact_prefix="$out/findings/" -print_final_stats=1 "$@"

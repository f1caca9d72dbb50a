#!/usr/bin/env bash
# Builds the image decoding fuzzer with clang and libFuzzer and runs it.
#   tests/fuzz/run_fuzzer.sh [--generated] [SECONDS [LIBFUZZER OPTIONS...]]   (60 seconds by default)
# --generated fuzzes recipes for costly files of tens of MB instead of files.
# Wide, on 8 worker processes that carry on past a finding and collect them all:
#   tests/fuzz/run_fuzzer.sh 900 -fork=8 -ignore_crashes=1
# FUZZ_SANITIZER=memory builds with MemorySanitizer instead of ASan and UBSan,
# to catch reads of bytes the decoder never wrote.
# Findings land in build/fuzz/SANITIZER/TARGET/findings/; the corpus grows in
# build/fuzz/SANITIZER/TARGET/corpus/ (SANITIZER is address or memory, TARGET
# decode_image_fuzzer or generated_image_fuzzer), so they can run at once.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/common.sh

usage() {
    cat <<'USAGE'
Usage: tests/fuzz/run_fuzzer.sh [--generated] [SECONDS [-LIBFUZZER_OPTION=VALUE...]]
  Builds the image decoding fuzzer (clang, libFuzzer) into build/fuzz/ and
  runs it for SECONDS (default 60). libFuzzer's own options follow, each as
  -name=value, for example: tests/fuzz/run_fuzzer.sh 900 -fork=8 -ignore_crashes=1
  FUZZ_SANITIZER=memory builds with MemorySanitizer instead of ASan and UBSan.
  --generated  fuzz recipes instead of files: each input chooses a costly
               file (floods of segments and chunks, long scan scripts,
               16-bit and interlaced PNGs, data past the image) of up to
               64 MB, which a generator makes
  -h, --help   this text
USAGE
}

answerHelp "$@"
target=decode_image_fuzzer
if [ "${1:-}" = --generated ]; then
    target=generated_image_fuzzer
    shift
fi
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
out=build/fuzz/$sanitizer/$target
mkdir -p "$out/corpus" "$out/findings"
case "$sanitizer" in
    address) sanitizers=(-fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined) ;;
    memory) sanitizers=(-fsanitize=fuzzer,memory -fsanitize-memory-track-origins) ;;
    *) echo "FUZZ_SANITIZER is address or memory" >&2; exit 2 ;;
esac
sources=(io/regular_file.cpp image/decode_image.cpp image/decoder_budget.cpp image/decoder_memory.cpp
         image/jpeg_layout.cpp image/png_layout.cpp image/png_inflate.cpp image/png_zlib_inflate.cpp image/stb_image_impl.cpp
         image/stb_own_inflate_impl.cpp)
if [ "$target" = generated_image_fuzzer ]; then
    sources+=(tests/support/hostile_images.cpp tests/support/image_files.cpp tools/stb_image_write_impl.cpp)
fi
# As the build does for the decoder: its local variables start zeroed.
"$clang" -std=c++17 -g -O1 -I. -Itests -DKESTROVALIM_SOURCE_DIR="\"$PWD\"" "${sanitizers[@]}" \
    -ftrivial-auto-var-init=zero -enable-trivial-auto-var-init-zero-knowing-it-will-be-removed-from-clang \
    "tests/fuzz/$target.cpp" "${sources[@]}" -lz -o "$out/$target"
if [ "$target" = generated_image_fuzzer ]; then
    # Recipes of a few bytes each. A file of 64 MB that declares at most
    # 8192 x 8192 pixels is honest up to about 3 GB (a 16-bit interlaced
    # image, its data inflated beside it) and a few seconds (ten times that
    # under the sanitizers): past 4 GB or 120 seconds it costs more than an
    # honest one, and counts as a finding.
    printf '\0\0\0\377\377' >"$out/corpus/segment_flood"
    printf '\3\377\37\377\37\1\1' >"$out/corpus/sixteen_bit_png"
    exec "$out/$target" "$out/corpus" -max_total_time="$seconds" -max_len=64 -rss_limit_mb=4096 \
        -timeout=120 -artifact_prefix="$out/findings/" -print_final_stats=1 "$@"
fi
cp -n resources/image_icon1.jpg resources/image_icon2_w_transparency.png tests/fixtures/*.jpg \
    tests/fixtures/scans/*.jpg tests/fixtures/fuzz/*.* tests/fixtures/fuzz/seeds/* "$out/corpus/"
# Inputs as large as a real file. The largest image an input of 1 MB can
# declare and back, 16384 x 16384, is held to a budget of 9.4 GB (an honest
# 16-bit interlaced file of that size needs 7.5 GB, and its data inflated
# beside it up to 2 GB more): past 12 GB or 120 seconds a file costs more
# than any real one of its size could, and counts as a finding.
"$out/$target" "$out/corpus" -max_total_time="$seconds" -max_len=1048576 -rss_limit_mb=12288 \
    -timeout=120 -artifact_prefix="$out/findings/" -print_final_stats=1 "$@"

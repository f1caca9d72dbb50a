#!/usr/bin/env bash
# The web stage's budget for the site, after gzip -9, file by file: a site
# within it passes, one a byte past it fails with a message that says so;
# the site's own .gz and .br forms are not counted.
#   site_size_test.sh REPO_ROOT
set -euo pipefail
repo=$1
source "$repo/scripts/common.sh"
source "$repo/scripts/web.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

passed=0
failed=0
check() {
    local what=$1 expected=$2 status=0
    (checkSiteSize "$scratch") 2>"$scratch.err" || status=$?
    if [ "$status" -eq "$expected" ] && { [ "$expected" -eq 0 ] || grep -q "past its budget of $siteByteBudget" "$scratch.err"; }; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "$what: status $status, expected $expected: $(cat "$scratch.err")" >&2
    fi
}
# Random bytes do not compress: the site is grown a byte at a time until
# it is past the budget, then cut by a byte to be within it.
head -c 1000 /dev/urandom >"$scratch/index.html"
head -c $((siteByteBudget - 2000)) /dev/urandom >"$scratch/index.wasm"
while [ "$(siteGzipBytes "$scratch")" -le "$siteByteBudget" ]; do head -c 1 /dev/urandom >>"$scratch/index.wasm"; done
check "past the budget" 1
truncate -s -1 "$scratch/index.wasm"
check "within the budget" 0
head -c 100000 /dev/urandom >"$scratch/index.wasm.br"
head -c 100000 /dev/urandom >"$scratch/index.wasm.gz"
check "within the budget, with compressed forms beside it" 0
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]

#!/usr/bin/env bash
# Every package a script installs is named, in `backticks`, on the page for
# its mode: the lists are read from the scripts themselves (their package
# arrays, and the names they pass to ensurePackages directly).
#   package_lists_test.sh REPO_ROOT
set -euo pipefail
repo=$1
cd "$repo"
source scripts/common.sh
source scripts/web.sh
source scripts/windows.sh
source scripts/package.sh

# The names a script passes to ensurePackages as they stand, not through an array.
literalPackages() {
    grep -hE '^\s*ensurePackages ' "$@" |
        sed -E 's/^\s*ensurePackages( --no-install-recommends)?//; s/"\$\{[a-zA-Z]+\[@\]\}"//g' | tr ' ' '\n' |
        grep -E '^[a-z0-9][a-z0-9.+-]+$' || true
}

# page | the packages it must name
table=$(cat <<TABLE
README.md|${viewerPackages[*]} ${headlessPackages[*]} ${testPackages[*]}
docs/testing.md|${testPackages[*]} $(literalPackages test.sh | tr '\n' ' ')
docs/browser.md|${webPackages[*]} ${webTestPackages[*]} ${enginePackages[*]} $(literalPackages scripts/web.sh | tr '\n' ' ')
docs/building.md|${windowsPackages[*]} $(literalPackages scripts/windows.sh | tr '\n' ' ')
docs/debian-package.md|${packagePackages[*]} $(literalPackages scripts/package.sh | tr '\n' ' ')
docs/benchmark.md|$(literalPackages bench/run_bench.sh | tr '\n' ' ')
TABLE
)

passed=0
failed=0
while IFS='|' read -r page packages; do
    # A backticked list may run over a line's end.
    text=$(tr '\n' ' ' <"$page")
    for package in $packages; do
        # Named alone in backticks, or as a word of a backticked list.
        if grep -qE "\`([^\`]* )?${package//+/\\+}( [^\`]*)?\`" <<<"$text"; then
            passed=$((passed + 1))
        else
            echo "FAILED: $page does not name the package $package" >&2
            failed=$((failed + 1))
        fi
    done
done <<<"$table"
# Each mode's page must name something, or the table above read nothing.
for page in README.md docs/testing.md docs/browser.md docs/building.md docs/debian-package.md docs/benchmark.md; do
    grep -q "^$page|[a-z]" <<<"$table" || { echo "FAILED: no packages read for $page" >&2; failed=$((failed + 1)); }
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]

# The web stage of test.sh and run.sh: builds the site with Debian's
# emscripten into build-web/site/, packs it into build-web/kestrovalim-camera-web.zip,
# and tests it in the three browser engines, Debian's own builds: Chromium,
# Firefox ESR and WebKitGTK (its WebDriver, a window of the tests' own on
# GTK's Python bindings, and XTest for its mouse). Sourced after common.sh.

webDir=build-web
webPackages=(emscripten python3 brotli) # the compiler; the server of ./run.sh --web; the site compressed
webTestPackages=(xvfb)
declare -A enginePackages=(
    [chromium]=chromium
    [firefox]=firefox-esr
    [webkit]="webkit2gtk-driver gir1.2-webkit2-4.1 python3-gi xdotool"
)
declare -A engineNames=([chromium]=Chromium [firefox]="Firefox ESR" [webkit]=WebKitGTK)

# Node.js and npm: Debian's, unless a Node.js of another source (which
# brings its own npm) is there already.
ensureNode() {
    if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
        ensurePackages nodejs npm
    fi
}

# npm's packages of one folder, installed from its lock file when missing.
npmInstall() {
    local dir=$1
    if [ ! -d "$dir/node_modules" ] || [ "$dir/package-lock.json" -nt "$dir/node_modules" ]; then
        (cd "$dir" && npm ci --no-audit --no-fund) >>"$logFile" 2>&1 ||
            failWithLog "npm could not install the packages of $dir/."
        touch "$dir/node_modules"
    fi
}

# buildSite [--with-test-sites]: the site, and with the option the broken
# sites of the web tests beside it in $webDir/sites/.
buildSite() {
    local testSites=OFF
    [ "${1:-}" = --with-test-sites ] && testSites=ON
    npmInstall web
    # Debian's emscripten needs its Node modules found, and closure named.
    export NODE_PATH=/usr/share/nodejs
    export EM_CLOSURE_COMPILER="$PWD/web/node_modules/google-closure-compiler-linux/compiler"
    emcmake cmake -S . -B "$webDir" -DCMAKE_BUILD_TYPE=MinSizeRel -DSTB_IMAGE_INCLUDE_DIR=/usr/include/stb \
        -DKESTROVALIM_TESTS=$testSites >>"$logFile" 2>&1 || failWithLog "Configuring the web build in $webDir/ failed."
    cmake --build "$webDir" -j "$(nproc)" >>"$logFile" 2>&1 || failWithLog "Building the site in $webDir/ failed."
    compressSite "$webDir/site"
    rm -f "$webDir/kestrovalim-camera-web.zip"
    (cd "$webDir" && cmake -E tar cf kestrovalim-camera-web.zip --format=zip site) >>"$logFile" 2>&1 ||
        failWithLog "Packing the site failed."
}

# compressSite DIR: each file of the site beside its gzip and brotli forms,
# made once here, for a server to send a browser that asks
# (scripts/serve_site.py; a static host's own, docs/browser.md).
compressSite() {
    local file
    for file in "$1"/*; do
        case "$file" in *.gz | *.br) continue ;; esac
        gzip -9 -n -c "$file" >"$file.gz"
        brotli -q 11 -f -o "$file.br" "$file"
    done
}

# The most a first visit fetches: the site's files after GNU gzip -9, file
# by file.
siteByteBudget=80000

# siteGzipBytes [DIR]: the site's size as served compressed: every file
# after GNU gzip -9 (the compressor the benchmark uses too), its own
# compressed forms left out.
siteGzipBytes() {
    local dir=${1:-$webDir/site} total=0 file
    for file in "$dir"/*; do
        case "$file" in *.gz | *.br) continue ;; esac
        total=$((total + $(gzip -9 -c "$file" | wc -c)))
    done
    echo "$total"
}

# checkSiteSize [DIR]: fails when the site is past its budget.
checkSiteSize() {
    local bytes
    bytes=$(siteGzipBytes "$@")
    if [ "$bytes" -gt "$siteByteBudget" ]; then
        echo "The site is $bytes bytes after gzip -9, past its budget of $siteByteBudget: make it smaller." >&2
        exit 1
    fi
}

# ensureWebTestPackages ENGINE...: the compiler and those engines.
ensureWebTestPackages() {
    local engine packages=()
    for engine in "$@"; do
        read -r -a packages <<<"${enginePackages[$engine]}"
        ensurePackages "${packages[@]}"
    done
    ensurePackages "${webPackages[@]}" "${webTestPackages[@]}"
}

# runWebStage ENGINE...: the site built, and the web tests run in each engine.
runWebStage() {
    local engines=("$@") engine
    ensureWebTestPackages "${engines[@]}"
    ensureNode
    echo "Building the site in $webDir/site/ (log: $logFile)"
    buildSite --with-test-sites
    echo "Site: $PWD/$webDir/site/index.html, $(siteGzipBytes) bytes after GNU gzip -9" \
         "(budget $siteByteBudget); zip: $PWD/$webDir/kestrovalim-camera-web.zip"
    checkSiteSize
    npmInstall tests/web
    local site="$PWD/$webDir/site"
    local brokenSites="$PWD/$webDir/sites"
    local status skipped
    for engine in "${engines[@]}"; do
        echo "Running the web tests in ${engineNames[$engine]}"
        local engineLog="$webDir/tests-$engine.log"
        status=0
        (cd tests/web && KESTROVALIM_BROWSER=$engine KESTROVALIM_SITE="$site" KESTROVALIM_BROKEN_SITES="$brokenSites" \
            node --test) >"$engineLog" 2>&1 || status=$?
        cat "$engineLog" >>"$logFile"
        # node's test runner closes with its own counts.
        grep -E '^not ok|^# (tests|pass|fail|skipped)' "$engineLog" | tail -n 20
        if [ "$status" -ne 0 ]; then
            grep -B2 -A12 '^not ok' "$engineLog" | tail -n 60 >&2
            echo "Some web tests failed in ${engineNames[$engine]}; the whole log: $engineLog" >&2
            exit "$status"
        fi
        # Every check runs in every engine.
        skipped=$(sed -n 's/^# skipped //p' "$engineLog")
        if [ "${skipped:-0}" != 0 ]; then
            grep -E '^ok .*# SKIP' "$engineLog" >&2
            echo "$skipped web tests were skipped in ${engineNames[$engine]}; each must run: $engineLog" >&2
            exit 1
        fi
    done
}

# Serves the site on 127.0.0.1 on a free port until Ctrl-C.
serveSite() {
    ensurePackages "${webPackages[@]}"
    ensureNode
    echo "Building the site in $webDir/site/ (log: $logFile)"
    buildSite
    echo "Serving the viewer, compressed; open the address below in a browser with WebGL 2. Ctrl-C stops it."
    exec python3 -u scripts/serve_site.py "$webDir/site"
}

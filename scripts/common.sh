# Shared by the project's scripts: the Debian packages each needs, the way
# they install and build, and a log for what those print. Sourced, not run.

# Building and running the viewer.
viewerPackages=(
    cmake make g++                       # the build
    libglfw3-dev python3-glad libstb-dev # window and input, GL loader, image decoder
    zlib1g-dev                           # inflates a PNG's data before the decoder
    libgl1-mesa-dri libglx-mesa0         # OpenGL in software where there is no GPU
)
# Running it where there is no display: a private Xvfb and a screenshot.
headlessPackages=(xvfb libx11-dev)
# The tests, on top of the viewer's.
testPackages=(
    libgtest-dev                         # the test framework
    xvfb libx11-dev libxtst-dev          # private X servers and real X input
    apitrace                             # GL call traces of the real viewer
)

# Reading a command's options; the command defines usage() first.
# answerHelp ARGUMENT...: --help or -h anywhere prints the usage and ends
# with status 0, before anything is installed or built.
answerHelp() {
    local argument
    for argument in "$@"; do
        case "$argument" in -h | --help) usage; exit 0 ;; esac
    done
}

# refuse MESSAGE: says what is wrong with the options, shows the usage and
# ends with status 2.
refuse() {
    echo "$1" >&2
    usage >&2
    exit 2
}

# Where install and build output goes; shown only when something fails.
logFile=build/build.log

# useLog FILE: later output goes to FILE, started afresh.
useLog() {
    logFile=$1
    mkdir -p "$(dirname "$logFile")"
    : >"$logFile"
}

# failWithLog MESSAGE: says what failed, shows the log's tail and where the
# whole log is, and stops.
failWithLog() {
    echo "$1" >&2
    echo "--- the last lines of $logFile:" >&2
    tail -n 40 "$logFile" >&2
    echo "--- the whole log: $logFile" >&2
    exit 1
}

# Installs whatever of the list is missing; nothing when all is there.
#   ensurePackages [--no-install-recommends] PACKAGE...
ensurePackages() {
    local aptOptions=(-y -q)
    if [ "${1:-}" = --no-install-recommends ]; then
        aptOptions+=(--no-install-recommends)
        shift
    fi
    local missing=()
    local package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    [ "${#missing[@]}" -eq 0 ] && return 0

    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null 2>&1; then
            echo "These packages are missing and this user cannot install them. As root, run:" >&2
            echo "  apt-get update && apt-get install ${aptOptions[*]} ${missing[*]}" >&2
            exit 1
        fi
        sudo=(sudo)
    fi
    echo "Installing missing packages: ${missing[*]}"
    {
        "${sudo[@]}" apt-get update -q &&
            "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install "${aptOptions[@]}" "${missing[@]}"
    } >>"$logFile" 2>&1 || failWithLog "Installing ${missing[*]} failed."
}

# fetchDebianSource PACKAGE DIR: Debian's source package, unpacked into
# DIR/source/PACKAGE. It is fetched through a private source list in DIR;
# the system's apt sources are left alone. Needs dpkg-dev and
# debian-archive-keyring.
fetchDebianSource() {
    local package=$1 dir=$2
    mkdir -p "$dir/apt/parts" "$dir/apt/lists/partial" "$dir/source"
    cat >"$dir/apt/parts/debian-source.sources" <<SOURCES
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
    local aptOptions=(-o Dir::Etc::sourcelist=/dev/null -o "Dir::Etc::sourceparts=$dir/apt/parts"
                      -o "Dir::State::Lists=$dir/apt/lists")
    # apt's own notices (it downloads unsandboxed as root) go to the log.
    { apt-get "${aptOptions[@]}" update -q &&
        (cd "$dir/source" && apt-get "${aptOptions[@]}" source --download-only -q "$package"); } \
        >>"$logFile" 2>&1 ||
        failWithLog "Could not fetch Debian's $package source package; check the network and try again."
    # apt has checked the files against the archive's signed index.
    (cd "$dir/source" && dpkg-source --no-check -x "${package}"_*.dsc "$package") >>"$logFile" 2>&1 ||
        failWithLog "Could not unpack Debian's $package source package."
}

# Configures a build tree and builds it, into the log.
#   buildProject [--dir DIR] [--configure CMAKE_OPTION]... [TARGET...]
# DIR is build/ by default. Options not given keep what the tree has.
buildProject() {
    local dir=build
    local configure=()
    local targets=()
    while [ "$#" -gt 0 ]; do
        case "$1" in
            --dir) dir=$2; shift 2 ;;
            --configure) configure+=("$2"); shift 2 ;;
            *) targets+=(--target "$1"); shift ;;
        esac
    done
    cmake -S . -B "$dir" "${configure[@]}" >>"$logFile" 2>&1 ||
        failWithLog "Configuring the build in $dir/ failed."
    cmake --build "$dir" -j "$(nproc)" "${targets[@]}" >>"$logFile" 2>&1 ||
        failWithLog "Building in $dir/ failed."
}

# Sums up a CTest run from its log: each failure with its output, then
# CTest's own closing lines. Exits with the run's status when it failed.
#   reportTests LOG STATUS
reportTests() {
    local log=$1 status=$2
    # A failed test's block runs from its result line to the next result.
    awk '
        /^ *[0-9]+\/[0-9]+ Test +#/ { inFailure = ($0 !~ / Passed /) }
        /^[0-9]+% tests passed/ { inFailure = 0 }
        inFailure { print }
    ' "$log"
    if ! grep -E '^[0-9]+% tests passed' "$log"; then
        failWithLog "The tests did not run to the end."
    fi
    sed -n '/^The following tests FAILED:/,$p' "$log"
    if [ "$status" -ne 0 ]; then
        echo "Some tests failed; the whole log: $log" >&2
        exit "$status"
    fi
}

# Line and branch coverage of the viewer's own files (not the harness's),
# as a table, with an HTML report beside it.
#   reportCoverage BUILD_DIR
reportCoverage() {
    local dir=$1
    mkdir -p "$dir/coverage"
    gcovr --root . --object-directory "$dir" \
        --filter 'app/' --filter 'math/' --filter 'render/' --filter 'image/' --filter 'io/' \
        --exclude-unreachable-branches --exclude-throw-branches \
        --json-summary "$dir/coverage/summary.json" \
        --html-details "$dir/coverage/index.html" >>"$logFile" 2>&1 ||
        failWithLog "gcovr could not read the coverage counters."
    python3 - "$dir/coverage/summary.json" <<'PY'
import json, sys
summary = json.load(open(sys.argv[1]))
def percent(covered, total):
    return f"{100.0 * covered / total:6.1f}%" if total else "     -"
print(f"{'product file':32} {'lines':>15} {'':>7} {'branches':>15} {'':>7}")
for f in sorted(summary["files"], key=lambda f: f["filename"]):
    print(f"{f['filename']:32} {f['line_covered']:>7}/{f['line_total']:<7} {percent(f['line_covered'], f['line_total'])}"
          f" {f['branch_covered']:>7}/{f['branch_total']:<7} {percent(f['branch_covered'], f['branch_total'])}")
print(f"{'all':32} {summary['line_covered']:>7}/{summary['line_total']:<7} "
      f"{percent(summary['line_covered'], summary['line_total'])} {summary['branch_covered']:>7}/"
      f"{summary['branch_total']:<7} {percent(summary['branch_covered'], summary['branch_total'])}")
PY
    echo "HTML report: $dir/coverage/index.html"
}

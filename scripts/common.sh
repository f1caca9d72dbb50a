# Shared by the project's scripts: the Debian packages it needs and the way
# it builds. Sourced, not run. (A private Xvfb comes from build/with_xvfb.)

kestrovalim_packages=(
    cmake make g++                       # the build
    libglfw3-dev python3-glad libstb-dev # window and input, GL loader, image decoder
    libgl1-mesa-dri libglx-mesa0         # OpenGL in software where there is no GPU
    xvfb mesa-utils                      # a virtual screen; glxinfo to check the driver
    libgtest-dev libx11-dev libxtst-dev  # the tests and their real X input
    apitrace                             # GL call traces of the real viewer
)

# Installs whatever of the list is missing; nothing when all is there.
#   ensurePackages [--no-install-recommends] PACKAGE...
ensurePackages() {
    local aptOptions=(-y -qq)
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

    echo "Installing missing packages: ${missing[*]}"
    if [ "$(id -u)" -eq 0 ]; then
        apt-get update -qq
        DEBIAN_FRONTEND=noninteractive apt-get install "${aptOptions[@]}" "${missing[@]}"
    elif command -v sudo >/dev/null 2>&1; then
        sudo apt-get update -qq
        sudo DEBIAN_FRONTEND=noninteractive apt-get install "${aptOptions[@]}" "${missing[@]}"
    else
        echo "These packages are missing and this user cannot install them. As root, run:" >&2
        echo "  apt-get update && apt-get install ${aptOptions[*]} ${missing[*]}" >&2
        exit 1
    fi
}

# Configures a build tree once and builds it.
#   buildProject [--dir DIR] [--configure CMAKE_OPTION]... [TARGET...]
# DIR is build/ by default; the options apply when the tree is first made.
buildProject() {
    local dir=build
    local configure=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
    local targets=()
    while [ "$#" -gt 0 ]; do
        case "$1" in
            --dir) dir=$2; shift 2 ;;
            --configure) configure+=("$2"); shift 2 ;;
            *) targets+=("$1"); shift ;;
        esac
    done
    if [ ! -f "$dir/CMakeCache.txt" ]; then
        cmake -S . -B "$dir" "${configure[@]}" >/dev/null
    fi
    if [ "${#targets[@]}" -gt 0 ]; then
        cmake --build "$dir" -j "$(nproc)" --target "${targets[@]}"
    else
        cmake --build "$dir" -j "$(nproc)"
    fi
}

# The Windows stage of test.sh: cross-compiles the viewer and its GL-free
# tests with mingw-w64, runs them under Wine, runs the real .exe end to end
# on a private Xvfb and packs the zip a Windows user unpacks. Sourced by
# test.sh after common.sh; everything it makes stays in build-windows/.

windowsDir=build-windows
windowsPackages=(
    g++-mingw-w64-x86-64-posix mingw-w64-tools # the cross compiler
    wine wine64                                # runs the .exe here
    dpkg-dev debian-archive-keyring            # GLFW's Debian source package
)
# GLFW for Windows, built once from Debian's own glfw3 source package and
# kept in build-windows/glfw/. The source is fetched through a private
# source list; the system's apt sources are left alone.
buildGlfwForWindows() {
    local glfwDir="$PWD/$windowsDir/glfw"
    if [ -f "$glfwDir/install/lib/libglfw3.a" ]; then
        return 0
    fi
    echo "Building GLFW for Windows from Debian's glfw3 source package"
    rm -rf "$glfwDir"
    mkdir -p "$glfwDir/apt/parts" "$glfwDir/apt/lists/partial" "$glfwDir/source"
    cat >"$glfwDir/apt/parts/debian-source.sources" <<SOURCES
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
    local aptOptions=(-o Dir::Etc::sourcelist=/dev/null -o "Dir::Etc::sourceparts=$glfwDir/apt/parts"
                      -o "Dir::State::Lists=$glfwDir/apt/lists")
    if ! apt-get "${aptOptions[@]}" update -qq ||
       ! (cd "$glfwDir/source" && apt-get "${aptOptions[@]}" source --download-only -qq glfw3); then
        echo "Could not fetch Debian's glfw3 source package; check the network and try again." >&2
        exit 1
    fi
    # apt has checked the files against the archive's signed index.
    (cd "$glfwDir/source" && dpkg-source --no-check -x glfw3_*.dsc glfw3 >/dev/null)
    cmake -S "$glfwDir/source/glfw3" -B "$glfwDir/build" \
        -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$glfwDir/install" -DBUILD_SHARED_LIBS=OFF \
        -DGLFW_BUILD_EXAMPLES=OFF -DGLFW_BUILD_TESTS=OFF -DGLFW_BUILD_DOCS=OFF >/dev/null
    cmake --build "$glfwDir/build" -j "$(nproc)" >/dev/null
    cmake --install "$glfwDir/build" >/dev/null
}

# The viewer, its GL-free tests and the image tool as Windows programs.
buildForWindows() {
    if [ ! -f "$windowsDir/CMakeCache.txt" ]; then
        cmake -S . -B "$windowsDir" -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
            -Dglfw3_DIR="$PWD/$windowsDir/glfw/install/lib/cmake/glfw3" \
            -DSTB_IMAGE_INCLUDE_DIR=/usr/include/stb \
            -DCMAKE_CROSSCOMPILING_EMULATOR=wine >/dev/null
    fi
    cmake --build "$windowsDir" -j "$(nproc)"
}

# The zip a Windows user unpacks and double-clicks: the .exe beside the
# shader files and resources/, all in one folder, as CMake installs them.
packWindowsZip() {
    rm -rf "$windowsDir/package"
    cmake --install "$windowsDir" --prefix "$windowsDir/package/kestrovalim-camera" >/dev/null
    rm -f "$windowsDir/kestrovalim-camera-windows.zip"
    (cd "$windowsDir/package" && cmake -E tar cf ../kestrovalim-camera-windows.zip --format=zip kestrovalim-camera)
}

# A Wine prefix of our own in the build tree, made once. Its X11 driver runs
# unmanaged: with no window manager, a managed window's end costs seconds.
prepareWine() {
    export WINEPREFIX="$PWD/$windowsDir/wine-prefix"
    export WINEDLLOVERRIDES="mscoree,mshtml="
    export WINEDEBUG=-all
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "Making a Wine prefix in $WINEPREFIX (once)"
        wineboot -i >/dev/null 2>&1
        wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
        wineserver -w
    fi
}

stopWine() {
    if [ -n "${WINEPREFIX:-}" ]; then
        wineserver -k 2>/dev/null || true
    fi
}

runWindowsStage() {
    ensurePackages --no-install-recommends "${windowsPackages[@]}"
    buildProject viewer_windows_e2e_test
    buildGlfwForWindows
    buildForWindows
    packWindowsZip
    trap stopWine EXIT
    prepareWine

    echo "The GL-free tests, built for Windows, under Wine:"
    ctest --test-dir "$windowsDir" --output-on-failure --timeout 300

    echo "The unpacked zip under Wine, end to end:"
    local unpacked
    unpacked=$(mktemp -d)
    (cd "$unpacked" && cmake -E tar xf "$OLDPWD/$windowsDir/kestrovalim-camera-windows.zip")
    build/tests/viewer_windows_e2e_test "$unpacked/kestrovalim-camera"
    rm -rf "$unpacked"
    echo "Windows package: $PWD/$windowsDir/kestrovalim-camera-windows.zip"
}

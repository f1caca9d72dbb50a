# The Windows stage of test.sh: cross-compiles the viewer and its GL-free
# tests with mingw-w64, runs them under Wine, runs the real .exe end to end
# on a private Xvfb and packs the zip a Windows user unpacks. Sourced by
# test.sh after common.sh; everything it makes stays in build-windows/.

windowsDir=build-windows
windowsPackages=(
    g++-mingw-w64-x86-64-posix mingw-w64-tools # the cross compiler
    wine wine64                                # runs the .exe here
    libz-mingw-w64-dev                         # zlib, for the viewer and the image tests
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
    echo "Downloading Debian's glfw3 source package to build GLFW for Windows (once; kept in $windowsDir/glfw/)"
    rm -rf "$glfwDir"
    fetchDebianSource glfw3 "$glfwDir"
    {
        cmake -S "$glfwDir/source/glfw3" -B "$glfwDir/build" \
                -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release \
                -DCMAKE_INSTALL_PREFIX="$glfwDir/install" -DBUILD_SHARED_LIBS=OFF \
                -DGLFW_BUILD_EXAMPLES=OFF -DGLFW_BUILD_TESTS=OFF -DGLFW_BUILD_DOCS=OFF &&
            cmake --build "$glfwDir/build" -j "$(nproc)" &&
            cmake --install "$glfwDir/build"
    } >>"$logFile" 2>&1 || failWithLog "Building GLFW for Windows failed."
}

# The DLLs that every Windows has, all an .exe of ours may import. Wine
# brings others (zlib1.dll, libstdc++-6.dll...) that Windows lacks, so an
# .exe that needs them runs under Wine and fails on Windows.
windowsOwnDlls=(kernel32.dll user32.dll gdi32.dll shell32.dll advapi32.dll opengl32.dll msvcrt.dll
                ucrtbase.dll ws2_32.dll ole32.dll imm32.dll winmm.dll version.dll)

# foreignImports: reads an .exe's `objdump -p` listing on standard input
# and prints each DLL it imports that is not Windows' own, one a line.
foreignImports() {
    local dll known own
    sed -n 's/^[[:space:]]*DLL Name: //p' | tr -d '\r' | while read -r dll; do
        known=false
        for own in "${windowsOwnDlls[@]}" 'api-ms-win-*.dll'; do
            # shellcheck disable=SC2053 # a pattern, for the API sets
            [[ "${dll,,}" == $own ]] && known=true
        done
        $known || echo "$dll"
    done
}

# Fails the stage when the .exe imports a DLL that Windows does not have.
checkWindowsImports() {
    local exe=$1 foreign
    foreign=$(x86_64-w64-mingw32-objdump -p "$exe" | foreignImports)
    if [ -n "$foreign" ]; then
        echo "$exe imports DLLs that Windows does not have: $(echo $foreign). Link them statically or ship them beside it." >&2
        exit 1
    fi
}

# The viewer, its GL-free tests and the image tool as Windows programs.
buildForWindows() {
    buildProject --dir "$windowsDir" --configure -DCMAKE_BUILD_TYPE=Release \
        --configure -DKESTROVALIM_TESTS=ON \
        --configure -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
        --configure -Dglfw3_DIR="$PWD/$windowsDir/glfw/install/lib/cmake/glfw3" \
        --configure -DSTB_IMAGE_INCLUDE_DIR=/usr/include/stb \
        --configure -DCMAKE_CROSSCOMPILING_EMULATOR=wine
}

# The zip a Windows user unpacks and double-clicks: the .exe beside the
# shader files and resources/, all in one folder, as CMake installs them,
# with the .exe stripped of its symbols.
packWindowsZip() {
    rm -rf "$windowsDir/package"
    cmake --install "$windowsDir" --prefix "$windowsDir/package/kestrovalim-camera" --strip >>"$logFile" 2>&1 ||
        failWithLog "Installing the Windows build into $windowsDir/package/ failed."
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
        # A first start of Wine on a busy machine has been seen to fail once;
        # a second try from nothing is cheap, and a second failure is real.
        makeWinePrefix || makeWinePrefix ||
            failWithLog "Making a Wine prefix failed twice: see the log; 'wine --version' tells whether Wine itself starts."
    fi
}

makeWinePrefix() {
    wineserver -k >>"$logFile" 2>&1 || true
    rm -rf "$WINEPREFIX"
    wineboot -i >>"$logFile" 2>&1 &&
        wineserver -w &&
        wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >>"$logFile" 2>&1 &&
        wineserver -w ||
        { local status=$?; echo "Making the Wine prefix stopped with status $status" >>"$logFile"; return "$status"; }
}

stopWine() {
    if [ -n "${WINEPREFIX:-}" ]; then
        wineserver -k 2>/dev/null || true
    fi
}

runWindowsStage() {
    ensurePackages --no-install-recommends "${windowsPackages[@]}"
    echo "Building the viewer and its tests for Windows in $windowsDir/ (log: $logFile)"
    buildProject --configure -DKESTROVALIM_TESTS=ON viewer_windows_e2e_test
    buildGlfwForWindows
    buildForWindows
    checkWindowsImports "$windowsDir/kestrovalim_camera.exe"
    packWindowsZip
    trap stopWine EXIT
    prepareWine

    echo "Running the GL-free tests, built for Windows, under Wine"
    local status=0
    ctest --test-dir "$windowsDir" --output-on-failure --timeout 300 >>"$logFile" 2>&1 || status=$?
    reportTests "$logFile" "$status"

    echo "Running the unpacked zip under Wine, end to end"
    local unpacked
    unpacked=$(mktemp -d)
    (cd "$unpacked" && cmake -E tar xf "$OLDPWD/$windowsDir/kestrovalim-camera-windows.zip")
    build/tests/viewer_windows_e2e_test "$unpacked/kestrovalim-camera"
    rm -rf "$unpacked"
    echo "Windows package: $PWD/$windowsDir/kestrovalim-camera-windows.zip"
}

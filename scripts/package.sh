# The package stage of test.sh: builds the Debian package with CPack, checks
# it with lintian and desktop-file-validate, runs the command unpacked and
# installed, and removes it again. Sourced by test.sh after common.sh;
# everything it makes stays in build-package/.

packageDir=build-package
packagePackages=(dpkg-dev lintian desktop-file-utils)

# Runs a command as root: directly, or through sudo.
asRoot() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    else
        sudo "$@"
    fi
}

# The release build with Debian's hardening flags, and its one .deb.
buildPackage() {
    export DEB_BUILD_MAINT_OPTIONS=hardening=+all
    local cppflags
    cppflags=$(dpkg-buildflags --get CPPFLAGS)
    CFLAGS="$(dpkg-buildflags --get CFLAGS) $cppflags" CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $cppflags" \
        LDFLAGS=$(dpkg-buildflags --get LDFLAGS) \
        buildProject --dir "$packageDir" --configure -DCMAKE_BUILD_TYPE=Release \
        --configure -DKESTROVALIM_SYSTEM_PACKAGE=ON
    rm -f "$packageDir"/*.deb
    (cd "$packageDir" && cpack -G DEB) >>"$logFile" 2>&1 || failWithLog "CPack could not make the package."
    local debs=("$packageDir"/*.deb)
    if [ "${#debs[@]}" -ne 1 ] || [ ! -f "${debs[0]}" ]; then
        failWithLog "CPack should have written exactly one .deb into $packageDir/."
    fi
    deb=${debs[0]}
}

# lintian with every tag shown; errors fail the stage, the rest is printed.
checkPackage() {
    local report=$packageDir/lintian.txt
    # -I shows the informational tags as well, --pedantic the pedantic ones.
    lintian --tag-display-limit 0 -I --pedantic "$deb" >"$report" 2>>"$logFile" || true
    if grep -q '^E:' "$report"; then
        cat "$report" >&2
        failWithLog "lintian reports errors in $deb."
    fi
    echo "lintian: $(grep -c '^E:' "$report" || true) errors, $(grep -c '^W:' "$report" || true) warnings," \
         "$(grep -c '^I:' "$report" || true) informational, $(grep -c '^P:' "$report" || true) pedantic"
    grep -E '^[WIP]:' "$report" || true

    local unpacked=$packageDir/unpacked
    rm -rf "$unpacked"
    dpkg-deb -x "$deb" "$unpacked"
    desktop-file-validate "$unpacked/usr/share/applications/kestrovalim-camera.desktop" ||
        failWithLog "desktop-file-validate finds fault with the desktop entry."
}

# The command from an unrelated folder: the scene, one line, 0 at Escape and
# 255 with no display; --help and --version answered without a window.
runCommand() {
    ./build/tests/viewer_package_e2e_test "$1" "$(dpkg-deb --field "$deb" Version)" >>"$logFile" 2>&1 ||
        failWithLog "The packaged command $1 did not behave (see the test's output)."
}

runPackageStage() {
    ensurePackages "${packagePackages[@]}"
    echo "Building the Debian package in $packageDir/ (log: $logFile)"
    buildProject --configure -DKESTROVALIM_TESTS=ON viewer_package_e2e_test
    buildPackage
    echo "Package: $PWD/$deb"
    dpkg-deb --field "$deb" Package Version Architecture Depends
    checkPackage

    echo "Running the command of the unpacked package"
    local elsewhere
    elsewhere=$(mktemp -d)
    dpkg-deb -x "$deb" "$elsewhere/unpacked"
    runCommand "$elsewhere/unpacked/usr/bin/kestrovalim-camera"
    rm -rf "$elsewhere"

    echo "Installing it with apt-get, running it, and removing it"
    local files
    files=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }')
    asRoot env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "./$deb" >>"$logFile" 2>&1 ||
        failWithLog "apt-get could not install $deb."
    runCommand /usr/bin/kestrovalim-camera
    asRoot env DEBIAN_FRONTEND=noninteractive apt-get remove -y -q kestrovalim-camera >>"$logFile" 2>&1 ||
        failWithLog "apt-get could not remove kestrovalim-camera."
    if dpkg-query -W -f='${Status}' kestrovalim-camera 2>/dev/null | grep -q 'ok installed'; then
        failWithLog "kestrovalim-camera is still installed after apt-get remove."
    fi
    local left=""
    local file
    for file in $files; do
        [ -e "$file" ] && left="$left $file"
    done
    if [ -n "$left" ]; then
        failWithLog "apt-get remove left files behind:$left"
    fi
    echo "Installed, run and removed: nothing of it is left."
}

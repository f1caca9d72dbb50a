#!/usr/bin/env bash
# The Windows stage's check of what the .exe imports, on listings as
# mingw-w64's objdump -p prints them: Windows' own DLLs pass, in any case;
# any other is named, as zlib1.dll was when the .exe took zlib from a DLL.
#   windows_imports_test.sh REPO_ROOT
set -euo pipefail
source "$1/scripts/windows.sh"

listing() {
    local dll
    printf 'The Import Tables (interpreted .idata section contents)\n'
    for dll in "$@"; do
        printf '\n\tDLL Name: %s\r\n\tvma:  Hint/Ord Member-Name Bound-To\n\t2a0c0\t  123  SomeFunction\n' "$dll"
    done
}

passed=0
failed=0
# DLLs imported | what the check names, separated by spaces
while IFS='|' read -r dlls expected; do
    # shellcheck disable=SC2086 # the DLLs are words
    named=$(listing $dlls | foreignImports | tr '\n' ' ' | sed 's/ $//')
    if [ "$named" = "$expected" ]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "imports '$dlls': named '$named', expected '$expected'" >&2
    fi
done <<'CASES'
KERNEL32.dll USER32.dll GDI32.dll SHELL32.dll msvcrt.dll|
kernel32.dll opengl32.dll api-ms-win-crt-runtime-l1-1-0.dll|
KERNEL32.dll zlib1.dll msvcrt.dll|zlib1.dll
libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll|libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll
glfw3.dll KERNEL32.dll|glfw3.dll
CASES
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]

#!/bin/sh
# Starts the viewer in its data folder, where it finds its shader files and
# resources/. Both are found from this script's own place, so an unpacked
# package works as well as an installed one. Arguments and the exit status
# pass through unchanged.
here=$(dirname "$(readlink -f "$0")")
cd "$here/../share/kestrovalim-camera" || exit 1
exec "$here/../lib/kestrovalim-camera/kestrovalim_camera" "$@"

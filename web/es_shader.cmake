# Writes a shader file's WebGL 2 form: its first line "#version 330 core"
# becomes "#version 300 es" and the precisions ES needs; the rest is kept
# byte for byte. A file that does not start so is copied as it is, and the
# viewer reports what the browser's compiler makes of it.
#   cmake -DINPUT=desktop.vs -DOUTPUT=web.vs -P es_shader.cmake
file(READ "${INPUT}" source)
set(desktopVersion "#version 330 core")
string(LENGTH "${desktopVersion}" versionLength)
string(SUBSTRING "${source}" 0 ${versionLength} firstLine)
if(firstLine STREQUAL desktopVersion)
    string(SUBSTRING "${source}" ${versionLength} -1 rest)
    set(source "#version 300 es\nprecision highp float;\nprecision highp int;${rest}")
endif()
file(WRITE "${OUTPUT}" "${source}")

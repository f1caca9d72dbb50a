# Writes one HOOK(name) line for each GL function the generated loader
# declares, so that the call log hooks every one of them.
#   cmake -DHEADER=glad/gl.h -DOUTPUT=gl_hooks.inc -P gl_hook_list.cmake
file(STRINGS "${HEADER}" defines REGEX "^#define gl[A-Za-z0-9_]+ glad_gl")
set(hooks "")
foreach(line IN LISTS defines)
    string(REGEX REPLACE "^#define (gl[A-Za-z0-9_]+) .*" "HOOK(\\1)\n" hook "${line}")
    string(APPEND hooks "${hook}")
endforeach()
file(WRITE "${OUTPUT}.new" "${hooks}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")

# Writes the C++ source of a site's embedded files (web/embedded_files.h):
# each SOURCE@PATH of FILES becomes the bytes of SOURCE at PATH, or a folder
# there when SOURCE is one.
#   cmake "-DFILES=a.vs@x.vs;b.png@resources/b.png" -DOUTPUT=embedded.cpp -P embed_files.cmake
set(arrays "")
set(entries "")
set(index 0)
foreach(file IN LISTS FILES)
    string(REPLACE "@" ";" parts "${file}")
    list(GET parts 0 source)
    list(GET parts 1 path)
    if(IS_DIRECTORY "${source}")
        string(APPEND entries "    {\"${path}\", nullptr, 0, true},\n")
    else()
        file(READ "${source}" hex HEX)
        string(LENGTH "${hex}" digits)
        math(EXPR size "${digits} / 2")
        string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
        string(APPEND arrays "const unsigned char file${index}[] = {${bytes}0};\n")
        string(APPEND entries "    {\"${path}\", file${index}, ${size}, false},\n")
    endif()
    math(EXPR index "${index} + 1")
endforeach()
list(LENGTH FILES count)
file(WRITE "${OUTPUT}.new"
     "// Written by web/embed_files.cmake: the files this site was built with.\n"
     "#include \"web/embedded_files.h\"\n\nnamespace {\n${arrays}} // namespace\n\n"
     "const EmbeddedFile embeddedFiles[] = {\n${entries}    {\"\", nullptr, 0, false}};\n"
     "const std::size_t embeddedFileCount = ${count};\n")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")

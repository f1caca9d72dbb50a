# Joins the page's parts into the one page the site serves: the markup of
# web/shell.html with the stylesheet and the scripts in place, each script
# file in the order given, all in one scope of their own. With CLOSURE, the
# closure compiler's path, the joined script goes without its comments and
# spaces, its own local names shortened (the one scope keeps every name the
# page shares with the runtime a property, which closure leaves alone), and
# the stylesheet without its comments and spaces, the markup without its
# comments.
#   cmake -DMARKUP=shell.html -DSTYLE=page.css "-DSCRIPTS=a.js;b.js" -DOUTPUT=page.html [-DCLOSURE=compiler]
#         -P page_shell.cmake
file(READ "${MARKUP}" page)
file(READ "${STYLE}" style)
set(script "(function () {\n'use strict';\n")
foreach(part IN LISTS SCRIPTS)
    file(READ "${part}" text)
    get_filename_component(name "${part}" NAME)
    string(APPEND script "\n// --- ${name}\n${text}")
endforeach()
string(APPEND script "})();")
if(CLOSURE)
    file(WRITE "${OUTPUT}.js" "${script}")
    execute_process(
        COMMAND "${CLOSURE}" --compilation_level SIMPLE --language_in ECMASCRIPT_2020
                --language_out ECMASCRIPT_2020 --js "${OUTPUT}.js" --js_output_file "${OUTPUT}.min.js"
        RESULT_VARIABLE result ERROR_VARIABLE errors)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "The closure compiler could not read the page's script:\n${errors}")
    endif()
    file(READ "${OUTPUT}.min.js" script)
    file(REMOVE "${OUTPUT}.js" "${OUTPUT}.min.js")
    string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" "" style "${style}")
    string(REGEX REPLACE "[ \n]+" " " style "${style}")
    string(REGEX REPLACE " ?([{};,>]) ?" "\\1" style "${style}")
    string(REGEX REPLACE ": " ":" style "${style}")
    string(REGEX REPLACE "<!--([^-]|-[^-])*-->\n?" "" page "${page}")
endif()
string(REPLACE "@PAGE_STYLE@" "${style}" page "${page}")
string(REPLACE "@PAGE_SCRIPT@" "${script}" page "${page}")
file(WRITE "${OUTPUT}" "${page}")

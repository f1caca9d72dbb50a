# Joins the page's parts into the one page the site serves: the markup of
# web/shell.html with the stylesheet and the scripts in place, each script
# file in the order given, all in one scope of their own.
#   cmake -DMARKUP=shell.html -DSTYLE=page.css "-DSCRIPTS=a.js;b.js" -DOUTPUT=page.html -P page_shell.cmake
file(READ "${MARKUP}" page)
file(READ "${STYLE}" style)
set(script "(function () {\n'use strict';\n")
foreach(part IN LISTS SCRIPTS)
    file(READ "${part}" text)
    get_filename_component(name "${part}" NAME)
    string(APPEND script "\n// --- ${name}\n${text}")
endforeach()
string(APPEND script "})();")
string(REPLACE "@PAGE_STYLE@" "${style}" page "${page}")
string(REPLACE "@PAGE_SCRIPT@" "${script}" page "${page}")
file(WRITE "${OUTPUT}" "${page}")

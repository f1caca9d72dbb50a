# Writes the site's service worker: web/service_worker.js with the build's
# version, a hash of the files it keeps, so that each new site brings a new
# worker. With CLOSURE, the closure compiler's path, without its comments
# and spaces.
#   cmake -DSOURCE=service_worker.js -DSITE=site-dir [-DCLOSURE=compiler] -P service_worker.cmake
set(hashes "")
foreach(name index.html index.js index.wasm)
    file(SHA256 "${SITE}/${name}" hash)
    string(APPEND hashes "${hash}")
endforeach()
string(SHA256 version "${hashes}")
string(SUBSTRING "${version}" 0 16 version)
file(READ "${SOURCE}" worker)
string(REPLACE "@SITE_VERSION@" "${version}" worker "${worker}")
set(output "${SITE}/service_worker.js")
if(CLOSURE)
    file(WRITE "${output}.full.js" "${worker}")
    execute_process(
        COMMAND "${CLOSURE}" --compilation_level SIMPLE --language_in ECMASCRIPT_2020 --language_out ECMASCRIPT_2020
                --js "${output}.full.js" --js_output_file "${output}"
        RESULT_VARIABLE result ERROR_VARIABLE errors)
    file(REMOVE "${output}.full.js")
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "The closure compiler could not read the service worker:\n${errors}")
    endif()
else()
    file(WRITE "${output}" "${worker}")
endif()

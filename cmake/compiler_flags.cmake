# Warnings for our own targets, chosen per compiler; errors only in CI, so
# that a user's newer compiler cannot break their build. No contraction of
# multiply-adds: the single-precision arithmetic rounds at every step.
function(kestrovalim_warnings target)
    if(MSVC)
        target_compile_options(${target} PRIVATE /W4 /fp:precise)
        if(DEFINED ENV{CI})
            target_compile_options(${target} PRIVATE /WX)
        endif()
    else()
        target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wconversion -Wshadow
                                                 -ffp-contract=off)
        if(DEFINED ENV{CI})
            target_compile_options(${target} PRIVATE -Werror)
        endif()
    endif()
    kestrovalim_sanitize(${target})
endfunction()

# AddressSanitizer and UndefinedBehaviorSanitizer on the targets that want
# them: our code, the decoder it calls, and the test programs.
function(kestrovalim_sanitize target)
    if(KESTROVALIM_SANITIZE)
        target_compile_options(${target} PRIVATE -fsanitize=address,undefined
                               -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
        target_link_options(${target} PRIVATE -fsanitize=address,undefined)
    endif()
endfunction()

# Third-party code is built without our warnings.
function(kestrovalim_quiet target)
    if(MSVC)
        target_compile_options(${target} PRIVATE /w)
    else()
        target_compile_options(${target} PRIVATE -w)
    endif()
endfunction()

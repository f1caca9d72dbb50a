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

# Every local variable of the target starts zeroed: the image decoder reads
# some that it never writes (a palette's entries past those its file gives),
# and what reaches a texture must not be whatever the stack held there.
# Clang before 16 wants the option confirmed by a second one.
include(CheckCXXCompilerFlag)
check_cxx_compiler_flag(-ftrivial-auto-var-init=zero KESTROVALIM_ZEROED_LOCALS)
set(zeroedLocalsConfirmed -enable-trivial-auto-var-init-zero-knowing-it-will-be-removed-from-clang)
if(NOT KESTROVALIM_ZEROED_LOCALS AND NOT MSVC)
    set(CMAKE_REQUIRED_FLAGS ${zeroedLocalsConfirmed})
    check_cxx_compiler_flag(-ftrivial-auto-var-init=zero KESTROVALIM_ZEROED_LOCALS_CONFIRMED)
    unset(CMAKE_REQUIRED_FLAGS)
endif()
function(kestrovalim_zeroed_locals target)
    if(KESTROVALIM_ZEROED_LOCALS)
        target_compile_options(${target} PRIVATE -ftrivial-auto-var-init=zero)
    elseif(KESTROVALIM_ZEROED_LOCALS_CONFIRMED)
        target_compile_options(${target} PRIVATE -ftrivial-auto-var-init=zero ${zeroedLocalsConfirmed})
    else()
        message(FATAL_ERROR "This compiler cannot start local variables zeroed (-ftrivial-auto-var-init=zero), "
                            "which the image decoder needs: use GCC 12 or later, or Clang 14 or later.")
    endif()
endfunction()

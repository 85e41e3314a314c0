# A sanitizer build instruments everything, the framework included, so that a
# report points at the real culprit whichever side of the boundary it is on.
if(GRELVANE_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -g)
    add_link_options(-fsanitize=thread)
elseif(GRELVANE_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g)
    add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
elseif(NOT GRELVANE_SANITIZE STREQUAL "")
    message(FATAL_ERROR "GRELVANE_SANITIZE must be empty, thread or address")
endif()

# Fuzzing: everything gets libFuzzer's coverage instrumentation, so one build of
# the framework serves both the fuzz targets (linked with the fuzzer's own main)
# and the rest of the suite.
option(GRELVANE_FUZZ "Build the fuzz targets (clang only; best with GRELVANE_SANITIZE=address)" OFF)
if(GRELVANE_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "GRELVANE_FUZZ needs clang: libFuzzer comes with it")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# grelvane_host_provides_sanitizers(<plug-in target>): clang links a sanitizer's
# runtime (and the fuzzer's coverage hooks) into executables only. A plug-in
# takes them from the instrumented host that loads it, so those symbols stay
# open when it is linked, whatever the plug-in's own rule on undefined symbols.
function(grelvane_host_provides_sanitizers target)
    if((GRELVANE_SANITIZE OR GRELVANE_FUZZ) AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        target_link_options(${target} PRIVATE LINKER:-z,undefs)
    endif()
endfunction()

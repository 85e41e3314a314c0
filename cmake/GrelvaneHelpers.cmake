# Warnings apply to our own sources only; the framework's are not ours to fix.
option(GRELVANE_WERROR "Treat warnings in our own sources as errors" OFF)
set(GRELVANE_WARNINGS -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Wcast-align
    $<$<BOOL:${GRELVANE_WERROR}>:-Werror>)

# Adds our own sources to the shared code.
function(grelvane_add_sources)
    set(files)
    foreach(f IN LISTS ARGN)
        get_filename_component(abs "${f}" ABSOLUTE)
        list(APPEND files "${abs}")
    endforeach()
    target_sources(Grelvane PRIVATE ${files})
    set_source_files_properties(${files} TARGET_DIRECTORY Grelvane
        PROPERTIES COMPILE_OPTIONS "${GRELVANE_WARNINGS}")
endfunction()

# Gives an executable or library the shared code's headers, definitions and symbols.
function(grelvane_use_shared_code target)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:Grelvane,INCLUDE_DIRECTORIES>)
    target_link_libraries(${target} PRIVATE Grelvane)
    target_compile_options(${target} PRIVATE ${GRELVANE_WARNINGS})
endfunction()

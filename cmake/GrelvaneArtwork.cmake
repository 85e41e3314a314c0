# The editor's pictures: drawn into one build folder by tools/artgen (target
# grelvane_artwork) and copied from there into each plug-in bundle.

if(NOT TARGET grelvane_artwork)
    add_subdirectory("${PROJECT_SOURCE_DIR}/tools/artgen" "${PROJECT_BINARY_DIR}/tools/artgen")
endif()

# grelvane_bundle_artwork(<target> <resources dir>): puts the drawn pictures into
# <resources dir> (a bundle's Contents/Resources, where the plug-in looks for
# them beside its binary) whenever <target> is built and the pictures changed.
# <resources dir> may hold generator expressions.
function(grelvane_bundle_artwork target resources_dir)
    get_property(artwork_dir GLOBAL PROPERTY GRELVANE_ARTWORK_DIR)
    get_property(artwork_stamp GLOBAL PROPERTY GRELVANE_ARTWORK_STAMP)
    set(copied "${CMAKE_CURRENT_BINARY_DIR}/${target}_artwork.stamp")
    add_custom_command(OUTPUT "${copied}"
        COMMAND "${CMAKE_COMMAND}" -E copy_directory "${artwork_dir}" "${resources_dir}"
        COMMAND "${CMAKE_COMMAND}" -E touch "${copied}"
        DEPENDS "${artwork_stamp}"
        COMMENT "Putting the editor's pictures into ${target}"
        VERBATIM)
    add_custom_target(${target}_artwork DEPENDS "${copied}")
    add_dependencies(${target}_artwork grelvane_artwork)
    add_dependencies(${target} ${target}_artwork)
endfunction()

# The framework's VST3 client, as Debian ships it, overflows its input copy on
# a block longer than the host announced, allocates on every process call and
# reads past its MIDI controller table when a host asks for numbers beyond it.
# framework-vst3-client.patch mends the three. The framework's PNG reader,
# built on the system's libpng, returns from libpng's error handler, which
# must never return: any damaged picture crashes the process.
# framework-png-loader.patch mends that. The VST3 client's views share one
# event handler, which forgets a host's run loop for every view when one view
# handed that run loop closes (many hosts hand every view the same one: the
# other windows freeze), and takes any size a host gives, however far past the
# editor's limits (a window, and an image it paints through, of the host's
# size). framework-vst3-view.patch mends the two; the size the view keeps and
# when it asks the host for it follow our own rule (targets/ViewSize.h), which
# the AAX window keeps too. Its X11 windows read their
# events only when the display connection turns readable, but any request made
# elsewhere (a check its repaints make every frame) reads arrived events into
# Xlib's queue, where nothing announces them: a window the host resized could
# keep its old size until some other event came. framework-x11-events.patch
# hands such events on at the next frame. The VST3 client's controller tells
# the host that its values changed (restartComponent) from inside
# setComponentState, that is inside the host's own state or preset load; a
# host that holds a lock there which its restartComponent takes too waits for
# itself for ever. framework-vst3-restart.patch sends that notice from the
# message loop instead, once the load has returned (the values themselves are
# in place before setComponentState returns, as before). A processor's latency
# is a plain number that the processor sets on whichever thread its latency
# changes (the host's, preparing it; the message thread, after a switch made
# elsewhere) while the host reads it on its own:
# framework-processor-latency.patch makes it atomic. Where the system has no
# file dialog, the framework's own dialog window asks its questions in alert
# windows of their own, which do not tell whose they are;
# framework-dialog-questions.patch lets an alert window name the component it
# belongs to and gives the dialog's last question (why a new folder could not
# be made) the dialog as its own, so that a dialog that goes can close its own
# questions and no other window's.
#
# The patches are applied at configure time to a copy of the modules they
# touch inside the build tree; the installed files stay untouched and only our
# binaries compile the copy. The copy also serves the VST3 hosting that our
# tools use, which shares one of the files.
#
# A patch that no longer applies exactly stops the configuration.

set(GRELVANE_FRAMEWORK_PATCHES
    "${CMAKE_CURRENT_LIST_DIR}/framework-vst3-client.patch"
    "${CMAKE_CURRENT_LIST_DIR}/framework-png-loader.patch"
    "${CMAKE_CURRENT_LIST_DIR}/framework-vst3-view.patch"
    "${CMAKE_CURRENT_LIST_DIR}/framework-x11-events.patch"
    "${CMAKE_CURRENT_LIST_DIR}/framework-vst3-restart.patch"
    "${CMAKE_CURRENT_LIST_DIR}/framework-processor-latency.patch"
    "${CMAKE_CURRENT_LIST_DIR}/framework-dialog-questions.patch")
set(GRELVANE_FRAMEWORK_MODULES "${CMAKE_BINARY_DIR}/framework/modules")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${GRELVANE_FRAMEWORK_PATCHES})

function(grelvane_patch_framework)
    find_program(GRELVANE_PATCH_PROGRAM patch)
    if(NOT GRELVANE_PATCH_PROGRAM)
        message(FATAL_ERROR "The build needs the program 'patch' (scripts/setup.sh installs it).")
    endif()

    set(installed "${JUCE_MODULES_DIR}")
    set(copy "${GRELVANE_FRAMEWORK_MODULES}")
    set(staging "${CMAKE_BINARY_DIR}/framework/staging")

    # The files the patches change, and the modules they belong to.
    set(targets)
    foreach(patch IN LISTS GRELVANE_FRAMEWORK_PATCHES)
        file(STRINGS "${patch}" files REGEX "^\\+\\+\\+ b/")
        list(TRANSFORM files REPLACE "^\\+\\+\\+ b/([^\t\r]*).*$" "\\1")
        list(APPEND targets ${files})
    endforeach()
    list(REMOVE_DUPLICATES targets)
    set(modules)
    set(names)
    foreach(f IN LISTS targets)
        string(REGEX REPLACE "/.*$" "" module "${f}")
        list(APPEND modules "${module}")
        get_filename_component(name "${f}" NAME)
        list(APPEND names PATTERN "${name}" EXCLUDE)
    endforeach()
    list(REMOVE_DUPLICATES modules)

    # Patched aside, from the installed files, every time: a patch that has
    # stopped fitting them is noticed at once.
    file(REMOVE_RECURSE "${staging}")
    foreach(f IN LISTS targets)
        get_filename_component(dir "${staging}/${f}" DIRECTORY)
        file(MAKE_DIRECTORY "${dir}")
        file(COPY_FILE "${installed}/${f}" "${staging}/${f}")
    endforeach()
    foreach(patch IN LISTS GRELVANE_FRAMEWORK_PATCHES)
        execute_process(
            COMMAND "${GRELVANE_PATCH_PROGRAM}" -p1 --batch --forward --fuzz=0 --no-backup-if-mismatch
                    -i "${patch}"
            WORKING_DIRECTORY "${staging}"
            RESULT_VARIABLE result
            OUTPUT_VARIABLE output
            ERROR_VARIABLE output)
        if(NOT result EQUAL 0)
            message(FATAL_ERROR "${patch} no longer applies to the framework in "
                                "${installed}:\n${output}")
        endif()
    endforeach()

    # Only files that changed are written, so a reconfiguration rebuilds nothing.
    foreach(module IN LISTS modules)
        file(COPY "${installed}/${module}" DESTINATION "${copy}" ${names})
    endforeach()
    foreach(f IN LISTS targets)
        file(COPY_FILE "${staging}/${f}" "${copy}/${f}" ONLY_IF_DIFFERENT)
    endforeach()

    # The module targets compile the copy's sources, and every module's headers
    # are looked up in the copy first.
    get_property(all_modules GLOBAL PROPERTY _juce_module_names)
    set(wrappers)
    foreach(kind AU AUv3 AAX LV2 Standalone Unity VST VST3 utils)
        list(APPEND wrappers juce_audio_plugin_client_${kind})
    endforeach()
    foreach(target IN LISTS all_modules wrappers ITEMS juce_vst3_headers juce_lilv_headers)
        if(NOT TARGET ${target})
            continue()
        endif()
        foreach(property INTERFACE_SOURCES INTERFACE_INCLUDE_DIRECTORIES)
            get_target_property(value ${target} ${property})
            if(NOT value)
                continue()
            endif()
            foreach(module IN LISTS modules)
                string(REPLACE "${installed}/${module}" "${copy}/${module}" value "${value}")
            endforeach()
            if(property STREQUAL "INTERFACE_INCLUDE_DIRECTORIES" AND target IN_LIST all_modules)
                list(PREPEND value "${copy}")
            endif()
            set_target_properties(${target} PROPERTIES ${property} "${value}")
        endforeach()
    endforeach()
endfunction()

grelvane_patch_framework()

# The plug-in's shared code: one static library holding every framework module
# and all of our own code. The plug-in formats, tools, tests and benchmarks all
# link this one library, so the framework is compiled once per configuration.

juce_add_plugin(Grelvane
    PRODUCT_NAME "Grelvane"
    COMPANY_NAME "Kestrune"
    VERSION ${PROJECT_VERSION}
    PLUGIN_MANUFACTURER_CODE Kstn
    PLUGIN_CODE Grvf
    FORMATS VST3
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT TRUE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    VST3_CATEGORIES Fx Distortion
    COPY_PLUGIN_AFTER_BUILD FALSE)

# Modules are interface libraries: linked privately they compile into this
# library exactly once instead of into every consumer.
target_link_libraries(Grelvane
    PRIVATE
        juce::juce_core
        juce::juce_events
        juce::juce_data_structures
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_gui_extra
        juce::juce_audio_basics
        juce::juce_audio_formats
        juce::juce_audio_processors
        juce::juce_dsp
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS
    PUBLIC
        juce::juce_recommended_config_flags)

target_compile_definitions(Grelvane
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_PLUGINHOST_VST3=1
        JUCE_MODAL_LOOPS_PERMITTED=0
        # The dsp filters would snap their state to zero at the end of every
        # block, so the sound would depend on where the host ends its blocks;
        # denormals are flushed around processing instead.
        JUCE_DSP_ENABLE_SNAP_TO_ZERO=0
        $<$<BOOL:${GRELVANE_CHECKED}>:JUCE_LOG_ASSERTIONS=1>)

# Our own sources live under these roots and include each other from there.
target_include_directories(Grelvane PUBLIC "${PROJECT_SOURCE_DIR}")

# The VST3 format target needs the processor; it joins the default build once
# targets/ provides it.
if(NOT GRELVANE_BUILD_PLUGINS OR NOT EXISTS "${PROJECT_SOURCE_DIR}/targets/CMakeLists.txt")
    set_target_properties(Grelvane_VST3 PROPERTIES EXCLUDE_FROM_ALL TRUE)
endif()

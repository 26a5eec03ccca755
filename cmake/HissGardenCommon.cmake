# Settings shared by the main build and the separate sanitizer and fuzzing builds, so that every
# build of our code sees the same JUCE configuration and the same sources.

get_filename_component(HISSGARDEN_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    set(CMAKE_C_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
endif()

# GCC marks inline functions' statics and template statics as STB_GNU_UNIQUE, which the C library
# never unloads: a module holding one stays mapped after a host's dlclose, and its static objects
# live on until the host exits. Every object that can end up in the VST3 module is built without.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-fno-gnu-unique)
endif()

# Debian's JUCE has the bundled FLAC and Ogg Vorbis sources stripped, hence the two codecs off.
set(HISSGARDEN_JUCE_DEFINITIONS
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1)

# Our plug-in sources outside the kernel (ALL adds the kernel too, for builds without its library).
function(hissgarden_glob_plugin_sources out_var)
    set(dirs processor state controls panels resources)
    if("ALL" IN_LIST ARGN)
        list(PREPEND dirs kernel)
    endif()
    set(patterns)
    foreach(dir IN LISTS dirs)
        list(APPEND patterns ${HISSGARDEN_ROOT}/${dir}/*.cpp ${HISSGARDEN_ROOT}/${dir}/*.h)
    endforeach()
    file(GLOB sources CONFIGURE_DEPENDS ${patterns})
    set(${out_var} ${sources} PARENT_SCOPE)
endfunction()

# The plug-in target (HissGarden, its shared code) with its identity, in the formats given.
function(hissgarden_add_plugin)
    juce_add_plugin(HissGarden
        PRODUCT_NAME "HissGarden"
        COMPANY_NAME "Corvane"
        COMPANY_WEBSITE "https://www.corvane.example"
        COMPANY_EMAIL "support@corvane.example"
        VERSION 1.0.0
        PLUGIN_MANUFACTURER_CODE CRVA
        PLUGIN_CODE Cvhg
        IS_SYNTH TRUE
        NEEDS_MIDI_INPUT FALSE
        NEEDS_MIDI_OUTPUT FALSE
        IS_MIDI_EFFECT FALSE
        EDITOR_WANTS_KEYBOARD_FOCUS FALSE
        VST3_CATEGORIES Instrument Generator Tools
        FORMATS ${ARGN}
        COPY_PLUGIN_AFTER_BUILD FALSE)
endfunction()

# The embedded fonts as binary data (target HissGardenFonts), linked to each target given.
function(hissgarden_link_fonts)
    if(NOT TARGET HissGardenFonts)
        file(GLOB font_files CONFIGURE_DEPENDS
            ${HISSGARDEN_ROOT}/resources/fonts/*.ttf ${HISSGARDEN_ROOT}/resources/fonts/*.otf)
        juce_add_binary_data(HissGardenFonts NAMESPACE HissGardenFonts HEADER_NAME HissGardenFonts.h
                             SOURCES ${font_files})
    endif()
    foreach(target IN LISTS ARGN)
        target_link_libraries(${target} PRIVATE HissGardenFonts)
    endforeach()
endfunction()

# Small fixes to JUCE's own sources, one unified diff each in cmake/juce-patches/ (paths relative
# to the JUCE modules folder, applied in name order). Each module a patch touches is copied into
# the build folder and patched there; the targets that compile that module's files are pointed at
# the copy. A patch that no longer applies to the JUCE found stops the configuration. Call after
# find_package(JUCE).
function(hissgarden_patch_juce_modules)
    file(GLOB patches CONFIGURE_DEPENDS ${HISSGARDEN_ROOT}/cmake/juce-patches/*.patch)
    list(SORT patches)

    if(NOT patches)
        return()
    endif()

    find_program(HISSGARDEN_PATCH_PROGRAM patch REQUIRED)
    set(patched_root "${CMAKE_BINARY_DIR}/juce-patched-modules")
    file(REMOVE_RECURSE "${patched_root}")

    # The modules the patches touch, named by the first part of each path after "+++ b/".
    set(modules)
    foreach(patch IN LISTS patches)
        file(STRINGS "${patch}" targets REGEX "^\\+\\+\\+ b/")
        foreach(line IN LISTS targets)
            string(REGEX REPLACE "^\\+\\+\\+ b/([^/]+)/.*$" "\\1" module "${line}")
            list(APPEND modules "${module}")
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES modules)

    foreach(module IN LISTS modules)
        if(NOT IS_DIRECTORY "${JUCE_MODULES_DIR}/${module}")
            message(FATAL_ERROR "JUCE patch: no module ${module} in ${JUCE_MODULES_DIR}")
        endif()
        file(COPY "${JUCE_MODULES_DIR}/${module}" DESTINATION "${patched_root}")
    endforeach()

    foreach(patch IN LISTS patches)
        execute_process(
            COMMAND "${HISSGARDEN_PATCH_PROGRAM}" -p1 --forward --batch --fuzz=0 --no-backup-if-mismatch
                    -d "${patched_root}" -i "${patch}"
            RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
        if(NOT result EQUAL 0)
            message(FATAL_ERROR "JUCE patch ${patch} does not apply to the JUCE in ${JUCE_MODULES_DIR}:\n${output}")
        endif()
        message(STATUS "JUCE patch applied: ${patch}")
    endforeach()

    # Every target that compiles a file of a patched module compiles the copy instead; headers
    # of a patched module are found in the copy first.
    get_property(targets DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(sources ${target} INTERFACE_SOURCES)
        if(NOT sources)
            continue()
        endif()
        set(redirected "${sources}")
        foreach(module IN LISTS modules)
            string(REPLACE "${JUCE_MODULES_DIR}/${module}/" "${patched_root}/${module}/" redirected "${redirected}")
        endforeach()
        if(NOT redirected STREQUAL sources)
            set_target_properties(${target} PROPERTIES INTERFACE_SOURCES "${redirected}")
            target_include_directories(${target} BEFORE INTERFACE "${patched_root}")
        endif()
    endforeach()
endfunction()

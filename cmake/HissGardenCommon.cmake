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

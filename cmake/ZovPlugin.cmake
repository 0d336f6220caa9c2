# zov_add_plugin(<Name> SOURCES ... [LIBS ...] [DEFINES ...]
#                [TARGET <target>] [OUTPUT_DIR <dir>]
#                [BUNDLE <bundle> PAINTER <tool>])
#   One plugin library lib<Name>.so: a MODULE linking the framework, with only
#   its entry points exported (extern "C" Q_DECL_EXPORT create/destroy) and every
#   symbol resolved at link time, so a missing symbol fails the build rather
#   than dlopen on the unit. It lands in the plugin folder (build/plugins), where
#   ZovTest::installPlugin() and the demo root take plugins from. The target is
#   called <Name> unless TARGET says otherwise. BUNDLE compiles a resource
#   bundle of pictures into the library (see zov_add_painted_bundle).
function(zov_add_plugin name)
    cmake_parse_arguments(P "" "TARGET;OUTPUT_DIR;BUNDLE;PAINTER" "SOURCES;LIBS;DEFINES" ${ARGN})
    if(NOT P_TARGET)
        set(P_TARGET ${name})
    endif()
    if(NOT P_OUTPUT_DIR)
        set(P_OUTPUT_DIR ${ZOV_PLUGIN_DIR})
    endif()
    add_library(${P_TARGET} MODULE ${P_SOURCES})
    target_link_libraries(${P_TARGET} PRIVATE Zovkit::Zovkit ${P_LIBS})
    if(P_DEFINES)
        target_compile_definitions(${P_TARGET} PRIVATE ${P_DEFINES})
    endif()
    set_target_properties(${P_TARGET} PROPERTIES
        OUTPUT_NAME               ${name}
        LIBRARY_OUTPUT_DIRECTORY  ${P_OUTPUT_DIR}
        CXX_VISIBILITY_PRESET     hidden
        VISIBILITY_INLINES_HIDDEN ON)
    target_link_options(${P_TARGET} PRIVATE LINKER:--no-undefined)
    zov_use_pch(${P_TARGET} WIDGETS)
    if(P_BUNDLE)
        zov_add_painted_bundle(${P_TARGET} ${P_BUNDLE} ${P_PAINTER})
    endif()
endfunction()

# zov_add_painted_bundle(<target> <bundle> <tool>)
#   Pictures drawn at build time and compiled into <target> as the resource
#   bundle <bundle> (registered when the library or program is loaded): the
#   tool <tool> is run with a build folder, where it writes the PNG files and
#   <bundle>.qrc listing them; rcc packs them. Tests that build a plugin's
#   classes into their program take the same bundle this way.
function(zov_add_painted_bundle target bundle tool)
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_${bundle})
    set(cpp ${CMAKE_CURRENT_BINARY_DIR}/${target}_qrc_${bundle}.cpp)
    add_custom_command(OUTPUT ${cpp}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
        COMMAND ${tool} ${dir}
        COMMAND Qt5::rcc -name ${bundle} ${dir}/${bundle}.qrc -o ${cpp}
        DEPENDS ${tool}
        VERBATIM)
    set_source_files_properties(${cpp} PROPERTIES SKIP_AUTOGEN ON GENERATED ON)
    target_sources(${target} PRIVATE ${cpp})
endfunction()

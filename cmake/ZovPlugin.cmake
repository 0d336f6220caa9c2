# zov_add_plugin(<Name> SOURCES ... [LIBS ...] [DEFINES ...]
#                [TARGET <target>] [OUTPUT_DIR <dir>])
#   One plugin library lib<Name>.so: a MODULE linking the framework, with only
#   its entry points exported (extern "C" Q_DECL_EXPORT create/destroy) and every
#   symbol resolved at link time, so a missing symbol fails the build rather
#   than dlopen on the unit. It lands in the plugin folder (build/plugins), where
#   ZovTest::installPlugin() and the demo root take plugins from. The target is
#   called <Name> unless TARGET says otherwise.
function(zov_add_plugin name)
    cmake_parse_arguments(P "" "TARGET;OUTPUT_DIR" "SOURCES;LIBS;DEFINES" ${ARGN})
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
endfunction()

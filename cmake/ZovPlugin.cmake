# zov_plugin_properties(<target>): a plugin is a MODULE with only its entry
# points exported, every symbol resolved at link time, in the plugin dir.
function(zov_plugin_properties target)
    set_target_properties(${target} PROPERTIES
        LIBRARY_OUTPUT_DIRECTORY  ${ZOV_PLUGIN_DIR}
        CXX_VISIBILITY_PRESET     hidden
        VISIBILITY_INLINES_HIDDEN ON)
    target_link_options(${target} PRIVATE LINKER:--no-undefined)
endfunction()

# Test helpers shared by every folder under tests/.
#
# zov_add_qtest(<name> SOURCES ... [LIBS ...] [DEPENDS ...] [TIMEOUT s] [DBUS]
#               [DBUS_CONFIG file] [SCENARIOS function...])
#   One Qt Test program, run by ctest through tests/support/zov-test-run, which
#   gives it its own root (ZOV_ROOT), HOME, TMPDIR and XDG_RUNTIME_DIR, puts the
#   recording fakes first on PATH and selects the offscreen platform.
#   DBUS runs the test on a private session bus of its own; DBUS_CONFIG gives
#   that bus a configuration file of the test's (e.g. with a <servicedir> of
#   activatable test services).
#   SCENARIOS runs each named test function as a test of its own,
#   <name>_<function>, in a process and root of its own (for code with
#   process-wide singletons); "a+b" runs functions a and b in one process.
function(zov_add_qtest name)
    cmake_parse_arguments(T "DBUS" "TIMEOUT;DBUS_CONFIG" "SOURCES;LIBS;DEPENDS;SCENARIOS" ${ARGN})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE zovtestsupport Zovkit::Zovkit Qt5::Test ${T_LIBS})
    target_compile_definitions(${name} PRIVATE
        ZOV_TEST_PLUGIN_DIR="${ZOV_TEST_PLUGIN_DIR}"
        ZOV_PLUGIN_DIR="${ZOV_PLUGIN_DIR}"
        ZOV_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}"
        ZOV_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
    add_dependencies(${name} zov_fakes ${T_DEPENDS})
    set(runner ${ZOV_TEST_RUNNER})
    if(T_DBUS_CONFIG)
        set(runner ${runner} --dbus-config ${T_DBUS_CONFIG})
    elseif(T_DBUS)
        set(runner ${runner} --dbus)
    endif()
    if(NOT T_SCENARIOS)
        add_test(NAME ${name} COMMAND ${runner} $<TARGET_FILE:${name}>)
        set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
        return()
    endif()
    foreach(scenario ${T_SCENARIOS})
        string(REPLACE "+" ";" functions ${scenario})
        string(REPLACE "+" "_" testname ${scenario})
        add_test(NAME ${name}_${testname} COMMAND ${runner} $<TARGET_FILE:${name}> ${functions})
        set_tests_properties(${name}_${testname} PROPERTIES TIMEOUT ${T_TIMEOUT})
    endforeach()
endfunction()

# zov_add_stub_plugin(<Name> SOURCES ... [DEFINES ...])
#   A plugin library lib<Name>.so built for tests into testplugins/; tests copy
#   it into their root's usr/lib with ZovTest::installPlugin().
function(zov_add_stub_plugin name)
    cmake_parse_arguments(S "" "" "SOURCES;DEFINES;LIBS" ${ARGN})
    zov_add_plugin(${name} TARGET stub_${name} OUTPUT_DIR ${ZOV_TEST_PLUGIN_DIR}
        SOURCES ${S_SOURCES} LIBS ${S_LIBS}
        DEFINES STUB_PLUGIN_NAME="${name}" ${S_DEFINES})
    set_property(GLOBAL APPEND PROPERTY ZOV_STUB_PLUGINS stub_${name})
endfunction()

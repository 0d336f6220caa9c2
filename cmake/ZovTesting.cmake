# Test helpers shared by every folder under tests/.
#
# zov_add_qtest(<name> SOURCES ... [LIBS ...] [DEPENDS ...] [TIMEOUT s] [DBUS]
#               [DBUS_CONFIG file] [SCENARIOS function...] [CORE])
#   One Qt Test program, run by ctest through tests/support/zov-test-run, which
#   gives it its own root (ZOV_ROOT), HOME, TMPDIR and XDG_RUNTIME_DIR, puts the
#   recording fakes first on PATH and selects the offscreen platform.
#   DBUS runs the test on a private session bus of its own; DBUS_CONFIG gives
#   that bus a configuration file of the test's (e.g. with a <servicedir> of
#   activatable test services).
#   SCENARIOS runs each named test function as a test of its own,
#   <name>_<function>, in a process and root of its own (for code with
#   process-wide singletons); "a+b" runs functions a and b in one process,
#   "group:a+b" the same as <name>_group.
#   CORE builds a test that needs only the framework's Qt Core base: it links
#   Zovkit::Base and the kit's Core part instead of libZovkit. Every other
#   test also gets the kit's clock (zovtestclock): the status bar reads an
#   hour without the hardware-clock read-back unless the test sets its own.
#   The program refuses to start outside zov-test-run (TestWrapperCheck.cpp).
#   In a cross build the program runs through the emulator (ZOV_TEST_EMULATOR,
#   from CMAKE_CROSSCOMPILING_EMULATOR), and so do the project's programs the
#   test starts (ZovTest::programCommand()).
function(zov_add_qtest name)
    cmake_parse_arguments(T "DBUS;CORE" "TIMEOUT;DBUS_CONFIG" "SOURCES;LIBS;DEPENDS;SCENARIOS" ${ARGN})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    add_executable(${name} ${T_SOURCES})
    _zov_test_moc(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE zovtestwrappercheck)
    if(T_CORE)
        target_link_libraries(${name} PRIVATE ZovTest::Core Zovkit::Base Qt5::Test ${T_LIBS})
    else()
        target_link_libraries(${name} PRIVATE ZovTest::Widgets zovtestclock Zovkit::Zovkit Qt5::Test ${T_LIBS})
        zov_use_pch(${name} TEST)
    endif()
    # No absolute path in the flags (the compiler cache keys on them): the
    # test's folder relative to the top, the rest through ZovTest::*Path().
    file(RELATIVE_PATH source_subdir ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    target_compile_definitions(${name} PRIVATE ZOV_TEST_SOURCE_SUBDIR="/${source_subdir}")
    add_dependencies(${name} zov_fakes ${T_DEPENDS})
    set(runner ${ZOV_TEST_RUNNER})
    if(T_DBUS_CONFIG)
        set(runner ${runner} --dbus-config ${T_DBUS_CONFIG})
    elseif(T_DBUS)
        set(runner ${runner} --dbus)
    endif()
    set_property(TARGET ${name} PROPERTY ZOV_TEST_COMMAND ${runner} $<TARGET_FILE:${name}>)
    set_property(TARGET ${name} PROPERTY ZOV_TEST_TIMEOUT ${T_TIMEOUT})
    if(NOT T_SCENARIOS)
        add_test(NAME ${name} COMMAND ${runner} $<TARGET_FILE:${name}>)
        set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
        return()
    endif()
    foreach(scenario ${T_SCENARIOS})
        if(scenario MATCHES "^([A-Za-z0-9]+):(.+)$")
            set(testname ${CMAKE_MATCH_1})
            set(scenario ${CMAKE_MATCH_2})
        else()
            string(REPLACE "+" "_" testname ${scenario})
        endif()
        string(REPLACE "+" ";" functions ${scenario})
        add_test(NAME ${name}_${testname} COMMAND ${runner} $<TARGET_FILE:${name}> ${functions})
        set_tests_properties(${name}_${testname} PROPERTIES TIMEOUT ${T_TIMEOUT})
    endforeach()
endfunction()

# A test program's own sources run through moc directly, each to the
# "<base>.moc" it includes: moc then reads the one file, not every header
# AUTOMOC hands it the include paths of (about 0.1 s against 2.5 s a
# program). A program with anything else for moc (a source from another
# folder, a header with Q_OBJECT or Q_GADGET, forms, resources) keeps
# AUTOMOC; a header of the list that gains Q_OBJECT later needs a fresh
# configure.
function(_zov_test_moc target)
    foreach(source IN LISTS ARGN)
        if(source MATCHES "/" OR NOT source MATCHES "\\.(cpp|h)$")
            return()
        endif()
        if(source MATCHES "\\.h$")
            set(pattern "Q_OBJECT|Q_GADGET")
        else()
            set(pattern "#include [\"<](ui|moc)_")
        endif()
        file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/${source} hits REGEX "${pattern}")
        if(hits)
            return()
        endif()
    endforeach()
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_moc)
    set(outputs)
    foreach(source IN LISTS ARGN)
        if(source MATCHES "\\.cpp$")
            get_filename_component(base ${source} NAME_WE)
            add_custom_command(OUTPUT ${dir}/${base}.moc
                COMMAND Qt5::moc --no-notes ${CMAKE_CURRENT_SOURCE_DIR}/${source} -o ${dir}/${base}.moc
                DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${source} Qt5::moc
                COMMENT "moc ${source}"
                VERBATIM)
            list(APPEND outputs ${dir}/${base}.moc)
        endif()
    endforeach()
    target_sources(${target} PRIVATE ${outputs})
    target_include_directories(${target} PRIVATE ${dir})
    set_target_properties(${target} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
endfunction()

# Defines each NAME as "/<PATH relative to the build folder>" on a test or
# benchmark; the program reads it with ZovTest::buildPath(NAME). Keeps
# absolute paths out of the flags, so the compiler cache serves any clone.
#   zov_test_build_paths(target NAME path [NAME path ...])
function(zov_test_build_paths target)
    set(pairs ${ARGN})
    set(defs)
    while(pairs)
        list(POP_FRONT pairs name path)
        file(RELATIVE_PATH rel ${CMAKE_BINARY_DIR} ${path})
        list(APPEND defs ${name}="/${rel}")
    endwhile()
    target_compile_definitions(${target} PRIVATE ${defs})
endfunction()

# zov_add_qtest_variant(<name> <variant> ENV <VAR=value>... [RUN_SERIAL]
#                       [RESOURCE_LOCK <name>])
#   Runs the program of zov_add_qtest(<name>) once more, as test
#   <name>_<variant>, with the same runner and timeout and extra environment
#   (e.g. ZOV_TEST_SCREEN=1024x600 or ZOV_TEST_FACTORY_CONFIG=Key=1).
function(zov_add_qtest_variant name variant)
    cmake_parse_arguments(V "RUN_SERIAL" "RESOURCE_LOCK" "ENV" ${ARGN})
    get_property(command TARGET ${name} PROPERTY ZOV_TEST_COMMAND)
    get_property(timeout TARGET ${name} PROPERTY ZOV_TEST_TIMEOUT)
    add_test(NAME ${name}_${variant} COMMAND ${command})
    set_tests_properties(${name}_${variant} PROPERTIES TIMEOUT ${timeout} ENVIRONMENT "${V_ENV}")
    if(V_RUN_SERIAL)
        set_tests_properties(${name}_${variant} PROPERTIES RUN_SERIAL TRUE)
    endif()
    if(V_RESOURCE_LOCK)
        set_tests_properties(${name}_${variant} PROPERTIES RESOURCE_LOCK ${V_RESOURCE_LOCK})
    endif()
endfunction()

# zov_add_stub_plugin(<Name> [NO_CREATE | NULL_CREATE])
#   A plugin library lib<Name>.so built for tests into testplugins/; tests copy
#   it into their root's usr/lib with ZovTest::installPlugin(). Every stub
#   links the one compiled stub (target zovstubplugin); only its name and its
#   create() are its own: NO_CREATE leaves create() out, NULL_CREATE makes it
#   return null.
function(zov_add_stub_plugin name)
    cmake_parse_arguments(S "NO_CREATE;NULL_CREATE" "" "" ${ARGN})
    set(export "extern \"C\" __attribute__((visibility(\"default\")))")
    if(S_NO_CREATE)
        set(create "")
    elseif(S_NULL_CREATE)
        set(create "${export} ZovPlugin *create() { return nullptr; }")
    else()
        set(create "${export} ZovPlugin *create() { return zovStubPluginNew(); }")
    endif()
    set(source ${CMAKE_CURRENT_BINARY_DIR}/stub_${name}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT
"// The stub plugin ${name}: its name and its entry point.
class ZovPlugin;
ZovPlugin *zovStubPluginNew();
extern \"C\" const char zovStubPluginName[] = \"${name}\";
${create}
")
    add_library(stub_${name} MODULE ${source})
    target_link_libraries(stub_${name} PRIVATE zovstubplugin Zovkit::Zovkit)
    set_target_properties(stub_${name} PROPERTIES
        OUTPUT_NAME               ${name}
        LIBRARY_OUTPUT_DIRECTORY  ${ZOV_TEST_PLUGIN_DIR}
        CXX_VISIBILITY_PRESET     hidden
        VISIBILITY_INLINES_HIDDEN ON
        AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    target_link_options(stub_${name} PRIVATE LINKER:--no-undefined)
    set_property(GLOBAL APPEND PROPERTY ZOV_STUB_PLUGINS stub_${name})
endfunction()

# cmake -DLIB=<library> [-DFORBID=<regex>] -P CheckCoreOnly.cmake
# Fails when the library loads Qt Gui or Qt Widgets (or what FORBID matches),
# directly or through another library it loads.
if(NOT FORBID)
    set(FORBID "libQt5(Gui|Widgets)")
endif()
file(GET_RUNTIME_DEPENDENCIES LIBRARIES ${LIB}
     RESOLVED_DEPENDENCIES_VAR resolved
     UNRESOLVED_DEPENDENCIES_VAR unresolved)
foreach(dep ${resolved} ${unresolved})
    if(dep MATCHES "${FORBID}")
        message(FATAL_ERROR "${LIB} must not load ${dep}")
    endif()
endforeach()

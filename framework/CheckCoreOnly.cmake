# cmake -DLIB=<library> -P CheckCoreOnly.cmake
# Fails when the library needs Qt Gui or Qt Widgets, directly or through
# another library it loads.
file(GET_RUNTIME_DEPENDENCIES LIBRARIES ${LIB}
     RESOLVED_DEPENDENCIES_VAR resolved
     UNRESOLVED_DEPENDENCIES_VAR unresolved)
foreach(dep ${resolved} ${unresolved})
    if(dep MATCHES "libQt5(Gui|Widgets)")
        message(FATAL_ERROR "${LIB} must link Qt Core only, but loads ${dep}")
    endif()
endforeach()

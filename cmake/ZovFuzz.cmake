# The fuzz build: -DZOV_FUZZ=ON with Debian's clang (libclang-rt-14-dev brings
# libFuzzer and the sanitizer runtimes). Every object of the tree is built with
# coverage for libFuzzer and with the address and undefined-behaviour
# sanitizers; the targets under tests/fuzz link -fsanitize=fuzzer, everything
# else (programs, tests) only the sanitizer runtimes, so the whole suite runs
# in the same build. Off, the ordinary build is unchanged.
option(ZOV_FUZZ "Build the libFuzzer targets; everything gets ASan and UBSan" OFF)

if(ZOV_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "ZOV_FUZZ needs clang: configure a fresh build dir with "
                            "-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++")
    endif()
    set(ZOV_SANITIZERS address,undefined)
    add_compile_options(-fsanitize=fuzzer-no-link,${ZOV_SANITIZERS}
                        -fno-sanitize-recover=undefined -fno-omit-frame-pointer -O1)
    add_link_options(-fsanitize=${ZOV_SANITIZERS})
    # Tests skip the rows that are undefined in C++ itself, and say so.
    add_compile_definitions(ZOV_SANITIZED)
    # Shared libraries leave the sanitizer runtime to the program that loads
    # them: their --no-undefined check is the ordinary build's job.
    link_libraries(-Wl,-z,undefs)
endif()

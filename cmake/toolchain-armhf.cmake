# Cross build for the unit: 32-bit ARM hard-float (arm-linux-gnueabihf) with
# Debian's cross compilers (crossbuild-essential-armhf) and the armhf -dev
# packages of Debian's multiarch layout (dpkg --add-architecture armhf).
# Host tools (moc, rcc, uic, qdbusxml2cpp, lrelease, protoc) are the machine's
# own; tests run through qemu-arm-static.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(ZOV_TARGET_TRIPLET arm-linux-gnueabihf)

set(CMAKE_C_COMPILER ${ZOV_TARGET_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${ZOV_TARGET_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${ZOV_TARGET_TRIPLET})

# Multiarch: the armhf headers and libraries sit beside the host's under /usr,
# in .../arm-linux-gnueabihf folders; the library architecture keeps library
# and package searches there. Programs found are the host's.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

# pkg-config sees only the armhf .pc files (and the arch-independent ones).
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${ZOV_TARGET_TRIPLET}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# Qt's armhf CMake files point moc, rcc, uic and qdbusxml2cpp at /usr/lib/qt5/bin,
# the host's. lrelease comes with the host's Linguist tools package.
set(Qt5LinguistTools_DIR /usr/lib/x86_64-linux-gnu/cmake/Qt5LinguistTools CACHE PATH "host Linguist tools")
set(Protobuf_PROTOC_EXECUTABLE /usr/bin/protoc CACHE FILEPATH "host protoc")

# qemu's nearest model to the unit's Cortex-A5 is the Cortex-A7: the same
# ARMv7-A in-order class with VFPv4 and NEON (qemu's Cortex-A8 and A9 have
# VFPv3 only, the A15 is an out-of-order big core). The A7 also divides in
# hardware, which the A5 cannot; Debian's armv7-a code does not use it.
# -L / lets qemu find the armhf loader and libraries of the multiarch root.
find_program(ZOV_QEMU_ARM qemu-arm-static)
if(ZOV_QEMU_ARM)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${ZOV_QEMU_ARM} -cpu cortex-a7 -L /)
endif()

# Precompiled Qt headers, built once per kind of target and reused by every
# target of that kind (GCC only; ZOV_PCH=OFF turns them off). Most of a
# translation unit's time here is spent parsing Qt's headers.
#
# zov_use_pch(<target> WIDGETS|TEST)
#   WIDGETS: libraries, plugins and programs on Qt Widgets.
#   TEST:    test programs (Qt Test on top).
# A target whose flags do not match the precompiled header's (other Qt
# modules that change what the headers declare, other options) is compiled
# from the headers as before: GCC checks and falls back on its own.
# They are off by default where the compiler cache is used: GCC writes a
# precompiled header differently on every build of it, and the cache keys each
# compile that reads one on its bytes, so a clone in another folder (CI's)
# would find nothing in the cache.
if(ZOV_CCACHE)
    set(zov_pch_default OFF)
else()
    set(zov_pch_default ON)
endif()
option(ZOV_PCH "Precompiled Qt headers shared by the targets of one kind" ${zov_pch_default})

set(ZOV_PCH_ENABLED OFF)
if(ZOV_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT ZOV_FUZZ)
    set(ZOV_PCH_ENABLED ON)
endif()

set(ZOV_PCH_WIDGETS_HEADERS
    <QObject> <QString> <QStringList> <QByteArray> <QVariant> <QList> <QMap>
    <QHash> <QVector> <QPointer> <QTimer> <QDebug> <QLoggingCategory> <QEvent>
    <QFile> <QFileInfo> <QDir> <QDateTime> <QThread> <QProcess> <QCoreApplication>
    <QApplication> <QWidget> <QFrame> <QLabel> <QPushButton> <QAbstractButton>
    <QDialog> <QLayout> <QBoxLayout> <QGridLayout> <QPainter> <QPixmap> <QImage>
    <QKeyEvent> <QMouseEvent> <QAbstractItemView> <QListView> <QScrollBar>
    <QStyleOption>)

if(ZOV_PCH_ENABLED)
    set(dir ${CMAKE_BINARY_DIR}/pch)
    file(MAKE_DIRECTORY ${dir})
    file(WRITE ${dir}/pch.cpp "// The object file of a precompiled-header target; empty.\n")
    file(WRITE ${dir}/pchmain.cpp "// The program of the tests' precompiled header; never run.\nint main() { return 0; }\n")

    add_library(zovpch_widgets STATIC ${dir}/pch.cpp)
    target_link_libraries(zovpch_widgets PRIVATE Qt5::Widgets Qt5::Network)
    target_precompile_headers(zovpch_widgets PRIVATE ${ZOV_PCH_WIDGETS_HEADERS})
    set_target_properties(zovpch_widgets PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)

    add_executable(zovpch_test ${dir}/pchmain.cpp)
    target_link_libraries(zovpch_test PRIVATE Qt5::Widgets Qt5::Network Qt5::Test)
    target_precompile_headers(zovpch_test PRIVATE <QtTest> <QSignalSpy> ${ZOV_PCH_WIDGETS_HEADERS})
    set_target_properties(zovpch_test PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
endif()

function(zov_use_pch target kind)
    if(NOT ZOV_PCH_ENABLED)
        return()
    endif()
    if(kind STREQUAL "TEST")
        target_precompile_headers(${target} REUSE_FROM zovpch_test)
        # A test's moc file is mostly empty: loading the header would cost
        # more than it saves.
        set_source_files_properties(
            ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
            PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    else()
        target_precompile_headers(${target} REUSE_FROM zovpch_widgets)
    endif()
endfunction()

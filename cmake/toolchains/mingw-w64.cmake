# What both Windows toolchains share; `entropy_target` names the compiler.
set(CMAKE_C_COMPILER ${entropy_target}-gcc-posix)
set(CMAKE_CXX_COMPILER ${entropy_target}-g++-posix)
set(CMAKE_RC_COMPILER ${entropy_target}-windres)
include(${CMAKE_CURRENT_LIST_DIR}/target-root.cmake)
# Self-contained programs: the C++ runtime, libgcc and winpthread linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# The tests run the programs under Wine, where it is installed.
set(ENTROPY_NEEDS_EMULATOR Wine)
find_program(WINE_PROGRAM wine)
if(WINE_PROGRAM)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${WINE_PROGRAM})
endif()

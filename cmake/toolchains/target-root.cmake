# What every cross toolchain shares: libraries, headers and CMake packages
# come from the target's root, /usr/<entropy_target>; programs from this
# machine.
set(CMAKE_FIND_ROOT_PATH /usr/${entropy_target})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

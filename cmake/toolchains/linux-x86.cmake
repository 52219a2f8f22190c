# 32-bit x86 Linux program from Debian's i686 cross compiler; this machine
# runs it itself.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(entropy_target i686-linux-gnu)
set(entropy_debian_architecture i386)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)

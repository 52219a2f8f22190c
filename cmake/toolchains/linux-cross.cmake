# What the Linux cross toolchains share: Debian's cross compilers for
# `entropy_target` (a GNU triplet), whose C library lies in /usr/<triplet>,
# and QEMU's user-mode emulator `entropy_qemu`, where the tests need one and
# it is installed. `entropy_debian_architecture` names the packages'.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${entropy_target}-gcc)
set(CMAKE_CXX_COMPILER ${entropy_target}-g++)
include(${CMAKE_CURRENT_LIST_DIR}/target-root.cmake)
set(ENTROPY_DEBIAN_ARCHITECTURE ${entropy_debian_architecture})
if(entropy_qemu)
    set(ENTROPY_NEEDS_EMULATOR QEMU)
    find_program(QEMU_PROGRAM ${entropy_qemu})
    if(QEMU_PROGRAM)
        set(CMAKE_CROSSCOMPILING_EMULATOR ${QEMU_PROGRAM} -L /usr/${entropy_target})
    endif()
endif()

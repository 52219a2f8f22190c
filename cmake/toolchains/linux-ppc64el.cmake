# 64-bit little-endian POWER Linux program from Debian's cross compiler,
# tested under QEMU.
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(entropy_target powerpc64le-linux-gnu)
set(entropy_debian_architecture ppc64el)
set(entropy_qemu qemu-ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)

# 64-bit big-endian IBM Z Linux program from Debian's cross compiler, tested
# under QEMU.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(entropy_target s390x-linux-gnu)
set(entropy_debian_architecture s390x)
set(entropy_qemu qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)

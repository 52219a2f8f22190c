# 32-bit ARM Linux program (hard-float ABI) from Debian's cross compiler,
# tested under QEMU.
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(entropy_target arm-linux-gnueabihf)
set(entropy_debian_architecture armhf)
set(entropy_qemu qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)

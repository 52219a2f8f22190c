# 64-bit ARM Linux program from Debian's cross compiler, tested under QEMU.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(entropy_target aarch64-linux-gnu)
set(entropy_debian_architecture arm64)
set(entropy_qemu qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)

# 64-bit RISC-V Linux program (RV64GC) from Debian's cross compiler, tested
# under QEMU.
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(entropy_target riscv64-linux-gnu)
set(entropy_debian_architecture riscv64)
set(entropy_qemu qemu-riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)

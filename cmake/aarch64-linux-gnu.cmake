# Cross build for 64-bit ARM Linux (the phones' processor) with Debian's cross compiler, against
# the arm64 copies of the libraries installed beside the native ones (multiarch:
# /usr/lib/aarch64-linux-gnu). scripts/cross-arm64 installs all of it and uses this file.
#
# Programs built here run on this machine through qemu's user-mode emulator: CTest runs every test
# through CMAKE_CROSSCOMPILING_EMULATOR, and gtest_discover_tests lists the tests through it too.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
# The compiler's own answer, set here too so that find_package looks in the arm64 library folders
# from the first configure on.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# The emulator is named, so nothing depends on binfmt_misc being set up on the machine. It loads
# the arm64 loader from /lib (libc6:arm64), the same glibc build as the libraries beside it in
# /lib/aarch64-linux-gnu. Not -L /usr/aarch64-linux-gnu: the cross root holds another build of
# glibc (libc6-arm64-cross), and its loader with libc6:arm64's libc.so.6 spins forever inside
# the loader at a program's first pthread_create.
find_program(VB_QEMU_AARCH64 NAMES qemu-aarch64-static qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${VB_QEMU_AARCH64}")

# Debian's multiarch layout keeps the arm64 packages under /usr itself, so the host's prefixes are
# searched; only the arm64 library folders match CMAKE_LIBRARY_ARCHITECTURE. Programs (pkg-config
# aside) are the build machine's.
find_program(PKG_CONFIG_EXECUTABLE NAMES aarch64-linux-gnu-pkg-config)

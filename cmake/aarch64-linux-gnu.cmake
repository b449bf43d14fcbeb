# Cross-compiling for 64-bit ARM Linux (a Raspberry Pi 3 or later and other aarch64 boards)
# with Debian's cross compiler and the :arm64 development packages (tools/install-cross-deps).
# The tests run on this machine under qemu-aarch64.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# Debian's multiarch layout: the arm64 libraries and their pkg-config files beside the host's,
# under /usr/lib/aarch64-linux-gnu; the host's own must never be found.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
set(CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /lib/x86_64-linux-gnu)

# Test programs, and the built programs the tests start, run under the emulator. The arm64 C
# and C++ run time (libc6:arm64, libstdc++6:arm64) lie in the host's own root, where the
# emulator finds the loader, so no -L prefix: with one, qemu-aarch64 (7.2) hangs when an
# emulated test starts a host program such as /bin/sh.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)

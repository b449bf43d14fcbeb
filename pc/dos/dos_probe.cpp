// Says that a DJGPP program started: the DOS version and the DPMI host's version and flags.
// Exit code 0 when a DPMI host answered.
#include <dpmi.h>
#include <dos.h>
#include <cstdio>

int main() {
    __dpmi_version_ret version{};
    if (__dpmi_get_version(&version) != 0) {
        std::printf("no DPMI host\n");
        return 1;
    }
    std::printf("DOS %d.%02d, DPMI %d.%02d, flags %04Xh, 32-bit protected mode\n", _osmajor,
                _osminor, version.major, version.minor, version.flags);
    return 0;
}

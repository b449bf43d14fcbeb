// Counter 0 of the 8253/8254 interval timer, the one the BIOS runs in mode 3 with the full
// count of 65536 (the 18.2 Hz tick). Its count is derived from the machine clock.
#pragma once
#include <cstdint>

namespace pc::host {

class Pit8253 {
public:
    void reset();
    // Ports 40h..43h; clocks = timer input clocks since power-on.
    uint8_t read(uint16_t port, uint64_t clocks);
    void write(uint16_t port, uint8_t value, uint64_t clocks);
    // The count counter 0 shows at that moment (65536 reads as 0000h).
    uint16_t count_at(uint64_t clocks) const;
    bool latched() const { return latched_; }
    int mode() const { return mode_; }

private:
    int mode_ = 3;
    int access_ = 3;            // 1 low byte, 2 high byte, 3 low then high
    uint32_t reload_ = 65536;
    uint64_t start_clocks_ = 0;
    bool latched_ = false;
    uint16_t latch_ = 0;
    bool read_high_next_ = false;
    bool write_high_next_ = false;
    uint8_t pending_low_ = 0;
};

}  // namespace pc::host

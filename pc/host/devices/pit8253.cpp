#include "pc/host/devices/pit8253.h"

namespace pc::host {

void Pit8253::reset() { *this = Pit8253{}; }

uint16_t Pit8253::count_at(uint64_t clocks) const {
    uint64_t elapsed = clocks - start_clocks_;
    uint32_t n = reload_;
    if (mode_ == 3) {
        // Square wave: the count runs down by two per input clock, twice per period.
        uint32_t half = n / 2 ? n / 2 : 1;
        uint64_t pos = elapsed % half;
        return static_cast<uint16_t>(n - 2 * pos);
    }
    // Modes 2 (rate generator) and the one-shot modes, which here simply run on and wrap.
    return static_cast<uint16_t>(n - elapsed % n);
}

uint8_t Pit8253::read(uint16_t port, uint64_t clocks) {
    if (port != 0x40) return 0xFF;  // counters 1 and 2 are not modelled
    uint16_t value = latched_ ? latch_ : count_at(clocks);
    uint8_t result;
    if (access_ == 1) {
        result = static_cast<uint8_t>(value);
        latched_ = false;
    } else if (access_ == 2) {
        result = static_cast<uint8_t>(value >> 8);
        latched_ = false;
    } else if (!read_high_next_) {
        result = static_cast<uint8_t>(value);
        if (!latched_) {  // an unlatched pair reads one snapshot
            latched_ = true;
            latch_ = value;
        }
        read_high_next_ = true;
    } else {
        result = static_cast<uint8_t>(value >> 8);
        read_high_next_ = false;
        latched_ = false;
    }
    return result;
}

void Pit8253::write(uint16_t port, uint8_t value, uint64_t clocks) {
    if (port == 0x43) {
        if ((value >> 6) != 0) return;  // counters 1, 2 and read-back are not modelled
        int access = (value >> 4) & 3;
        if (access == 0) {  // counter latch command
            if (!latched_) {
                latched_ = true;
                latch_ = count_at(clocks);
                read_high_next_ = false;
            }
            return;
        }
        access_ = access;
        mode_ = (value >> 1) & 7;
        if (mode_ > 5) mode_ -= 4;  // modes 6 and 7 are 2 and 3
        latched_ = false;
        read_high_next_ = false;
        write_high_next_ = false;
        return;
    }
    if (port != 0x40) return;
    auto load = [&](uint32_t n) {
        reload_ = n ? n : 65536;
        start_clocks_ = clocks;
    };
    if (access_ == 1) load(value);
    else if (access_ == 2) load(static_cast<uint32_t>(value) << 8);
    else if (!write_high_next_) {
        pending_low_ = value;
        write_high_next_ = true;
    } else {
        write_high_next_ = false;
        load(pending_low_ | (static_cast<uint32_t>(value) << 8));
    }
}

}  // namespace pc::host

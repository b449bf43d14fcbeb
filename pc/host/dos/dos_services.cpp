// DOS services behind INT 21h: date and time, version, vectors, drives and directories, and
// the console functions; and the DESQview check that rides on set-date.
#include <cstdlib>

#include "pc/host/machine/machine_core.h"

namespace pc::host {

namespace {
void set_carry(Regs& r, bool on) {
    if (on) r.flags |= FLAG_CARRY;
    else r.flags &= static_cast<uint16_t>(~FLAG_CARRY);
}
}  // namespace

void Machine::int21(Regs& r) {
    switch (r.ah()) {
    case 0x02: {
        char c = static_cast<char>(r.dl());
        console_out(&c, 1);
        break;
    }
    case 0x06:
        if (r.dl() != 0xFF) {
            char c = static_cast<char>(r.dl());
            console_out(&c, 1);
        } else {
            r.flags |= FLAG_ZERO;  // no character ready
            r.set_al(0);
        }
        break;
    case 0x09: {
        std::string text;
        uint32_t at = MemoryImage::linear(r.ds, r.dx);
        while (at < MEMORY_SIZE && memory.byte(at) != '$' && text.size() < 65535)
            text.push_back(static_cast<char>(memory.byte(at++)));
        console_out(text.data(), text.size());
        break;
    }
    case 0x0E:
        drives.set_current_drive(r.dl());
        r.set_al(26);
        break;
    case 0x19:
        r.set_al(static_cast<uint8_t>(drives.current_drive()));
        break;
    case 0x25:
        memory.set_vector(r.al(), {r.ds, r.dx});
        break;
    case 0x2A: {
        CivilTime t = clock.dos_time();
        r.cx = static_cast<uint16_t>(t.year);
        r.set_dh(static_cast<uint8_t>(t.month));
        r.set_dl(static_cast<uint8_t>(t.day));
        r.set_al(static_cast<uint8_t>(t.weekday));
        after_clock_read(CLOCK_READ_STEP_US, ClockSource::DosDate);
        break;
    }
    case 0x2B:
        if (config.multitasker == Multitasker::DesqView && r.cx == 0x4445 && r.dx == 0x5351) {
            r.set_al(0);        // DESQview answers its own check
            r.bx = 0x0200;      // version 2.00
            break;
        }
        if (r.cx >= 1980 && r.cx <= 2099 && valid_date(r.cx, r.dh(), r.dl())) {
            CivilTime t = clock.dos_time();
            t.year = r.cx;
            t.month = r.dh();
            t.day = r.dl();
            clock.set_local_us(local_us_from_civil(t));
            clock_was_set();
            r.set_al(0);
        } else {
            r.set_al(0xFF);
        }
        break;
    case 0x2C: {
        // The time alone, without the date's arithmetic: a delay loop asks for it at every pass.
        int64_t in_day = clock.dos_local_us() % US_PER_DAY;
        if (in_day < 0) in_day += US_PER_DAY;
        const auto hundredths = static_cast<uint32_t>(in_day / 10'000);
        const uint32_t seconds = hundredths / 100;
        r.set_ch(static_cast<uint8_t>(seconds / 3600));
        r.set_cl(static_cast<uint8_t>(seconds / 60 % 60));
        r.set_dh(static_cast<uint8_t>(seconds % 60));
        r.set_dl(static_cast<uint8_t>(hundredths % 100));
        after_clock_read(CLOCK_READ_STEP_US, ClockSource::DosTime);
        break;
    }
    case 0x2D:
        if (r.ch() < 24 && r.cl() < 60 && r.dh() < 60 && r.dl() < 100) {
            CivilTime t = clock.dos_time();
            t.hour = r.ch();
            t.minute = r.cl();
            t.second = r.dh();
            t.microsecond = r.dl() * 10000;
            clock.set_local_us(local_us_from_civil(t));
            clock_was_set();
            r.set_al(0);
        } else {
            r.set_al(0xFF);
        }
        break;
    case 0x30:
        switch (config.multitasker) {
        case Multitasker::Os2Box20: r.ax = 0x0014; break;   // 20.00
        case Multitasker::Os2Box30: r.ax = 0x1E14; break;   // 20.30
        default: r.ax = 0x1606; break;                      // 6.22
        }
        r.bx = 0xFF00;
        r.cx = 0;
        break;
    case 0x35: {
        FarAddress a = memory.vector(r.al());
        r.es = a.segment;
        r.bx = a.offset;
        break;
    }
    case 0x3B: {
        std::string path = dos_read_string(*this, r.ds, r.dx, 128);
        int e = drives.change_directory(path);
        set_carry(r, e != 0);
        if (e) r.ax = 3;  // path not found
        break;
    }
    case 0x47: {
        int drive = r.dl() == 0 ? drives.current_drive() : r.dl() - 1;
        if (!drives.drive_exists(drive)) {
            set_carry(r, true);
            r.ax = 15;  // invalid drive
            break;
        }
        std::string dir = drives.directory(drive);
        if (dir.size() > 63) dir.resize(63);
        uint32_t at = MemoryImage::linear(r.ds, r.si);
        for (char c : dir) memory.set_byte(at++, static_cast<uint8_t>(c));
        memory.set_byte(at, 0);
        set_carry(r, false);
        break;
    }
    case 0x4C:
        std::exit(r.al());
    default:
        break;
    }
}

}  // namespace pc::host

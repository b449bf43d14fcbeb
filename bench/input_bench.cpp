// How soon input is seen during a wait.
#include "bench/machine_bench.h"

namespace bench {

namespace {

// Input seen during a wait: a byte from the caller is read by the program's receive interrupt.
std::vector<uint64_t> bytes_seen;
void receive_interrupt() {
    // Bit 0 of the line status register means a byte is waiting, and reading 0x3F8 takes it.
    // Looping until it clears leaves no byte behind for a later interrupt.
    while (pc::inp(0x3FD) & 0x01) {
        pc::inp(0x3F8);
        bytes_seen.push_back(now_ns());
    }
    // End of interrupt: without it the controller would hold back further interrupts of this
    // level.
    pc::outp(0x20, 0x20);
}

}  // namespace

void input_during_waits(int samples) {
    std::printf("Input seen during a wait: the caller's byte is read by the receive interrupt (FIFO off),\n"
                "%d bytes each (goal within 1 ms):\n", samples);
    struct Wait {
        const char* name;
        void (*wait)();
    };
    const Wait waits[] = {
        {"during releases of the time slice", [] {
             pc::Regs r;
             r.ax = 0x1680;
             pc::int86(0x2F, r);
         }},
        {"during door_delay_ms", [] { door_delay_ms(5); }},
        {"during an animation's delay_ms", [] { delay_ms(5); }},
    };
    for (const Wait& w : waits) {
        int ends[2];
        ::socketpair(AF_UNIX, SOCK_STREAM, 0, ends);
        Config c = real_config();
        c.com[0].kind = pc::host::LineKind::Descriptor;
        c.com[0].descriptor = ends[1];
        pc::host::power_on(c);
        door_state = DoorState{};
        door_kit_reset_for_tests();
        // Vector 0x0C is IRQ 4, the line of COM1.
        pc::setvect(0x0C, receive_interrupt);
        // Bit 7 opens the divisor latch, so the next two writes set the speed; writing 0x03 then
        // closes it and selects 8N1. Only after that does 0x3F9 reach the interrupt enable
        // register.
        pc::outp(0x3FB, 0x80);
        pc::outp(0x3F8, 1);  // 115,200 bit/s
        pc::outp(0x3F9, 0);
        pc::outp(0x3FB, 0x03);
        pc::outp(0x3F9, 0x01);
        // DTR and RTS, plus OUT2, which on a PC lets the UART's interrupt through to the
        // controller.
        pc::outp(0x3FC, 0x0B);
        pc::outp(0x21, pc::inp(0x21) & ~0x10);
        // The sender's stamps, in memory both processes share.
        auto* stamps = static_cast<uint64_t*>(::mmap(nullptr, sizeof(uint64_t) * static_cast<std::size_t>(samples),
                                                     PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
        pid_t sender = ::fork();
        if (sender == 0) {
            for (int i = 0; i < samples; ++i) {
                ::usleep(static_cast<useconds_t>(3000 + (i * 7919) % 9000));
                // Stamped before the write, so the time is in place whenever the byte is read.
                stamps[i] = now_ns();
                ssize_t n = ::write(ends[0], "k", 1);
                (void)n;
            }
            ::_exit(0);
        }
        bytes_seen.clear();
        // The sender pauses at most 12 ms a byte, so 15 ms each and 2 s spare end the loop if
        // bytes go missing: 5 s for 200 samples.
        uint64_t until = now_ns() + static_cast<uint64_t>(samples) * 15'000'000ULL + 2'000'000'000ULL;
        while (static_cast<int>(bytes_seen.size()) < samples && now_ns() < until) w.wait();
        std::vector<uint64_t> seen = bytes_seen;
        ::waitpid(sender, nullptr, 0);
        pc::host::power_off();
        ::close(ends[0]);
        std::vector<double> ms;
        // The i-th byte seen is paired with the i-th stamp, which relies on the line keeping their
        // order.
        for (std::size_t i = 0; i < seen.size(); ++i)
            ms.push_back(static_cast<double>(seen[i] - stamps[i]) / 1e6);
        ::munmap(stamps, sizeof(uint64_t) * static_cast<std::size_t>(samples));
        Stats s = stats(ms);
        std::printf("  %-44s median %.3f ms, 99%% %.3f ms (%zu of %d)\n", w.name, s.median, s.p99, ms.size(),
                    samples);
    }
}

}  // namespace bench

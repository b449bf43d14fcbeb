// The chips and the caller's lines at power-on.
#include "pc/host/machine/machine_core.h"

#include <string>
#include <vector>

#include "pc/host/settings/line_setup.h"

namespace pc::host {

void reset_chips(Machine& m) {
    m.pic[0].reset(0x08);
    m.pic[1].reset(0x70);
    m.pic[0].write(1, 0xB8);  // as the BIOS leaves it: timer, keyboard, cascade, floppy
    m.pic[1].write(1, 0xFF);
    m.pit.reset();
}

std::vector<int> connect_lines(Machine& m) {
    const Config& config = m.config;
    std::vector<int> line_fds;
    for (int i = 0; i < 4; ++i) {
        m.lines[i] = make_host_line(config.com[i], "QUILLO_COM" + std::to_string(i + 1), config.host_process);
        m.uart[i].attach(m.lines[i].get());
        m.uart[i].reset();
        m.fossil[i] = FossilPort{};
        static constexpr int STANDARD_IRQ[4] = {4, 3, 4, 3};
        m.uart_irq[i] = config.com[i].irq > 0 && config.com[i].irq < 16 ? config.com[i].irq : STANDARD_IRQ[i];
        if (config.com[i].kind == LineKind::Stdio) {
            line_fds.push_back(0);
            line_fds.push_back(1);
        } else if (config.com[i].kind == LineKind::Descriptor || config.com[i].kind == LineKind::Serial) {
            line_fds.push_back(config.com[i].descriptor);
        }
    }
    return line_fds;
}

}  // namespace pc::host

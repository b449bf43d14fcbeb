// The host lines each operating system makes of what line setup opened (pc/host/posix_lines/
// on POSIX): the program's standard streams, a connected socket or inherited descriptor, and
// a serial device.
#pragma once
#include <memory>

#include "pc/host/lines/host_line.h"

namespace pc::host {

std::unique_ptr<HostLine> standard_streams_line();
std::unique_ptr<HostLine> socket_line(int handle);
std::unique_ptr<HostLine> serial_line(int handle);

}  // namespace pc::host

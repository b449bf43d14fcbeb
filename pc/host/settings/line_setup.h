// The caller's lines from their settings: what a COM port's setting says, what must be made on
// the host before the program starts (a listening socket, a connection out, an open device),
// and the host line a port carries. Start-up uses all three; so may a machine service that
// binds a port to a line the board named.
#pragma once
#include <memory>
#include <string>

#include "pc/host/lines/host_line.h"
#include "pc/host/machine/machine.h"

namespace pc::host {

// One line setting: "none", "stdio", "fd:N", "tcp-listen:[ADDR:]PORT", "tcp-connect:HOST:PORT"
// or "serial:DEVICE", then options ",telnet", ",raw", ",utf8", ",utf8=auto",
// ",wrap=auto|at-once|deferred|none", ",cols=N", ",irq=N". False with why (one phrase, without
// the variable's name) for a bad value.
bool parse_line_setting(const std::string& value, LineConfig& out, std::string& why);

// Listens, connects or opens the device, leaving the descriptor in line.descriptor; nothing to
// do for the other kinds. False with why when that fails.
bool open_line_endpoint(LineConfig& line, std::string& why);

// The host line of a port at power-on; nullptr for an unbound port. A TcpListen line waits
// here for its caller (announced on standard error when announce is set), then closes the
// listening socket so that the port is free again.
std::unique_ptr<HostLine> make_host_line(const LineConfig& line, const std::string& name, bool announce);

}  // namespace pc::host

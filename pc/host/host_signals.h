// SIGTERM and SIGHUP from the board, noticed at the next machine call.
#pragma once
#include <csignal>

namespace pc::host {

void install_signal_handlers();
void restore_signal_handlers();
bool termination_requested();
// Either of them has come and not been dealt with: one cheap test per machine call.
bool signal_arrived();
// True once after each SIGHUP.
bool take_hang_up();

}  // namespace pc::host

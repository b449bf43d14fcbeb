// SIGTERM and SIGHUP from the board, noticed at the next machine call.
#pragma once
#include <csignal>

namespace pc::host {

void install_signal_handlers();
// A caller on a terminal line: the terminal's interrupt, quit and suspend keys are bytes of the
// caller's, never signals that end or stop the program. Undone by restore_signal_handlers.
void ignore_terminal_signals();
void restore_signal_handlers();
bool termination_requested();
namespace detail {
extern volatile sig_atomic_t any_signal;  // a SIGTERM or SIGHUP not yet dealt with
}
// Either of them has come and not been dealt with: one cheap test per machine call.
inline bool signal_arrived() { return detail::any_signal != 0; }
// True once after each SIGHUP.
bool take_hang_up();

}  // namespace pc::host

#include "pc/host/util/host_signals.h"

#include "pc/host/os/host_os.h"

namespace pc::host {

volatile sig_atomic_t detail::any_signal = 0;

namespace {
volatile sig_atomic_t terminate_flag = 0;
volatile sig_atomic_t hang_up_flag = 0;

void note(os::EndRequest request) {
    if (request == os::EndRequest::Terminate) {
        terminate_flag = 1;
    } else {
        hang_up_flag = 1;
    }
    detail::any_signal = 1;
}
}  // namespace

void install_signal_handlers() {
    terminate_flag = 0;
    hang_up_flag = 0;
    detail::any_signal = 0;
    os::catch_end_requests(note);
}

void ignore_terminal_signals() { os::ignore_terminal_keys(); }

void restore_signal_handlers() {
    os::restore_terminal_keys();
    os::release_end_requests();
}

bool termination_requested() { return terminate_flag != 0; }

bool take_hang_up() {
    if (!hang_up_flag) return false;
    hang_up_flag = 0;
    // Cleared first, then set again for what is still there: a signal in between is not lost.
    detail::any_signal = 0;
    if (terminate_flag || hang_up_flag) detail::any_signal = 1;
    return true;
}

}  // namespace pc::host

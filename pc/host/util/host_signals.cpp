#include "pc/host/util/host_signals.h"

namespace pc::host {

volatile sig_atomic_t detail::any_signal = 0;

namespace {
volatile sig_atomic_t terminate_flag = 0;
volatile sig_atomic_t hang_up_flag = 0;
bool installed = false;
struct sigaction old_term, old_hup, old_pipe;
constexpr int TERMINAL_SIGNALS[] = {SIGINT, SIGQUIT, SIGTSTP};
bool terminal_ignored = false;
struct sigaction old_terminal[3];

void on_signal(int sig) {
    if (sig == SIGTERM) terminate_flag = 1;
    else if (sig == SIGHUP) hang_up_flag = 1;
    detail::any_signal = 1;
}
}  // namespace

void install_signal_handlers() {
    terminate_flag = 0;
    hang_up_flag = 0;
    detail::any_signal = 0;
    if (installed) return;
    struct sigaction sa{};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no SA_RESTART: a blocking wait returns and the flag is seen
    sigaction(SIGTERM, &sa, &old_term);
    sigaction(SIGHUP, &sa, &old_hup);
    struct sigaction ignore{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &old_pipe);
    installed = true;
}

void ignore_terminal_signals() {
    if (terminal_ignored) return;
    struct sigaction ignore{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (int i = 0; i < 3; ++i) sigaction(TERMINAL_SIGNALS[i], &ignore, &old_terminal[i]);
    terminal_ignored = true;
}

void restore_signal_handlers() {
    if (terminal_ignored) {
        for (int i = 0; i < 3; ++i) sigaction(TERMINAL_SIGNALS[i], &old_terminal[i], nullptr);
        terminal_ignored = false;
    }
    if (!installed) return;
    sigaction(SIGTERM, &old_term, nullptr);
    sigaction(SIGHUP, &old_hup, nullptr);
    sigaction(SIGPIPE, &old_pipe, nullptr);
    installed = false;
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

// The board's SIGTERM and SIGHUP, and a terminal's interrupt, quit and suspend keys.
#include <csignal>

#include "pc/host/os/host_os.h"

namespace pc::host::os {

namespace {
void (*noted)(EndRequest) = nullptr;
bool installed = false;
struct sigaction old_term, old_hup, old_pipe;
constexpr int TERMINAL_SIGNALS[] = {SIGINT, SIGQUIT, SIGTSTP};
bool terminal_ignored = false;
struct sigaction old_terminal[3];

void on_signal(int sig) {
    if (noted != nullptr) noted(sig == SIGTERM ? EndRequest::Terminate : EndRequest::HangUp);
}
}  // namespace

void catch_end_requests(void (*note)(EndRequest)) {
    noted = note;
    if (installed) return;
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no SA_RESTART: a blocking wait returns and the flag is seen
    sigaction(SIGTERM, &sa, &old_term);
    sigaction(SIGHUP, &sa, &old_hup);
    // A caller gone from a socket is seen as the line's end, not as a signal that kills.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &old_pipe);
    installed = true;
}

void release_end_requests() {
    if (!installed) return;
    sigaction(SIGTERM, &old_term, nullptr);
    sigaction(SIGHUP, &old_hup, nullptr);
    sigaction(SIGPIPE, &old_pipe, nullptr);
    installed = false;
}

void ignore_terminal_keys() {
    if (terminal_ignored) return;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (int i = 0; i < 3; ++i) sigaction(TERMINAL_SIGNALS[i], &ignore, &old_terminal[i]);
    terminal_ignored = true;
}

void restore_terminal_keys() {
    if (!terminal_ignored) return;
    for (int i = 0; i < 3; ++i) sigaction(TERMINAL_SIGNALS[i], &old_terminal[i], nullptr);
    terminal_ignored = false;
}

}  // namespace pc::host::os

// The quit signals SDL leaves alone (see frontend_signals.h).
#include "app/frontend/frontend_signals.h"

#include <signal.h>

#include <csignal>
#include <initializer_list>

namespace frontend {

namespace {

// Written by the handler, read by the main loop: the only state a signal
// handler may safely touch.
volatile std::sig_atomic_t quit_signal = 0;

void on_quit_signal(int) { quit_signal = 1; }

}  // namespace

void catch_quit_signals() {
    quit_signal = 0;
    struct sigaction sa {};
    sa.sa_handler = on_quit_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGHUP, SIGQUIT}) ::sigaction(sig, &sa, nullptr);
}

bool quit_signal_seen() { return quit_signal != 0; }

}  // namespace frontend

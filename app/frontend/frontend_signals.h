#pragma once
// SDL turns SIGINT and SIGTERM into its quit event. SIGHUP (the terminal or
// the session went away) and SIGQUIT would end the program on the spot and
// lose the game's saves; they end it the same way instead.
namespace frontend {

// Installs the handlers (once SDL has its own) and lowers the flag.
void catch_quit_signals();
// True once one of them has arrived.
bool quit_signal_seen();

}  // namespace frontend

/*
 * The handler only stores the signal's number; QuitSignalled and QuitSignalName read it later from
 * ordinary code, where 0 means that no signal has come.
 */
#include "quit_signal.hpp"

#include <csignal>

namespace studio {
namespace {

// A handler may write this type without a half-written value being seen.
volatile std::sig_atomic_t quit_signal = 0;

extern "C" void OnQuitSignal(int signal) {
  quit_signal = signal;
}

}  // namespace

void InstallQuitSignals() {
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

bool QuitSignalled() {
  return quit_signal != 0;
}

std::string QuitSignalName() {
  switch (quit_signal) {
    case 0:
      return {};
    case SIGINT:
      return "Ctrl-C (SIGINT)";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP (the terminal closed)";
    default:
      return "signal " + std::to_string(quit_signal);
  }
}

}  // namespace studio

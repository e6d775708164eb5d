#include "quit_signal.hpp"

#include <csignal>

namespace studio {
namespace {

volatile std::sig_atomic_t quit_signalled = 0;

extern "C" void OnQuitSignal(int) {
  quit_signalled = 1;
}

}  // namespace

void InstallQuitSignals() {
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool QuitSignalled() {
  return quit_signalled != 0;
}

}  // namespace studio

#pragma once

#include <string>

namespace studio {

// SIGINT, SIGTERM and SIGHUP (the terminal closing) only raise a flag; the frame loops check it
// once a frame and then leave through the ordinary quit path, which saves.
void InstallQuitSignals();
bool QuitSignalled();
// The signal that asked to quit, in words ("Ctrl-C (SIGINT)"); empty when none did.
std::string QuitSignalName();

}  // namespace studio

#pragma once

namespace studio {

// SIGINT and SIGTERM only raise a flag; the frame loops check it once a frame and then leave
// through the ordinary quit path.
void InstallQuitSignals();
bool QuitSignalled();

}  // namespace studio

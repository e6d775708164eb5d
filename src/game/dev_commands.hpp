#pragma once

// Commands for designers and testers, typed into the window's debug console: each goes through
// the same operations as play (currencies' Add, the roster's hire and fire, the shop's discovery,
// the studio events' start, the app's save) and answers with a line of text.
//
//   help                      the commands
//   coins|gems|edits N        adds N (negative: takes) of the currency
//   days N                    plays N in-game days now
//   hire                      a free hire at the entrance (refused without a free desk)
//   fire NAME                 fires the member of that name
//   unlock                    discovers every category and genre
//   event                     starts the current project's next studio event
//   save                      saves now
//   load                      plays on from the saves, dropping what was not saved
//   log [N]                   the log's last N lines (10)

#include <string>
#include <string_view>

namespace game {

class Game;

std::string RunDevCommand(Game& game, std::string_view line);

}  // namespace game

#pragma once
// Loading a game set's images into the media board.
#include <string>

namespace naomi2 {

class MediaBoard;

// Loads the game of the zip at `game_zip` into `media` (the disc's game
// file for a GD-ROM set, the cartridge image otherwise) and resets the
// media board's registers. False leaves the first message in media.error.
bool load_game_roms(MediaBoard& media, const std::string& game_zip);

}  // namespace naomi2

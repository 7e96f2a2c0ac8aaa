#pragma once

// A user's saved game ("game.sav") and the summary of that game that the
// profile and menu screens show ("last_game_info.sav"), both object streams
// in the user's folder.
//
// Saving writes each file beside its place as name + ".tmp", always as a new
// file (whatever stood under that name, a symbolic link too, is removed
// first and never followed), checks the stream after the last write and
// after closing, and only then puts it in place, so each file is always
// whole, the old one or the new one.  Both temporary files are written
// before either replaces its file; the first failure stops the save and
// deletes what temporary files are left.  The pair is replaced together:
// while the summary takes its place the old game stays reachable as
// "game.sav.old", which takes its place back when the summary cannot, so a
// failed save leaves both old files (or, when only the disk's confirmation
// failed, both new ones).  Neither ".tmp" nor ".old" files are ever read.
//
// A save that cannot be read (or holds a game that has already ended) is
// refused with the reason and left as it is; until it changes on disk it no
// longer counts as a saved game.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Kivo {
class Image;
}

namespace vanto::io {
class IStream;
class OStream;
} // namespace vanto::io

namespace vanto::quobel_game {
class GameResources;
}

namespace vanto::quobel_game::logic {
class BaseGame;
class User;
} // namespace vanto::quobel_game::logic

namespace vanto::quobel_game::vor_lane {

class SubjectImage;

// The step of a save that failed.
enum class SaveStep {
    none,     // saved
    deferred, // asked for during an action's dispatch: saved at the next update
    folder,   // the user's folder could not be made
    open,
    write,
    close,
    replace,  // the new file could not take the old one's place
    sync,     // the new files are in place, but the disk did not confirm them
};

// What stands on disk after a failed save.
enum class SaveLeft {
    previous,  // the previous save (or none, when there was none), whole
    new_files, // the new game and summary, not confirmed by the disk
    new_game,  // the new game beside the previous summary (the old game could not come back)
};

// "folder", "open", ... ("saved" and "deferred" for the first two).
const char* save_step_name(SaveStep step);

struct SaveResult {
    SaveStep step = SaveStep::none;
    std::string file;   // the file that failed to save
    std::string reason; // the host's or the stream's words
    SaveLeft left = SaveLeft::previous;

    bool saved() const { return step == SaveStep::none; }
};

// The files of one user.
struct SavedGameFiles {
    std::string game; // ".../game.sav"
    std::string info; // ".../last_game_info.sav"
};
SavedGameFiles saved_game_files(const logic::User& user);

struct LastGameOpponent {
    std::u16string name;
    std::int32_t score = 0;
    std::shared_ptr<Kivo::Image> head_image;
};

// The summary read back.
struct LastGameInfo {
    std::u16string hero_name;
    std::string image_set;
    std::string faculty;
    std::int32_t day = 0;
    std::int32_t score = 0;
    std::int32_t difficulty = 0;
    // The hero's character picture with the saved parts.
    std::shared_ptr<SubjectImage> hero_image;
    // The "head" part alone, cropped to what it draws; empty when it draws
    // nothing.
    std::shared_ptr<Kivo::Image> head_image;
    std::vector<LastGameOpponent> opponents;
};

// Writes both files of the game (whose current scene gives the summary).
SaveResult save_game(const std::shared_ptr<logic::BaseGame>& game, const SavedGameFiles& files);
SaveResult save_game(const std::shared_ptr<logic::BaseGame>& game, const logic::User& user);

// The game read from the file, not yet attached; empty when there is no file,
// it is not a plain file, it cannot be read or its game has already ended.
// Then `reason` (when given) says why (empty when there is no file) and the
// file is marked as refused (see has_saved_game); it is left as it is.
std::shared_ptr<logic::BaseGame> load_game(const SavedGameFiles& files, std::string* reason = nullptr);
std::shared_ptr<logic::BaseGame> load_game(const logic::User& user, std::string* reason = nullptr);

// Whether the user's game file is there as a plain file and has not been
// refused by a load since it was last written.
bool has_saved_game(const logic::User& user);
bool has_saved_game(const SavedGameFiles& files);
// Deletes the game and then its summary, where they exist.
void delete_saved_game(const logic::User& user);

// The summary; empty when there is no user, no file or it cannot be read.
std::shared_ptr<LastGameInfo> load_last_game_info(const std::shared_ptr<GameResources>& resources,
                                                  const std::string& info_file);
std::shared_ptr<LastGameInfo> load_last_game_info(const std::shared_ptr<GameResources>& resources,
                                                  const std::shared_ptr<logic::User>& user);

// The contents after the stream header.  The readers fail the stream on
// what they cannot take.
void write_saved_game(vanto::io::OStream& stream, const std::shared_ptr<logic::BaseGame>& game);
std::shared_ptr<logic::BaseGame> read_saved_game(vanto::io::IStream& stream);
void write_last_game_info(vanto::io::OStream& stream, const logic::BaseGame& game);
// Empties the record first; a summary without a game leaves it empty.
void read_last_game_info(vanto::io::IStream& stream, const std::shared_ptr<GameResources>& resources,
                         LastGameInfo& info);

} // namespace vanto::quobel_game::vor_lane

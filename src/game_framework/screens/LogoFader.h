#pragma once

// The logo sequence in front of the main menu: the image files of a logo
// folder, shown one after another by the layer's logo screen.  A folder may
// hold "logo_param.xml" naming a further folder whose logos follow, and that
// one may name another; a folder met again in the chain ends it.
//
// Also the pak-aware file search the folder scan goes through: the process's
// pak interface when one exists, else the disk.

#include "framework/pak/PakInterface.h"
#include "quobel/gui/LogoFader.h"

#include <set>
#include <string>

namespace vanto::quobel {
class ScreenSystem;
}

namespace vanto::quobel_game::gui {

// The pak interface of this process, or null.
Kivo::PakInterfaceBase* shared_pak_interface();
bool pak_file_exists(const std::string& path);
// A search handle, or null when nothing matches.
Kivo::PakFindData* pak_find_first_file(const std::string& pattern, Kivo::PakFindFileData* data);
// True while another entry was found.
bool pak_find_next_file(Kivo::PakFindData* search, Kivo::PakFindFileData* data);
void pak_find_close(Kivo::PakFindData* search);

class LogoFader {
public:
    // Adds the logos of the folder (and of the folders it chains to).
    LogoFader(quobel::ScreenSystem& system, const std::string& folder);
    ~LogoFader();
    LogoFader(const LogoFader&) = delete;
    LogoFader& operator=(const LogoFader&) = delete;

    // Every image of the folder, in the order the search lists them; then
    // the folder named by its "logo_param.xml", unless the chain was there.
    void add_folder(const std::string& folder);

    // Pushes the logo screen as a modal screen.
    void show();
    // Asks the screen system to pop its top screen.
    void close();
    // A cancel input skips the remaining logos only while skipping is
    // enabled (the default).
    void enable_skip();
    void disable_skip();
    bool skip_enabled() const { return skip_enabled_; }
    bool is_finished() const { return finished_; }

    quobel::LogoFaderScreen& screen() { return screen_; }

private:
    void add_chained(const std::string& folder, std::set<std::string>& visited);

    quobel::ScreenSystem& screen_system_;
    quobel::LogoFaderScreen screen_;
    bool finished_ = false;
    bool skip_enabled_ = true;
};

} // namespace vanto::quobel_game::gui

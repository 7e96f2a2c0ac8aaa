#pragma once

// The installation's table of best results: rows of name, head portrait,
// days played, points and game mode, kept in "highscores.hs" of the profiles
// folder.  Only the shape is here so far: the table is never read or
// written, and inserting places nothing.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Kivo {
class Image;
}

namespace vanto::quobel_game {
class GameResources;
}

namespace vanto::quobel_game::vor_lane {

class GameSession;

struct HighScoresRecord {
    std::shared_ptr<Kivo::Image> portrait;
    std::u16string name;
    std::int32_t days = 0;
    std::int32_t points = 0;
    std::int32_t mode = 0; // 0 casual, 1 hardcore
    bool current = false;  // shown only: the logged-in user's unfinished game
};

class HighScoresTable {
public:
    HighScoresTable();
    // Saves the table, then frees it.
    ~HighScoresTable();
    HighScoresTable(const HighScoresTable&) = delete;
    HighScoresTable& operator=(const HighScoresTable&) = delete;

    void load(const std::shared_ptr<GameResources>& resources);
    // Writes the table when it has a path and changed.
    void save();
    // The place the record went to, or -1.
    int insert(const HighScoresRecord& record);
    void sorted_records(GameSession& session);
    // The row of `display` while it is filled, else of `records`.
    const HighScoresRecord& record_at(std::size_t index) const;

    std::vector<HighScoresRecord> records;
    std::vector<HighScoresRecord> display;
    const std::string& path() const { return path_; }
    bool changed() const { return changed_; }

private:
    std::string path_;
    bool changed_ = false;
};

} // namespace vanto::quobel_game::vor_lane

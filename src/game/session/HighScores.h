#pragma once

// The installation's table of best results: rows of name, head portrait,
// days played, points and game mode, kept in "highscores.hs" of the profiles
// folder with one "head_<place>.png" portrait per row beside it.  The table
// is written only when it changed, and always whole: a new file replaces the
// old one only once it is complete, so a failed save keeps the old table.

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

namespace vanto::quobel_game::vor_lane {

class GameSession;

struct HighScoresRecord {
    std::shared_ptr<Kivo::Image> portrait;
    std::u16string name;
    std::int32_t days = 0;
    std::int32_t points = 0;
    std::int32_t mode = 0; // 0 casual, 1 hardcore
    bool current = false;  // shown only: the logged-in user's unfinished game

    // Version word 1, the name, days, points, mode.
    void write(vanto::io::OStream& stream) const;
    // Versions 0 (no mode) and up; the name is bounded by the bytes left.
    void read(vanto::io::IStream& stream);
};

// a before b: more points, or equal points and fewer days (both unsigned).
bool high_score_order(const HighScoresRecord& a, const HighScoresRecord& b);

class HighScoresTable {
public:
    static constexpr int default_rows = 20;

    HighScoresTable();
    // Saves the table, then frees it.
    ~HighScoresTable();
    HighScoresTable(const HighScoresTable&) = delete;
    HighScoresTable& operator=(const HighScoresTable&) = delete;

    // The table of the file with its portraits; a missing or damaged file
    // gives the default table, which counts as changed.
    void load(const std::shared_ptr<GameResources>& resources);
    // Writes the table when it has a path and changed.  False when the
    // writing failed (logged; the old file is kept).
    bool save();
    // The place the record went to, or -1 when it is worse than every row.
    int insert(const HighScoresRecord& record);
    void sorted_records(GameSession& session);
    // The row of `display` while it is filled, else of `records`.
    const HighScoresRecord& record_at(std::size_t index) const;

    // The count (after an optional -2 word), then the records.  The count
    // is bounded by the bytes left; the stream fails on what it cannot take.
    void read_records(vanto::io::IStream& stream);
    void write_records(vanto::io::OStream& stream) const;

    std::vector<HighScoresRecord> records;
    std::vector<HighScoresRecord> display;
    const std::string& path() const { return path_; }
    bool changed() const { return changed_; }

private:
    void make_defaults(const std::shared_ptr<GameResources>& resources);

    std::string path_;
    bool changed_ = false;
};

} // namespace vanto::quobel_game::vor_lane

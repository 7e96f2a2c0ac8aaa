#include "game/session/HighScores.h"

namespace vanto::quobel_game::vor_lane {

HighScoresTable::HighScoresTable() = default;

HighScoresTable::~HighScoresTable()
{
    save();
}

void HighScoresTable::load(const std::shared_ptr<GameResources>& resources)
{
    (void)resources;
}

void HighScoresTable::save()
{
    if (path_.empty() || !changed_)
        return;
    changed_ = false;
}

int HighScoresTable::insert(const HighScoresRecord& record)
{
    (void)record;
    return -1;
}

void HighScoresTable::sorted_records(GameSession& session)
{
    (void)session;
    display = records;
}

const HighScoresRecord& HighScoresTable::record_at(std::size_t index) const
{
    return display.empty() ? records.at(index) : display.at(index);
}

} // namespace vanto::quobel_game::vor_lane

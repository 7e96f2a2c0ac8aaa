#pragma once

// The six hints of the duel screen that a first game shows once each, in
// their order: the spells book button, choosing a spell, drawing it, the
// opponent's morale, the opponent's spell and the skip button.  The
// tutorial keeps and saves them; the duel screen sets them.

#include <array>

namespace vanto::quobel_game::vor_lane {

struct DuelHintFlags {
    std::array<bool, 6> shown{};
    bool all_shown() const
    {
        for (bool flag : shown)
            if (!flag)
                return false;
        return true;
    }
};

} // namespace vanto::quobel_game::vor_lane

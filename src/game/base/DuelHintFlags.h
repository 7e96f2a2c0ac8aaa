#pragma once

// The six hints of the duel screen that a first game shows once each, in
// their order: the spells book button, choosing a spell, drawing it, the
// opponent's morale, the opponent's spell and the skip button.  The
// tutorial keeps and saves them; the duel screen sets them.

#include <cstddef>

namespace vanto::io {
class IStream;
class OStream;
} // namespace vanto::io

namespace vanto::quobel_game::vor_lane {

struct DuelTutorialFlags {
    static constexpr std::size_t count = 6;

    bool spells_book_button = false;
    bool select_spell = false;
    bool draw_spell = false;
    bool opponent_morale = false;
    bool opponent_spell = false;
    bool skip_button = false;

    // The flag of the hint at that place in the order above.
    bool& operator[](std::size_t hint) { return this->*flags[hint]; }
    bool operator[](std::size_t hint) const { return this->*flags[hint]; }

    bool all_set() const
    {
        for (bool DuelTutorialFlags::*flag : flags)
            if (!(this->*flag))
                return false;
        return true;
    }

    // A version word 0, then one byte per flag in the order above.
    void write(io::OStream& stream) const;
    // One version word, not tested, then the six flags.
    void read(io::IStream& stream);

    friend bool operator==(const DuelTutorialFlags&, const DuelTutorialFlags&) = default;

private:
    static constexpr bool DuelTutorialFlags::*flags[count] = {
        &DuelTutorialFlags::spells_book_button, &DuelTutorialFlags::select_spell,
        &DuelTutorialFlags::draw_spell,         &DuelTutorialFlags::opponent_morale,
        &DuelTutorialFlags::opponent_spell,     &DuelTutorialFlags::skip_button};
};

} // namespace vanto::quobel_game::vor_lane

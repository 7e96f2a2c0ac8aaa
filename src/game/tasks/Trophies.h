#pragma once

// The trophies: one record per finished task set, with the set's name, the
// hero's place in its race and the texts of its tasks as they read at the
// end.  The task set owns the list and saves it with the game; the trophy
// room shows it.

#include <cstdint>
#include <string>
#include <vector>

namespace vanto::io {
class OStream;
class IStream;
}

namespace vanto::quobel_game::vor_lane {

struct Trophies {
    struct Trophy {
        // The task set's name, which also names the trophy's pictures.
        std::string name;
        // The hero's 0-based place; -1 when he was not in the race.
        std::int32_t place = 0;
        std::vector<std::u16string> tasks;
    };

    std::vector<Trophy> trophies;
};

// What the task set asks of the trophy room it opens at a set's end.
class TrophyCeremony {
public:
    virtual ~TrophyCeremony() = default;
    // The trophy just won: the room holds its ceremony.
    virtual void set_new_trophy(const Trophies::Trophy& trophy) = 0;
    // The game's end: the ceremony goes on to its closing line.
    virtual void set_end_of_game() = 0;
    // The room has been left.
    virtual bool done() const = 0;
};

// Empties the list.
inline void destroy_trophies(Trophies& list)
{
    list.trophies.clear();
}

// The first trophy of that name; null when there is none.
const Trophies::Trophy* find_trophy(const Trophies& list, const std::string& name);

// The list's version (0), a count, then per record a version 0, the name,
// the place and the task texts.
void write_trophy_list(const Trophies& list, io::OStream& stream);
// From the count on: the owner reads the list's version word before it.
// Empties the list first; counts may use the 0xFFFFFFFE escape.  A count
// that the bytes left cannot hold reads no record.  A failure that throws
// keeps the records as far as they were read; one that only marks the
// stream still gives every announced record, its unread fields as a fresh
// record has them.
void read_trophy_list(Trophies& list, io::IStream& stream);

} // namespace vanto::quobel_game::vor_lane

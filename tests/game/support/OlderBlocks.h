#pragma once

// Saved blocks in the layouts of older versions that today's writers no
// longer write, built from what today's writer wrote (or from the object
// itself): the unit tests read them back, and the scene-body fuzz seeds
// carry them inside a whole town.  Each builder's comment says what the
// older version lacks.

#include "game/tutorial/TutorialSceneObject.h"
#include "game/subject/ByteFixtures.h"
#include "vanto/io/MemoryStream.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace older_blocks {

using byte_fixtures::str_bytes;
using byte_fixtures::u32_bytes;

// The bytes of a list of narrow strings as write_strings writes them.
inline std::size_t strings_size(const std::vector<std::string>& names)
{
    std::size_t size = 4;
    for (const std::string& name : names)
        size += 4 + name.size();
    return size;
}

// `block` with its leading version word replaced by `version` and `cut`
// bytes taken off its end.
inline std::string with_version(const std::string& block, std::uint32_t version, std::size_t cut = 0)
{
    if (block.size() < 4 + cut)
        return block;
    return u32_bytes(version) + block.substr(4, block.size() - 4 - cut);
}

// The task set (today version 7): each version added fields at the end of
// the block, after the task list.  `trophies` is the size of the trophy
// part (its version word and the list), `day_limits` the number of limits.
inline std::string task_set_block(const std::string& v7, std::uint32_t version, std::size_t trophies,
                                  std::size_t day_limits)
{
    // From the end: final_screen_due (v7), final_set (v6), the trophies
    // (v5), on_start_pending (v4), rewarded (v3), the day limits (v2),
    // tasks_screen_due (v1).
    const std::size_t added[] = {1, 4 + 4 * day_limits, 1, 1, trophies, 1, 1};
    std::size_t cut = 0;
    for (std::uint32_t v = 7; v > version; --v)
        cut += added[v - 1];
    return with_version(v7, version, cut);
}

// The bytes of a task-set block after its trophy part: final_set and
// final_screen_due.
constexpr std::size_t task_set_tail = 2;

// The trophy part of a task-set block (its version word, then the list)
// with the list's count in its escaped form (0xFFFFFFFE, then the count).
inline std::string escaped_trophy_count(const std::string& trophy_part)
{
    if (trophy_part.size() < 8)
        return trophy_part;
    return trophy_part.substr(0, 4) + u32_bytes(0xFFFFFFFEu) + trophy_part.substr(4);
}

// A map character (today version 2): version 1 lacks `introduced`,
// version 0 also `goal_hidden` (one byte each, at the end).
inline std::string map_character_block(const std::string& v2, std::uint32_t version)
{
    return with_version(v2, version, 2 - version);
}

// The opponents (today version 2): version 1 lacks the scores at the end.
inline std::string opponents_v1_block(const std::string& v2, const std::map<std::string, std::uint32_t>& scores)
{
    std::size_t size = 4;
    for (const auto& entry : scores)
        size += 4 + entry.first.size() + 4;
    return with_version(v2, 1, size);
}

// The opponents' version 0: the scene-object word, a block of an older
// layout the reader skips (one entry of three named counts), then the
// faculties, each followed by the character record old saves kept (two
// words and an empty part list); no finishing orders, no scores.
inline std::string opponents_v0_block(const std::map<std::string, std::string>& faculties)
{
    std::string out = u32_bytes(0) + u32_bytes(0);
    out += u32_bytes(1) + str_bytes("x") + u32_bytes(1) + str_bytes("y") + u32_bytes(1) + str_bytes("z") +
           u32_bytes(7);
    out += u32_bytes(static_cast<std::uint32_t>(faculties.size()));
    for (const auto& [name, faculty] : faculties)
        out += str_bytes(name) + u32_bytes(0) + str_bytes(faculty) + u32_bytes(3) + u32_bytes(0) + u32_bytes(0);
    return out;
}

// The river task (today version 1): version 0 lacks the pollution's and the
// purification's flags at the end.
inline std::string river_v0_block(const std::string& v1) { return with_version(v1, 0, 2); }

// The storm-clouds task (today version 1): version 0 lacks the dialog flag
// and the completion delay at the end.
inline std::string clouds_v0_block(const std::string& v1) { return with_version(v1, 0, 1 + 4); }

// The spending task (today version 1): version 0 lacks the building list
// and the amount at the end; `buildings` is the list today's block holds.
inline std::string spending_v0_block(const std::string& v1, const std::vector<std::string>& buildings)
{
    return with_version(v1, 0, strings_size(buildings) + 4);
}

// The tutorial's block of any version 0 to 12, from the object: each
// version's fields in the order its reader takes them.  Versions before 3
// hold a second set of names (`dropped`), version 5 a byte nobody reads.
inline std::string tutorial_block(std::uint32_t version,
                                  const vanto::quobel_game::vor_lane::TutorialSceneObject& t,
                                  const std::set<std::string>& dropped = {"ratusha"})
{
    const std::uint32_t v = version;
    vanto::io::OMemoryStream os(false);
    os.write_u32(v);
    os.write_u32(0); // the scene-object word
    os << t.started << t.town_hall_visited << t.job_chosen << t.earn_money_shown << t.money_goal_reached << t.ate
       << t.first_night_done;
    if (v >= 1)
        os << t.eat_reminder_shown << t.morale_hint_shown;
    os.write_u32(static_cast<std::uint32_t>(t.undescribed_buildings.size()));
    for (const std::string& name : t.undescribed_buildings)
        os.write_string(name);
    if (v >= 2)
        os << t.spell_help_shown << t.spell_help_due << t.mana_hint_shown << t.mana_hint_due;
    os << t.first_shift_done << t.earn_money_balloon_done;
    if (v < 3)
        os.write_string_set(dropped);
    if (v >= 4)
        os.write_string(t.target_building);
    if (v == 5)
        os << true;
    if (v >= 7)
        os << t.task_button_hint_shown;
    if (v >= 8)
        os.write_string(t.target_text_key);
    if (v >= 9)
        t.duel_hints.write(os);
    if (v >= 10)
        os << t.course_hint_shown;
    if (v >= 11)
        os << t.low_morale_hint_shown;
    if (v >= 12)
        os << t.not_eat_hint_shown;
    return os.take();
}

} // namespace older_blocks

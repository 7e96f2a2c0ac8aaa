// The trophy room in the packed town level: its room, painting, dust and
// the task sets' trophies on their shelves, each highlighted under the
// cursor with its card, drawn and written as trophy_room.png; a trophy for
// every set of the chain stands in a place of its own; and every spoken
// line's voice lasts long enough to read the line.

#include "game/scene/Scene.h"
#include "game/scene/SceneResources.h"
#include "game/samples/PackedSampleScreens.h"
#include "game/interface/ShopSupport.h"
#include "game/building_screens/home/TrophyRoomScreenControl.h"
#include "game_framework/logic/BaseGame.h"
#include "game_framework/logic/BaseGameSession.h"
#include "game_framework/screens/GameResourceLoaders.h"

#include "LoadedTownLevel.h"
#include "framework/content/SampleContent.h"
#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/support/Snapshot.h"
#include "framework/util/StringUtil.h"
#include "quobel/Sound.h"
#include "quobel/animation/AnimationRender.h"
#include "quobel/gui/Events.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace vanto::quobel_game::vor_lane;

namespace {

// Three of the tests hand a made-up Trophies list to a TrophyRoomScreenControl built on the loaded
// level's animations, images and fonts. They then measure the shelf players' boxes or compare
// pixels of frames drawn in memory. The voice test makes the control just to fill its static
// tables of lines, then loads the sound that belongs to each line. Those tables outlive the
// control, so TearDown empties them and a later test does not find this one's texts.
struct TrophyRoomContent : game_content_test::LoadedTownLevel {
    void TearDown() override
    {
        LoadedTownLevel::TearDown();
        TrophyRoomScreenControl::clear_texts();
    }
};

Trophies::Trophy trophy(const std::string& name, int place, std::vector<std::u16string> tasks)
{
    Trophies::Trophy t;
    t.name = name;
    t.place = place;
    t.tasks = std::move(tasks);
    return t;
}

// The index assumes rows of exactly GetWidth() 32-bit pixels and checks no bounds, so x and y must
// lie inside the image. A pixel left as Clear() made it is read as 0 by the edge test.
std::uint32_t trophy_room_content_pixel(Kivo::MemoryImage& image, int x, int y)
{
    return image.GetBits()[y * image.GetWidth() + x];
}

// A line stands on screen only while its voice plays: a second for every
// 15 characters, and two seconds at the least, lets a player read it.
double seconds_to_read(const std::u16string& line)
{
    // The length counts UTF-16 units, spaces included: 45 of them need 3 seconds, while 10 would
    // need 0.67 and are raised to 2.
    return std::max(2.0, static_cast<double>(line.size()) / 15.0);
}

} // namespace

TEST_F(TrophyRoomContent, EveryVoiceLastsLongEnoughToReadItsLine)
{
    // The room reads both tables of lines when it is made.
    TrophyRoomScreenControl room(nullptr, "boy_set", Trophies{}, make_scene_animations(*scene),
                                 make_scene_image_loader(*scene), vanto::quobel_game::gui::make_font_loader(resources));
    const std::string voices = std::string("data_") + sample_content::kLanguage + "/voices/trophy_room/";
    std::vector<std::pair<std::string, std::u16string>> lines;
    // The table counts places and phrases from 0 and the sound folders from 1, so the first phrase
    // of place 0 is looked up as places/place_1/phrase_1.
    for (const auto& [place, phrases] : TrophyRoomScreenControl::place_phrases())
        for (std::size_t n = 0; n < phrases.size(); ++n)
            lines.emplace_back(voices + "places/place_" + std::to_string(place + 1) + "/phrase_" + std::to_string(n + 1),
                               phrases[n]);
    for (const auto& [set, text] : TrophyRoomScreenControl::task_set_texts())
        lines.emplace_back(voices + "tasks/" + set, text);
    // With empty tables the loop below would pass without checking a voice, so the number of lines
    // is tested first.
    ASSERT_GE(lines.size(), 15u) << "the places' phrases and the sets' lines";

    for (const auto& [voice, line] : lines) {
        SCOPED_TRACE(voice + ": " + Kivo::WStringToString(line));
        const int id = vanto::quobel::load_sound(voice);
        // A missing voice ends the test here, because the length and the release below need a
        // valid id. A voice that is too short is just recorded, and the loop goes on to the next
        // line.
        ASSERT_NE(id, vanto::quobel::invalid_sound_id) << "the line has no voice";
        EXPECT_GE(vanto::quobel::sound_length(id), seconds_to_read(line));
        vanto::quobel::release_sound(id);
    }
}

TEST_F(TrophyRoomContent, ThreeTrophiesStandOnTheShelvesAndTheHoveredOneShowsItsCard)
{
    Trophies list;
    // The places skip from 1 to 4 and set_3 has no tasks, yet the shelf must hold three entries:
    // neither a gap nor an empty task list drops a trophy.
    list.trophies = {trophy("set_1", 0, {u"Find a job", u"Have 150 gold", u"Eat something"}),
                     trophy("set_2", 1, {u"Help the beggar", u"Visit the college"}), trophy("set_3", 4, {})};
    // A blank picture is enough for the hero, since the test asks that the painting exists and not
    // what it shows.
    auto hero = std::make_shared<Kivo::MemoryImage>();
    hero->Create(60, 120);
    hero->Clear();
    TrophyRoomScreenControl room(hero, "boy_set", list, make_scene_animations(*scene),
                                 make_scene_image_loader(*scene), vanto::quobel_game::gui::make_font_loader(resources));
    ASSERT_EQ(room.shelf().size(), 3u);
    ASSERT_NE(room.painting(), nullptr) << "the painting with the hero";
    room.on_update(0.02f);

    // This frame is the baseline without a card, so it has to be drawn before the cursor reaches a
    // trophy. Drawn later, it would hold the card too and the last comparison would fail.
    Kivo::MemoryImage plain;
    plain.Create(1024, 768);
    plain.Clear();
    {
        Kivo::Graphics g(&plain);
        room.on_draw(g);
    }
    // Each trophy stands where its animation put it.
    for (const auto& entry : room.shelf()) {
        const vanto::math::FloatRect box = entry.player->out_box();
        EXPECT_GT(box.max.x - box.min.x, 0.0f) << entry.name;
    }

    vanto::quobel::Input input;
    const vanto::math::FloatRect box = room.shelf()[0].player->out_box();
    // The middle of the trophy's own box, cut to whole pixels (100 to 161 gives 130), keeps the
    // cursor on the trophy even when the content moves it.
    const vanto::math::Point2<int> at{static_cast<int>((box.min.x + box.max.x) / 2),
                                      static_cast<int>((box.min.y + box.max.y) / 2)};
    input.set_position(at);
    room.handle(vanto::quobel::PositionEvent(input, {0, 0}));
    EXPECT_EQ(room.hovered(), "set_1");
    // Thirty steps of 0.02 seconds give the card 0.6 seconds to reach its shown state, so the
    // frame below catches it at its resting corner.
    for (int i = 0; i < 30; ++i)
        room.on_update(0.02f);
    ASSERT_NE(room.trophy_tooltip(), nullptr);
    EXPECT_EQ(room.trophy_tooltip()->state(), TrophyRoomScreenControl::TooltipRenderable::shown);

    Kivo::MemoryImage frame;
    frame.Create(1024, 768);
    frame.Clear();
    {
        Kivo::Graphics g(&frame);
        room.on_draw(g);
    }
    EXPECT_FALSE(Kivo::testing::SaveSnapshot(frame, "trophy_room").empty());
    const vanto::math::Point2<int> corner = room.trophy_tooltip()->resting_corner();
    // Four pixels in from the corner the sample falls on the card itself. The same spot in the
    // baseline shows the bare room, so equal colours mean that no card was drawn there.
    EXPECT_NE(trophy_room_content_pixel(frame, corner.x + 4, corner.y + 4), trophy_room_content_pixel(plain, corner.x + 4, corner.y + 4))
        << "the card stands over the room";
}

TEST_F(TrophyRoomContent, EverySetOfTheChainHasATrophyInAPlaceOfItsOwn)
{
    Trophies list;
    // The eight trophies share place 0 and differ in name alone, so boxes that keep apart must
    // come from each set's own animation and not from the place field.
    for (int set = 1; set <= 8; ++set)
        list.trophies.push_back(trophy("set_" + std::to_string(set), 0, {}));
    auto hero = std::make_shared<Kivo::MemoryImage>();
    hero->Create(60, 120);
    hero->Clear();
    TrophyRoomScreenControl room(hero, "boy_set", list, make_scene_animations(*scene),
                                 make_scene_image_loader(*scene), vanto::quobel_game::gui::make_font_loader(resources));
    ASSERT_EQ(room.shelf().size(), list.trophies.size());
    room.on_update(0.02f);
    // Holds the boxes already visited, so each pair is compared once and a trophy is not compared
    // with itself: 28 pairs for eight trophies.
    std::vector<std::pair<std::string, vanto::math::FloatRect>> boxes;
    for (const auto& entry : room.shelf()) {
        ASSERT_NE(entry.player, nullptr) << entry.name << " has no trophy of its own";
        const vanto::math::FloatRect box = entry.player->out_box();
        EXPECT_GT(box.max.x - box.min.x, 0.0f) << entry.name;
        EXPECT_GE(box.min.x, 0.0f) << entry.name;
        EXPECT_LE(box.max.x, 1024.0f) << entry.name;
        EXPECT_LE(box.max.y, 768.0f) << entry.name;
        // Two boxes are apart when one ends at or before the other's start on either axis.
        // Touching is allowed: 100 to 160 beside 160 to 220 passes.
        for (const auto& [other, placed] : boxes)
            EXPECT_TRUE(box.max.x <= placed.min.x || placed.max.x <= box.min.x || box.max.y <= placed.min.y ||
                        placed.max.y <= box.min.y)
                << entry.name << " stands over " << other;
        boxes.emplace_back(entry.name, box);
    }
}

TEST_F(TrophyRoomContent, NoTrophyIsCutByTheEdgeOfItsPicture)
{
    // Each trophy drawn alone on a clear ground leaves the outermost rows and
    // columns of its picture clear: no shape runs past the picture and shows
    // a straight cut there.
    Trophies list;
    for (int set = 1; set <= 8; ++set)
        list.trophies.push_back(trophy("set_" + std::to_string(set), 0, {}));
    // No hero is needed, as the painting plays no part in this test.
    TrophyRoomScreenControl room(nullptr, "boy_set", list, make_scene_animations(*scene), make_scene_image_loader(*scene),
                                 vanto::quobel_game::gui::make_font_loader(resources));
    ASSERT_EQ(room.shelf().size(), list.trophies.size());
    for (const auto& entry : room.shelf()) {
        SCOPED_TRACE(entry.name);
        ASSERT_NE(entry.player, nullptr);
        // A fresh image for each trophy keeps the pixels of the one before out of the count.
        Kivo::MemoryImage frame;
        frame.Create(1024, 768);
        frame.Clear();
        {
            Kivo::Graphics g(&frame);
            // The player is drawn by itself and not through the room, whose background would fill
            // the frame. What is not 0 afterwards belongs to this trophy.
            entry.player->draw(g);
        }
        const vanto::math::FloatRect box = entry.player->out_box();
        const int left = static_cast<int>(std::lround(box.min.x)), top = static_cast<int>(std::lround(box.min.y));
        // The box's far side is exclusive, hence the 1 taken off: a box from 100 to 160 covers
        // columns 100 to 159.
        const int right = static_cast<int>(std::lround(box.max.x)) - 1;
        const int bottom = static_cast<int>(std::lround(box.max.y)) - 1;
        // The pixel helper checks no bounds, so the scan may start only once the box is known to
        // lie inside the 1024 x 768 frame.
        ASSERT_TRUE(left >= 0 && top >= 0 && right < 1024 && bottom < 768 && left < right && top < bottom);
        int drawn = 0, on_edge = 0;
        vanto::math::Point2<int> first_on_edge{-1, -1};
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x) {
                if (trophy_room_content_pixel(frame, x, y) == 0)
                    continue;
                ++drawn;
                if (x != left && x != right && y != top && y != bottom)
                    continue;
                // The scan runs row by row from the top, so the point kept is the topmost one. It
                // is told relative to the picture: with the corner at (100, 50), a pixel at (130,
                // 50) is reported as (30, 0).
                if (on_edge++ == 0)
                    first_on_edge = {x - left, y - top};
            }
        // A trophy that drew nothing would pass the edge check below, so an empty frame has to
        // fail here.
        EXPECT_GT(drawn, 0) << "nothing drawn";
        EXPECT_EQ(on_edge, 0) << "the trophy reaches its picture's edge, first at (" << first_on_edge.x << ", "
                              << first_on_edge.y << ")";
    }
}

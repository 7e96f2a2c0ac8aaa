// The sample town as its level lays it out: the hero standing at a
// building's door is drawn over the icon the building puts on that way
// point (the icon lies one level deeper than its building, the hero at his
// way point's level), so he never vanishes under it; and the bands of the
// level's dialogs, which take the clicks on them, leave the buttons of a
// building's screen free, leave the hero's ring at his home's door in sight
// and lie clear of the casting screen's sheet, the note on a course begun
// lets the click on the course's plate through, the tutorial's notes over a
// building's screen point at no door of the hidden map, and
// the first duel's hints leave the opponent and the duel's controls free;
// and the race window has a place for the head of the hero and of every
// rival, inside the window; the casting screen's buttons stand on its
// sheet, the windows the HUD opens and the building screens under it leave
// its bars and lines in sight;
// and every building's tab icon carries an emblem of its own; and every
// person on the map waits hidden for the task that gives him his wish.

#include "LayoutCheck.h"
#include "game/samples/PackedSampleScreens.h"

#include "framework/imagelib/ImageLib.h"
#include "quobel/PropertyManagers.h"

#include "vanto/properties/Properties.h"
#include "vanto/properties/Property.h"
#include "vanto/properties/PropertyManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

struct TownMapContent : sample_fixture::PackedSampleScreens {};

int level_of(const vanto::properties::Properties& node)
{
    const vanto::properties::Property* level = node.find("deep_level");
    return level ? std::stoi(level->value()) : 0;
}

struct ScreenBox {
    int x = 0, y = 0, w = 0, h = 0;
};

// A node's "position" and "dimensions"; none when it lacks either.
bool box_of(const vanto::properties::Properties& node, ScreenBox& box)
{
    const vanto::properties::Property* at = node.find("position");
    const vanto::properties::Property* size = node.find("dimensions");
    return at && size && std::sscanf(at->value().c_str(), "%d; %d", &box.x, &box.y) == 2 &&
           std::sscanf(size->value().c_str(), "%d; %d", &box.w, &box.h) == 2;
}

bool overlap(const ScreenBox& a, const ScreenBox& b)
{
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// The bands (the "color" spots with a place and a size) of the level's
// dialogs below the folder, but for those below any of the left-out ones,
// with their paths.
std::vector<std::pair<std::string, ScreenBox>> dialog_bands(const vanto::properties::PropertyManager& town,
                                                            const std::string& folder,
                                                            std::initializer_list<const char*> left_out = {})
{
    std::vector<std::pair<std::string, ScreenBox>> bands;
    for (const auto& [path, node] : town.nodes()) {
        const auto leaf = path.rfind('/');
        if (path.rfind(folder, 0) != 0 || path.compare(leaf, std::string::npos, "/color") != 0)
            continue;
        const std::string& name = path;
        if (std::any_of(left_out.begin(), left_out.end(),
                        [&](const char* out) { return name.rfind(folder + out, 0) == 0; }))
            continue;
        ScreenBox band;
        if (box_of(*node, band))
            bands.emplace_back(path, band);
    }
    return bands;
}

// The HUD's parts with a place and a size: its bars, the money, the hero
// corner and the task line; a part that lacks them fails the test.
std::vector<std::pair<std::string, ScreenBox>> hud_parts(const vanto::properties::PropertyManager& common)
{
    std::vector<std::pair<std::string, ScreenBox>> parts;
    for (const char* name : {"time_units", "magic_units", "morale", "money", "hero_corner", "current_task"}) {
        const vanto::properties::Properties* node = common.find(std::string("root/gui/interface/") + name);
        ScreenBox box;
        if (node && box_of(*node, box))
            parts.emplace_back(name, box);
        else
            ADD_FAILURE() << "the HUD's " << name << " has no place or size";
    }
    return parts;
}

} // namespace

TEST_F(TownMapContent, TheDialogsBandsLeaveTheBuildingScreensButtonsFree)
{
    managers.add("town_level", "xml/levels/main.xml");
    const vanto::properties::PropertyManager* town = managers.find("town_level");
    const vanto::properties::PropertyManager* common = managers.find(vanto::quobel::common_property_manager_id);
    ASSERT_NE(town, nullptr);
    ASSERT_NE(common, nullptr);
    // The building screen fills the window from (0, 0): its buttons' places
    // are the window's.  Go to sleep shows only once the day's time is
    // spent, when the tutorial shows no dialog over a screen.
    std::vector<std::pair<std::string, ScreenBox>> buttons;
    for (const char* name : {"exit", "back", "do_work", "work", "shop"}) {
        const vanto::properties::Properties* node = common->find(std::string("root/gui/game_screens/main/") + name);
        ScreenBox box;
        ASSERT_TRUE(node && box_of(*node, box)) << name;
        buttons.emplace_back(name, box);
    }
    // The fountain's story is told on the map alone.
    const auto bands = dialog_bands(*town, "root/scenes/main/dialogs/", {"fountain/"});
    for (const auto& [path, band] : bands)
        for (const auto& [name, box] : buttons)
            EXPECT_FALSE(overlap(band, box)) << path << " (" << band.x << ", " << band.y << ", " << band.w << " x "
                                             << band.h << ") lies over the screen's " << name << " button";
    EXPECT_FALSE(bands.empty()) << "no dialog band of the level was read";
}

TEST_F(TownMapContent, TheFirstDuelsHintToPickASpellLeavesTheOpenSpellsBookFree)
{
    managers.add("town_level", "xml/levels/main.xml");
    const vanto::properties::PropertyManager* town = managers.find("town_level");
    ASSERT_NE(town, nullptr);
    // The duel opens its book, a picture of 380 x 560, in the middle of
    // the window; the hint shows while it is open.
    const ScreenBox book{(1024 - 380) / 2, (768 - 560) / 2, 380, 560};
    for (const char* spot : {"color", "text"}) {
        const vanto::properties::Properties* node =
            town->find(std::string("root/scenes/main/dialogs/tutorial/duel/select_spell/page_1/") + spot);
        ScreenBox box;
        ASSERT_TRUE(node && box_of(*node, box)) << spot;
        EXPECT_FALSE(overlap(box, book)) << spot << " (" << box.x << ", " << box.y << ", " << box.w << " x " << box.h
                                         << ") hides the book's spells";
        EXPECT_LE(box.x + box.w, 1024) << spot;
    }
}

TEST_F(TownMapContent, TheFirstDuelsHintsLeaveTheOpponentHisNextSpellAndTheDuelsControlsFree)
{
    managers.add("town_level", "xml/levels/main.xml");
    const vanto::properties::PropertyManager* town = managers.find("town_level");
    const vanto::properties::PropertyManager* common = managers.find(vanto::quobel::common_property_manager_id);
    ASSERT_NE(town, nullptr);
    ASSERT_NE(common, nullptr);
    const std::string duel = "root/gui/game_screens/duel_2";
    const vanto::properties::Properties* screen = common->find(duel);
    ASSERT_NE(screen, nullptr);
    // The duel's animation stands the opponent's picture of 180 x 210 with
    // its middle at (512, 235); his next spell's picture is 128 pixels
    // square at its place; the shields of the three guarded elements stack
    // down both edges, 65 pixels wide, from their first place.
    std::vector<std::pair<std::string, ScreenBox>> keep_free = {{"the opponent", {422, 130, 180, 210}}};
    int x = 0, y = 0;
    ASSERT_EQ(std::sscanf(screen->find("opponent_spell_icon_pos")->value().c_str(), "%d; %d", &x, &y), 2);
    keep_free.push_back({"his next spell", {x, y, 128, 128}});
    const vanto::properties::Properties* shields = common->find(duel + "/current_shields");
    ASSERT_TRUE(shields && shields->find("first_pos"));
    ASSERT_TRUE(shields->find("y_offset"));
    ASSERT_EQ(std::sscanf(shields->find("first_pos")->value().c_str(), "%d; %d", &x, &y), 2);
    const int stack = 3 * std::stoi(shields->find("y_offset")->value());
    keep_free.push_back({"the hero's shields", {0, y, 65, stack}});
    keep_free.push_back({"the opponent's shields", {1024 - 65, y, 65, stack}});
    for (const char* control : {"draw_spell", "menu", "spells_book", "skip"}) {
        ScreenBox box;
        const vanto::properties::Properties* node = common->find(duel + "/" + control);
        ASSERT_TRUE(node && box_of(*node, box)) << control;
        keep_free.push_back({control, box});
    }
    // The bars' frames are 220 x 24.
    for (const char* bar : {"opponent_morale", "opponent_mana"}) {
        const vanto::properties::Properties* frame = common->find(duel + "/" + bar + "/frame");
        ASSERT_TRUE(frame && frame->find("position")) << bar;
        ASSERT_EQ(std::sscanf(frame->find("position")->value().c_str(), "%d; %d", &x, &y), 2) << bar;
        keep_free.push_back({bar, {x, y, 220, 24}});
    }
    const auto bands = dialog_bands(*town, "root/scenes/main/dialogs/tutorial/duel/");
    for (const auto& [path, band] : bands)
        for (const auto& [name, box] : keep_free)
            EXPECT_FALSE(overlap(band, box)) << path << " (" << band.x << ", " << band.y << ", " << band.w << " x "
                                             << band.h << ") hides " << name;
    EXPECT_EQ(bands.size(), 6u) << "the first duel has six hints";
}

TEST_F(TownMapContent, TheNoteOnACourseBegunLetsTheClickOnTheCoursesPlateThrough)
{
    managers.add("town_level", "xml/levels/main.xml");
    const vanto::properties::PropertyManager* town = managers.find("town_level");
    ASSERT_NE(town, nullptr);
    // Its balloon points at the middle of the course's plate, where the
    // player clicks for the next lesson: the dialog must take no click
    // there, neither as a whole nor by its spots (the click skips the note
    // all the same).
    const vanto::properties::Properties* note = town->find("root/scenes/main/dialogs/tutorial/skill_course_enrolled");
    ASSERT_NE(note, nullptr);
    const auto is_true = [&](const char* key) {
        const vanto::properties::Property* value = note->find(key);
        return value != nullptr && value->value() == "true";
    };
    EXPECT_TRUE(is_true("input_transparancy")) << "the dialog takes every click";
    EXPECT_FALSE(is_true("non_transparent_spots")) << "the balloon over the plate takes its click";
    const vanto::properties::Properties* page = town->find("root/scenes/main/dialogs/tutorial/skill_course_enrolled/page_1");
    const vanto::properties::Property* mode = page ? page->find("input_transparancy") : nullptr;
    EXPECT_TRUE(mode == nullptr || mode->value() != "non_transparent") << "the page takes every click";
}

// The tutorial's notes that a building's screen can bring up (its job list
// opened, a shift asked for, work refused for low morale or hunger) stand
// over that screen, which hides the town: a balloon aimed at a door of the
// map would point into the screen and cover what it shows.  The note on a
// course begun is the one the tutorial aims itself, at the course's plate.
TEST_F(TownMapContent, TheTutorialsNotesOverABuildingsScreenPointAtNoDoor)
{
    managers.add("town_level", "xml/levels/main.xml");
    const vanto::properties::PropertyManager* town = managers.find("town_level");
    ASSERT_NE(town, nullptr);
    for (const char* note : {"select_job", "do_work", "cant_work_low_morale", "not_eat_alarm"}) {
        const std::string path = std::string("root/scenes/main/dialogs/tutorial/") + note;
        const vanto::properties::Properties* dialog = town->find(path);
        ASSERT_NE(dialog, nullptr) << path;
        const vanto::properties::Property* count = dialog->find("pages_count");
        ASSERT_NE(count, nullptr) << path;
        for (int page = 1; page <= std::stoi(count->value()); ++page) {
            const std::string page_path = path + "/page_" + std::to_string(page);
            const vanto::properties::Properties* node = town->find(page_path);
            ASSERT_NE(node, nullptr) << page_path;
            const vanto::properties::Property* spots = node->find("spots");
            EXPECT_TRUE(spots == nullptr || spots->value().find("baloon") == std::string::npos)
                << page_path << " has a balloon: " << spots->value();
        }
    }
}

TEST_F(TownMapContent, TheCastingScreensSheetLeavesTheTownsDialogBandsWhole)
{
    // The casting screen opens over the map with its dialogs: its back
    // dims the whole window and holds the sheet, which must not cover a
    // part of a dialog's band that is up meanwhile (the town spell's hint
    // is, when the player follows it).
    managers.add("town_level", "xml/levels/main.xml");
    const vanto::properties::PropertyManager* town = managers.find("town_level");
    ASSERT_NE(town, nullptr);
    const std::unique_ptr<Kivo::ImageLib::Image> back(
        Kivo::ImageLib::GetImage("data/game/levels/main/gui/windows/use_global_spell_back", false));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->GetWidth(), 1024);
    ASSERT_EQ(back->GetHeight(), 768);
    // The dimming lets the map through; the sheet and its frame do not.
    const auto sheet = [&](int x, int y) { return (back->GetBits()[y * 1024 + x] >> 24) > 200; };
    // The duel's hints show over the duel, where no casting screen opens.
    const auto bands = dialog_bands(*town, "root/scenes/main/dialogs/", {"tutorial/duel/"});
    for (const auto& [path, band] : bands) {
        int covered = 0;
        for (int y = std::max(band.y, 0); y < std::min(band.y + band.h, 768); ++y)
            for (int x = std::max(band.x, 0); x < std::min(band.x + band.w, 1024); ++x)
                covered += sheet(x, y) ? 1 : 0;
        EXPECT_EQ(covered, 0) << path << " (" << band.x << ", " << band.y << ", " << band.w << " x " << band.h
                              << "): pixels under the casting screen's sheet";
    }
    EXPECT_FALSE(bands.empty()) << "no dialog band of the level was read";
}

TEST_F(TownMapContent, TheCastingScreensButtonsStandOnItsSheet)
{
    const vanto::properties::PropertyManager* common = managers.find(vanto::quobel::common_property_manager_id);
    ASSERT_NE(common, nullptr);
    const std::unique_ptr<Kivo::ImageLib::Image> back(
        Kivo::ImageLib::GetImage("data/game/levels/main/gui/windows/use_global_spell_back", false));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->GetWidth(), 1024);
    ASSERT_EQ(back->GetHeight(), 768);
    // The screen fills the window from (0, 0) and draws its back there.
    ScreenBox screen;
    ASSERT_TRUE(common->find("root/gui/game_screens/use_spell") &&
                box_of(*common->find("root/gui/game_screens/use_spell"), screen));
    ASSERT_EQ(screen.x, 0);
    ASSERT_EQ(screen.y, 0);
    const auto sheet = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < 1024 && y < 768 && (back->GetBits()[y * 1024 + x] >> 24) > 200;
    };
    // The spells book, a picture of 380 x 560, opens in the middle of the
    // window and leaves both buttons in sight.
    const ScreenBox book{(1024 - 380) / 2, (768 - 560) / 2, 380, 560};
    for (const char* name : {"open_book", "exit"}) {
        const vanto::properties::Properties* node = common->find(std::string("root/gui/game_screens/use_spell/") + name);
        ScreenBox box;
        ASSERT_TRUE(node && box_of(*node, box)) << name;
        EXPECT_FALSE(overlap(box, book)) << name << " lies under the open spells book";
        for (const auto& [x, y] : {std::pair{box.x, box.y}, std::pair{box.x + box.w - 1, box.y},
                                   std::pair{box.x, box.y + box.h - 1}, std::pair{box.x + box.w - 1, box.y + box.h - 1}})
            EXPECT_TRUE(sheet(x, y)) << name << "'s corner (" << x << ", " << y << ") lies off the sheet, on the map";
    }
}

TEST_F(TownMapContent, TheWindowsTheHudOpensLeaveItsBarsMoneyAndLinesInSight)
{
    // The HUD draws under the screens it opens: the hero's sheet, the task
    // list, the race and the newspaper must leave its bars (they show what
    // a choice costs), the money, the hero corner and the task line free.
    const vanto::properties::PropertyManager* common = managers.find(vanto::quobel::common_property_manager_id);
    ASSERT_NE(common, nullptr);
    const auto hud = hud_parts(*common);
    for (const char* name : {"stats", "tasks", "task_progress", "news_paper/news_screen"}) {
        const vanto::properties::Properties* node = common->find(std::string("root/gui/game_screens/") + name);
        ScreenBox window;
        ASSERT_TRUE(node && box_of(*node, window)) << name;
        EXPECT_TRUE(window.x >= 0 && window.y >= 0 && window.x + window.w <= 1024 && window.y + window.h <= 768)
            << name << " leaves the screen";
        for (const auto& [part, box] : hud)
            EXPECT_FALSE(overlap(window, box)) << name << " (" << window.x << ", " << window.y << ", " << window.w
                                               << " x " << window.h << ") covers the HUD's " << part;
    }
}

TEST_F(TownMapContent, TheHudLiesClearOfEveryBuildingsScreen)
{
    // A building's screen lies under the HUD, whose bars show what its
    // buttons would cost: the frame every building's screen draws, and
    // all within it, must leave the HUD's parts free.
    const vanto::properties::PropertyManager* common = managers.find(vanto::quobel::common_property_manager_id);
    ASSERT_NE(common, nullptr);
    const std::unique_ptr<Kivo::ImageLib::Image> frame(
        Kivo::ImageLib::GetImage("data/game/levels/main/gui/windows/main_window", false));
    ASSERT_NE(frame, nullptr);
    const layout_check::Rect opaque = layout_check::opaque_box(*frame);
    ASSERT_GT(opaque.width, 0) << "the frame is empty";
    const ScreenBox screen{opaque.x, opaque.y, opaque.width, opaque.height};
    for (const auto& [name, box] : hud_parts(*common)) {
        EXPECT_FALSE(overlap(box, screen)) << "the HUD's " << name << " (" << box.x << ", " << box.y << ", " << box.w
                                           << " x " << box.h << ") lies over the building screens' frame ("
                                           << screen.x << ", " << screen.y << ", " << screen.w << " x " << screen.h
                                           << ")";
    }
}

TEST_F(TownMapContent, TheDialogsBandsLeaveTheHerosRingAtHisHomesDoorInSight)
{
    // A new game stands the hero at his home's door, where the first
    // dialogs come up: his ring, centred on that way point, grows by a
    // fifth as it pulses.
    managers.add("town_level", "xml/levels/main.xml");
    const vanto::properties::PropertyManager* town = managers.find("town_level");
    ASSERT_NE(town, nullptr);
    const vanto::properties::Properties* params = town->find("root/scenes/main/params");
    ASSERT_TRUE(params && params->find("hero_point"));
    const vanto::properties::Properties* door =
        town->find("root/scenes/main/subject_points/" + params->find("hero_point")->value());
    ScreenBox point;
    ASSERT_TRUE(door && box_of(*door, point));
    const std::unique_ptr<Kivo::ImageLib::Image> ring(
        Kivo::ImageLib::GetImage("data/game/levels/main/subjects/hero/transport_icon", false));
    ASSERT_NE(ring, nullptr);
    const int w = ring->GetWidth() * 6 / 5, h = ring->GetHeight() * 6 / 5;
    const ScreenBox pulsed{point.x + point.w / 2 - w / 2, point.y + point.h / 2 - h / 2, w, h};
    const auto bands = dialog_bands(*town, "root/scenes/main/dialogs/", {"tutorial/duel/"});
    for (const auto& [path, band] : bands)
        EXPECT_FALSE(overlap(band, pulsed)) << path << " (" << band.x << ", " << band.y << ", " << band.w << " x "
                                            << band.h << ") hides the hero's ring (" << pulsed.x << ", " << pulsed.y
                                            << ", " << pulsed.w << " x " << pulsed.h << ")";
    EXPECT_FALSE(bands.empty()) << "no dialog band of the level was read";
}

// The tutorial's bands, those of the hints that send the hero to the
// ministry for a town spell and the fountain's, stand on the map while the
// player looks for the buildings they and the task line send him to: none
// hides a building's door, where its sign and the hero's ring stand, nor
// the beggar by the south road, whom the second day's set sends him to, nor
// the hero's name.
TEST_F(TownMapContent, TheTutorialsBandsLeaveEveryDoorAndTheBeggarInSight)
{
    managers.add("town_level", "xml/levels/main.xml");
    const vanto::properties::PropertyManager* town = managers.find("town_level");
    ASSERT_NE(town, nullptr);
    const std::unique_ptr<Kivo::ImageLib::Image> ring(
        Kivo::ImageLib::GetImage("data/game/levels/main/subjects/hero/transport_icon", false));
    ASSERT_NE(ring, nullptr);
    const int w = ring->GetWidth(), h = ring->GetHeight();
    auto bands = dialog_bands(*town, "root/scenes/main/dialogs/tutorial/", {"duel/"});
    ASSERT_FALSE(bands.empty()) << "no band of the tutorial was read";
    for (const char* hint :
         {"heal_river", "remove_storm_clouds", "global_spell_task_help", "new_global_spell_dialog", "fountain"}) {
        const auto more = dialog_bands(*town, std::string("root/scenes/main/dialogs/") + hint + "/");
        EXPECT_EQ(more.size(), 1u) << hint;
        bands.insert(bands.end(), more.begin(), more.end());
    }
    std::vector<std::pair<std::string, ScreenBox>> keep_free;
    const std::string objects = "root/scenes/main/objects/";
    for (const auto& [path, node] : town->nodes()) {
        if (path.rfind(objects, 0) != 0 || path.find('/', objects.size()) != std::string::npos)
            continue;
        const vanto::properties::Property* point = node->find("subject_point");
        if (node->find("screen_name") == nullptr || point == nullptr)
            continue;
        const vanto::properties::Properties* door = town->find("root/scenes/main/subject_points/" + point->value());
        ScreenBox at;
        ASSERT_TRUE(door && box_of(*door, at)) << path;
        keep_free.push_back({"the door of " + path, {at.x + at.w / 2 - w / 2, at.y + at.h / 2 - h / 2, w, h}});
    }
    EXPECT_GE(keep_free.size(), 15u) << "the level's buildings were not all read";
    const std::unique_ptr<Kivo::ImageLib::Image> beggar(
        Kivo::ImageLib::GetImage("data/game/levels/main/beggar", false));
    ASSERT_NE(beggar, nullptr);
    const vanto::properties::Properties* node = town->find(objects + "beggar");
    int x = 0, y = 0;
    ASSERT_TRUE(node && node->find("position") &&
                std::sscanf(node->find("position")->value().c_str(), "%d; %d", &x, &y) == 2);
    keep_free.push_back({"the beggar", {x, y, beggar->GetWidth(), beggar->GetHeight()}});
    // The hero's name above his corner, as long as a name may be (twelve
    // letters a dozen pixels wide).
    const vanto::properties::PropertyManager* common = managers.find(vanto::quobel::common_property_manager_id);
    ASSERT_NE(common, nullptr);
    const vanto::properties::Properties* name = common->find("root/gui/interface/menu_and_buttons/hero_name/text");
    ASSERT_TRUE(name && name->find("position") &&
                std::sscanf(name->find("position")->value().c_str(), "%d; %d", &x, &y) == 2);
    keep_free.push_back({"the hero's name", {x, y, 12 * 12, 20}});
    for (const auto& [band_path, band] : bands)
        for (const auto& [name, box] : keep_free)
            EXPECT_FALSE(overlap(band, box)) << band_path << " (" << band.x << ", " << band.y << ", " << band.w
                                             << " x " << band.h << ") hides " << name << " (" << box.x << ", "
                                             << box.y << ", " << box.w << " x " << box.h << ")";
}

TEST_F(TownMapContent, EveryDoorsWayPointLiesOverTheIconOfItsBuildings)
{
    managers.add("town_level", "xml/levels/main.xml");
    const vanto::properties::PropertyManager* town = managers.find("town_level");
    ASSERT_NE(town, nullptr);
    const std::string objects = "root/scenes/main/objects/";
    const std::string points = "root/scenes/main/subject_points/";
    int doors = 0;
    for (const auto& [path, node] : town->nodes()) {
        if (path.rfind(objects, 0) != 0 || path.find('/', objects.size()) != std::string::npos)
            continue;
        const vanto::properties::Property* screen = node->find("screen_name");
        const vanto::properties::Property* point = node->find("subject_point");
        if (screen == nullptr || point == nullptr)
            continue;
        const vanto::properties::Properties* door = town->find(points + point->value());
        ASSERT_NE(door, nullptr) << path << ": its way point " << point->value() << " is missing";
        ++doors;
        EXPECT_GT(level_of(*door), level_of(*node) + 1)
            << path << " at level " << level_of(*node) << " puts its icon over the hero standing at "
            << point->value() << " (level " << level_of(*door) << ")";
    }
    EXPECT_GT(doors, 0) << "no building of the level was read";
}

TEST_F(TownMapContent, EveryBuildingsTabIconCarriesAnEmblemOfItsOwn)
{
    // A building screen's tab and the task list show the building's icon:
    // its pale emblem on a disc of the building's colour must tell the
    // building, not the colour alone.
    managers.add("town_level", "xml/levels/main.xml");
    const vanto::properties::PropertyManager* town = managers.find("town_level");
    ASSERT_NE(town, nullptr);
    const std::string objects = "root/scenes/main/objects/";
    std::vector<std::pair<std::string, std::vector<bool>>> emblems;
    for (const auto& [path, node] : town->nodes()) {
        if (path.rfind(objects, 0) != 0 || path.find('/', objects.size()) != std::string::npos)
            continue;
        const vanto::properties::Property* group = node->find("screen_group");
        if (node->find("screen_name") == nullptr || group == nullptr)
            continue;
        const std::string name = group->value();
        const std::unique_ptr<Kivo::ImageLib::Image> icon(
            Kivo::ImageLib::GetImage(("data/game/levels/main/gui/icons/job/" + name + "_normal").c_str(), false));
        ASSERT_NE(icon, nullptr) << name << " has no tab icon";
        ASSERT_EQ(icon->GetWidth(), 40) << name;
        ASSERT_EQ(icon->GetHeight(), 40) << name;
        // The emblem: the opaque pixels far from the disc's colour, the
        // commonest opaque one.
        const std::uint32_t* bits = icon->GetBits();
        std::map<std::uint32_t, int> colours;
        for (int i = 0; i < 40 * 40; ++i)
            if ((bits[i] >> 24) > 200)
                ++colours[bits[i] & 0xFFFFFF];
        ASSERT_FALSE(colours.empty()) << name << "'s icon is empty";
        const std::uint32_t disc = std::max_element(colours.begin(), colours.end(), [](const auto& a, const auto& b) {
                                       return a.second < b.second;
                                   })->first;
        const auto channel = [](std::uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); };
        std::vector<bool> mask(40 * 40);
        for (int i = 0; i < 40 * 40; ++i) {
            int distance = 0;
            for (const int shift : {0, 8, 16})
                distance += std::abs(channel(bits[i], shift) - channel(disc, shift));
            mask[i] = (bits[i] >> 24) > 200 && distance > 120;
        }
        EXPECT_GT(std::count(mask.begin(), mask.end(), true), 60) << name << "'s icon shows no emblem";
        emblems.emplace_back(name, std::move(mask));
    }
    EXPECT_GE(emblems.size(), 10u) << "too few buildings of the level were read";
    for (std::size_t a = 0; a < emblems.size(); ++a)
        for (std::size_t b = a + 1; b < emblems.size(); ++b) {
            int differ = 0;
            for (int i = 0; i < 40 * 40; ++i)
                differ += emblems[a].second[i] != emblems[b].second[i] ? 1 : 0;
            EXPECT_GT(differ, 40) << emblems[a].first << " and " << emblems[b].first << " show one emblem";
        }
}

TEST_F(TownMapContent, TheRaceWindowPlacesEveryHeadInsideIt)
{
    managers.add("town_level", "xml/levels/main.xml");
    const vanto::properties::PropertyManager* town = managers.find("town_level");
    const vanto::properties::PropertyManager* common = managers.find(vanto::quobel::common_property_manager_id);
    ASSERT_NE(town, nullptr);
    ASSERT_NE(common, nullptr);
    const vanto::properties::Properties* rivals = town->find("root/scenes/main/opponents");
    ASSERT_TRUE(rivals && rivals->find("opponents"));
    const std::string names = rivals->find("opponents")->value();
    const int places = 2 + static_cast<int>(std::count(names.begin(), names.end(), ';'));
    const vanto::properties::Properties* window =
        common->find("root/gui/interface/menu_and_buttons/task_progress_mini_window");
    ScreenBox box;
    ASSERT_TRUE(window && box_of(*window, box));
    // A head is drawn with the middle of its top edge at its place: the
    // sample's heads are at most 44 wide and 40 high.
    for (int place = 1; place <= places; ++place) {
        const std::string key = std::to_string(place) + "_place";
        const vanto::properties::Property* at = window->find(key);
        ASSERT_NE(at, nullptr) << key << ": that head is drawn at the window's corner";
        int x = 0, y = 0;
        ASSERT_EQ(std::sscanf(at->value().c_str(), "%d; %d", &x, &y), 2) << key;
        EXPECT_TRUE(x - 22 >= 0 && x + 22 <= box.w && y >= 0 && y + 40 <= box.h)
            << key << " (" << x << ", " << y << ") puts its head outside the " << box.w << " x " << box.h
            << " window";
    }
}

TEST_F(TownMapContent, EveryMapCharacterWaitsHiddenForTheTaskThatBringsHimOut)
{
    // Shown without a wish he would walk the hero to him for nothing.
    managers.add("town_level", "xml/levels/main.xml");
    const vanto::properties::PropertyManager* town = managers.find("town_level");
    ASSERT_NE(town, nullptr);
    const std::string objects = "root/scenes/main/objects/";
    int characters = 0;
    for (const auto& [path, node] : town->nodes()) {
        const vanto::properties::Property* type = node->find("object_type");
        if (path.rfind(objects, 0) != 0 || type == nullptr || type->value() != "map_character")
            continue;
        const std::string name = path.substr(objects.size());
        ++characters;
        const vanto::properties::Property* visible = node->find("visible");
        EXPECT_TRUE(visible && visible->value() == "false") << name << " stands on the map from the start";
        const bool asked = std::any_of(town->nodes().begin(), town->nodes().end(), [&](const auto& entry) {
            const vanto::properties::Property* character = entry.second->find("character_name");
            return character != nullptr && character->value() == name;
        });
        EXPECT_TRUE(asked) << "no task brings " << name << " out";
    }
    EXPECT_GT(characters, 0) << "no person of the level was read";
}

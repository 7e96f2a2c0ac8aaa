// The spells book: its entries from the catalogue placed down the scrolled
// content, the "_deny" look of unfinished spells, the hover tooltip, the
// clicks that select a spell or close the book, and where design mode may
// save a mask.

#include "game/duel_screens/SpellsBook.h"
#include "game/duel_screens/DuelControlsFixture.h"
#include "game_framework/gui/ButtonWithSpots.h"

#include "framework/display/Image.h"
#include "framework/display/MemoryImage.h"
#include "game/base/Options.h"
#include "platform/files/FileSystem.h"
#include "quobel/ConfigStore.h"
#include "quobel/gui/Tooltip.h"
#include "vanto/properties/PropertyTestSupport.h"
#include "game/design/DesignSubjectWaysControl.h"
#include "game/ways/SubjectWays.h"
#include "vanto/properties/Properties.h"
#include "vanto/properties/Property.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <memory>
#include <string>
#include <vector>

using namespace duel_controls_test;

namespace {

const std::string book_path = "root/gui/spells_book";

struct SpellsBook : DuelControlsFixture {
    std::shared_ptr<FakeSpellsCatalogue> catalogue = std::make_shared<FakeSpellsCatalogue>();

    void SetUp() override
    {
        DuelControlsFixture::SetUp();
        scene->images["gui/windows/spells_book/spells_book_back"] = spot_test::solid(400, 600);
        scene->images["gui/book/entry"] = spot_test::solid(60, 40);
        set_layout(book_path + "/button/back", "normal_image", "gui/book/entry");
        set_layout(book_path + "/button_deny/back", "normal_image", "gui/book/entry");
        set_layout(book_path + "/panel", "dimensions", "300; 500");
        set_layout(book_path + "/panel", "first_position", "20; 10");
        set_layout(book_path + "/panel", "y_offset", "5");
        for (int i = 0; i < 10; ++i)
            catalogue->listed.push_back("spell_" + std::to_string(i));
    }
    void TearDown() override
    {
        catalogue.reset();
        DuelControlsFixture::TearDown();
    }

    // The book lists only "wind", whose two way points, linked to each
    // other, draw a steep line; the points' node.
    std::string wind_points()
    {
        catalogue->listed = {"wind"};
        const std::string points = "root/scenes/main/spells/duel/wind/points";
        auto* level = managers.find("main");
        property_test::add(level->create_node(points), "count", "2");
        const char* nodes[][3] = {{"point_1", "30; 40", "point_2"}, {"point_2", "10; 90", "point_1"}};
        for (const auto& n : nodes) {
            auto* node = level->create_node(points + "/" + n[0]);
            property_test::add(node, "position", n[1]);
            property_test::add(node, "linked_points", n[2]);
        }
        return points;
    }
    std::unique_ptr<SpellsBookControl> make(bool learned_only = true, bool with_brush = true)
    {
        return std::make_unique<SpellsBookControl>(with_brush ? make_spell_brush() : nullptr, "duel", book_path,
                                                   vanto::quobel::common_property_manager_id, *scene, learned_only,
                                                   catalogue);
    }
};

} // namespace

TEST_F(SpellsBook, EntriesGoDownTheContentByTheirHeightAndTheOffset)
{
    scene->images["spells/duel/spell_3_mask"] = spot_test::solid(72, 72);
    scene->images["spells/duel/spell_4"] = spot_test::solid(30, 30);
    const auto book = make();
    EXPECT_EQ(catalogue->asked_group, "duel");
    EXPECT_EQ(book->dimensions(), (vanto::math::Dimensions2<int>{400, 600}));
    ASSERT_EQ(book->entries.size(), 10u);
    int y = 10;
    for (const auto& entry : book->entries) {
        EXPECT_EQ(entry.button->position(), (vanto::math::Point2<int>{20, y})) << entry.spell_id;
        EXPECT_EQ(entry.button->dimensions(), (vanto::math::Dimensions2<int>{60, 40})) << entry.spell_id;
        EXPECT_EQ(entry.button->parent(), &book->content());
        y += 45;
    }
    EXPECT_EQ(book->content().dimensions(), (vanto::math::Dimensions2<int>{80, 455}));
    EXPECT_EQ(book->scroll_bar().callback(), book.get());
    EXPECT_EQ(book->content_dimensions().height, 455);

    // The picture falls back to the mask; entries without either stay listed.
    EXPECT_EQ(book->entries[3].mask, scene->images["spells/duel/spell_3_mask"]);
    EXPECT_EQ(book->entries[3].picture, book->entries[3].mask);
    EXPECT_EQ(book->entries[4].picture, scene->images["spells/duel/spell_4"]);
    EXPECT_EQ(book->entries[5].mask, nullptr);
    const auto candidates = book->candidates();
    ASSERT_EQ(candidates.size(), 10u);
    EXPECT_EQ(candidates[3].id, "spell_3");
    EXPECT_EQ(candidates[3].mask, book->entries[3].mask.get());
    EXPECT_EQ(candidates[5].mask, nullptr);

    EXPECT_TRUE(make(true, false)->entries.empty()) << "no brush, no entries";
}

TEST_F(SpellsBook, UnlearnedSpellsAreLeftOutOrShownWithTheDenyLook)
{
    catalogue->listed = {"fire_ball", "heal", "drain"};
    catalogue->not_offered = {"heal"};
    catalogue->incomplete = {"heal", "drain"};
    struct Case {
        bool learned_only;
        std::vector<std::string> ids;
        std::vector<std::string> layouts;
    };
    const Case cases[] = {
        {true, {"fire_ball", "drain"}, {book_path + "/button", book_path + "/button_deny"}},
        {false,
         {"fire_ball", "heal", "drain"},
         {book_path + "/button", book_path + "/button_deny", book_path + "/button_deny"}},
    };
    for (const Case& c : cases) {
        const auto book = make(c.learned_only);
        std::vector<std::string> ids;
        std::vector<std::string> layouts;
        for (const auto& entry : book->entries) {
            ids.push_back(entry.spell_id);
            layouts.push_back(entry.button->holder()->name());
            EXPECT_EQ(entry.learned, entry.spell_id == "fire_ball");
        }
        EXPECT_EQ(ids, c.ids) << c.learned_only;
        EXPECT_EQ(layouts, c.layouts) << c.learned_only;
    }
}

TEST_F(SpellsBook, TheLaterOfOverlappingEntriesGetsTheTooltipWhichFollowsTheCursor)
{
    set_layout(book_path + "/panel", "y_offset", "-20"); // each entry overlaps the next by 20 px
    set_layout(book_path + "/tooltip", "center_bottom_pos", "200; 300");
    catalogue->costs["spell_1"] = 12.5f;
    const auto book = make();
    ASSERT_EQ(book->entries[1].button->position().y, 30);

    EXPECT_FALSE(move(*book, {30, 35})); // on entries 0 and 1
    ASSERT_TRUE(book->hovered());
    EXPECT_EQ(*book->hovered(), "spell_1");
    ASSERT_TRUE(book->shown_tooltip());
    ASSERT_EQ(attached.size(), 1u);
    EXPECT_EQ(attached[0].control, book->shown_tooltip().get());
    EXPECT_EQ(attached[0].layer, 2);
    EXPECT_EQ(attached[0].level, 0);
    const auto size = book->shown_tooltip()->dimensions();
    EXPECT_EQ(book->shown_tooltip()->position(), (vanto::math::Point2<int>{200 - size.width / 2, 300 - size.height}));

    const auto* first = book->shown_tooltip().get();
    move(*book, {31, 36});
    EXPECT_EQ(book->shown_tooltip().get(), first) << "the same entry keeps its tooltip";
    EXPECT_EQ(attached.size(), 1u);
    move(*book, {30, 15}); // entry 0 only
    EXPECT_EQ(*book->hovered(), "spell_0");
    EXPECT_EQ(attached.size(), 2u);
    move(*book, {350, 15}); // beside every entry
    EXPECT_FALSE(book->hovered());
    EXPECT_FALSE(book->shown_tooltip());
}

// A pick sends the book away while the cursor still rests on it: the
// picked entry brings no tooltip back, and an entry that slides under the
// cursor on the way takes its tooltip along once it has slid on, so no card
// is left over the screen the book uncovers.
TEST_F(SpellsBook, APickedEntryBringsNoTooltipBackAndASlidingBookTakesItsTooltipAlong)
{
    const auto book = make();
    book->on_select = [](const std::string&, const std::string&) {};
    move(*book, {30, 60}); // entry 1
    ASSERT_TRUE(book->shown_tooltip());
    book->select_spell("spell_1");
    EXPECT_FALSE(book->shown_tooltip());
    move(*book, {31, 61});
    EXPECT_FALSE(book->shown_tooltip()) << "the picked entry's tooltip came back";

    // The book slides up by one entry: the next one comes under the cursor.
    book->set_position({0, -45});
    move(*book, {31, 61});
    ASSERT_TRUE(book->hovered());
    EXPECT_EQ(*book->hovered(), "spell_2");
    ASSERT_TRUE(book->shown_tooltip());
    book->on_update(0.01f);
    EXPECT_TRUE(book->shown_tooltip()) << "the entry under the cursor keeps its tooltip";
    // It slides on, away from under the cursor, which does not move.
    book->set_position({0, -700});
    book->on_update(0.01f);
    EXPECT_FALSE(book->shown_tooltip()) << "the tooltip stayed after its entry left the cursor";
    EXPECT_FALSE(book->hovered());
}

TEST_F(SpellsBook, AClickOutsideClosesTheBookAndAnEntrysClickSelectsItsSpell)
{
    const auto book = make();
    std::vector<std::string> selected;
    book->on_select = [&](const std::string& group, const std::string& spell) {
        selected.push_back(group + "/" + spell);
    };
    EXPECT_TRUE(send<vanto::quobel::SelectPressEvent>(*book, {390, 590}));
    EXPECT_FALSE(book->closed);
    // Pressed on an entry: the button took it first, the book still keeps it.
    EXPECT_TRUE(send<vanto::quobel::SelectPressEvent>(*book, {30, 15}, book->entries[0].button.get()));
    EXPECT_FALSE(book->closed);
    // Another control took it: the book stays out of it.
    vanto::quobel::Control other;
    EXPECT_FALSE(send<vanto::quobel::SelectPressEvent>(*book, {500, 700}, &other));
    EXPECT_FALSE(book->closed);
    // The design-mode recording of a mask waits: a context press does nothing.
    EXPECT_FALSE(send<vanto::quobel::ContextPressEvent>(*book, {30, 15}));
    EXPECT_FALSE(book->closed);
    EXPECT_FALSE(send<vanto::quobel::SelectPressEvent>(*book, {500, 700}));
    EXPECT_TRUE(book->closed);

    move(*book, {30, 15});
    ASSERT_TRUE(book->shown_tooltip());
    book->select_spell("spell_0");
    EXPECT_EQ(selected, std::vector<std::string>{"duel/spell_0"});
    EXPECT_FALSE(book->shown_tooltip());
    book->entries[2].button->click_callback()();
    EXPECT_EQ(selected.back(), "duel/spell_2");
}

TEST_F(SpellsBook, DesignModeRecordsAnEntrysPointsOnTheBookUntilEscape)
{
    const std::string points = wind_points();
    auto* level = managers.find("main");
    vanto::quobel::ConfigStore::application().set_config_bool("debug/@design_mode", true);
    design_mode_value.sync();
    const auto book = make();
    const auto stroke = book->entries[0].mask;
    ASSERT_TRUE(stroke) << "two linked points draw a line";

    move(*book, {30, 15});
    ASSERT_TRUE(book->shown_tooltip());
    EXPECT_TRUE(send<vanto::quobel::ContextPressEvent>(*book, {30, 15}));
    ASSERT_TRUE(book->recording());
    // No tooltip covers the points while they are recorded.
    EXPECT_FALSE(book->shown_tooltip());
    move(*book, {31, 16});
    EXPECT_FALSE(book->shown_tooltip());
    // The editor lies on the book with the points' corner at its origin.
    const vanto::math::Point2<int> corner = points_min_corner(*book->recording_editor()->points());
    EXPECT_EQ(book->recording_editor()->offset(), (vanto::math::Point2<int>{-corner.x, -corner.y}));
    EXPECT_EQ(book->recording_editor()->parent(), book.get());

    // An edit of the points, then Escape in the editor: the new mask.
    level->find(points + "/point_2")->find_own("position")->set_value("200; 90");
    vanto::quobel::KeyPressEvent escape(input, 27, false);
    escape.set_handler(book->recording_editor());
    EXPECT_TRUE(book->handle(escape).value());
    EXPECT_FALSE(book->recording());
    ASSERT_TRUE(book->entries[0].mask);
    EXPECT_NE(book->entries[0].mask, stroke);
    // The steep line became a flat one: the masks' pixels differ.
    auto* before = dynamic_cast<Kivo::MemoryImage*>(stroke.get());
    auto* after = dynamic_cast<Kivo::MemoryImage*>(book->entries[0].mask.get());
    ASSERT_TRUE(before && after);
    ASSERT_EQ(before->GetWidth() * before->GetHeight(), after->GetWidth() * after->GetHeight());
    const std::size_t count = static_cast<std::size_t>(before->GetWidth() * before->GetHeight());
    EXPECT_FALSE(std::equal(before->GetBits(), before->GetBits() + count, after->GetBits()));
    EXPECT_EQ(book->entries[0].picture, book->entries[0].mask);

    // A close ends a recording too.
    EXPECT_TRUE(send<vanto::quobel::ContextPressEvent>(*book, {30, 15}));
    book->close();
    EXPECT_FALSE(book->recording());
    vanto::quobel::ConfigStore::application().set_config_bool("debug/@design_mode", false);
    design_mode_value.sync();
    EXPECT_TRUE(platform::FileExists("data/game/levels/main/spells/duel/wind_mask.png"));
    std::filesystem::remove("data/game/levels/main/spells/duel/wind_mask.png");
}

// A recording whose points end on one row draws no picture: the entry is
// left without a mask (and without the picture its mask stood for), and no
// file is written.
TEST_F(SpellsBook, ARecordingOfPointsOnOneRowLeavesTheEntryWithoutAMask)
{
    const std::string points = wind_points();
    auto* level = managers.find("main");
    vanto::quobel::ConfigStore::application().set_config_bool("debug/@design_mode", true);
    design_mode_value.sync();
    const auto book = make();
    ASSERT_TRUE(book->entries[0].mask);
    ASSERT_EQ(book->entries[0].picture, book->entries[0].mask);
    std::filesystem::remove("data/game/levels/main/spells/duel/wind_mask.png");

    EXPECT_TRUE(send<vanto::quobel::ContextPressEvent>(*book, {30, 15}));
    ASSERT_TRUE(book->recording());
    level->find(points + "/point_2")->find_own("position")->set_value("10; 40");
    book->finish_recording();
    vanto::quobel::ConfigStore::application().set_config_bool("debug/@design_mode", false);
    design_mode_value.sync();
    EXPECT_FALSE(book->recording());
    EXPECT_EQ(book->entries[0].mask, nullptr);
    EXPECT_EQ(book->entries[0].picture, nullptr);
    EXPECT_FALSE(platform::FileExists("data/game/levels/main/spells/duel/wind_mask.png"));
}

TEST(SpellsBookMasks, DesignModeSavesMasksOnlyUnderTheLevelFolder)
{
    EXPECT_EQ(design_mask_file("main", "duel", "fire_ball").value_or("<none>"),
              "data/game/levels/main/spells/duel/fire_ball_mask.png");
    const char* bad[][3] = {{"../main", "duel", "x"}, {"main", "du/el", "x"}, {"main", "duel", "../../x"},
                            {"main", "duel", ""},      {"", "duel", "x"},     {"main", "Duel", "x"}};
    for (const auto& parts : bad)
        EXPECT_FALSE(design_mask_file(parts[0], parts[1], parts[2])) << parts[0] << " " << parts[1] << " " << parts[2];
}

TEST_F(SpellsBook, DesignModeMakesAMissingMaskFromTheWayPointsAndSavesIt)
{
    catalogue->listed = {"fire_ball", "lonely"};
    const std::string points = "root/scenes/main/spells/duel/fire_ball/points";
    auto* level = managers.find("main");
    property_test::add(level->create_node(points), "count", "3");
    const char* nodes[][3] = {{"point_1", "0; 0", "point_2"},
                              {"point_2", "60; 100", "point_1; point_3"},
                              {"point_3", "120; 0", "point_2"}};
    for (const auto& n : nodes) {
        auto* node = level->create_node(points + "/" + n[0]);
        property_test::add(node, "position", n[1]);
        property_test::add(node, "linked_points", n[2]);
    }
    // One point only: no drawing, so no mask and no file.
    property_test::add(level->create_node("root/scenes/main/spells/duel/lonely/points"), "count", "1");
    property_test::add(level->create_node("root/scenes/main/spells/duel/lonely/points/point_1"), "position", "5; 5");

    const auto outside = make();
    EXPECT_EQ(outside->entries[0].mask, nullptr) << "outside design mode no mask is made";

    vanto::quobel::ConfigStore::application().set_config_bool("debug/@design_mode", true);
    design_mode_value.sync();
    const auto book = make();
    vanto::quobel::ConfigStore::application().set_config_bool("debug/@design_mode", false);
    design_mode_value.sync();

    ASSERT_TRUE(book->entries[0].mask);
    EXPECT_EQ(book->entries[0].mask->GetWidth(), 72);
    EXPECT_EQ(book->entries[0].picture, book->entries[0].mask);
    EXPECT_TRUE(platform::FileExists("data/game/levels/main/spells/duel/fire_ball_mask.png"));
    EXPECT_EQ(book->entries[1].mask, nullptr);
    EXPECT_FALSE(platform::FileExists("data/game/levels/main/spells/duel/lonely_mask.png"));
}

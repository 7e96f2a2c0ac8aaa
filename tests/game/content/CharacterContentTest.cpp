// The hero's figure in the packed sample content: both character sets
// build through the game's builder from the hero's folder, with the parts
// the new hero chooses, the "clothes" link, and tinted layers that take the
// presets of the subjects file; the HUD shows the figure clear of the
// building screens' frame and the parlour in its mirror's glass, which the
// room keeps draped until then.

#include "game/base/GamePaths.h"
#include "game/app/HeroImageSet.h"
#include "game/hero/FacultyParams.h"
#include "game/interface/SkinLookups.h"
#include "game/scene/CharacterTable.h"
#include "game/session/SavedGames.h"
#include "game/subject/SubjectCreater.h"
#include "game/subject/SubjectImage.h"

#include "game/samples/PackedSampleScreens.h"

#include "LoadedGameResources.h"
#include "framework/display/MemoryImage.h"
#include "framework/imagelib/ImageLib.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "game_framework/screens/GameResourceLoaders.h"
#include "vanto/io/MemoryStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

using namespace vanto::quobel_game;
using namespace vanto::quobel_game::vor_lane;

namespace {

struct CharacterContent : sample_fixture::PackedSampleScreens {
    std::shared_ptr<SubjectCreater> creater = std::make_shared<SubjectCreater>();
    std::shared_ptr<GameResources> game;

    void SetUp() override
    {
        PackedSampleScreens::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        game = game_content_test::loaded_game_resources();
        set_subject_data_provider(creater);
    }
    // The figure of a new hero of the character set.
    std::shared_ptr<Kivo::Image> hero_figure(const char* set)
    {
        SubjectImage image;
        build_hero_image_set(set, std::make_shared<gui::GameResourcesImageLoader>(game), image);
        return image.create_image();
    }
    void TearDown() override
    {
        set_subject_data_provider(nullptr);
        game.reset(); // its pictures before the application
        PackedSampleScreens::TearDown();
    }
};

Kivo::Color pixel_at(Kivo::Image& image, int x, int y)
{
    auto& memory = dynamic_cast<Kivo::MemoryImage&>(image);
    return Kivo::Color(static_cast<int>(memory.GetBits()[y * memory.GetWidth() + x]));
}

} // namespace

TEST_F(CharacterContent, TheBoyAndTheGirlBuildTheirFiguresWithTintedLayers)
{
    const auto loader = std::make_shared<gui::GameResourcesImageLoader>(game);
    for (const char* set : {"boy_set", "girl_set"}) {
        SCOPED_TRACE(set);
        SubjectImage image;
        build_hero_image_set(set, loader, image);
        ASSERT_TRUE(image.created());
        for (const char* part : {"body", "head", "shirt", "shoe"})
            EXPECT_GE(image.get_part_set(part), 0) << part;
        EXPECT_GE(image.get_part_set(std::string(set) == "boy_set" ? "pantaloons" : "skirt"), 0);
        EXPECT_EQ(image.get_part_set("clothes"), image.get_part_set("shirt"));

        const std::shared_ptr<Kivo::Image> figure = image.create_image();
        ASSERT_NE(figure, nullptr);
        // The right edge of the widest layer: the body, or the girl's long hair.
        EXPECT_EQ(figure->GetWidth(), std::string(set) == "boy_set" ? 52 : 54);
        EXPECT_EQ(figure->GetHeight(), 120);

        // The head tints two masks, the face's skin first and then the hair;
        // the body's second mask, the parlour's hair colour, is the cap of
        // the hair over them (with the brows): the top of the hair is white
        // in that mask and shows the body's second preset.
        PartColors head;
        ASSERT_TRUE(image.get_part_colors("head", head));
        ASSERT_EQ(head.size(), 2u);
        PartColors body;
        ASSERT_TRUE(image.get_part_colors("body", body));
        ASSERT_EQ(body.size(), 3u) << "skin, hair and eyes";
        EXPECT_NE(body[1], preset_part_color);
        const Kivo::Color expected = color_to_rgb(body[1], true, true);
        const Kivo::Color drawn = pixel_at(*figure, 32, 4);
        EXPECT_NEAR(drawn.red, expected.red, 4);
        EXPECT_NEAR(drawn.green, expected.green, 4);
        EXPECT_NEAR(drawn.blue, expected.blue, 4);
        EXPECT_EQ(drawn.alpha, 255);
    }
    // The boy's trousers have two tinted layers, the belt's one nested below the variant.
    SubjectImage boy;
    build_hero_image_set("boy_set", loader, boy);
    PartColors trousers;
    ASSERT_TRUE(boy.get_part_colors("pantaloons", trousers));
    EXPECT_EQ(trousers.size(), 2u);
}

// The summary of the last game gives the hall of fame a head for the hero
// and for each rival: the "head" part alone, as the saved parts draw it.
TEST_F(CharacterContent, TheLastGamesSummaryReadsTheHeadsOfTheHeroAndHisRivals)
{
    const auto loader = std::make_shared<gui::GameResourcesImageLoader>(game);
    SubjectImage girl;
    SubjectImage boy;
    build_hero_image_set("girl_set", loader, girl);
    build_hero_image_set("boy_set", loader, boy);
    ASSERT_TRUE(girl.created());
    ASSERT_TRUE(boy.created());

    vanto::io::OMemoryStream os(true);
    os.write_u32(1);
    os.write_u8(1);
    os.write_wstring(u"Ola");
    os.write_string("magic_academy");
    os.write_u32(2);    // day
    os.write_u32(2000); // score
    os.write_u32(0);    // casual
    os.write_string("girl_set");
    girl.write(os);
    os.write_u32(1);
    os.write_wstring(u"Rose");
    os.write_u32(1400);
    os.write_string("boy_set");
    boy.write(os);

    vanto::io::IMemoryStream is(os.take(), true);
    LastGameInfo info;
    read_last_game_info(is, game, info);
    ASSERT_NE(info.hero_image, nullptr);
    ASSERT_EQ(info.opponents.size(), 1u);
    const struct {
        const char* who;
        SubjectImage& image;
        std::shared_ptr<Kivo::Image> head;
    } rows[] = {{"hero", girl, info.head_image}, {"rival", boy, info.opponents[0].head_image}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.who);
        ASSERT_NE(row.head, nullptr);
        const std::shared_ptr<Kivo::Image> expected = row.image.render_parts({"head"}, true);
        ASSERT_NE(expected, nullptr);
        EXPECT_EQ(row.head->GetWidth(), expected->GetWidth());
        EXPECT_EQ(row.head->GetHeight(), expected->GetHeight());
        EXPECT_LT(row.head->GetHeight(), row.image.create_image()->GetHeight()) << "the head, not the figure";
    }
}

// The rivals the town draws for its races take, for the body, the first
// head's preset of the slot drawn for the head they got: whichever head
// that is, its face and hair are the body's skin and brows.
// Each rival takes a faculty the hero and the other rivals left, and the
// race window draws its icon on his ball: the sample lists a faculty for the
// hero and each of the town's rivals, each with the wizard's plate, its name
// and description and the icon in all of its states.
TEST_F(CharacterContent, TheHeroAndEachRivalHaveAFacultyOfTheirOwnWithItsPlateTextsAndIcons)
{
    managers.add("town_level", "xml/levels/main.xml");
    const vanto::properties::PropertyManager* level = managers.find("town_level");
    const vanto::properties::Properties* list = level ? level->find("root/scenes/main/opponents") : nullptr;
    ASSERT_TRUE(list && list->find("opponents")) << "the town's rivals were not read";
    std::istringstream names(list->find("opponents")->value());
    int rivals = 0;
    for (std::string name; std::getline(names, name, ';');)
        ++rivals;
    ASSERT_GT(rivals, 0);

    const std::vector<std::string>& faculties = FacultyParams::instance().faculty_names();
    EXPECT_GE(faculties.size(), static_cast<std::size_t>(rivals + 1))
        << "a rival is left without a faculty, and his ball without an icon";
    const vanto::properties::PropertyManager* layout = managers.find(vanto::quobel::common_property_manager_id);
    ASSERT_NE(layout, nullptr);
    for (const std::string& faculty : faculties) {
        SCOPED_TRACE(faculty);
        EXPECT_NE(layout->find("root/gui/make_character/select_faculty/buttons/positions/" + faculty), nullptr)
            << "no plate in the wizard";
        EXPECT_GT(FacultyParams::instance().skills_count(faculty), 0u);
        for (const std::string key : {"root/faculty_names/@", "root/faculty_desc/@"}) {
            const std::string whole = key + faculty;
            EXPECT_NE(skin_text(whole), std::u16string(whole.begin(), whole.end())) << "no text at " << whole;
        }
        for (const char* state : {"normal", "active", "selected", "disabled"})
            EXPECT_NE(game->get_image("make_character/icons/faculty/" + faculty + "_" + state), nullptr) << state;
    }
}

TEST_F(CharacterContent, TheTownsRivalsHaveTheSkinOfTheirFaceOnTheirBody)
{
    CharacterTable table;
    table.set_image_loader(std::make_shared<gui::GameResourcesImageLoader>(game));
    table.activate({});
    for (const char* set : {"boy_set", "girl_set"}) {
        // Each new rival of a set takes a head not given yet while one is
        // left, so these meet every head.
        for (int i = 0; i < 6; ++i) {
            const std::string key = std::string(set) + "_rival_" + std::to_string(i);
            table.part_sets()[key] = set;
            const SubjectImage& rival = table.get_character(key);
            SCOPED_TRACE(key + " with head " + std::to_string(rival.get_part_set("head")));
            PartColors head, body;
            ASSERT_TRUE(rival.get_part_colors("head", head));
            ASSERT_TRUE(rival.get_part_colors("body", body));
            ASSERT_EQ(head.size(), 2u);
            ASSERT_GE(body.size(), 2u);
            EXPECT_EQ(body[0], head[0]) << "the skin";
            EXPECT_EQ(body[1], head[1]) << "the brows and the hair";
        }
    }
    table.deactivate();
}

namespace {

// A level picture read whole from the archives.
std::unique_ptr<Kivo::ImageLib::Image> level_picture(const std::string& name)
{
    return std::unique_ptr<Kivo::ImageLib::Image>(
        Kivo::ImageLib::GetImage("data/game/levels/main/" + name, false));
}

vanto::math::Point2<int> layout_point(const std::string& node, const std::string& key)
{
    return vanto::quobel::QuobelPropertyHolder(node, vanto::quobel::common_property_manager_id)
        .get_point(key, {0, 0});
}

} // namespace

// The HUD's figure of the hero, the boy's and the girl's, stands whole on
// the window and on none of the building screens' frame, which comes down
// over the town while the HUD stays on top.
TEST_F(CharacterContent, TheHudsFigureStandsBesideTheBuildingScreensFrame)
{
    const std::unique_ptr<Kivo::ImageLib::Image> frame = level_picture("gui/windows/main_window");
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->GetWidth(), 1024);
    ASSERT_EQ(frame->GetHeight(), 768);
    const vanto::math::Point2<int> at = layout_point("root/gui/interface", "subject_image_pos");
    for (const char* set : {"boy_set", "girl_set"}) {
        SCOPED_TRACE(set);
        const std::shared_ptr<Kivo::Image> figure = hero_figure(set);
        ASSERT_NE(figure, nullptr);
        const int right = at.x + figure->GetWidth(), bottom = at.y + figure->GetHeight();
        ASSERT_TRUE(at.x >= 0 && at.y >= 0 && right <= 1024 && bottom <= 768) << "cut by the window's edge";
        int covered = 0;
        for (int y = at.y; y < bottom; ++y)
            for (int x = at.x; x < right; ++x)
                covered += (frame->GetBits()[y * 1024 + x] >> 24) != 0 ? 1 : 0;
        EXPECT_EQ(covered, 0) << "pixels of the frame under the figure";
    }
}

// The parlour shows the hero in its mirror's glass, the picture of his
// picture control, while a colour is chosen: the whole figure on the glass,
// and the glass no more than twice as wide and high as the figure, so that
// he fills the mirror rather than stands small on it.  Before and after, the
// room's own mirror under it stands draped: no empty glass where he comes.
TEST_F(CharacterContent, TheParloursMirrorHoldsTheHerosWholeFigure)
{
    // The room's picture lies in the frame's panel, from (112, 84).
    const std::unique_ptr<Kivo::ImageLib::Image> room =
        level_picture("gui/windows/building_screen_anims/morf_interior");
    ASSERT_NE(room, nullptr);
    const vanto::math::Point2<int> room_at{112, 84};
    const std::string screen = "root/gui/game_screens/char_mod";
    const vanto::math::Point2<int> origin = layout_point(screen, "position");
    const vanto::math::Point2<int> control = layout_point(screen + "/subject_image", "position");
    const vanto::math::Point2<int> centre = layout_point(screen + "/subject_image", "subject_center_pos");
    const std::string mirror_name = vanto::quobel::QuobelPropertyHolder(screen + "/subject_image",
                                                                        vanto::quobel::common_property_manager_id)
                                        .text("background", "");
    ASSERT_FALSE(mirror_name.empty()) << "the hero stands on the room's wall";
    const std::unique_ptr<Kivo::ImageLib::Image> mirror = level_picture(mirror_name);
    ASSERT_NE(mirror, nullptr) << mirror_name;
    // The glass is a pale blue no wall, floor or frame of the room has.
    const auto pale_blue = [](std::uint32_t bits) {
        const Kivo::Color c(static_cast<int>(bits));
        return c.alpha == 255 && c.blue > 220 && c.blue > c.red + 25;
    };
    const auto pixel = [](const Kivo::ImageLib::Image& picture, int x, int y, std::uint32_t& bits) {
        if (x < 0 || y < 0 || x >= picture.GetWidth() || y >= picture.GetHeight())
            return false;
        bits = picture.GetBits()[y * picture.GetWidth() + x];
        return true;
    };
    const auto glass = [&](int x, int y) {
        std::uint32_t bits = 0;
        return pixel(*mirror, x - origin.x - control.x, y - origin.y - control.y, bits) && pale_blue(bits);
    };
    const auto room_glass = [&](int x, int y) {
        std::uint32_t bits = 0;
        return pixel(*room, x - room_at.x, y - room_at.y, bits) && pale_blue(bits);
    };
    for (const char* set : {"boy_set", "girl_set"}) {
        SCOPED_TRACE(set);
        const std::shared_ptr<Kivo::Image> figure = hero_figure(set);
        ASSERT_NE(figure, nullptr);
        const int w = figure->GetWidth(), h = figure->GetHeight();
        const int left = origin.x + control.x + centre.x - w / 2, top = origin.y + control.y + centre.y - h / 2;
        int off = 0, bare = 0;
        for (int y = top; y < top + h; ++y)
            for (int x = left; x < left + w; ++x) {
                off += glass(x, y) ? 0 : 1;
                bare += room_glass(x, y) ? 1 : 0;
            }
        EXPECT_EQ(off, 0) << "pixels of the figure off the glass";
        EXPECT_EQ(bare, 0) << "pixels of the room's empty glass where the hero comes";
        // The glass across the figure's middle, and down through it.
        int across = 0, down = 0;
        for (int x = left - 2 * w; x < left + 3 * w; ++x)
            across += glass(x, top + h / 2) ? 1 : 0;
        for (int y = top - 2 * h; y < top + 3 * h; ++y)
            down += glass(left + w / 2, y) ? 1 : 0;
        EXPECT_LE(across, 2 * w) << "the hero stands small in a wide mirror";
        EXPECT_LE(down, 2 * h) << "the hero stands small in a tall mirror";
    }
}

namespace {

// The box of a picture's pixels at least that opaque.
struct Solid {
    int left = 0, top = 0, right = 0, bottom = 0;
};

Solid solid_box(Kivo::MemoryImage& picture, std::uint32_t alpha)
{
    const int w = picture.GetWidth(), h = picture.GetHeight();
    Solid box{w, h, 0, 0};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((picture.GetBits()[y * w + x] >> 24) >= alpha) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return box;
}

} // namespace

// The profiles screen's backdrop is the stage the chosen row's hero stands
// on: its solid part lies under his feet and across his figure, and nothing
// solid stands behind him, so that with no row chosen (or a profile without
// a hero) it shows an empty stage rather than a blank card.
TEST_F(CharacterContent, TheProfilesBackdropIsTheStageTheHeroStandsOn)
{
    const auto back = std::dynamic_pointer_cast<Kivo::MemoryImage>(game->get_image("menu/profiles_back"));
    ASSERT_NE(back, nullptr);
    const Solid stage = solid_box(*back, 200);
    ASSERT_LT(stage.left, stage.right) << "the backdrop has a solid stage";
    const vanto::math::Point2<int> at = layout_point("root/gui/profiles", "subject_image_pos");
    for (const char* set : {"boy_set", "girl_set"}) {
        SCOPED_TRACE(set);
        const auto figure = std::dynamic_pointer_cast<Kivo::MemoryImage>(hero_figure(set));
        ASSERT_NE(figure, nullptr);
        const Solid body = solid_box(*figure, 1);
        const int feet = at.y + body.bottom;
        EXPECT_LE(stage.top, feet) << "the hero's feet are on the stage";
        EXPECT_GE(stage.top, feet - 20) << "a solid card stands behind the hero";
        EXPECT_LE(stage.left, at.x + body.left);
        EXPECT_GE(stage.right, at.x + body.right) << "the stage is narrower than the hero";
    }
}

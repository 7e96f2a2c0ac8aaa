// The building screen's frame in the packed sample content: its title, the
// building's icon and name, is drawn before the list screen the frame holds,
// so it must stand where no list screen inside the frame covers it; the
// kiosk's day page must stand whole and in the middle where the HUD brings
// it too, inside the frame's border at the kiosk, and the
// atelier's shelves, the lists of jobs, courses and spells, the task list
// and the race clear of the HUD that stays over them; the taverna's, the
// theatre's and the vehicle dealer's backs stand in the frame's middle; the
// potion panels hold what they draw, the buy buttons' coin stands apart from
// its label, the kitchen's potion box is a shelf, the taverna's plates at
// rest look unlike a plate under the pointer, the stadium's values read
// against its room, every screen's panels end inside the frame's border,
// the discount sign stands beside the job list and the wonder shop's
// tooltip covers none of the controls beside its furniture.

#include "LayoutCheck.h"
#include "LoadedTownLevel.h"
#include "game/app/HeroImageSet.h"
#include "game/catalogues/ClothingsSceneObject.h"
#include "game/catalogues/FoodsSceneObject.h"
#include "game/catalogues/FurnituresSceneObject.h"
#include "game/catalogues/GoodsSceneObject.h"
#include "game/catalogues/HomeUpgradeSceneObject.h"
#include "game/catalogues/PetsSceneObject.h"
#include "game/hero/HeroSceneObject.h"
#include "game/samples/PackedSampleScreens.h"
#include "game/shops/ClothingTooltip.h"
#include "game/shops/FoodButtonsControl.h"
#include "game/shops/FurnitureButtonsControl.h"
#include "game/shops/PetButtonsControl.h"
#include "game/subject/SubjectCreater.h"
#include "game/subject/SubjectImage.h"

#include "framework/imagelib/ImageLib.h"
#include "game_framework/screens/GameResourceLoaders.h"
#include "quobel/PropertyManagers.h"
#include "quobel/gui/Events.h"
#include "quobel/gui/Skin.h"
#include "quobel/gui/Tooltip.h"
#include "vanto/properties/Properties.h"
#include "vanto/properties/Property.h"
#include "vanto/properties/PropertyManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {


struct Box {
    int x = 0, y = 0, width = 0, height = 0;

    bool overlaps(const Box& other) const
    {
        return x < other.x + other.width && other.x < x + width && y < other.y + other.height &&
               other.y < y + height;
    }
};

bool pair_of(const vanto::properties::Properties* node, const char* key, int& a, int& b)
{
    const vanto::properties::Property* value = node ? node->find(key) : nullptr;
    return value != nullptr && std::sscanf(value->value().c_str(), "%d; %d", &a, &b) == 2;
}

struct BuildingScreenContent : sample_fixture::PackedSampleScreens {
    // The parts of a screen, placed in the screen's box, lie under none of
    // the HUD's bars and money, which stay over a building's screen.
    void expect_clear_of_hud(const std::string& screen, std::initializer_list<const char*> parts)
    {
        const vanto::properties::PropertyManager* common = managers.find(vanto::quobel::common_property_manager_id);
        ASSERT_NE(common, nullptr);
        const std::string hud = "root/gui/interface/";
        std::vector<std::pair<std::string, Box>> over;
        for (const char* name : {"time_units", "morale", "magic_units", "money"}) {
            Box box;
            ASSERT_TRUE(pair_of(common->find(hud + name), "position", box.x, box.y)) << name;
            ASSERT_TRUE(pair_of(common->find(hud + name), "dimensions", box.width, box.height)) << name;
            over.emplace_back(name, box);
        }
        int at_x = 0, at_y = 0;
        ASSERT_TRUE(pair_of(common->find(screen), "position", at_x, at_y)) << screen;
        for (const char* part : parts) {
            // An empty part is the screen's own box.
            const std::string node = *part ? screen + "/" + part : screen;
            SCOPED_TRACE(node);
            Box box;
            ASSERT_TRUE(pair_of(common->find(node), "position", box.x, box.y));
            ASSERT_TRUE(pair_of(common->find(node), "dimensions", box.width, box.height));
            if (*part) {
                box.x += at_x;
                box.y += at_y;
            }
            for (const auto& [name, hud_box] : over)
                EXPECT_FALSE(box.overlaps(hud_box)) << "under the HUD's " << name;
        }
    }
};

} // namespace

TEST_F(BuildingScreenContent, TheTitleStandsClearOfEveryListScreenInTheFrame)
{
    const vanto::properties::PropertyManager* common = managers.find(vanto::quobel::common_property_manager_id);
    ASSERT_NE(common, nullptr);
    const std::string screens = "root/gui/game_screens/";
    const std::string main = screens + "main";
    int title_x = 0, title_y = 0, icon_x = 0, icon_y = 0, name_x = 0, name_y = 0;
    ASSERT_TRUE(pair_of(common->find(main + "/title"), "position", title_x, title_y));
    ASSERT_TRUE(pair_of(common->find(main + "/title/back"), "position", icon_x, icon_y));
    ASSERT_TRUE(pair_of(common->find(main + "/title/name"), "position", name_x, name_y));
    // The icon's place on the tab's boss is 64 pixels square; a name of the
    // twelve-point font takes a line of about 20 pixels, and the longest
    // ("Ministry of Magic") about 140.
    const Box icon{title_x + icon_x, title_y + icon_y, 64, 64};
    const Box name{title_x + name_x, title_y + name_y, 140, 20};

    // The layouts of the list screens the building screens factory makes.
    const char* const list_screens[] = {"job",         "skill_courses", "spells",    "goods",    "food",
                                        "performance", "vehicles",      "super_market", "news_paper", "char_mod",
                                        "clothing",    "pets",          "furnitures", "duel_building", "home"};
    for (const char* key : list_screens) {
        SCOPED_TRACE(key);
        const std::string path = screens + key;
        ASSERT_NE(common->find(path), nullptr) << "no layout";
        Box list;
        if (!pair_of(common->find(path), "position", list.x, list.y) ||
            !pair_of(common->find(path), "dimensions", list.width, list.height))
            continue;
        // A room over the whole window hides the frame with its title.
        if (list.width >= 1024 && list.height >= 768)
            continue;
        EXPECT_FALSE(icon.overlaps(list)) << "the icon is under the list screen";
        EXPECT_FALSE(name.overlaps(list)) << "the name is under the list screen";
    }
}

TEST_F(BuildingScreenContent, TheMenusTheBillsAndTheVehiclesBacksStandInTheMiddleOfTheFrame)
{
    // These list screens draw their back picture at their own top-left
    // corner (the vehicle dealer at its back's node): the back must lie
    // inside the building screens' frame and in its middle, not over the
    // frame's border on one side with the frame's ground left bare on the
    // other.
    const vanto::properties::PropertyManager* common = managers.find(vanto::quobel::common_property_manager_id);
    ASSERT_NE(common, nullptr);
    const std::unique_ptr<Kivo::ImageLib::Image> frame(
        Kivo::ImageLib::GetImage("data/game/levels/main/gui/windows/main_window", false));
    ASSERT_NE(frame, nullptr);
    int left = frame->GetWidth(), right = 0;
    for (int y = 0; y < frame->GetHeight(); ++y)
        for (int x = 0; x < frame->GetWidth(); ++x)
            if ((frame->GetBits()[y * frame->GetWidth() + x] >> 24) != 0) {
                left = std::min(left, x);
                right = std::max(right, x + 1);
            }
    ASSERT_LT(left, right) << "the frame is empty";
    const struct {
        const char* screen;
        const char* back_node;
        const char* picture;
    } backs[] = {{"food", "", "food_back"}, {"performance", "", "theatre_back"}, {"vehicles", "vehicles", "vehicles_back"}};
    for (const auto& back : backs) {
        SCOPED_TRACE(back.screen);
        const std::string screen = std::string("root/gui/game_screens/") + back.screen;
        int x = 0, y = 0;
        ASSERT_TRUE(pair_of(common->find(screen), "position", x, y));
        if (*back.back_node) {
            int dx = 0, dy = 0;
            ASSERT_TRUE(pair_of(common->find(screen + "/" + back.back_node), "position", dx, dy));
            x += dx;
        }
        const std::unique_ptr<Kivo::ImageLib::Image> picture(
            Kivo::ImageLib::GetImage(std::string("data/game/levels/main/gui/windows/") + back.picture, false));
        ASSERT_NE(picture, nullptr);
        const int left_margin = x - left, right_margin = right - (x + picture->GetWidth());
        EXPECT_GE(left_margin, 0) << "the back juts out of the frame on the left";
        EXPECT_GE(right_margin, 0) << "the back juts out of the frame on the right";
        EXPECT_LE(std::abs(left_margin - right_margin), 1)
            << "the back stands " << left_margin << " pixels from the frame's left edge and " << right_margin
            << " from its right";
    }
}

TEST_F(BuildingScreenContent, TheKiosksPageStandsWholeWhereTheHudAndTheMorningBringIt)
{
    // The same page node serves the kiosk, where it is a child of the
    // kiosk's screen, and the HUD's button and the morning, which place it
    // on the window.
    const vanto::properties::PropertyManager* common = managers.find(vanto::quobel::common_property_manager_id);
    ASSERT_NE(common, nullptr);
    const std::string kiosk_path = "root/gui/game_screens/news_paper";
    Box kiosk, page;
    ASSERT_TRUE(pair_of(common->find(kiosk_path), "position", kiosk.x, kiosk.y));
    ASSERT_TRUE(pair_of(common->find(kiosk_path), "dimensions", kiosk.width, kiosk.height));
    ASSERT_TRUE(pair_of(common->find(kiosk_path + "/news_screen"), "position", page.x, page.y));
    ASSERT_TRUE(pair_of(common->find(kiosk_path + "/news_screen"), "dimensions", page.width, page.height));
    EXPECT_TRUE(page.x >= 0 && page.y >= 0 && page.x + page.width <= kiosk.width &&
                page.y + page.height <= kiosk.height)
        << "the page is cut by the kiosk's screen of " << kiosk.width << " x " << kiosk.height;
    EXPECT_EQ(kiosk.x + page.x, page.x) << "the kiosk's page stands elsewhere than the HUD's";
    EXPECT_EQ(kiosk.y + page.y, page.y) << "the kiosk's page stands elsewhere than the HUD's";
    // On the window alone, as the HUD and the morning show it, the page
    // stands in the middle.
    EXPECT_EQ(page.x, (1024 - page.width) / 2) << "the page is off the window's middle";
    // The page's Back lies inside it.
    Box back;
    ASSERT_TRUE(pair_of(common->find(kiosk_path + "/news_screen/exit"), "position", back.x, back.y));
    ASSERT_TRUE(pair_of(common->find(kiosk_path + "/news_screen/exit"), "dimensions", back.width, back.height));
    EXPECT_LE(back.y + back.height, page.height);
}

TEST_F(BuildingScreenContent, TheAteliersShelvesAndSelectionStandClearOfTheHudOverIt)
{
    // The HUD's bars and money stay over a building's screen; the atelier's
    // sub-groups, shelf, selection and buttons, where they slide to at the
    // first try-on, must stand where none of them covers a button.
    expect_clear_of_hud("root/gui/game_screens/clothing", {"groups", "shop_cart", "selected_clothings",
                                                           "remove_clothing", "edit_clothing", "color_customizer",
                                                           "buy_button"});
}

TEST_F(BuildingScreenContent, TheLearningAndJobListsStandClearOfTheHudOverThem)
{
    // The plates of the town hall's, the college's and the ministry's lists
    // and their scroll bar lie where none of the HUD's bars (the magic bar
    // included, which a hero with a town spell has) nor its money covers
    // them.
    for (const char* list : {"job", "skill_courses", "spells"})
        expect_clear_of_hud(std::string("root/gui/game_screens/") + list, {"panel", "scroll"});
}

// The task list and the race come down over the town, whose HUD stays.
TEST_F(BuildingScreenContent, TheTaskListAndTheRaceStandClearOfTheHudsBarsAndMoney)
{
    for (const char* window : {"tasks", "task_progress"})
        expect_clear_of_hud(std::string("root/gui/game_screens/") + window, {""});
}

TEST_F(BuildingScreenContent, TheBuyButtonsCoinStandsOnItsPlateApartFromItsLabel)
{
    // The market's and the atelier's buy buttons draw a coin left of their
    // label and price: in every look of the button the coin's picture lies
    // on the plate and ends some pixels short of the texts.
    const vanto::properties::PropertyManager* common = managers.find(vanto::quobel::common_property_manager_id);
    ASSERT_NE(common, nullptr);
    const auto value = [](const vanto::properties::Properties* node, const std::string& key) {
        const vanto::properties::Property* p = node ? node->find(key) : nullptr;
        return p ? p->value() : std::string();
    };
    for (const char* button : {"root/gui/game_screens/goods/buy", "root/gui/game_screens/clothing/buy_button"}) {
        Box plate;
        ASSERT_TRUE(pair_of(common->find(button), "dimensions", plate.width, plate.height)) << button;
        for (const char* look : {"normal", "active", "selected", "disabled"}) {
            SCOPED_TRACE(std::string(button) + ", " + look);
            const vanto::properties::Properties* icon = common->find(std::string(button) + "/icon");
            const std::unique_ptr<Kivo::ImageLib::Image> coin(Kivo::ImageLib::GetImage(
                "data/game/levels/main/" + value(icon, std::string(look) + "_image"), false));
            ASSERT_NE(coin, nullptr);
            // The coin's opaque pixels, where the layout puts the picture.
            Box drawn;
            ASSERT_TRUE(pair_of(icon, (std::string(look) + "_position").c_str(), drawn.x, drawn.y));
            const layout_check::Rect opaque = layout_check::opaque_box(*coin);
            ASSERT_GT(opaque.width, 0) << "the coin is empty";
            drawn = Box{drawn.x + opaque.x, drawn.y + opaque.y, opaque.width, opaque.height};
            EXPECT_TRUE(drawn.x >= 0 && drawn.y >= 0 && drawn.x + drawn.width <= plate.width &&
                        drawn.y + drawn.height <= plate.height)
                << "the coin (" << drawn.x << ", " << drawn.y << ", " << drawn.width << " x " << drawn.height
                << ") leaves the plate of " << plate.width << " x " << plate.height;
            for (const char* text : {"text", "price"}) {
                int x = 0, y = 0;
                ASSERT_TRUE(pair_of(common->find(std::string(button) + "/" + text),
                                    (std::string(look) + "_position").c_str(), x, y))
                    << text;
                EXPECT_GE(x - (drawn.x + drawn.width), 4) << "the " << text << " at " << x << " touches the coin";
            }
        }
    }
}

TEST_F(BuildingScreenContent, ThePotionPanelsDrawTheirPlateInsideTheirBoxAndTheShopsTitleNowhere)
{
    // Each potion's panel draws the shop's title, its plate and its buttons
    // at places of its own box, and nothing outside the box: the plate and
    // the buttons must lie inside each potion's box, or they are cut away;
    // the title, which the building's tab shows already, must lie wholly
    // outside it, or every plate repeats it.
    const vanto::properties::PropertyManager* common = managers.find(vanto::quobel::common_property_manager_id);
    ASSERT_NE(common, nullptr);
    const std::string shop = "root/gui/game_screens/super_market";
    // A line of the title's font is about 20 pixels; its width is left to
    // the text check of the whole layout.
    int title_x = 0, title_y = 0;
    ASSERT_TRUE(pair_of(common->find(shop + "/title/text"), "position", title_x, title_y));
    const Box title{title_x, title_y, 1, 20};
    std::vector<std::pair<std::string, Box>> parts;
    for (const char* button : {"count_1", "count_7"}) {
        Box box;
        ASSERT_TRUE(pair_of(common->find(shop + "/buttons/" + button), "position", box.x, box.y)) << button;
        ASSERT_TRUE(pair_of(common->find(shop + "/buttons/" + button), "dimensions", box.width, box.height))
            << button;
        parts.emplace_back(button, box);
    }
    int back_x = 0, back_y = 0;
    ASSERT_TRUE(pair_of(common->find(shop + "/items/common/back"), "position", back_x, back_y));
    parts.emplace_back("back", Box{back_x, back_y, 1, 1});
    // The sample shop's potions.
    for (const char* item : {"health_potion", "mana_elixir"}) {
        Box panel;
        ASSERT_TRUE(pair_of(common->find(shop + "/items/positions/" + item), "dimensions", panel.width, panel.height))
            << item;
        for (const auto& [name, part] : parts) {
            EXPECT_TRUE(part.x >= 0 && part.y >= 0 && part.x + part.width <= panel.width &&
                        part.y + part.height <= panel.height)
                << name << " at " << part.x << "; " << part.y << " lies outside " << item << "'s box of "
                << panel.width << " x " << panel.height;
        }
        EXPECT_FALSE(title.overlaps(Box{0, 0, panel.width, panel.height}))
            << "the title at " << title.x << "; " << title.y << " shows on " << item << "'s plate";
    }
}

TEST_F(BuildingScreenContent, TheKitchensCupboardHasABoardUnderEveryRowOfPotions)
{
    // The kitchen draws its potion box whether the hero holds potions or
    // not: a board under each potion's place makes it a shelf, empty when
    // he has none, rather than a bare panel.
    const vanto::properties::PropertyManager* common = managers.find(vanto::quobel::common_property_manager_id);
    ASSERT_NE(common, nullptr);
    const std::string kitchen = "root/gui/game_screens/home/kitchen_screen";
    const vanto::properties::Properties* back = common->find(kitchen + "/potionbox/back");
    int box_x = 0, box_y = 0;
    ASSERT_TRUE(pair_of(back, "position", box_x, box_y));
    ASSERT_TRUE(back->find("image"));
    const std::unique_ptr<Kivo::ImageLib::Image> box(
        Kivo::ImageLib::GetImage("data/game/levels/main/" + back->find("image")->value(), false));
    ASSERT_NE(box, nullptr);
    const int w = box->GetWidth(), h = box->GetHeight();
    const auto pixel = [&](int x, int y) { return box->GetBits()[y * w + x]; };
    // The box's own ground, inside its rim near the top.
    const std::uint32_t ground = pixel(w / 2, 12);
    const auto unlike_ground = [&](std::uint32_t p) {
        int distance = 0;
        for (const int shift : {0, 8, 16})
            distance += std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((ground >> shift) & 0xFF));
        return (p >> 24) != 0 && distance > 60;
    };
    const std::string buttons = kitchen + "/potion_buttons/";
    int potions = 0;
    for (const auto& [path, node] : common->nodes()) {
        if (path.rfind(buttons, 0) != 0 || path.find('/', buttons.size()) != std::string::npos)
            continue;
        SCOPED_TRACE(path);
        ++potions;
        Box button;
        ASSERT_TRUE(pair_of(&*node, "position", button.x, button.y));
        ASSERT_TRUE(pair_of(&*node, "dimensions", button.width, button.height));
        const int left = button.x - box_x, right = left + button.width, below = button.y + button.height - box_y;
        ASSERT_TRUE(left >= 0 && right <= w && below >= 0 && below + 12 <= h) << "the potion stands off its box";
        bool board = false;
        for (int y = below; y < below + 12 && !board; ++y) {
            board = true;
            for (int x = left; x < right && board; ++x)
                board = unlike_ground(pixel(x, y));
        }
        EXPECT_TRUE(board) << "no board within 12 px under the potion's place";
    }
    EXPECT_GT(potions, 0) << "the kitchen's potions were not read";

    // The home's screen fills the window, and the building screens' frame
    // is drawn over it: the box stands inside the frame's opening.
    const std::unique_ptr<Kivo::ImageLib::Image> frame(
        Kivo::ImageLib::GetImage("data/game/levels/main/gui/windows/main_window", false));
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(box_x + w <= frame->GetWidth() && box_y + h / 2 < frame->GetHeight());
    const std::uint32_t* row = frame->GetBits() + (box_y + h / 2) * frame->GetWidth();
    int edge = box_x + w / 2;
    while (edge < frame->GetWidth() && (row[edge] >> 24) == 0)
        ++edge;
    EXPECT_LE(box_x + w, edge) << "the box runs under the frame's right side";
}

TEST_F(BuildingScreenContent, ATavernaPlateAtRestLooksUnlikeOneUnderThePointer)
{
    // The taverna's dishes and drinks have plates of their own; the pointer
    // on a plate lights it.  A plate at rest must look like the other
    // plates at rest rather than like a lit one, or the player takes it for
    // the one under the pointer.
    const vanto::properties::PropertyManager* common = managers.find(vanto::quobel::common_property_manager_id);
    ASSERT_NE(common, nullptr);
    struct Rgb {
        double r = 0, g = 0, b = 0;
    };
    const auto face = [&](const std::string& kind, const char* look) -> std::optional<Rgb> {
        const vanto::properties::Properties* node = common->find("root/gui/game_screens/food/" + kind + "/back");
        const vanto::properties::Property* name = node ? node->find(std::string(look) + "_image") : nullptr;
        if (name == nullptr)
            return std::nullopt;
        const std::unique_ptr<Kivo::ImageLib::Image> picture(
            Kivo::ImageLib::GetImage("data/game/levels/main/" + name->value(), false));
        if (!picture)
            return std::nullopt;
        // Inside the plate's lower left corner, where no icon or text lies.
        const std::uint32_t pixel = picture->GetBits()[(picture->GetHeight() - 8) * picture->GetWidth() + 8];
        return Rgb{((pixel >> 16) & 255) / 255.0, ((pixel >> 8) & 255) / 255.0, (pixel & 255) / 255.0};
    };
    const auto apart = [](const Rgb& a, const Rgb& b) {
        return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
    };
    const char* const kinds[] = {"button", "button_not_food"};
    for (const char* kind : kinds) {
        const std::optional<Rgb> rest = face(kind, "normal");
        ASSERT_TRUE(rest) << kind;
        for (const char* other : kinds) {
            const std::optional<Rgb> other_rest = face(other, "normal");
            ASSERT_TRUE(other_rest) << other;
            for (const char* lit : kinds) {
                const std::optional<Rgb> lit_face = face(lit, "active");
                ASSERT_TRUE(lit_face) << lit;
                EXPECT_LT(apart(*rest, *other_rest), apart(*rest, *lit_face))
                    << kind << " at rest looks more like " << lit << " under the pointer than like " << other
                    << " at rest";
            }
        }
    }
}

TEST_F(BuildingScreenContent, TheStadiumsOpponentValuesReadAgainstTheStadiumsRoom)
{
    // The stadium's screen has no panel of its own: it writes the next
    // opponent's values on the stadium's room, which the building's screen
    // shows from (112, 84).  Each line must read against the room under it.
    const vanto::properties::PropertyManager* common = managers.find(vanto::quobel::common_property_manager_id);
    const vanto::properties::PropertyManager* looks = managers.find(vanto::quobel::lang_property_manager_id);
    ASSERT_NE(common, nullptr);
    ASSERT_NE(looks, nullptr);
    const std::unique_ptr<Kivo::ImageLib::Image> room(
        Kivo::ImageLib::GetImage("data/game/levels/main/gui/windows/building_screen_anims/stadion_interior", false));
    ASSERT_NE(room, nullptr);
    const int room_x = 112, room_y = 84;
    const std::string screen = "root/gui/game_screens/duel_building";
    int at_x = 0, at_y = 0;
    ASSERT_TRUE(pair_of(common->find(screen), "position", at_x, at_y));
    for (const char* line : {"opponent_name", "win_prize", "magic_units", "morale", "discipline", "charm",
                             "intellect", "strategy"}) {
        SCOPED_TRACE(line);
        const std::string node = screen + "/opponent_info/" + line;
        int x = 0, y = 0, r = 0, g = 0, b = 0;
        ASSERT_TRUE(pair_of(common->find(node), "position", x, y));
        const vanto::properties::Properties* look = looks->find(node);
        const vanto::properties::Property* colour = look ? look->find("color") : nullptr;
        ASSERT_TRUE(colour && std::sscanf(colour->value().c_str(), "%d; %d; %d", &r, &g, &b) == 3);
        // A line of the twelve-point font, the first 160 pixels of it.
        double sum = 0;
        int count = 0;
        for (int py = at_y + y; py < at_y + y + 18; ++py)
            for (int px = at_x + x; px < at_x + x + 160; ++px) {
                const int rx = px - room_x, ry = py - room_y;
                ASSERT_TRUE(rx >= 0 && ry >= 0 && rx < room->GetWidth() && ry < room->GetHeight());
                const std::uint32_t pixel = room->GetBits()[ry * room->GetWidth() + rx];
                sum += layout_check::luminance((pixel >> 16) & 255, (pixel >> 8) & 255, pixel & 255);
                ++count;
            }
        const double ground = sum / count, text = layout_check::luminance(r, g, b);
        EXPECT_GE(layout_check::contrast(ground, text), 4.5) << "the text's contrast with the room under it";
    }
}

namespace {

// The building screens' frame's hole: the box inside its border, found from
// the frame picture's middle outwards, left and right along its middle row
// and up and down along a column right of the tab.
Box frame_hole()
{
    const std::unique_ptr<Kivo::ImageLib::Image> frame(
        Kivo::ImageLib::GetImage("data/game/levels/main/gui/windows/main_window", false));
    if (frame == nullptr)
        return {};
    const int width = frame->GetWidth(), height = frame->GetHeight();
    const auto clear = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < width && y < height && (frame->GetBits()[y * width + x] >> 24) == 0;
    };
    const int mid_x = width / 2, mid_y = height / 2, column = width * 2 / 3;
    int left = mid_x, right = mid_x, top = mid_y, bottom = mid_y;
    while (clear(left - 1, mid_y))
        --left;
    while (clear(right, mid_y))
        ++right;
    while (clear(column, top - 1))
        --top;
    while (clear(column, bottom))
        ++bottom;
    return Box{left, top, right - left, bottom - top};
}

// The box a picture of the sample level covers when drawn at (x, y).
std::optional<Box> picture_at(const std::string& picture, int x, int y)
{
    const std::unique_ptr<Kivo::ImageLib::Image> image(
        Kivo::ImageLib::GetImage("data/game/levels/main/" + picture, false));
    if (image == nullptr)
        return std::nullopt;
    return Box{x, y, image->GetWidth(), image->GetHeight()};
}

} // namespace

TEST_F(BuildingScreenContent, EveryScreensPanelsStandInsideTheFramesBorder)
{
    // A panel drawn over the frame's border looks cut off by it: each
    // screen's pictured panels, placed where the screen draws them (the
    // screen's position plus the panel's own, read at the key given), end
    // inside the border's inner edge.
    const vanto::properties::PropertyManager* common = managers.find(vanto::quobel::common_property_manager_id);
    ASSERT_NE(common, nullptr);
    const Box hole = frame_hole();
    ASSERT_GT(hole.width, 0) << "the frame has no hole";
    const struct {
        const char* screen;
        const char* node;  // empty: the screen's own node
        const char* key;
        const char* picture;
    } panels[] = {
        {"job", "", "position", "gui/windows/job_perk_back"},
        {"skill_courses", "", "position", "gui/windows/skill_courses_back"},
        {"spells", "", "position", "gui/windows/spells_back"},
        {"goods", "", "back_pos", "gui/windows/object_back"},
        {"food", "", "position", "gui/windows/food_back"},
        {"performance", "", "position", "gui/windows/theatre_back"},
        {"vehicles", "vehicles", "position", "gui/windows/vehicles_back"},
        {"clothing", "groups", "position", "gui/windows/clothing/groups_back"},
        {"clothing", "shop_cart", "position", "gui/windows/clothing/cart_back"},
        {"clothing", "selected_clothings", "position", "gui/windows/clothing/selected_back"},
        {"pets", "pets", "position", "gui/windows/pets_back"},
        {"furnitures", "furnitures", "position", "gui/windows/furnitures_back"},
        {"home", "kitchen_screen/info/back", "position", "gui/windows/home/kitchen_info"},
        {"home", "kitchen_screen/potionbox/back", "position", "gui/windows/home/potion_box"},
        {"home", "repair_screen/groups", "position", "gui/windows/home_repair_back"},
        {"home", "upgrade/window", "position", "gui/windows/home_upgrade/back"},
        {"news_paper", "news_screen", "position", "gui/windows/newspaper/newspaper_back"},
    };
    for (const auto& panel : panels) {
        const std::string screen = std::string("root/gui/game_screens/") + panel.screen;
        const std::string node = *panel.node ? screen + "/" + panel.node : screen;
        SCOPED_TRACE(node);
        int x = 0, y = 0, dx = 0, dy = 0;
        ASSERT_TRUE(pair_of(common->find(screen), "position", x, y));
        if (*panel.node || std::string(panel.key) != "position")
            ASSERT_TRUE(pair_of(common->find(node), panel.key, dx, dy));
        const std::optional<Box> box = picture_at(panel.picture, x + dx, y + dy);
        ASSERT_TRUE(box.has_value()) << "no picture " << panel.picture;
        EXPECT_TRUE(box->x >= hole.x && box->y >= hole.y && box->x + box->width <= hole.x + hole.width &&
                    box->y + box->height <= hole.y + hole.height)
            << panel.picture << " covers (" << box->x << ", " << box->y << ") to (" << box->x + box->width << ", "
            << box->y + box->height << "), the frame's border lies outside (" << hole.x << ", " << hole.y
            << ") to (" << hole.x + hole.width << ", " << hole.y + hole.height << ")";
    }
}

TEST_F(BuildingScreenContent, TheDiscountSignStandsBesideTheJobListWithinTheFrame)
{
    // Today's offer's sign hangs from the frame's top edge over the town
    // hall's and the taverna's screens: right of the job list, never on its
    // border, and within the frame's sides.
    const vanto::properties::PropertyManager* common = managers.find(vanto::quobel::common_property_manager_id);
    ASSERT_NE(common, nullptr);
    const Box hole = frame_hole();
    ASSERT_GT(hole.width, 0) << "the frame has no hole";
    int x = 0, y = 0;
    ASSERT_TRUE(pair_of(common->find("root/gui/game_screens/main"), "discount_sign_pos", x, y));
    const std::optional<Box> sign = picture_at("gui/windows/newspaper/discount_sign", x, y);
    ASSERT_TRUE(sign.has_value());
    EXPECT_GE(sign->x, hole.x);
    EXPECT_LE(sign->x + sign->width, hole.x + hole.width) << "the sign juts over the frame's right side";
    int list_x = 0, list_y = 0;
    ASSERT_TRUE(pair_of(common->find("root/gui/game_screens/job"), "position", list_x, list_y));
    const std::optional<Box> list = picture_at("gui/windows/job_perk_back", list_x, list_y);
    ASSERT_TRUE(list.has_value());
    EXPECT_FALSE(sign->overlaps(*list)) << "the sign at x = " << sign->x << " lies on the job list, which ends at x = "
                                        << list->x + list->width;
    // It hangs no higher than the title's tab (the HUD's strip lies above
    // both) and ends above the taverna's and the theatre's menus, whose
    // backs are drawn over it.
    int title_x = 0, title_y = 0;
    ASSERT_TRUE(pair_of(common->find("root/gui/game_screens/main/title"), "position", title_x, title_y));
    EXPECT_GE(sign->y, title_y) << "the sign reaches up under the HUD's strip";
    for (const char* menu : {"root/gui/game_screens/food", "root/gui/game_screens/performance"}) {
        int menu_x = 0, menu_y = 0;
        ASSERT_TRUE(pair_of(common->find(menu), "position", menu_x, menu_y)) << menu;
        EXPECT_LE(sign->y + sign->height, menu_y) << "the sign's lower part lies under " << menu;
    }
}

// The wonder shop's hover tooltip, built for every furniture of the shop in
// the loaded town level and placed where the layout puts it, stands inside
// the frame and clear of the controls in view while a furniture panel is
// open (back, colours, the kitchen's buy button and the zoom frame).
using ShopTooltipsContent = game_content_test::LoadedTownLevelFile;

namespace {

Box box_of(const vanto::quobel::Control& control)
{
    return {control.absolute_position().x, control.absolute_position().y, control.dimensions().width,
            control.dimensions().height};
}

// The boxes of a screen's laid-out controls, by their nodes under the
// screen's node, on the game screen.
std::vector<std::pair<std::string, Box>> laid_out_boxes(const vanto::properties::PropertyManager& common,
                                                        const std::string& path,
                                                        std::initializer_list<const char*> nodes)
{
    int at_x = 0, at_y = 0;
    EXPECT_TRUE(pair_of(common.find(path), "position", at_x, at_y)) << path;
    std::vector<std::pair<std::string, Box>> boxes;
    for (const char* node : nodes) {
        Box box;
        EXPECT_TRUE(pair_of(common.find(path + "/" + node), "position", box.x, box.y)) << node;
        EXPECT_TRUE(pair_of(common.find(path + "/" + node), "dimensions", box.width, box.height)) << node;
        box.x += at_x;
        box.y += at_y;
        boxes.emplace_back(node, box);
    }
    return boxes;
}

void expect_inside_the_frame(const Box& box, const Box& hole)
{
    EXPECT_TRUE(box.x >= hole.x && box.y >= hole.y && box.x + box.width <= hole.x + hole.width &&
                box.y + box.height <= hole.y + hole.height)
        << "the tooltip covers (" << box.x << ", " << box.y << ") to (" << box.x + box.width << ", "
        << box.y + box.height << "), past the frame's border";
}

// A shop's hover tooltip stands in the open panel, under its buttons and
// over none of them, rather than far below where the pointer is.
template <typename Entries>
void expect_beside_the_buttons(const Box& tooltip, const vanto::quobel::Control& panel_control, const Entries& entries)
{
    const Box panel = box_of(panel_control);
    EXPECT_TRUE(tooltip.y > panel.y && tooltip.y < panel.y + panel.height)
        << "the tooltip's top at y = " << tooltip.y << " lies outside the panel, which spans y = " << panel.y << " to "
        << panel.y + panel.height;
    for (const auto& [name, button] : entries)
        EXPECT_FALSE(tooltip.overlaps(box_of(*button))) << "the tooltip covers the button of " << name;
}

} // namespace
using vanto::quobel_game::vor_lane::ClothingDataProp;
using vanto::quobel_game::vor_lane::ClothingsSceneObject;
using vanto::quobel_game::vor_lane::FoodButtonsControl;
using vanto::quobel_game::vor_lane::FoodsSceneObject;
using vanto::quobel_game::vor_lane::FurnitureButtonsControl;
using vanto::quobel_game::vor_lane::FurnituresSceneObject;
using vanto::quobel_game::vor_lane::HeroSceneObject;
using vanto::quobel_game::vor_lane::HomeUpgradeSceneObject;
using vanto::quobel_game::vor_lane::PetButtonsControl;
using vanto::quobel_game::vor_lane::PetsSceneObject;

TEST_F(ShopTooltipsContent, TheWonderShopsTooltipStandsInTheFrameClearOfTheControlsInView)
{
    const vanto::properties::PropertyManager* common = managers.find(vanto::quobel::common_property_manager_id);
    ASSERT_NE(common, nullptr);
    auto hero = std::make_shared<HeroSceneObject>();
    auto furnitures = std::make_shared<FurnituresSceneObject>();
    auto home = std::make_shared<HomeUpgradeSceneObject>();
    scene->add_object(hero);
    scene->add_object(furnitures);
    scene->add_object(home);
    const std::string building = "lavka_chudes";
    std::vector<std::string> sub_groups;
    furnitures->sub_groups(building, sub_groups);
    ASSERT_FALSE(sub_groups.empty()) << "the wonder shop sells nothing";
    auto shop = std::make_shared<FurnitureButtonsControl>(scene.get(), building);

    // What stands in view beside an open furniture panel, where the screen
    // places it.
    const std::vector<std::pair<std::string, Box>> in_view =
        laid_out_boxes(*common, "root/gui/game_screens/furnitures", {"back_button", "colorize_button", "buy", "zoom"});
    const Box hole = frame_hole();
    ASSERT_GT(hole.width, 0) << "the frame has no hole";

    vanto::quobel::Input input;
    int tooltips = 0;
    for (const std::string& sub_group : sub_groups) {
        SCOPED_TRACE(sub_group);
        shop->on_sub_group(sub_group);
        if (shop->current_sub_group() != sub_group)
            continue; // the record player's rule keeps it shut
        for (int i = 0; i < 200; ++i)
            shop->on_update(0.05f);
        if (shop->colorizing()) {
            // A sub-group of one piece opens straight into its colours,
            // with no furniture panel to point at.
            shop->go_back(true);
            for (int i = 0; i < 200; ++i)
                shop->on_update(0.05f);
            continue;
        }
        for (const auto& [name, button] : shop->furnitures_panels().at(sub_group).entries) {
            SCOPED_TRACE(name);
            input.set_position({-100, -100});
            shop->handle(vanto::quobel::PositionEvent(input, {0, 0}));
            const vanto::math::Point2<int> centre = {button->absolute_position().x + button->dimensions().width / 2,
                                                     button->absolute_position().y + button->dimensions().height / 2};
            input.set_position(centre);
            shop->handle(vanto::quobel::PositionEvent(input, {0, 0}));
            ASSERT_NE(shop->furniture_tooltip(), nullptr) << "no tooltip";
            ++tooltips;
            const vanto::quobel::Tooltip& tip = *shop->furniture_tooltip();
            const Box box{tip.position().x, tip.position().y, tip.dimensions().width, tip.dimensions().height};
            expect_inside_the_frame(box, hole);
            for (const auto& [node, control] : in_view)
                EXPECT_FALSE(box.overlaps(control)) << "the tooltip covers " << node;
            expect_beside_the_buttons(box, *shop->furnitures_panels().at(sub_group).background,
                                      shop->furnitures_panels().at(sub_group).entries);
        }
        shop->go_back(true);
        for (int i = 0; i < 200; ++i)
            shop->on_update(0.05f);
    }
    EXPECT_GT(tooltips, 0);
    // The catalogues leave before the level's properties do.
    shop.reset();
    scene->remove_object(home.get());
    scene->remove_object(furnitures.get());
    scene->remove_object(hero.get());
}

TEST_F(ShopTooltipsContent, ThePetShopsTooltipStandsInTheOpenPanelUnderItsPets)
{
    const vanto::properties::PropertyManager* common = managers.find(vanto::quobel::common_property_manager_id);
    ASSERT_NE(common, nullptr);
    auto hero = std::make_shared<HeroSceneObject>();
    auto pets = std::make_shared<PetsSceneObject>();
    auto home = std::make_shared<HomeUpgradeSceneObject>();
    scene->add_object(hero);
    scene->add_object(pets);
    scene->add_object(home);
    auto shop = std::make_shared<PetButtonsControl>(scene.get(), "zooshop");
    ASSERT_FALSE(shop->pets_panels().empty()) << "the pet shop sells nothing";

    const std::vector<std::pair<std::string, Box>> in_view =
        laid_out_boxes(*common, "root/gui/game_screens/pets", {"back_button", "colorize_button", "buy", "zoom"});
    const Box hole = frame_hole();
    ASSERT_GT(hole.width, 0) << "the frame has no hole";

    vanto::quobel::Input input;
    int tooltips = 0;
    for (const auto& [sub_group, panel] : shop->pets_panels()) {
        SCOPED_TRACE(sub_group);
        shop->on_sub_group(sub_group);
        for (int i = 0; i < 200; ++i)
            shop->on_update(0.05f);
        for (const auto& [name, button] : panel.buttons) {
            SCOPED_TRACE(name);
            input.set_position({-100, -100});
            shop->handle(vanto::quobel::PositionEvent(input, {0, 0}));
            input.set_position({button->absolute_position().x + button->dimensions().width / 2,
                                button->absolute_position().y + button->dimensions().height / 2});
            shop->handle(vanto::quobel::PositionEvent(input, {0, 0}));
            ASSERT_NE(shop->pet_tooltip(), nullptr) << "no tooltip";
            ++tooltips;
            const Box box = box_of(*shop->pet_tooltip());
            expect_inside_the_frame(box, hole);
            for (const auto& [node, control] : in_view)
                EXPECT_FALSE(box.overlaps(control)) << "the tooltip covers " << node;
            expect_beside_the_buttons(box, *panel.drawer, panel.buttons);
        }
        shop->on_back();
        for (int i = 0; i < 200; ++i)
            shop->on_update(0.05f);
    }
    EXPECT_GT(tooltips, 0);
    shop.reset();
    scene->remove_object(home.get());
    scene->remove_object(pets.get());
    scene->remove_object(hero.get());
}

TEST_F(ShopTooltipsContent, TheAteliersTooltipsStandBesideTheirListsOverNoControl)
{
    // Every item of the atelier, for both looks, with the tooltip of the
    // shelf and that of the selection where the layout puts them: inside the
    // frame, over none of the atelier's controls (the shelf's also where the
    // shelf and the groups stand until the first try-on, in the middle,
    // before the selection slides in), and each next to the list it
    // describes.
    const vanto::properties::PropertyManager* common = managers.find(vanto::quobel::common_property_manager_id);
    ASSERT_NE(common, nullptr);
    const std::string path = "root/gui/game_screens/clothing";
    int at_x = 0, at_y = 0, first_x = 0, first_y = 0;
    ASSERT_TRUE(pair_of(common->find(path), "position", at_x, at_y));
    ASSERT_TRUE(pair_of(common->find(path), "shop_cart_initial_pos", first_x, first_y));
    std::vector<std::pair<std::string, Box>> controls = laid_out_boxes(
        *common, path, {"shop_cart", "groups", "selected_clothings", "remove_clothing", "edit_clothing", "buy_button"});
    const Box shelf = controls[0].second;
    const Box list = controls[2].second;
    for (std::size_t i = 0; i < 2; ++i) {
        Box first = controls[i].second;
        first.x += first_x + at_x - shelf.x;
        first.y += first_y + at_y - shelf.y;
        controls.emplace_back(controls[i].first + " before the first try-on", first);
    }
    const Box hole = frame_hole();
    ASSERT_GT(hole.width, 0) << "the frame has no hole";
    struct Place {
        const char* node;
        Box beside;
        bool before_try_on;
    };
    std::vector<Place> places = {{"shop_cart", shelf, true}, {"selected_clothings", list, false}};
    for (Place& place : places)
        ASSERT_TRUE(pair_of(common->find(path + "/" + place.node), "tooltip_info_pos", place.beside.x, place.beside.y))
            << place.node;

    auto hero = std::make_shared<HeroSceneObject>();
    scene->add_object(hero);
    int tooltips = 0;
    for (const char* look : {"boy_set", "girl_set"}) {
        SCOPED_TRACE(look);
        hero->look_set = look;
        auto clothings = std::make_shared<ClothingsSceneObject>();
        scene->add_object(clothings);
        clothings->load_groups();
        const std::uint32_t count = clothings->clothing_count("atelie");
        EXPECT_GT(count, 0u);
        for (std::uint32_t i = 0; i < count; ++i) {
            const ClothingDataProp* item = clothings->clothing_at("atelie", i);
            ASSERT_NE(item, nullptr);
            SCOPED_TRACE(item->name);
            const std::shared_ptr<vanto::quobel::Tooltip> tip = create_tooltip_info(*scene, *item);
            ASSERT_NE(tip, nullptr);
            ++tooltips;
            for (const Place& place : places) {
                SCOPED_TRACE(place.node);
                const Box box{place.beside.x, place.beside.y, tip->dimensions().width, tip->dimensions().height};
                expect_inside_the_frame(box, hole);
                for (const auto& [node, control] : controls)
                    if (place.before_try_on || node.find("before") == std::string::npos)
                        EXPECT_FALSE(box.overlaps(control)) << "the tooltip covers " << node;
            }
        }
        scene->remove_object(clothings.get());
    }
    EXPECT_GT(tooltips, 0);
    // Each stands under its own list, no further than a control's height
    // below it.
    for (const auto& [node, under] : {std::pair<const char*, Box>{"shop_cart", shelf}, {"selected_clothings", list}}) {
        int x = 0, y = 0;
        ASSERT_TRUE(pair_of(common->find(path + "/" + node), "tooltip_info_pos", x, y));
        EXPECT_TRUE(x >= under.x && x < under.x + under.width)
            << node << "'s tooltip at x = " << x << " lies outside its list, which spans x = " << under.x << " to "
            << under.x + under.width;
        EXPECT_TRUE(y >= under.y + under.height && y <= under.y + under.height + 60)
            << node << "'s tooltip at y = " << y << " is not under its list, which ends at y = " << under.y + under.height;
    }
    scene->remove_object(hero.get());
}

// What a new hero wears is his own and not on the atelier's shelf: the
// selection's summary counts every part that shows one of the shop's items,
// so an item drawn like his own clothes would be counted for a look he never
// bought, and buying it would change nothing on him.  Every item the shelf
// sells has a name of its own, so two hats are not both just "Hat".
TEST_F(ShopTooltipsContent, TheAteliersItemsAreNamedApartAndNoneIsTheLookANewHeroWears)
{
    auto creater = std::make_shared<vanto::quobel_game::vor_lane::SubjectCreater>();
    vanto::quobel_game::vor_lane::set_subject_data_provider(creater);
    const auto loader = std::make_shared<vanto::quobel_game::gui::GameResourcesImageLoader>(resources);
    vanto::quobel::Skin* skin = vanto::quobel::Skin::instance();
    ASSERT_NE(skin, nullptr);
    auto hero = std::make_shared<HeroSceneObject>();
    scene->add_object(hero);
    for (const char* look : {"boy_set", "girl_set"}) {
        SCOPED_TRACE(look);
        vanto::quobel_game::vor_lane::SubjectImage figure;
        vanto::quobel_game::vor_lane::build_hero_image_set(look, loader, figure);
        ASSERT_TRUE(figure.created());
        hero->look_set = look;
        auto clothings = std::make_shared<ClothingsSceneObject>();
        scene->add_object(clothings);
        clothings->load_groups();
        std::vector<std::string> sub_groups;
        clothings->sub_groups("atelie", sub_groups);
        EXPECT_GE(sub_groups.size(), 3u);
        for (const std::string& part : sub_groups) {
            const std::int32_t own = figure.get_part_set(part);
            if (own >= 0)
                EXPECT_EQ(clothings->find_clothing("atelie", part + "_" + std::to_string(own + 1)), nullptr)
                    << "the atelier sells the " << part << " a new hero wears (variant " << own + 1 << ")";
        }
        std::vector<std::u16string> titles;
        for (std::uint32_t i = 0; i < clothings->clothing_count("atelie"); ++i) {
            const ClothingDataProp* item = clothings->clothing_at("atelie", i);
            ASSERT_NE(item, nullptr);
            const std::string key = "root/clothing_names/@" + item->name;
            EXPECT_TRUE(skin->text_exists(key)) << item->name << " has no name of its own";
            if (skin->text_exists(key)) {
                const std::u16string title = skin->text(key);
                EXPECT_EQ(std::count(titles.begin(), titles.end(), title), 0) << item->name << " shares its name";
                titles.push_back(title);
            }
        }
        scene->remove_object(clothings.get());
    }
    scene->remove_object(hero.get());
    vanto::quobel_game::vor_lane::set_subject_data_provider(nullptr);
}

// A course's locked plate and its box name the goods it needs ("This
// course needs ..."), and the walk goes to the market: no piece of the
// wonder shop goes by the name of a market's good, so a player does not buy
// the wrong one.
TEST_F(ShopTooltipsContent, NoPieceOfTheWonderShopIsNamedLikeAGoodOfTheMarket)
{
    auto goods = std::make_shared<vanto::quobel_game::vor_lane::GoodsSceneObject>();
    auto furnitures = std::make_shared<FurnituresSceneObject>();
    scene->add_object(goods);
    scene->add_object(furnitures);
    vanto::quobel::Skin* skin = vanto::quobel::Skin::instance();
    ASSERT_NE(skin, nullptr);
    std::vector<std::pair<std::string, std::u16string>> market;
    for (std::uint32_t i = 0; i < goods->item_count("market"); ++i)
        if (const auto* item = goods->item_at("market", i))
            market.emplace_back(item->name, skin->text("root/goods_names/@" + item->name));
    EXPECT_GE(market.size(), 4u);
    const std::uint32_t pieces = furnitures->item_count("lavka_chudes");
    EXPECT_GT(pieces, 0u);
    for (std::uint32_t i = 0; i < pieces; ++i) {
        const auto* piece = furnitures->item_at("lavka_chudes", i);
        if (piece == nullptr)
            continue;
        const std::u16string name = skin->text("root/furniture_names/@" + piece->name);
        for (const auto& [good, title] : market)
            EXPECT_NE(name, title) << "the wonder shop's " << piece->name << " is named like the market's " << good;
    }
    scene->remove_object(furnitures.get());
    scene->remove_object(goods.get());
}

TEST_F(ShopTooltipsContent, TheTavernasDishesStandMidMenuWithTheirTooltipUnderThemOverNone)
{
    auto hero = std::make_shared<HeroSceneObject>();
    auto foods = std::make_shared<FoodsSceneObject>();
    scene->add_object(hero);
    scene->add_object(foods);
    auto shop = std::make_shared<FoodButtonsControl>(scene.get(), "taverna");
    ASSERT_FALSE(shop->buttons().empty()) << "the taverna serves nothing";
    const Box hole = frame_hole();
    ASSERT_GT(hole.width, 0) << "the frame has no hole";
    int lowest = 0;
    for (const auto& entry : shop->buttons())
        lowest = std::max(lowest, box_of(*entry->button).y + box_of(*entry->button).height);

    vanto::quobel::Input input;
    for (const auto& entry : shop->buttons()) {
        SCOPED_TRACE(entry->food_name);
        input.set_position({-100, -100});
        shop->handle(vanto::quobel::PositionEvent(input, {0, 0}));
        const Box plate = box_of(*entry->button);
        input.set_position({plate.x + plate.width / 2, plate.y + plate.height / 2});
        shop->handle(vanto::quobel::PositionEvent(input, {0, 0}));
        ASSERT_NE(shop->food_tooltip(), nullptr) << "no tooltip";
        const Box box = box_of(*shop->food_tooltip());
        expect_inside_the_frame(box, hole);
        for (const auto& other : shop->buttons())
            EXPECT_FALSE(box.overlaps(box_of(*other->button))) << "the tooltip covers the plate of " << other->food_name;
        EXPECT_LE(box.y - lowest, 40) << "the tooltip's top at y = " << box.y << " stands far below the plates, which end at y = "
                                      << lowest;
    }
    // The few dishes do not huddle at the top of the tall menu: the row
    // stands centred across the menu's back, and the row with the tooltip
    // under it about the middle of the back below its title.
    const Box back = box_of(*shop);
    ASSERT_GT(back.height, 0) << "the menu has no size";
    int left = back.x + back.width, right = back.x, top = back.y + back.height;
    for (const auto& entry : shop->buttons()) {
        const Box plate = box_of(*entry->button);
        left = std::min(left, plate.x);
        right = std::max(right, plate.x + plate.width);
        top = std::min(top, plate.y);
    }
    EXPECT_LE(std::abs((left - back.x) - (back.x + back.width - right)), 4)
        << "the plates span x = " << left << " to " << right << " in a menu from x = " << back.x << " to "
        << back.x + back.width;

    const Box first = box_of(*shop->buttons().front()->button);
    input.set_position({first.x + first.width / 2, first.y + first.height / 2});
    shop->handle(vanto::quobel::PositionEvent(input, {0, 0}));
    ASSERT_NE(shop->food_tooltip(), nullptr) << "no tooltip";
    const Box tooltip = box_of(*shop->food_tooltip());
    // The title's line takes the back's top 40 px.
    const int title = 40;
    const int above = top - (back.y + title), below = back.y + back.height - (tooltip.y + tooltip.height);
    EXPECT_GE(below, 0) << "the tooltip ends below the menu";
    EXPECT_LE(std::abs(above - below), back.height / 8)
        << above << " px lie empty above the plates and " << below << " px below their tooltip";
    shop.reset();
    scene->remove_object(foods.get());
    scene->remove_object(hero.get());
}

TEST_F(BuildingScreenContent, EveryPotionsPlateLettersItsNameUnderItsFlask)
{
    // A potion's plate holds its icon, the count held and the buy buttons:
    // the icon carries the potion's name under the flask, so the plate says
    // what it sells before the pointer rests on it.  The letters stand
    // between the flask and the buttons, inside the plate.
    const vanto::properties::PropertyManager* common = managers.find(vanto::quobel::common_property_manager_id);
    ASSERT_NE(common, nullptr);
    const std::string shop = "root/gui/game_screens/super_market";
    int icon_x = 0, icon_y = 0, buttons_x = 0, buttons_y = 0;
    ASSERT_TRUE(pair_of(common->find(shop + "/items/common/icon"), "position", icon_x, icon_y));
    ASSERT_TRUE(pair_of(common->find(shop + "/buttons/count_1"), "position", buttons_x, buttons_y));
    for (const char* item : {"health_potion", "mana_elixir"}) {
        SCOPED_TRACE(item);
        Box panel;
        ASSERT_TRUE(pair_of(common->find(shop + "/items/positions/" + item), "dimensions", panel.width, panel.height));
        const std::unique_ptr<Kivo::ImageLib::Image> icon(Kivo::ImageLib::GetImage(
            std::string("data/game/levels/main/gui/icons/super_market/alchim/") + item, false));
        ASSERT_NE(icon, nullptr);
        const int w = icon->GetWidth(), h = icon->GetHeight();
        EXPECT_LE(icon_x + w, panel.width) << "the icon runs off the plate";
        EXPECT_LE(icon_y + h, buttons_y) << "the icon runs under the buy buttons";
        // Opaque pixels in the rows below the 48-pixel flask: the name.
        int lettered_rows = 0;
        for (int y = 50; y < h; ++y) {
            int opaque = 0;
            for (int x = 0; x < w; ++x)
                opaque += (icon->GetBits()[y * w + x] >> 24) > 128 ? 1 : 0;
            lettered_rows += opaque > 0 ? 1 : 0;
        }
        EXPECT_GE(lettered_rows, 15) << "no name under the flask";
    }
}

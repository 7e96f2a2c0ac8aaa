// The sample game's layout as the game reads it, checked whole: every text
// fits its box in its font, no two controls of a screen lie over each
// other unless the layout means it, every picture, animation and sound is
// found and every text reads against the picture under it.

#include "LayoutCheck.h"
#include "LoadedGameResources.h"
#include "game/samples/PackedSampleScreens.h"

#include "framework/display/MemoryImage.h"
#include "framework/display/SharedImageRef.h"
#include "framework/graphics/Font.h"
#include "framework/xml/XMLParser.h"
#include "game/base/GamePaths.h"
#include "quobel/PropertyManagers.h"
#include "quobel/gui/Skin.h"
#include "quobel/gui/TextSpotProp.h"
#include "vanto/properties/Properties.h"
#include "vanto/properties/Property.h"
#include "vanto/properties/PropertyManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// The longest value each placeholder of the sample's texts takes in the
// sample: its names (of jobs, buildings, goods, skills, opponents), its
// prices and wages (at most three digits), its percentages and counts.
const std::map<std::u16string, std::u16string> sample_longest = {
    {u"%value%", u"100"},
    {u"%count%", u"99"},
    {u"%morale%", u"100"},
    {u"%percent%", u"100"},
    {u"%wage%", u"120"},
    {u"%min_wage%", u"120"},
    {u"%money%", u"9999"},
    {u"%total_money%", u"9999"},
    {u"%price%", u"400"},
    {u"%prize%", u"200"},
    {u"%win_prize%", u"200"},
    {u"%score%", u"9999"},
    {u"%max_value%", u"100"},
    {u"%current_value%", u"100"},
    {u"%cur_value%", u"100"},
    {u"%mana%", u"100"},
    {u"%magic%", u"100"},
    {u"%magic_units%", u"100"},
    {u"%magic_relax%", u"100"},
    {u"%duration%", u"7"},
    {u"%duration_left%", u"7"},
    {u"%day%", u"28"},
    {u"%place%", u"4"},
    {u"%highscore_place%", u"10"},
    {u"%time_left%", u"30"},
    {u"%version%", u"1.0.0"},
    {u"%name%", u"Unonimous"},
    {u"%character_name%", u"Unonimous"},
    {u"%opponent_name%", u"Old Merrin"},
    {u"%job_name%", u"Courier"},
    {u"%building_name%", u"Ministry of Magic"},
    {u"%job_building%", u"Ministry of Magic"},
    {u"%skill_name%", u"Magic strength"},
    {u"%skill%", u"Intellect"},
};

// The controls of the sample's layout that lie over each other on purpose.
const std::vector<layout_check::OnPurpose> sample_on_purpose = {
    {"root/gui/message_box/*/buttons", "ok", "yes", "a box shows OK alone or Yes and No"},
    {"root/gui/message_box/*/buttons", "ok", "no", "a box shows OK alone or Yes and No"},
    {"root/gui/make_character", "select_difficult_level", "select_faculty",
     "the last panel drops in over the first two, which the wizard leaves"},
    {"root/gui/make_character", "select_difficult_level", "character",
     "the last panel drops in over the first two, which the wizard leaves"},
    {"root/gui/make_character", "color_customizer", "character",
     "the colour customizer stands in the hero's panel under him while he is coloured"},
    {"root/gui/make_character", "colorize_complete", "next",
     "Done shows while the hero is coloured, Next once he is not"},
    {"root/gui/make_character", "select_difficult_level", "color_customizer",
     "the last panel drops in once the colour customizer has left"},
    {"root/gui/interface/menu_and_buttons", "stat_mini_window", "tasks_mini_window",
     "a HUD button's small window shows only while the pointer rests on that button"},
    {"root/gui/interface/menu_and_buttons", "stat_mini_window", "task_progress_mini_window",
     "a HUD button's small window shows only while the pointer rests on that button"},
    {"root/gui/interface/menu_and_buttons", "tasks_mini_window", "task_progress_mini_window",
     "a HUD button's small window shows only while the pointer rests on that button"},
    {"root/gui/game_screens/news_paper", "news_screen", "read_news",
     "the day's page opens over the kiosk's buttons, which it covers until it is closed"},
    {"root/gui/game_screens/news_paper", "news_screen", "subscribe_news",
     "the day's page opens over the kiosk's buttons, which it covers until it is closed"},
    {"root/gui/game_screens/main", "back", "exit", "Leave on the first page, Back on the work panel"},
    {"root/gui/game_screens/main", "work", "work_info",
     "the work panel comes in as the Work and list buttons slide away"},
    {"root/gui/game_screens/main", "shop", "work_info",
     "the work panel comes in as the Work and list buttons slide away"},
    {"root/gui/change_clothing", "pantaloons_left", "skirt_left", "the boy wears trousers, the girl a skirt"},
    {"root/gui/change_clothing", "pantaloons_right", "skirt_right", "the boy wears trousers, the girl a skirt"},
    {"root/gui/game_screens/clothing/groups/buttons", "pantaloons", "skirt",
     "the boy wears trousers, the girl a skirt"},
    {"root/gui/game_screens/clothing", "color_customizer", "remove_clothing",
     "Take off and Colours give way to the customizer while it is open"},
    {"root/gui/game_screens/clothing", "color_customizer", "edit_clothing",
     "Take off and Colours give way to the customizer while it is open"},
    {"root/gui/game_screens/clothing/selected_clothings/buttons", "button_3", "button_4",
     "the trousers' entry or the skirt's, by the hero's gender"},
    {"root/gui/game_screens/furnitures", "sub_groups", "furnitures",
     "the sub-groups give way to the goods of the one picked"},
    {"root/gui/game_screens/furnitures", "customizer", "furnitures",
     "the colour customizer takes the list's place while colours are edited"},
    {"root/gui/game_screens/furnitures", "customizer", "sub_groups",
     "the colour customizer takes the list's place while colours are edited"},
    {"root/gui/game_screens/pets", "sub_groups", "pets", "the sub-groups give way to the pets of the one picked"},
    {"root/gui/game_screens/pets", "colorize_button", "cancel_colorize_button",
     "Colours while the customizer is closed, its cancel while it is open"},
    {"root/gui/game_screens/home/repair_screen/groups/part_buttons", "stena_1", "okno_1",
     "the parts of the chosen group alone show"},
    {"root/gui/game_screens/home/repair_screen/groups/part_buttons", "stena_1", "pol_1",
     "the parts of the chosen group alone show"},
    {"root/gui/game_screens/home/repair_screen/groups/part_buttons", "okno_1", "pol_1",
     "the parts of the chosen group alone show"},
    {"root/gui/game_screens/home/repair_screen/groups/part_buttons", "stena_2", "okno_2",
     "the parts of the chosen group alone show"},
    {"root/gui/game_screens/home/repair_screen/groups", "back", "set_color_default",
     "Back while a group is chosen, the default colour while a part is recoloured"},
    {"root/gui/game_screens/news_paper", "news_screen", "read_news",
     "the day's page opens in place of the kiosk's buttons"},
    {"root/gui/game_screens/news_paper", "news_screen", "subscribe_news",
     "the day's page opens in place of the kiosk's buttons"},
    {"root/gui/game_screens/vehicles", "vehicles", "panel", "the vehicles' window is the ground of the list"},
    {"root/gui/game_screens/vehicles", "vehicles", "stat", "the vehicles' window is the ground of the statistics"},
    {"root/gui/game_screens/vehicles", "vehicles", "buy", "the vehicles' window is the ground of Buy"},
};

// Texts the game's code puts into layout nodes that name no key: the
// building screen's buttons, the list plates' progress lines (a plate is as
// wide as its picture), the duel preparation's buttons and the atelier's
// skill summary.
const std::vector<layout_check::CodeText> sample_code_texts = [] {
    const std::string main = "root/gui/game_screens/main";
    std::vector<layout_check::CodeText> texts = {
        {main + "/work/text", "root/building_screens/do_work/@work_button"},
        {main + "/do_work/text", "root/building_screens/do_work/@do_work_button"},
        {main + "/go_sleep/text", "root/building_screens/do_work/@go_sleep_button"},
        {main + "/back/text", "root/building_screens/do_work/@back_button"},
        {main + "/exit/text", "root/building_screens/do_work/@exit_button"},
        {"root/gui/game_screens/job/button/in_progress", "root/job/@in_progress", 260},
        {"root/gui/game_screens/job/button/in_progress", "root/job/@in_progress_complete", 260},
        {"root/gui/game_screens/skill_courses/button_in_progress/in_progress", "root/skill_courses/@in_progress", 260},
        {"root/gui/game_screens/spells/button_in_progress/in_progress", "root/spells/@in_progress", 260},
        {"root/gui/game_screens/duel/prepare_screen/exit_button/text", "root/buttons/@back"},
        {"root/gui/game_screens/duel/prepare_screen/duel_button/text", "root/buttons/@begin_duel"},
        // The atelier's skill summary, each line within its selection of 200 pixels.
        {"root/gui/game_screens/clothing/selected_clothings/summary/summary_1/text",
         "root/clothings/info/@improve_skill", 200},
        {"root/gui/game_screens/clothing/selected_clothings/summary/summary_2/text",
         "root/clothings/info/@improve_skill", 200},
    };
    for (const char* shop : {"jobs", "skill_courses", "spells", "foods", "pets", "furnitures", "goods", "vehicles",
                             "performances", "character_modifications", "clothing", "super_market", "news_paper",
                             "stadion"})
        texts.push_back({main + "/shop/text", std::string("root/building_screens/shop_buttons/@") + shop});
    return texts;
}();

// Design mode's picture exports in the atelier and the wonder shop, whose
// captions the code writes out.
const std::vector<layout_check::CodeWords> sample_code_words = {
    {"root/gui/game_screens/clothing/save_png_part/text", u"Экспорт части в PNG"},
    {"root/gui/game_screens/clothing/export_to_psd/text", u"Экспорт в PSD"},
    {"root/gui/game_screens/furnitures/save_png_part/text", u"Экспорт части в PNG"},
};

struct LayoutCheckContent : sample_fixture::PackedSampleScreens {
    std::shared_ptr<vanto::quobel_game::GameResources> game;
    vanto::quobel::UniversalFontLoader skin_fonts;
    layout_check::Sources sources;
    // The skin's images handed out, held while the test runs.
    std::vector<Kivo::SharedImageRef> kept;

    void SetUp() override
    {
        PackedSampleScreens::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        game = game_content_test::loaded_game_resources();
        // The common resources, which the message boxes name by id.
        vanto::quobel::Skin::instance()->load_resources("Common");
        sources.layout = managers.find(vanto::quobel::common_property_manager_id);
        sources.looks = managers.find(vanto::quobel::lang_property_manager_id);
        ASSERT_NE(sources.layout, nullptr);
        ASSERT_NE(sources.looks, nullptr);
        sources.text = [](const std::string& key) -> std::optional<std::u16string> {
            std::u16string text = vanto::quobel::Skin::instance()->text(key);
            if (text == std::u16string(key.begin(), key.end()))
                return std::nullopt;
            return text;
        };
        sources.font = [this](const std::string& name) -> Kivo::Font* {
            if (auto font = game->get_font(name))
                return font.get();
            return skin_fonts.load(name);
        };
        sources.picture = [this](const std::string& name) {
            if (game->get_animation(name) != nullptr || paks->FileExists(name))
                return true;
            for (const std::string& folder : folders())
                if (paks->HasEntryIgnoringExtension(folder + name))
                    return true;
            return picture(name) != nullptr;
        };
        sources.sound = [this](const std::string& name) {
            for (const std::string& folder : folders())
                if (paks->HasEntryIgnoringExtension(folder + name))
                    return true;
            return false;
        };
        sources.ground = [this](const std::string& name,
                                const layout_check::Rect& box) -> std::optional<double> {
            const std::shared_ptr<Kivo::MemoryImage> image = picture(name);
            if (!image)
                return std::nullopt;
            double sum = 0;
            int count = 0;
            const int width = image->GetWidth(), height = image->GetHeight();
            const std::uint32_t* bits = image->GetBits();
            for (int y = std::max(0, box.y); y < std::min(height, box.y + box.height); ++y)
                for (int x = std::max(0, box.x); x < std::min(width, box.x + box.width); ++x) {
                    const std::uint32_t pixel = bits[y * width + x];
                    const double a = static_cast<double>(pixel >> 24) / 255.0;
                    sum += layout_check::luminance(((pixel >> 16) & 0xFF) * a, ((pixel >> 8) & 0xFF) * a,
                                                   (pixel & 0xFF) * a);
                    ++count;
                }
            if (count == 0)
                return std::nullopt;
            return sum / count;
        };
        sources.longest = sample_longest;
        sources.on_purpose = sample_on_purpose;
        // Each child of these is a screen or window of its own.
        sources.screen_folders = {"root/gui", "root/gui/game_screens", "root/screens"};
        sources.styles = {"root/gui/button_styles/menu"};
        sources.code_texts = sample_code_texts;
        sources.code_words = sample_code_words;
        // The sample game screen's Close button takes the common font.
        sources.code_fonts = {{"root/screens/sample/close/text", "FONT_DEJAVU12"}};
    }
    void TearDown() override
    {
        kept.clear();
        game.reset();
        PackedSampleScreens::TearDown();
    }

    // Where the layout's names lead: the working folder, the data folder
    // (the language's first), and the sample level's folder, which holds
    // the pictures the town's screens name "gui/...".
    static std::vector<std::string> folders()
    {
        const std::string lang = "data_" + std::string(sample_content::kLanguage) + "/";
        const std::string level = vanto::quobel_game::vor_lane::level_data_path("main") + "/";
        return {"", lang, "data/", lang + level.substr(5), level};
    }

    // A picture by the game's names for it: of the game's interface
    // resources, or a file under the data folders, the language's first.
    std::shared_ptr<Kivo::MemoryImage> picture(const std::string& name)
    {
        for (const std::string& each : {name, name.rfind("gui/", 0) == 0 ? name.substr(4) : name})
            if (auto image = std::dynamic_pointer_cast<Kivo::MemoryImage>(game->get_image(each)))
                return image;
        vanto::quobel::Skin* skin = vanto::quobel::Skin::instance();
        Kivo::SharedImageRef found = skin->find_image(name);
        if (Kivo::MemoryImage* image = found.GetImage()) {
            kept.push_back(found);
            return std::shared_ptr<Kivo::MemoryImage>(image, [](Kivo::MemoryImage*) {});
        }
        for (const std::string& folder : folders())
            if (auto image = skin->get_image(folder + name))
                return image;
        return nullptr;
    }
};

using LayoutFilesContent = sample_fixture::PackedSampleScreens;

} // namespace

// A node written twice in a layout file is read as one, the later keys over
// the earlier: a change made to one of the two is lost, or undone by the
// other, without a sign.  Nodes that only group others (without keys of
// their own) may stand several times.
TEST_F(LayoutFilesContent, EveryNodeWithKeysIsWrittenOnce)
{
    const std::string lang = sample_content::kLanguage;
    for (const std::string& file : {std::string("xml/properties.xml"), "xml_" + lang + "/properties_" + lang + ".xml"}) {
        SCOPED_TRACE(file);
        Kivo::XMLParser parser;
        ASSERT_TRUE(parser.OpenFile(file));
        std::map<std::string, int> written;
        Kivo::XMLElement element;
        while (parser.NextElement(&element)) {
            if (element.type != Kivo::XMLElement::TYPE_START || element.attributes.empty())
                continue;
            const std::u16string node = element.section.empty() ? element.value : element.section + u"/" + element.value;
            ++written[std::string(node.begin(), node.end())];
        }
        EXPECT_FALSE(parser.HasFailed()) << "at line " << parser.GetCurrentLineNum();
        EXPECT_GT(written.size(), 100u) << "the file was not read";
        for (const auto& [node, count] : written)
            EXPECT_EQ(count, 1) << node << " is written " << count << " times";
    }
}

// One test over one load of the content: the four checks each list their
// faults.
TEST_F(LayoutCheckContent, TextsFitControlsLieApartResourcesAreFoundAndTextsRead)
{
    const auto too_wide = layout_check::texts_that_do_not_fit(sources);
    EXPECT_TRUE(too_wide.empty()) << "texts that do not fit:" << layout_check::listed(too_wide);
    const auto over = layout_check::controls_over_each_other(sources);
    EXPECT_TRUE(over.empty()) << "controls over each other:" << layout_check::listed(over);
    const auto missing = layout_check::resources_not_found(sources);
    EXPECT_TRUE(missing.empty()) << "resources not found:" << layout_check::listed(missing);
    const auto faint = layout_check::texts_too_faint(sources);
    EXPECT_TRUE(faint.empty()) << "texts too faint:" << layout_check::listed(faint);
}

// The casting screen opens the spells book in the middle of the window,
// over its sheet: the hint under the spell window, in the lines it takes,
// stands on the sheet where the open book leaves it in sight.
TEST_F(LayoutCheckContent, TheCastingHintStandsWholeOnTheSheetBesideTheOpenBook)
{
    const std::string path = "root/gui/game_screens/use_spell/hint";
    const vanto::properties::Properties* hint = sources.layout->find(path);
    const vanto::properties::Properties* look = sources.looks->find(path);
    ASSERT_TRUE(hint && hint->find("position") && hint->find("max_width"));
    ASSERT_TRUE(look && look->find("font"));
    int x = 0, y = 0;
    ASSERT_EQ(std::sscanf(hint->find("position")->value().c_str(), "%d; %d", &x, &y), 2);
    Kivo::Font* font = sources.font(look->find("font")->value());
    ASSERT_NE(font, nullptr);
    const std::optional<std::u16string> text = sources.text("root/screens/use_spell/@hint");
    ASSERT_TRUE(text);
    const std::vector<std::u16string> lines =
        layout_check::wrapped_lines(*font, *text, std::stoi(hint->find("max_width")->value()));
    int widest = 0;
    for (const std::u16string& line : lines)
        widest = std::max(widest, font->StringWidth(line));
    const int right = x + widest, bottom = y + static_cast<int>(lines.size()) * font->GetLineSpacing();
    // The book's picture is 380 x 560.
    const int book_x = (1024 - 380) / 2, book_y = (768 - 560) / 2;
    EXPECT_FALSE(x < book_x + 380 && book_x < right && y < book_y + 560 && book_y < bottom)
        << "the open book hides the hint from (" << x << ", " << y << ") to (" << right << ", " << bottom << ")";
    const std::shared_ptr<Kivo::MemoryImage> back = picture("gui/windows/use_global_spell_back");
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->GetWidth(), 1024);
    // The sheet's parchment is opaque and light, unlike its dark frame and
    // the dimmed map round it.
    const auto parchment = [&](int px, int py) {
        const std::uint32_t pixel = back->GetBits()[py * 1024 + px];
        return (pixel >> 24) > 200 && ((pixel >> 16) & 255) > 150 && ((pixel >> 8) & 255) > 150 && (pixel & 255) > 100;
    };
    for (const auto& [cx, cy] : {std::pair{x, y}, std::pair{right, bottom}, std::pair{x, bottom}})
        EXPECT_TRUE(parchment(cx, cy)) << "the hint leaves the sheet's parchment at " << cx << "; " << cy;
}

namespace {

// The node's "x; y" pair under the key; none when it lacks it.
std::optional<std::pair<int, int>> pair_at(const vanto::properties::PropertyManager& manager, const std::string& path,
                                           const char* key)
{
    const vanto::properties::Properties* node = manager.find(path);
    const vanto::properties::Property* value = node ? node->find(key) : nullptr;
    int a = 0, b = 0;
    if (value == nullptr || std::sscanf(value->value().c_str(), "%d; %d", &a, &b) != 2)
        return std::nullopt;
    return std::pair{a, b};
}

bool lie_over(const layout_check::Rect& a, const layout_check::Rect& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

std::string box_text(const layout_check::Rect& r)
{
    return std::to_string(r.x) + ", " + std::to_string(r.y) + " " + std::to_string(r.width) + " x " +
           std::to_string(r.height);
}

} // namespace

// The winner's reward line ends in "Click to go on.", which holds until
// the hall of fame slides down over the celebration: from then on only the
// table's Back goes on, so the line lies wholly where the table covers it.
TEST_F(LayoutCheckContent, TheWinnersRewardLineLiesWhereTheHallOfFameTableCoversIt)
{
    const auto table_at = pair_at(*sources.layout, "root/gui/highscores", "position");
    const auto table_size = pair_at(*sources.layout, "root/gui/highscores", "dimensions");
    ASSERT_TRUE(table_at && table_size);
    const layout_check::Rect table{table_at->first, table_at->second, table_size->first, table_size->second};
    const std::map<std::u16string, std::u16string> longest = {{u"%morale%", u"100"}, {u"%score%", u"10000"}};
    for (int place = 1; place <= 5; ++place) {
        const std::string node = "root/gui/game_screens/task_winner/morale_bonus_" + std::to_string(place);
        const auto at = pair_at(*sources.layout, node, "position");
        const vanto::properties::Properties* look = sources.looks->find(node);
        ASSERT_TRUE(at && look && look->find("font")) << node;
        Kivo::Font* font = sources.font(look->find("font")->value());
        ASSERT_NE(font, nullptr) << node;
        const std::optional<std::u16string> text =
            sources.text("root/common/@task_winner_place_" + std::to_string(place));
        ASSERT_TRUE(text) << node;
        const int width = font->StringWidth(layout_check::longest_form(*text, longest));
        const layout_check::Rect line{at->first - width / 2, at->second, width, font->GetLineSpacing()};
        EXPECT_TRUE(line.x >= table.x && line.y >= table.y && line.x + line.width <= table.x + table.width &&
                    line.y + line.height <= table.y + table.height)
            << node << " (" << box_text(line) << ") shows beside the hall of fame (" << box_text(table) << ")";
    }
}

// While the hero is coloured the customizer stands in his panel under his
// figure, where the boy and girl buttons it hides were: wholly inside the
// board's rim and rounded corners (18 px at each edge), clear of the figure
// it recolours and of every faculty button, which all stay whole in sight
// and take clicks as before; Done stands on the screen, clear of the
// customizer and of the place of Colours, which a second click on Colours
// would find.
TEST_F(LayoutCheckContent, TheWizardsColourCustomizerStandsUnderTheHeroInHisPanelClearOfEveryFaculty)
{
    const std::string wizard = "root/gui/make_character";
    const auto faculties_at = pair_at(*sources.layout, wizard + "/select_faculty", "position");
    const auto panel_at = pair_at(*sources.layout, wizard + "/character", "position");
    const auto panel_size = pair_at(*sources.layout, wizard + "/character", "dimensions");
    const auto centre = pair_at(*sources.layout, wizard + "/character", "subject_center_pos");
    const auto at = pair_at(*sources.layout, wizard + "/color_customizer", "position");
    ASSERT_TRUE(faculties_at && panel_at && panel_size && centre && at);
    // The customizer is as large as its background picture.
    const vanto::properties::Properties* skin = sources.layout->find("root/gui/color_customizer");
    ASSERT_TRUE(skin && skin->find("background"));
    const std::shared_ptr<Kivo::MemoryImage> back = picture(skin->find("background")->value());
    ASSERT_NE(back, nullptr);
    const layout_check::Rect customizer{at->first, at->second, back->GetWidth(), back->GetHeight()};
    const layout_check::Rect panel{panel_at->first, panel_at->second, panel_size->first, panel_size->second};
    const int rim = 18;
    EXPECT_TRUE(customizer.x >= panel.x + rim && customizer.y >= panel.y + rim &&
                customizer.x + customizer.width <= panel.x + panel.width - rim &&
                customizer.y + customizer.height <= panel.y + panel.height - rim)
        << "the customizer (" << box_text(customizer) << ") leaves the hero's board (" << box_text(panel) << ")";
    // The hero's figure is 64 x 120 about its centre.
    const layout_check::Rect figure{panel.x + centre->first - 32, panel.y + centre->second - 60, 64, 120};
    EXPECT_FALSE(lie_over(figure, customizer))
        << "the customizer (" << box_text(customizer) << ") covers the hero (" << box_text(figure) << ")";
    int faculties = 0;
    const std::string positions = wizard + "/select_faculty/buttons/positions/";
    for (const auto& [path, node] : sources.layout->nodes()) {
        if (path.rfind(positions, 0) != 0)
            continue;
        const auto button_at = pair_at(*sources.layout, path, "position");
        const auto button_size = pair_at(*sources.layout, path, "dimensions");
        ASSERT_TRUE(button_at && button_size) << path;
        const layout_check::Rect button{faculties_at->first + button_at->first, faculties_at->second + button_at->second,
                                        button_size->first, button_size->second};
        ++faculties;
        EXPECT_FALSE(lie_over(button, customizer))
            << path << " (" << box_text(button) << ") lies under the customizer (" << box_text(customizer) << ")";
    }
    EXPECT_EQ(faculties, 4);
    const auto done_at = pair_at(*sources.layout, wizard + "/colorize_complete", "position");
    const auto done_size = pair_at(*sources.layout, wizard + "/colorize_complete", "dimensions");
    const auto colours_at = pair_at(*sources.layout, wizard + "/colorize", "position");
    const auto colours_size = pair_at(*sources.layout, wizard + "/colorize", "dimensions");
    ASSERT_TRUE(done_at && done_size && colours_at && colours_size);
    const layout_check::Rect done{done_at->first, done_at->second, done_size->first, done_size->second};
    const layout_check::Rect colours{colours_at->first, colours_at->second, colours_size->first, colours_size->second};
    EXPECT_TRUE(done.x >= 0 && done.y >= 0 && done.x + done.width <= 1024 && done.y + done.height <= 768)
        << "Done (" << box_text(done) << ") leaves the screen";
    EXPECT_FALSE(lie_over(done, customizer)) << "Done (" << box_text(done) << ") lies under the customizer";
    EXPECT_FALSE(lie_over(done, colours)) << "Done (" << box_text(done) << ") lies where Colours was clicked";
}

namespace {

// A building screen's message line (what went wrong, what a lesson gave)
// as each of its messages lies on the screen, in every line its longest
// form takes; empty when the layout lacks the line or its font.
std::vector<std::pair<std::string, layout_check::Rect>> message_line_boxes(layout_check::Sources& sources)
{
    std::vector<std::pair<std::string, layout_check::Rect>> boxes;
    const std::string line = "root/gui/game_screens/main/operation_impossible";
    const auto at = pair_at(*sources.layout, line, "position");
    const vanto::properties::Properties* layout = sources.layout->find(line);
    const vanto::properties::Properties* look = sources.looks->find(line);
    if (!at || !layout || !layout->find("max_width") || !look || !look->find("font"))
        return boxes;
    Kivo::Font* font = sources.font(look->find("font")->value());
    if (font == nullptr)
        return boxes;
    const int max_width = std::stoi(layout->find("max_width")->value());
    for (const char* key : {"not_enough_money", "not_enough_morale", "not_enough_time_units", "some_furnitures_needed",
                            "buy_media_player_first", "already_exist", "already_eaten", "already_learned",
                            "cant_job_now", "cant_learn_now", "new_job", "news_subscribed", "no_need_to_relax",
                            "performance_viewed", "relaxy", "tasty", "all_upgrades_maked",
                            "skill_course_complete_prc", "skill_course_complete", "spell_complete_prc",
                            "spell_complete"}) {
        const std::optional<std::u16string> text = sources.text(std::string("root/common/@") + key);
        if (!text)
            return {};
        const std::vector<std::u16string> lines =
            layout_check::wrapped_lines(*font, layout_check::longest_form(*text, sources.longest), max_width);
        int widest = 0;
        for (const std::u16string& each : lines)
            widest = std::max(widest, font->StringWidth(each));
        boxes.emplace_back(key, layout_check::Rect{at->first - widest / 2, at->second, widest,
                                                   static_cast<int>(lines.size()) * font->GetLineSpacing()});
    }
    return boxes;
}

} // namespace

// A building screen's message line stands whole above the band of a
// tutorial dialog that may show over the screen meanwhile.
TEST_F(LayoutCheckContent, TheBuildingScreensMessagesStandWholeAboveTheTutorialsBands)
{
    managers.add("town_level", "xml/levels/main.xml");
    const vanto::properties::PropertyManager* town = managers.find("town_level");
    ASSERT_NE(town, nullptr);
    std::vector<layout_check::Rect> bands;
    const std::string tutorial = "root/scenes/main/dialogs/tutorial/";
    for (const auto& [path, node] : town->nodes()) {
        // The duel's hints show over the duel, not over a building.
        if (path.rfind(tutorial, 0) != 0 || path.rfind(tutorial + "duel/", 0) == 0 ||
            path.compare(path.rfind('/'), std::string::npos, "/color") != 0)
            continue;
        const auto band_at = pair_at(*town, path, "position");
        const auto band_size = pair_at(*town, path, "dimensions");
        ASSERT_TRUE(band_at && band_size) << path;
        bands.push_back({band_at->first, band_at->second, band_size->first, band_size->second});
    }
    ASSERT_FALSE(bands.empty()) << "no tutorial band was read";
    const auto messages = message_line_boxes(sources);
    ASSERT_FALSE(messages.empty()) << "the message line, its font or a message was not read";
    for (const auto& [key, box] : messages) {
        const layout_check::Rect message = box;
        const auto band = std::find_if(bands.begin(), bands.end(),
                                       [&](const layout_check::Rect& each) { return lie_over(message, each); });
        EXPECT_EQ(band, bands.end()) << key << " (" << box_text(message) << ") lies under a tutorial band ("
                                     << box_text(*band) << ")";
    }
}

// The town hall's, college's and ministry's tooltips grow right and up
// from their bottom-left corner; a lesson's or a refusal's message, which
// a move to the next plate does not wait for, stays in sight beside them.
TEST_F(LayoutCheckContent, TheListsTooltipsLeaveTheMessageLineInSight)
{
    const auto messages = message_line_boxes(sources);
    ASSERT_FALSE(messages.empty()) << "the message line, its font or a message was not read";
    for (const char* list : {"job", "skill_courses", "spells"}) {
        const std::string path = "root/gui/game_screens/" + std::string(list) + "/tooltip";
        const auto corner = pair_at(*sources.layout, path, "left_bottom_pos");
        ASSERT_TRUE(corner) << path;
        for (const auto& [key, message] : messages)
            EXPECT_TRUE(corner->first >= message.x + message.width || corner->second <= message.y)
                << list << "'s tooltip from " << corner->first << ", " << corner->second << " covers " << key << " ("
                << box_text(message) << ")";
    }
}

// A lesson refused for lack of time brings in Go to sleep beside Leave, and
// the pointer goes on resting on the plates: the tooltips, which grow right
// and up from their bottom-left corner, stay above the two buttons.
TEST_F(LayoutCheckContent, TheListsTooltipsStayAboveGoToSleepAndLeave)
{
    for (const char* list : {"job", "skill_courses", "spells"}) {
        const std::string path = "root/gui/game_screens/" + std::string(list) + "/tooltip";
        const auto corner = pair_at(*sources.layout, path, "left_bottom_pos");
        ASSERT_TRUE(corner) << path;
        for (const char* button : {"go_sleep", "exit"}) {
            const std::string node = "root/gui/game_screens/main/" + std::string(button);
            const auto at = pair_at(*sources.layout, node, "position");
            const auto size = pair_at(*sources.layout, node, "dimensions");
            ASSERT_TRUE(at && size) << node;
            EXPECT_TRUE(corner->second <= at->second || corner->first >= at->first + size->first)
                << list << "'s tooltip from " << corner->first << ", " << corner->second << " covers " << button
                << " (" << at->first << ", " << at->second << ")";
        }
    }
}

// A profile's row shows the faculty and, after it on the same line, the days
// the saved game has passed: each faculty's name ends before the days begin,
// and the days of a long game still end on the row's picture.
TEST_F(LayoutCheckContent, TheProfilesRowsShowTheFacultyAndTheDaysApartOnTheRow)
{
    const std::string skin = "root/gui/profiles/profiles/buttons/common_skin";
    const auto faculty_at = pair_at(*sources.layout, skin + "/faculty", "normal_position");
    const auto days_at = pair_at(*sources.layout, skin + "/days", "normal_position");
    const vanto::properties::Properties* back = sources.layout->find(skin + "/back");
    ASSERT_TRUE(faculty_at && days_at && back && back->find("normal_image"));
    const std::shared_ptr<Kivo::MemoryImage> row = picture(back->find("normal_image")->value());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(faculty_at->second, days_at->second) << "the days stand on the faculty's line";
    for (const char* spot : {"/faculty", "/days"}) {
        const vanto::properties::Properties* look = sources.looks->find(skin + spot);
        ASSERT_TRUE(look && look->find("normal_font")) << spot;
        Kivo::Font* font = sources.font(look->find("normal_font")->value());
        ASSERT_NE(font, nullptr) << spot;
        if (std::string(spot) == "/days") {
            const std::optional<std::u16string> days = sources.text("root/screens/profiles/@days_elapsed");
            ASSERT_TRUE(days);
            const std::u16string long_game = layout_check::longest_form(*days, {{u"%count%", u"999"}});
            EXPECT_LE(days_at->first + font->StringWidth(long_game), row->GetWidth() - 8)
                << "the days leave the row's picture";
            continue;
        }
        for (const char* faculty : {"magic_academy", "diplomacy", "healing", "astronomy"}) {
            const std::optional<std::u16string> name = sources.text(std::string("root/faculty_names/@") + faculty);
            ASSERT_TRUE(name) << faculty;
            EXPECT_LT(faculty_at->first + font->StringWidth(*name) + 12, days_at->first)
                << faculty << "'s name runs into the days";
        }
    }
}

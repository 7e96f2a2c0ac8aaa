// The window titles of the packed sample content that take the common
// title style (dark text): the profiles list and the three panels of the
// character wizard each put a light ground under that text, so the title
// reads against its board, and the line stands in the middle of that
// ground, its descenders inside it.

#include "LayoutAndLooks.h"
#include "LoadedGameResources.h"

#include "framework/display/MemoryImage.h"
#include "framework/graphics/Font.h"
#include "quobel/PropertyManagers.h"
#include "vanto/properties/Properties.h"
#include "vanto/properties/Property.h"
#include "vanto/properties/PropertyManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using TitleContrastContent = game_content_test::LayoutAndLooks;

// The relative luminance of an sRGB colour of 0-255 channels.
double title_contrast_content_luminance(double r, double g, double b)
{
    const auto linear = [](double c) {
        c /= 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

double contrast(double a, double b)
{
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

bool pair_of(const vanto::properties::PropertyManager& manager, const std::string& node, const char* key, int& a,
             int& b)
{
    const vanto::properties::Properties* n = manager.find(node);
    const vanto::properties::Property* value = n ? n->find(key) : nullptr;
    return value != nullptr && std::sscanf(value->value().c_str(), "%d; %d", &a, &b) == 2;
}

struct BoardTitle {
    const char* board;  // the picture under the title
    const char* anchor; // the title's text node, centred on its position
};
const BoardTitle board_titles[] = {
    {"profiles/profiles", "root/gui/profiles/profiles/title/text"},
    {"make_character/faculty_back", "root/gui/make_character/select_faculty/title/text"},
    {"make_character/character_back", "root/gui/make_character/character/title/text"},
    {"make_character/difficulty_back", "root/gui/make_character/select_difficult_level/title/text"},
};

// The title style's colour as a luminance.
double title_style_luminance(const vanto::properties::PropertyManager& lang)
{
    int red = 0, green = 0, blue = 0;
    const vanto::properties::Properties* style = lang.find("root/common/text_styles/title");
    const vanto::properties::Property* colour = style ? style->find("color") : nullptr;
    EXPECT_TRUE(colour != nullptr && std::sscanf(colour->value().c_str(), "%d; %d; %d", &red, &green, &blue) == 3);
    return title_contrast_content_luminance(red, green, blue);
}

// Whether the board's pixel, over a black window with its alpha applied,
// gives the title's colour a contrast of 3 or more.
bool title_light_ground(Kivo::MemoryImage& picture, int x, int y, double text)
{
    const std::uint32_t pixel = picture.GetBits()[y * picture.GetWidth() + x];
    const double a = static_cast<double>(pixel >> 24) / 255.0;
    const double ground =
        title_contrast_content_luminance(((pixel >> 16) & 0xFF) * a, ((pixel >> 8) & 0xFF) * a, (pixel & 0xFF) * a);
    return contrast(text, ground) >= 3.0;
}

} // namespace

TEST_F(TitleContrastContent, EachDarkTitleStandsOnALightGroundOfItsBoard)
{
    const double text = title_style_luminance(*lang);

    const auto game = game_content_test::loaded_game_resources();
    for (const BoardTitle& t : board_titles) {
        SCOPED_TRACE(t.board);
        const auto picture = std::dynamic_pointer_cast<Kivo::MemoryImage>(game->get_image(t.board));
        ASSERT_TRUE(picture);
        int x = 0, y = 0;
        ASSERT_TRUE(pair_of(*common, t.anchor, "position", x, y));
        // The middle of a twelve-point line, across the width of a short title.
        for (const int dx : {-40, 0, 40}) {
            const int px = x + dx, py = y + 8;
            ASSERT_TRUE(px >= 0 && py >= 0 && px < picture->GetWidth() && py < picture->GetHeight());
            EXPECT_TRUE(title_light_ground(*picture, px, py, text)) << "at " << px << ", " << py;
        }
    }
}

TEST_F(TitleContrastContent, EachTitlesLineStandsInTheMiddleOfItsLightGround)
{
    const double text = title_style_luminance(*lang);
    const vanto::properties::Properties* style = lang->find("root/common/text_styles/title");
    ASSERT_TRUE(style && style->find("font"));
    const auto game = game_content_test::loaded_game_resources();
    const std::shared_ptr<Kivo::Font> font = game->get_font(style->find("font")->value());
    ASSERT_TRUE(font);
    const int line = font->GetHeight();
    for (const BoardTitle& t : board_titles) {
        SCOPED_TRACE(t.board);
        const auto picture = std::dynamic_pointer_cast<Kivo::MemoryImage>(game->get_image(t.board));
        ASSERT_TRUE(picture);
        int x = 0, y = 0;
        ASSERT_TRUE(pair_of(*common, t.anchor, "position", x, y));
        ASSERT_TRUE(title_light_ground(*picture, x, y + line / 2, text));
        // The light ground's rows in the title's column, from its middle.
        int top = y + line / 2, bottom = y + line / 2;
        while (top > 0 && title_light_ground(*picture, x, top - 1, text))
            --top;
        while (bottom + 1 < picture->GetHeight() && title_light_ground(*picture, x, bottom + 1, text))
            ++bottom;
        const int above = y - top, below = bottom + 1 - (y + line);
        EXPECT_GE(above, 1) << "the line's top leaves the ground";
        EXPECT_GE(below, 1) << "the line's descenders leave the ground";
        EXPECT_LE(std::abs(above - below), 3) << above << " px above the line, " << below << " below it";
    }
}

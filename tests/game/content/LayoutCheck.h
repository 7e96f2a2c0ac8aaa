#pragma once

// A check of a layout as the game reads it: the common layout (places,
// boxes, pictures) and the language's looks (fonts, colours) held by two
// property managers.  It walks every node of the layout and finds
//   - a text that does not fit its box in the font it is drawn with: the
//     node's own box, its wrapping width (each line within it, the lines
//     within the box of the control that holds the text) or the box of that
//     control, the text's place and alignment taken as the game takes them,
//     a button's caption with 8 px to spare at either edge;
//     a placeholder such as %wage% counts at the longest value it takes;
//   - two visible controls of one screen over each other (siblings with a
//     place and a box), unless the layout puts one on the other on purpose;
//   - a picture, animation or sound that the resources do not hold;
//   - a text too close in luminance to the picture under it: 4.5:1 for
//     body text, 3:1 for a title.
// Each fault names the screen, the node and the numbers.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Kivo {
class Font;
}

namespace vanto::properties {
class PropertyManager;
}

namespace layout_check {

struct Fault {
    std::string screen; // the layout's node of the screen ("root/gui/game_menu")
    std::string node;   // the node at fault
    std::string what;   // what is wrong, with the numbers
};

std::string describe(const Fault& fault);
// Every fault described, one to an indented line, for a failure message.
std::string listed(const std::vector<Fault>& faults);

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

// Two controls of a node that lie over each other on purpose.
struct OnPurpose {
    std::string parent; // the node that holds both; a "*" stands for any one name
    std::string first, second;
    std::string reason;
};

// A text the code puts into a layout node under a language key, where the
// layout names no key; its box is its holder's, or as wide as given (a
// plate whose size is its picture's).
struct CodeText {
    std::string node;
    std::string key;
    int box_width = 0;
};

// A text the code writes into a layout node as it stands, under no key.
struct CodeWords {
    std::string node;
    std::u16string words;
};

struct Sources {
    const vanto::properties::PropertyManager* layout = nullptr;
    const vanto::properties::PropertyManager* looks = nullptr;
    // The language's text at a key; none for a key the language lacks.
    std::function<std::optional<std::u16string>(const std::string& key)> text;
    // A font by the name the looks give; null when there is none.
    std::function<Kivo::Font*(const std::string& name)> font;
    // Whether a picture or animation of that name is found.
    std::function<bool(const std::string& name)> picture;
    // Whether a sound of that name is found.
    std::function<bool(const std::string& name)> sound;
    // The mean relative luminance of a picture's pixels in a box of it
    // (outside parts left out), as drawn over a dark screen; none when the
    // picture is not found or the box misses it.
    std::function<std::optional<double>(const std::string& name, const Rect& box)> ground;
    // Each placeholder ("%wage%") with the longest value it takes.
    std::map<std::u16string, std::u16string> longest;
    std::vector<OnPurpose> on_purpose;
    // Where a text without a font of its own (in the looks or the layout)
    // or of its holder's "button_style" takes one: the shared styles of the
    // looks, in turn, and the fonts the code gives some nodes.
    std::vector<std::string> styles;
    std::vector<CodeText> code_texts;
    std::vector<CodeWords> code_words;
    std::map<std::string, std::string> code_fonts;
    // Nodes whose children are screens or windows of their own, shown one
    // at a time: their children are not compared with each other.
    std::vector<std::string> screen_folders;
    // A control over the whole screen is a layer that holds the others.
    int screen_width = 1024, screen_height = 768;
};

// The box of a picture's opaque pixels (those whose alpha is not 0) in the
// picture's own coordinates; of no size when every pixel is clear.  Any
// picture with GetWidth, GetHeight and GetBits of 32-bit ARGB pixels.
template <class Picture>
Rect opaque_box(Picture& picture)
{
    const int w = picture.GetWidth(), h = picture.GetHeight();
    int left = w, top = h, right = 0, bottom = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((picture.GetBits()[y * w + x] >> 24) != 0) {
                left = x < left ? x : left;
                top = y < top ? y : top;
                right = x + 1 > right ? x + 1 : right;
                bottom = y + 1 > bottom ? y + 1 : bottom;
            }
    if (left >= right)
        return Rect{};
    return Rect{left, top, right - left, bottom - top};
}

// The relative luminance of an sRGB colour of 0-255 channels.
double luminance(double red, double green, double blue);
// The contrast ratio of two relative luminances, from 1 to 21.
double contrast(double a, double b);

// The text's lines as a text spot breaks them at blanks to stay within the
// width where it can.
std::vector<std::u16string> wrapped_lines(Kivo::Font& font, const std::u16string& text, int width);

// The text with each placeholder replaced by its longest value.
std::u16string longest_form(std::u16string text, const std::map<std::u16string, std::u16string>& longest);

std::vector<Fault> texts_that_do_not_fit(const Sources& sources);
std::vector<Fault> controls_over_each_other(const Sources& sources);
std::vector<Fault> resources_not_found(const Sources& sources);
std::vector<Fault> texts_too_faint(const Sources& sources);

} // namespace layout_check

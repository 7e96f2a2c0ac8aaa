// Arbitrary text laid out as marked-up text at a width, alignment and line
// spacing taken from the first bytes, with fonts of fixed metrics and images
// that the tags may name.  The layout must end, draw every character at most
// once and keep the text inside the reported size.
#include "framework/display/Image.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "quobel/gui/TextMarkup.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace {

// Shared by the fonts of one run, so characters add up across font changes.
struct Drawn {
    std::size_t characters = 0;
    int height = 0; // the reported height that every line must stay inside
    bool out_of_bounds = false;
};

// Each character has the same advance, so widths are predictable, and drawing only records what
// was asked for instead of touching the graphics.
class FixedFont : public Kivo::Font {
public:
    FixedFont(int advance_, int height_, int ascent_, Drawn* drawn_) : advance(advance_), drawn(drawn_)
    {
        height = height_;
        ascent = ascent_;
    }
    int StringWidth(const std::u16string& text) override { return advance * static_cast<int>(text.size()); }
    void DrawString(Kivo::Graphics*, int x, int y, const std::u16string& text, const Kivo::Color&,
                    const Kivo::Rect&) override
    {
        drawn->characters += text.size();
        // Here y is the baseline. With height 12 and ascent 9, y = 9 spans 0 to 12 and fits a
        // reported height of 12, while y = 10 ends at 13 and is flagged.
        if (x < 0 || y - ascent < 0 || y - ascent + height > drawn->height)
            drawn->out_of_bounds = true;
    }
    // The copy keeps the same drawn pointer, so text drawn through a duplicate is still counted.
    Kivo::Font* Duplicate() override { return new FixedFont(*this); }
    int advance;
    Drawn* drawn;
};

class Fonts : public vanto::quobel::TextMarkup::FontLoader {
public:
    Kivo::Font* load(const std::string& name) override
    {
        // A name the text makes up gives null, which the markup must cope with. The map only
        // borrows its fonts; they live on the caller's stack.
        auto it = fonts.find(name);
        return it != fonts.end() ? it->second : nullptr;
    }
    std::map<std::string, Kivo::Font*> fonts;
};

class Images : public vanto::quobel::TextMarkup::ImageLoader {
public:
    Kivo::Image* load(const std::string& name) override
    {
        auto it = images.find(name);
        return it != images.end() ? it->second : nullptr;
    }
    std::map<std::string, Kivo::Image*> images;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // 0xFF stands for a width of -1, and other bytes give 0 to 254, so zero and widths narrower
    // than one character occur too.
    const int width = data[0] == 0xFF ? -1 : data[0];
    const int align = data[1] % 3;
    // Uses what the alignment left of the same byte: 100 gives align 1 and spacing 33 % 8 = 1.
    const int spacing = data[1] / 3 % 8;
    std::u16string text;
    for (size_t i = 2; i < size; ++i)
        text.push_back(static_cast<char16_t>(data[i]));

    Drawn drawn;
    FixedFont regular(7, 12, 9, &drawn);
    FixedFont big(13, 30, 22, &drawn);
    FixedFont flat(0, 0, 0, &drawn);
    Kivo::Image tile;
    tile.width = 9;
    tile.height = 5;
    Kivo::Image tall;
    tall.width = 3;
    tall.height = 40;
    Kivo::Image empty;
    auto fonts = std::make_shared<Fonts>();
    fonts->fonts = {{"a", &regular}, {"b", &big}, {"z", &flat}};
    auto images = std::make_shared<Images>();
    images->images = {{"i", &tile}, {"t", &tall}, {"e", &empty}};

    vanto::quobel::TextMarkup markup;
    markup.set_font(&regular);
    markup.set_font_loader(fonts);
    markup.set_image_loader(images);
    markup.set_width(width);
    markup.set_align(align);
    markup.set_line_spacing(spacing);
    markup.set_text(text);

    const auto laid_out = markup.dimensions();
    if (laid_out.width < 0 || laid_out.height < 0)
        std::abort();
    // Must be set between measuring and drawing, since DrawString compares each line with it and
    // the initial 0 would flag ordinary text.
    drawn.height = laid_out.height;
    Kivo::Graphics g;
    markup.draw(g);
    // The size of the text includes the characters of its tags, so this is an upper limit and not
    // an exact count.
    if (drawn.characters > text.size() || drawn.out_of_bounds)
        std::abort();
    return 0;
}

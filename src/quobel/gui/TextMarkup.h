#pragma once

// Marked-up text: a wide text that changes colour and font in mid-text and
// embeds images through tags written inside it, wrapped to a width, stacked
// in lines and aligned.
//
//   #color (AARRGGBB)   #color (default)   the colour of what follows
//   #font (name)        #font (default)    the font of what follows
//   #image (name)                          an image at this place
//
// One character of any kind stands between a keyword and its argument; the
// argument opens with "(" or "'" and closes at the first ")" or "'", blanks
// inside it dropped.  A tag that does not read so is shown as text.
//
// The layout is built on the first draw or size query after a change and
// kept until the next change (the position is no change).

#include "framework/graphics/Color.h"
#include "vanto/math/Dimensions2.h"
#include "vanto/math/Point2.h"

#include <memory>
#include <string>

namespace Kivo {
class Font;
class Graphics;
class Image;
} // namespace Kivo

namespace vanto::quobel {

class TextMarkup {
public:
    // Fonts and images named by tags; the markup does not own what they give.
    class FontLoader {
    public:
        virtual ~FontLoader() = default;
        // Null when there is no font of that name.
        virtual Kivo::Font* load(const std::string& name) = 0;
    };
    class ImageLoader {
    public:
        virtual ~ImageLoader() = default;
        // Null when there is no image of that name.
        virtual Kivo::Image* load(const std::string& name) = 0;
    };

    TextMarkup();
    virtual ~TextMarkup();
    TextMarkup(const TextMarkup&) = delete;
    TextMarkup& operator=(const TextMarkup&) = delete;

    void set_font(Kivo::Font* font);
    void set_color(const Kivo::Color& color);
    // A backslash followed by n becomes a line break.
    void set_text(const std::u16string& text);
    void set_position(const math::Point2<int>& position);
    // Compared as unsigned: -1 never wraps.
    void set_width(int width);
    void set_font_loader(std::shared_ptr<FontLoader> loader);
    void set_image_loader(std::shared_ptr<ImageLoader> loader);
    // 0 left, 1 centred, 2 right.
    void set_align(int align);
    // Pixels between lines.
    void set_line_spacing(int spacing);

    void draw(Kivo::Graphics& g);
    // The size of the laid-out text.
    math::Dimensions2<int> dimensions();

    math::Point2<int> position() const;
    int width() const;
    const std::u16string& text() const;
    std::shared_ptr<FontLoader> font_loader() const;
    std::shared_ptr<ImageLoader> image_loader() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace vanto::quobel

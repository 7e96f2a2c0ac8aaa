#pragma once

// A spot that shows a plain wide text in one font and colour inside its
// rectangle: broken into lines at blanks to the spot's width, paragraphs
// indented and spaced, each line or the whole block aligned, and revealed
// progressively (a leading number of characters in full colour, the next
// ones faded, the rest not drawn).

#include "quobel/gui/Spots.h"

#include <functional>
#include <memory>
#include <string>

namespace Kivo {
class Font;
} // namespace Kivo

namespace vanto::quobel {

class TextSpot : public BasicSpot {
public:
    TextSpot();
    ~TextSpot() override;

    // An equal text changes nothing.  Otherwise the escapes backslash-n (a
    // line break), "&quot;" (a double quote) and backslash-t (four blanks)
    // are replaced, the lines are broken again at the next use, the visible
    // length becomes the length of the text as given and the text-changed
    // callback runs.
    void set_text(const std::u16string& text);
    const std::u16string& text() const;
    // Not owned.
    void set_font(Kivo::Font* font);
    Kivo::Font* font() const;
    void set_color(const Kivo::Color& color);
    const Kivo::Color& color() const;

    // Each line within the spot: 0 left, 1 centred, 2 right.
    void set_alignment(int alignment);
    // The block as a whole, while the lines are left-aligned: 0 left, 1
    // centred, 2 right.
    void set_rect_alignment_hor(int alignment);
    // The block: 0 top, 1 centred, 2 bottom.
    void set_rect_alignment_ver(int alignment);
    // Characters drawn in the colour.
    void set_visible_length(int length);
    // Characters drawn after them with the colour's alpha times the factor.
    void set_faded_length(int length, float factor);
    // x indents the first line of a paragraph; y is added above every
    // paragraph after a line break.
    void set_paragraph_offset(const math::Point2<int>& offset);
    // Whether a word longer than a line is cut.
    void set_break_words(bool on);
    void set_text_changed_callback(std::function<void()> callback);

    // The broken text (empty or (0, 0) past the end).
    int line_count();
    std::u16string line_text(int index);
    math::Point2<int> line_offset(int index);
    math::Dimensions2<int> text_size();
    // The spot takes the size of its broken text.
    void fit_to_text();

protected:
    void on_draw(Kivo::Graphics* g) override;
    void on_dimensions_changed() override;

private:
    struct Layout;
    std::unique_ptr<Layout> layout_;
};

} // namespace vanto::quobel

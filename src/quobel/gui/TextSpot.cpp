/*
 * Breaks a plain text into lines that fit the spot's width and draws them aligned, clipped and
 * partly revealed. The state sits in Layout, whose line list also tells whether breaking is due: a
 * change of text, font or size empties it, and the next query or draw that finds it empty breaks
 * again. Breaking measures the block too, and on_draw places the block by that size. Position,
 * alignment, colour and reveal lengths are read at draw time and need no new breaking. Without a
 * font there are no lines, the size is (0, 0) and nothing is drawn.
 */
#include "quobel/gui/TextSpot.h"

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "vanto/ScopeProfiler.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace vanto::quobel {

namespace {

// The search resumes behind the inserted text, so a replacement that contains the searched text is
// not replaced again and the loop ends.
void replace_all(std::u16string& text, std::u16string_view from, std::u16string_view to)
{
    for (std::size_t at = text.find(from); at != std::u16string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The gap between two lines: a line spacing of 12 with a height of 10 gives 2.
int line_spacing_offset(Kivo::Font* font)
{
    return font->GetLineSpacing() - font->GetHeight();
}

} // namespace

struct TextSpot::Layout {
    struct Line {
        std::u16string text;
        math::Point2<int> offset;
    };

    explicit Layout(TextSpot* spot) : owner(spot) {}

    // Breaks the text at blanks to the spot's width (no lines without a font).
    void break_lines();
    // An empty text has no lines to make, so it is left alone here; text_size() can't use this
    // shortcut.
    void ensure_lines()
    {
        if (lines.empty() && !text.empty())
            break_lines();
    }

    // The spot that holds this layout, hence valid as long as the layout is; its width is read at
    // each breaking.
    TextSpot* owner;
    std::u16string text;
    Kivo::Font* font = nullptr;
    Kivo::Color color{0, 0, 0, 255};
    int alignment = 0;
    int rect_alignment_hor = 0;
    int rect_alignment_ver = 0;
    int visible_length = 0;
    int faded_length = 0;
    float fade_factor = 0.5f;
    math::Dimensions2<int> text_size;
    bool break_words = true;
    math::Point2<int> paragraph_offset;
    std::function<void()> text_changed;
    std::vector<Line> lines;
};

// Walks the text once, remembering the last blank of the current line. A line ends at a line
// break, at that blank when the text grows too wide, or, with break_words, right before the
// character that no longer fits. The blank or line break at which a line ends belongs to neither
// line.
void TextSpot::Layout::break_lines()
{
    lines.clear();
    text_size = {0, 0};
    if (!font)
        return;
    const int width = owner->dimensions().width;
    const std::size_t n = text.size();
    // The first line gets the indent but not the paragraph's y, which only paragraphs after a line
    // break receive.
    math::Point2<int> offset(paragraph_offset.x, 0);
    std::size_t start = 0;
    std::size_t blank = std::u16string::npos;
    auto emit = [&](std::size_t from, std::size_t to) {
        lines.push_back({text.substr(from, to - from), offset});
    };
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t c = text[i];
        if (c == u' ')
            blank = i;
        if (c == u'\n') {
            emit(start, i);
            offset = paragraph_offset;
            start = i + 1;
            blank = std::u16string::npos;
            continue;
        }
        // Measures from the line's start, indent included. A line exactly as wide as the spot
        // still fits: with width 50 and indent 10, the text may take 40.
        const int w = offset.x + font->StringWidth(text.substr(start, i + 1 - start));
        if (w > width) {
            if (blank != std::u16string::npos) {
                emit(start, blank);
                // The characters after the blank, up to i, move to the new line and are measured
                // with the next character.
                start = blank + 1;
                blank = std::u16string::npos;
                // Continuation lines carry neither indent nor extra space above.
                offset = {0, 0};
            } else if (break_words) {
                emit(start, i);
                start = i;
                offset = {0, 0};
            }
        } else if (i + 1 == n) {
            emit(start, n);
            start = n;
            offset = {0, 0};
        }
    }
    // Takes what the loop left open, such as a last character just moved to a new line, or a long
    // word with break_words off. After a final line break start equals n, so no empty line is
    // added.
    if (start < n)
        emit(start, n);

    const int spacing = line_spacing_offset(font);
    for (const Line& line : lines) {
        text_size.width = std::max(text_size.width, line.offset.x + font->StringWidth(line.text));
        text_size.height += line.offset.y + font->GetHeight() + spacing;
    }
    // The gap counts between lines only: three lines of height 10 with spacing 2 make 36 in the
    // loop and 34 here.
    if (!lines.empty())
        text_size.height -= spacing;
}

TextSpot::TextSpot() : layout_(std::make_unique<Layout>(this)) {}

// Defined here because destroying the unique_ptr needs the complete Layout, which the header only
// declares.
TextSpot::~TextSpot() = default;

void TextSpot::set_text(const std::u16string& text)
{
    if (text == layout_->text)
        return;
    std::u16string stored = text;
    replace_all(stored, u"\\n", u"\n");
    replace_all(stored, u"&quot;", u"\"");
    replace_all(stored, u"\\t", u"    ");
    layout_->text = std::move(stored);
    layout_->lines.clear();
    layout_->visible_length = static_cast<int>(text.size());
    // Runs last, so the callback already sees the new text, and line or size queries from it break
    // that text.
    if (layout_->text_changed)
        layout_->text_changed();
}

const std::u16string& TextSpot::text() const
{
    return layout_->text;
}

void TextSpot::set_font(Kivo::Font* font)
{
    layout_->font = font;
    layout_->lines.clear();
}

Kivo::Font* TextSpot::font() const
{
    return layout_->font;
}

void TextSpot::set_color(const Kivo::Color& color)
{
    layout_->color = color;
}

const Kivo::Color& TextSpot::color() const
{
    return layout_->color;
}

void TextSpot::set_alignment(int alignment)
{
    layout_->alignment = alignment;
}

void TextSpot::set_rect_alignment_hor(int alignment)
{
    layout_->rect_alignment_hor = alignment;
}

void TextSpot::set_rect_alignment_ver(int alignment)
{
    layout_->rect_alignment_ver = alignment;
}

void TextSpot::set_visible_length(int length)
{
    layout_->visible_length = length;
}

void TextSpot::set_faded_length(int length, float factor)
{
    layout_->faded_length = length;
    layout_->fade_factor = factor;
}

void TextSpot::set_paragraph_offset(const math::Point2<int>& offset)
{
    layout_->paragraph_offset = offset;
}

void TextSpot::set_break_words(bool on)
{
    layout_->break_words = on;
}

void TextSpot::set_text_changed_callback(std::function<void()> callback)
{
    layout_->text_changed = std::move(callback);
}

int TextSpot::line_count()
{
    layout_->ensure_lines();
    return static_cast<int>(layout_->lines.size());
}

std::u16string TextSpot::line_text(int index)
{
    layout_->ensure_lines();
    if (index < 0 || index >= static_cast<int>(layout_->lines.size()))
        return {};
    return layout_->lines[static_cast<std::size_t>(index)].text;
}

math::Point2<int> TextSpot::line_offset(int index)
{
    layout_->ensure_lines();
    if (index < 0 || index >= static_cast<int>(layout_->lines.size()))
        return {0, 0};
    return layout_->lines[static_cast<std::size_t>(index)].offset;
}

math::Dimensions2<int> TextSpot::text_size()
{
    // Breaks even an empty text: set_text leaves the old size in place, and only break_lines
    // resets it to (0, 0).
    if (layout_->lines.empty())
        layout_->break_lines();
    return layout_->text_size;
}

void TextSpot::fit_to_text()
{
    set_dimensions(text_size());
}

void TextSpot::on_dimensions_changed()
{
    layout_->lines.clear();
}

void TextSpot::on_draw(Kivo::Graphics* g)
{
    ScopeProfiler scope("TextSpot::on_draw");
    Layout& l = *layout_;
    Kivo::Font* font = l.font;
    if (!g || !font || l.text.empty())
        return;
    if (l.lines.empty())
        l.break_lines();

    const math::Point2<int> at = position();
    const math::Dimensions2<int> size = dimensions();
    const math::Dimensions2<int> block = l.text_size;
    // The text is drawn at coordinates relative to the graphics' translation, while the clip has
    // the translation added in.
    const Kivo::Rect clip(at.x + static_cast<int>(g->transX), at.y + static_cast<int>(g->transY), size.width + 1,
                          size.height + 1);
    const int advance = font->GetHeight() + line_spacing_offset(font);

    // y is the baseline of the first line, hence the ascent below the top edge. A block of 34 in a
    // height of 100 is moved down 33 when centred and 66 at the bottom.
    int y = at.y + font->GetAscent();
    if (l.rect_alignment_ver == 1)
        y += (size.height - block.height) / 2;
    else if (l.rect_alignment_ver == 2)
        y += size.height - block.height;

    // Both counts run on from line to line. Blanks and breaks dropped at line ends use up nothing:
    // "ab cd" broken into two lines with 3 visible shows "ab" and "c".
    int visible = l.visible_length;
    int faded = l.faded_length;
    Kivo::Color faded_color = l.color;
    faded_color.alpha = static_cast<int>(static_cast<float>(l.color.alpha) * l.fade_factor);

    for (const Layout::Line& line : l.lines) {
        if (visible == 0 && faded == 0)
            break;
        std::u16string text = line.text;
        std::erase(text, u'\n');
        const int length = static_cast<int>(text.size());
        const int line_width = font->StringWidth(text);
        int x = line.offset.x;
        if (l.alignment == 1) {
            // The indent is added to the centred position: a line of 40 in a width of 100 starts
            // at 30 plus its offset. Right alignment adds it likewise.
            x += at.x + (size.width - line_width) / 2;
        } else if (l.alignment == 2) {
            x += at.x + size.width - line_width;
        } else {
            x += at.x;
            // Shifts every line by the same amount, taken from the block's width, so the lines
            // keep a common left edge.
            if (l.rect_alignment_hor == 1)
                x += (size.width - block.width) / 2;
            else if (l.rect_alignment_hor == 2)
                x += size.width - block.width;
        }
        y += line.offset.y;

        std::u16string rest = text;
        if (visible > 0) {
            if (visible < length) {
                const std::size_t v = static_cast<std::size_t>(visible);
                const std::u16string shown = text.substr(0, v);
                font->DrawString(g, x, y, shown, l.color, clip);
                // Moves x past the shown part and adds the kerning between the last shown and
                // first hidden character, so the line doesn't jump as the boundary advances. Both
                // indexes are valid, since visible lies between 1 and length - 1 here.
                x += font->StringWidth(shown) + font->CharWidthKern(text[v], text[v - 1]) - font->CharWidth(text[v]);
                rest = text.substr(v);
                visible = 0;
            } else {
                font->DrawString(g, x, y, text, l.color, clip);
                visible -= length;
                rest.clear();
            }
        }
        // Fading starts only once the visible count is used up: in the rest of a split line, or on
        // the next line if the count ended exactly at a line's end.
        if (visible == 0 && faded > 0 && !rest.empty()) {
            const int rest_length = static_cast<int>(rest.size());
            if (faded < rest_length) {
                font->DrawString(g, x, y, rest.substr(0, static_cast<std::size_t>(faded)), faded_color, clip);
                faded = 0;
            } else {
                font->DrawString(g, x, y, rest, faded_color, clip);
                faded -= rest_length;
            }
        }
        y += advance;
    }
}

} // namespace vanto::quobel

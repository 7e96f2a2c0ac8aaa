/*
 * Lays out and draws text in which tags switch the colour or font or insert an image. The work is
 * done late: every setter but set_position empties the block list, and the next draw or dimensions
 * call finds it empty and prepares it again. Preparing first splits the text into words, blanks,
 * line breaks and images, each with the colour and font in force there, then places them in lines
 * under the width limit. Positions are relative to the markup, so moving it needs no new layout.
 */
#include "quobel/gui/TextMarkup.h"

#include "framework/display/Image.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "vanto/ScopeProfiler.h"
#include "vanto/util/CodePages.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

namespace vanto::quobel {

namespace {

// One run drawn in one piece.  A text block without a font takes no space
// and draws nothing; an image block has no font and no text.
struct Block {
    math::Point2<int> position;
    Kivo::Color color;
    // Fonts and images are not owned and are used again at each draw, so they must live as long as
    // the block.
    Kivo::Font* font = nullptr;
    std::u16string text;
    Kivo::Image* image = nullptr;
    int line_width = 0;
    int line_height = 0;
    // What the font keeps of this run between frames.
    std::shared_ptr<Kivo::KeptFontText> kept;

    bool is_line_break() const { return image == nullptr && text == u"\n"; }
    bool is_blank() const { return image == nullptr && text == u" "; }
};

int text_width(Kivo::Font* font, const std::u16string& text)
{
    return font != nullptr ? font->StringWidth(text) : 0;
}

int block_width(const Block& b)
{
    if (b.image != nullptr)
        return b.image->GetWidth();
    return text_width(b.font, b.text);
}

int block_height(const Block& b)
{
    if (b.image != nullptr)
        return b.image->GetHeight();
    return b.font != nullptr ? b.font->GetHeight() : 0;
}

std::string narrow(const std::u16string& text)
{
    std::string out;
    vanto::wide_to_multibyte(text.data(), static_cast<std::int32_t>(text.size()), out);
    return out;
}

// The leading hexadecimal digits (after an optional 0x) as an unsigned 32-bit
// number, saturated; 0 when there are none.
std::uint32_t read_hex(const std::u16string& text)
{
    std::size_t i = 0;
    if (text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X'))
        i = 2;
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i];
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            break;
        value = value * 16 + static_cast<std::uint64_t>(digit);
        // Checked after each digit, so the 64-bit value cannot overflow however long the text is.
        if (value > 0xFFFFFFFFu)
            return 0xFFFFFFFFu;
    }
    return static_cast<std::uint32_t>(value);
}

} // namespace

struct TextMarkup::Impl {
    Kivo::Font* font = nullptr;
    Kivo::Color color = Kivo::Color::White;
    math::Point2<int> position;
    math::Dimensions2<int> dimensions;
    // The default of -1 turns into 4294967295 in fits, so lines then end only at line breaks.
    int width = -1;
    // 1 centres the lines and 2 moves them to the right; with other values they stay at the left.
    int align = 0;
    int line_spacing = 0;
    std::u16string text;
    std::shared_ptr<FontLoader> font_loader;
    std::shared_ptr<ImageLoader> image_loader;
    std::vector<Block> blocks;

    void prepare_blocks();
    std::vector<Block> split() const;
    void lay_out(std::vector<Block> pieces);

    // Whether a line of `used` pixels still fits under the width limit, which
    // is compared as an unsigned number.
    bool fits(std::int64_t used) const
    {
        return used <= static_cast<std::int64_t>(static_cast<std::uint32_t>(width));
    }
};

// Cuts at each blank, line break and tag. A word with a tag inside it becomes several blocks with
// no blank between them, and lay_out keeps these together when it wraps.
std::vector<Block> TextMarkup::Impl::split() const
{
    static const std::u16string keywords[] = {u"color", u"font", u"image"};

    std::vector<Block> out;
    Kivo::Color current_color = color;
    Kivo::Font* current_font = font;
    auto cut = [&](std::u16string piece) {
        Block b;
        b.color = current_color;
        b.font = current_font;
        b.text = std::move(piece);
        out.push_back(std::move(b));
    };

    // The text before `from` is cut already; the scan stands at `i`.
    const std::u16string& rest = text;
    std::size_t from = 0;
    std::size_t i = 0;
    while (i < rest.size()) {
        const char16_t c = rest[i];
        if (c == u'\n' || c == u' ') {
            if (i > from)
                cut(rest.substr(from, i - from));
            // Blanks and line breaks become blocks of their own, which is how lay_out knows where
            // a word ends and which font gives an empty line its height.
            cut(std::u16string(1, c));
            from = i = i + 1;
            continue;
        }
        if (c != u'#') {
            ++i;
            continue;
        }
        // In "#color=(ff0000)Hi" the '#' is at 0, `open` is 7 and `close` is 14, so the scan goes
        // on at 15 with "Hi" in the new colour. Either closing character ends the argument,
        // whichever opened it. A tag that does not match this form is left in the text as ordinary
        // characters.
        bool taken = false;
        for (std::size_t k = 0; k < std::size(keywords) && !taken; ++k) {
            const std::u16string& keyword = keywords[k];
            // For a '#' at the very end, i + 1 equals the length, which compare accepts as an
            // empty rest.
            if (rest.compare(i + 1, keyword.size(), keyword) != 0)
                continue;
            // One character of any kind stands between keyword and argument.
            const std::size_t open = i + 1 + keyword.size() + 1;
            if (open >= rest.size() || (rest[open] != u'(' && rest[open] != u'\''))
                break;
            const std::size_t close = rest.find_first_of(u")'", open + 1);
            if (close == std::u16string::npos)
                break;
            std::u16string argument;
            // Blanks inside the argument are dropped: "ff 00 00" reads as "ff0000".
            for (std::size_t p = open + 1; p < close; ++p)
                if (rest[p] != u' ')
                    argument.push_back(rest[p]);
            // The pending text must be cut before the colour or font changes, since `cut` stamps
            // each block with the current ones.
            if (i > from)
                cut(rest.substr(from, i - from));
            from = i = close + 1;
            taken = true;

            const bool is_default = argument.empty() || argument == u"default";
            if (k == 0) {
                current_color = is_default ? color : Kivo::Color(static_cast<int>(read_hex(argument)));
            } else if (k == 1) {
                if (is_default)
                    current_font = font;
                else
                    current_font = font_loader ? font_loader->load(narrow(argument)) : nullptr;
            } else if (image_loader) {
                // If there is no loader or it finds no image, the tag still disappears from the
                // text and nothing takes its place.
                if (Kivo::Image* image = image_loader->load(narrow(argument))) {
                    Block b;
                    b.image = image;
                    b.color = Kivo::Color::White;
                    out.push_back(std::move(b));
                }
            }
        }
        if (!taken)
            ++i;
    }
    if (from < rest.size())
        cut(rest.substr(from));
    return out;
}

// Places the pieces from left to right and wraps whole words where it can. Blanks move the pen but
// are not stored while a font is set, so those at the end of a line do not count in its width.
// Each pass of the loop either uses up a piece, shortens it, or leaves it for a fresh line.
void TextMarkup::Impl::lay_out(std::vector<Block> pieces)
{
    blocks.clear();
    dimensions = {0, 0};

    int pen = 0;          // where the next block is placed
    std::int64_t used = 0; // the width the current line takes
    int top = 0;
    std::size_t line_start = 0; // the current line's blocks: blocks[line_start..]
    std::size_t word_start = 0; // the current word's blocks: blocks[word_start..]
    int word_width = 0;

    auto line_height_of = [&](std::size_t from) {
        int h = 0;
        for (std::size_t k = from; k < blocks.size(); ++k)
            h = std::max(h, block_height(blocks[k]));
        return h;
    };
    // Places the blocks of the current line on their common bottom; returns
    // the line's height.
    auto finish_line = [&]() {
        const int height = line_height_of(line_start);
        if (line_start < blocks.size()) {
            const Block& first = blocks[line_start];
            const Block& last = blocks.back();
            const int line_width = last.position.x + block_width(last) - first.position.x;
            for (std::size_t k = line_start; k < blocks.size(); ++k) {
                Block& b = blocks[k];
                if (b.image != nullptr)
                    b.position.y = top + height - b.image->GetHeight();
                else if (b.font != nullptr)
                    b.position.y = top + height - b.font->GetHeight() + b.font->GetAscent();
                else
                    b.position.y = top + height;
                b.line_width = line_width;
                b.line_height = height;
            }
            dimensions.width = std::max(dimensions.width, line_width);
        }
        return height;
    };
    auto new_line = [&](int height) {
        top += height + line_spacing;
        line_start = word_start = blocks.size();
        pen = 0;
        used = 0;
        word_width = 0;
    };
    // Ends the current line; a line that holds nothing (at most blanks) is
    // not kept as a line of its own but starts over.
    auto break_line = [&]() {
        // Wrapping at a line without blocks leaves `top` alone, so blanks by themselves cause no
        // empty line.
        if (line_start < blocks.size()) {
            new_line(finish_line());
        } else {
            pen = 0;
            used = 0;
            word_width = 0;
        }
    };

    std::size_t k = 0;
    while (k < pieces.size()) {
        Block& b = pieces[k];
        if (b.is_line_break()) {
            const bool empty_line = line_start == blocks.size();
            // An empty line takes the height of the font in force at its line break; without a
            // font it adds only the line spacing.
            const int height = empty_line ? block_height(b) : finish_line();
            new_line(height);
            ++k;
            continue;
        }
        if (b.image != nullptr) {
            const int w = b.image->GetWidth();
            // An image wider than the limit is still placed if the line is unused, since a new
            // line would give it no more room.
            if (used > 0 && !fits(used + w)) {
                break_line();
                word_start = blocks.size();
            }
            b.position.x = pen;
            used += w;
            pen += w;
            blocks.push_back(b);
            word_width += w;
            ++k;
            continue;
        }
        if (b.font == nullptr) {
            b.position.x = pen;
            blocks.push_back(b);
            ++k;
            continue;
        }

        const int w = b.font->StringWidth(b.text);
        if (fits(used + w)) {
            used += w;
            b.position.x = pen;
            // Measured behind a blank, so that an adjustment the font makes between the two
            // counts: if " " is 4 wide and " ab" is 23, the pen moves 19, even where "ab" alone
            // measures 20. The limit is still checked with the plain width.
            pen += b.font->StringWidth(u" " + b.text) - b.font->StringWidth(u" ");
            if (b.is_blank()) {
                word_start = blocks.size();
                word_width = 0;
            } else {
                blocks.push_back(b);
                word_width += w;
            }
            ++k;
            continue;
        }
        if (b.is_blank()) {
            // A blank that no longer fits ends the line and is itself dropped, so the next line
            // does not begin with it.
            break_line();
            word_start = blocks.size();
            ++k;
            continue;
        }

        // The word so far moves with this block to the start of a new line.
        std::vector<Block> word(std::make_move_iterator(blocks.begin() + static_cast<std::ptrdiff_t>(word_start)),
                                std::make_move_iterator(blocks.end()));
        blocks.resize(word_start);
        const int moved_width = word_width;
        break_line();
        const int shift = word.empty() ? 0 : word.front().position.x;
        for (Block& moved : word) {
            moved.position.x -= shift;
            blocks.push_back(std::move(moved));
        }
        used = pen = moved_width;
        // The moved blocks no longer count as the current word, so they are not carried along a
        // second time if the rest has to be broken too.
        word_start = blocks.size();
        word_width = 0;
        if (fits(used + w))
            continue;

        // Still too wide: the characters that fit end this line, at least one
        // on an empty line.
        std::int64_t reach = used;
        std::size_t j = 0;
        for (; j < b.text.size(); ++j) {
            const int cw = b.font->StringWidth(b.text.substr(j, 1));
            if (!fits(reach + cw))
                break;
            reach += cw;
        }
        // Without this, a character wider than the limit would never be placed and the loop would
        // not end. On a line that already holds blocks, j may stay 0: the line ends and the piece
        // is tried on the next one.
        if (j == 0 && line_start == blocks.size())
            j = 1;
        if (j > 0) {
            Block head = b;
            head.text = b.text.substr(0, j);
            head.position.x = pen;
            blocks.push_back(std::move(head));
            b.text.erase(0, j);
        }
        new_line(finish_line());
        if (b.text.empty())
            ++k;
    }
    const int last_top = top;
    // Two lines of height 20 with a spacing of 4 give 20 + 4 + 20 = 44.
    dimensions.height = last_top + finish_line();

    // Done last because it needs the width of the widest line. With a width of 101 and a line of
    // 60 the room is 41: centring moves the line by 20, right alignment by 41.
    if (align == 1 || align == 2) {
        for (Block& b : blocks) {
            const int room = dimensions.width - b.line_width;
            b.position.x += align == 1 ? room / 2 : room;
        }
    }
}

void TextMarkup::Impl::prepare_blocks()
{
    ScopeProfiler scope("TextMarkup::Impl::prepare_blocks()");
    lay_out(split());
}

TextMarkup::TextMarkup() : impl_(std::make_unique<Impl>()) {}

TextMarkup::~TextMarkup() = default;

void TextMarkup::set_font(Kivo::Font* font)
{
    impl_->font = font;
    impl_->blocks.clear();
}

void TextMarkup::set_color(const Kivo::Color& color)
{
    impl_->color = color;
    impl_->blocks.clear();
}

void TextMarkup::set_text(const std::u16string& text)
{
    std::u16string stored;
    stored.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The two characters backslash and n become one line break, and text() returns the changed
        // text. Another backslash stays, so two of them before an n give a backslash and a line
        // break.
        if (text[i] == u'\\' && i + 1 < text.size() && text[i + 1] == u'n') {
            stored.push_back(u'\n');
            ++i;
        } else {
            stored.push_back(text[i]);
        }
    }
    impl_->text = std::move(stored);
    impl_->blocks.clear();
}

void TextMarkup::set_position(const math::Point2<int>& position)
{
    impl_->position = position;
}

void TextMarkup::set_width(int width)
{
    impl_->width = width;
    impl_->blocks.clear();
}

void TextMarkup::set_font_loader(std::shared_ptr<FontLoader> loader)
{
    impl_->font_loader = std::move(loader);
    impl_->blocks.clear();
}

void TextMarkup::set_image_loader(std::shared_ptr<ImageLoader> loader)
{
    impl_->image_loader = std::move(loader);
    impl_->blocks.clear();
}

void TextMarkup::set_align(int align)
{
    impl_->align = align;
    impl_->blocks.clear();
}

void TextMarkup::set_line_spacing(int spacing)
{
    impl_->line_spacing = spacing;
    impl_->blocks.clear();
}

void TextMarkup::draw(Kivo::Graphics& g)
{
    if (impl_->blocks.empty())
        impl_->prepare_blocks();
    for (Block& b : impl_->blocks) {
        const math::Point2<int> at = impl_->position + b.position;
        if (b.image != nullptr) {
            // Images keep their own colours; the saved state brings the caller's setting back for
            // what is drawn next.
            g.PushState();
            g.SetColorizeImages(false);
            g.DrawImage(b.image, at.x, at.y);
            g.PopState();
        } else if (b.font != nullptr) {
            b.font->DrawStringKept(&g, at.x, at.y, b.text, b.color, g.clipRect, b.kept);
        }
    }
}

// Not const, because asking for the size may first have to prepare the blocks.
math::Dimensions2<int> TextMarkup::dimensions()
{
    if (impl_->blocks.empty())
        impl_->prepare_blocks();
    return impl_->dimensions;
}

math::Point2<int> TextMarkup::position() const
{
    return impl_->position;
}

int TextMarkup::width() const
{
    return impl_->width;
}

const std::u16string& TextMarkup::text() const
{
    return impl_->text;
}

std::shared_ptr<TextMarkup::FontLoader> TextMarkup::font_loader() const
{
    return impl_->font_loader;
}

std::shared_ptr<TextMarkup::ImageLoader> TextMarkup::image_loader() const
{
    return impl_->image_loader;
}

} // namespace vanto::quobel

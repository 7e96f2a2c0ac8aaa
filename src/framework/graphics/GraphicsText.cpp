// Text drawing of the drawing context: single lines with justification and
// in-line colour codes, and word-wrapped paragraphs.
#include <algorithm>

#include "framework/display/Image.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/IntConvert.h"

namespace Kivo {

namespace {

// A character that is no hex digit counts as 0, so a malformed colour code still yields a colour
// instead of an error.
int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return 0;
}

// A code is "^" plus seven characters.
constexpr int kCodeLength = 8;

}  // namespace

// Uses the colour and clip rectangle in force at the moment of the call, which is why DrawTextLine
// draws its pending text before it changes the colour.
void Graphics::DrawString(const std::u16string& text, int x, int y) {
  if (font == nullptr) return;
  font->DrawString(this, x, y, text, color, clipRect);
}

// Returns the width of the text, drawn or only measured. Plain characters gather in a buffer that
// is flushed at each colour code. When drawing, the last in-line colour stays in color afterwards;
// DrawTextWrapped puts the caller's back.
int Graphics::DrawTextLine(const std::u16string& s, int x, int y, int width, int justification,
                           bool draw, int offset, int length, uint32_t oldColor) {
  if (oldColor == 0xFFFFFFFF) oldColor = color.ToInt();
  if (draw && (justification == 0 || justification == 1)) {
    // Centred (0) and right-aligned (1) text needs its width first. The measuring call passes draw
    // as false, so it neither changes the colour nor comes back into this branch.
    const int w = DrawTextLine(s, x, y, width, -1, false, offset, length, oldColor);
    if (justification == 0) x += (width - w) / 2;
    else x += width - w;
  }
  const int len = static_cast<int>(s.size());
  if (offset < 0) offset = 0;
  int end;
  // A negative length means up to the end of the string. The sum is taken in 64 bits so a huge
  // length cannot overflow.
  if (length < 0 || static_cast<long long>(offset) + length > len) end = len;
  else end = offset + length;

  auto widthOf = [this](const std::u16string& t) { return font ? font->StringWidth(t) : 0; };
  std::u16string buffer;
  int running = 0;
  int p = offset;
  while (p < end) {
    if (s[static_cast<std::size_t>(p)] == u'^' && writeColoredString) {
      if (p + 1 < end && s[static_cast<std::size_t>(p + 1)] == u'^') {
        buffer.push_back(u'^');
        p += 2;
        continue;
      }
      // With end 10 a code may start at 2 at the latest, since it fills 2 to 9. Text already
      // buffered is still drawn after the loop.
      if (p > end - kCodeLength) break;  // an incomplete code ends the line
      uint32_t value = 0;
      if (s[static_cast<std::size_t>(p + 1)] == u'o') {
        // The word oldclr brings back the colour passed in; any other code starting with a small o
        // gives black.
        value = s.compare(static_cast<std::size_t>(p + 1), 6, u"oldclr") == 0 ? oldColor : 0;
      } else {
        // Six digits make red, green and blue: FF8000 becomes 255, 128, 0. The eighth character is
        // skipped unchecked.
        for (int i = 1; i <= 6; ++i)
          value = (value << 4) | static_cast<uint32_t>(HexDigit(s[static_cast<std::size_t>(p + i)]));
      }
      if (draw) {
        DrawString(buffer, x + running, y);
        color = Color(static_cast<int>((value >> 16) & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                      static_cast<int>(value & 0xFF), color.alpha);
      }
      running += widthOf(buffer);
      buffer.clear();
      p += kCodeLength;
      continue;
    }
    buffer.push_back(s[static_cast<std::size_t>(p)]);
    ++p;
  }
  if (draw) DrawString(buffer, x + running, y);
  running += widthOf(buffer);
  return running;
}

// Here limit is an index into s, not a count: offset 10 and length 5 with limit 12 draw two
// characters, and with limit 10 the result is -1, which tells the caller that nothing is left to
// show.
int Graphics::DrawTextLineUpTo(const std::u16string& s, int x, int y, int width, int justification,
                               bool draw, int offset, int length, uint32_t oldColor, int limit) {
  if (static_cast<long long>(offset) + length > limit) {
    length = limit - offset;
    if (length <= 0) return -1;
  }
  return DrawTextLine(s, x, y, width, justification, draw, offset, length, oldColor);
}

// Walks the text once, adding up character widths, and draws a line as soon as the width is
// exceeded. The return value is the height from the top of the rectangle to the descent of the
// last line.
int Graphics::DrawTextWrapped(const Rect& R, const std::u16string& s, int lineSpacing,
                              int justification, int* widestLine, int limit, int* lastLineWidth) {
  if (font == nullptr) return 0;
  const Color saved = color;
  // In-line codes change color from line to line, so the starting colour is kept here and handed
  // to each line for oldclr.
  uint32_t old = color.ToInt();
  if ((old >> 24) == 0xFF) old &= 0x00FFFFFF;  // no opaque colour may read as "none"
  const int len = static_cast<int>(s.size());
  if (limit < 0) limit = len;
  int lineY = font->GetAscent() - font->GetAscentPadding();
  if (lineSpacing == -1) lineSpacing = font->GetLineSpacing();

  int p = 0, lineStart = 0, lineWidth = 0, breakPos = -1, widest = 0, indent = 0;
  char16_t previous = 0, lastRead = 0;
  // On entry lastLineWidth tells how much of the first line is already taken, so a paragraph can
  // go on where another one stopped; on return it holds the width of the final line.
  if (lastLineWidth != nullptr) indent = lineWidth = *lastLineWidth;

  auto noteLine = [&](int w) {
    widest = std::max(widest, w);
    if (widestLine != nullptr) *widestLine = std::max(*widestLine, w);
    if (lastLineWidth != nullptr) *lastLineWidth = w;
  };

  while (p < len) {
    const char16_t c = s[static_cast<std::size_t>(p)];
    lastRead = c;
    if (c == u'^' && writeColoredString && p + 1 < len) {
      if (s[static_cast<std::size_t>(p + 1)] != u'^') {
        // A colour code takes no width and leaves previous alone, so kerning works across it.
        p += kCodeLength;
        continue;
      }
      // Steps onto the second caret, so a doubled caret is measured as one.
      p += 1;
    } else if (c == u' ') {
      breakPos = p;
    } else if (c == u'\n') {
      // Pushing the width past the limit sends a newline through the same break code as an
      // overlong line.
      lineWidth = R.width + 1;
      breakPos = p;
    }
    lineWidth += font->CharWidthKern(c, previous);
    previous = c;
    if (lineWidth > R.width) {
      int lineW = 0;
      if (breakPos < 0) {
        // A word wider than the line is cut before the character that did not fit. At least one
        // character is taken, or a rectangle narrower than one glyph would loop forever.
        p = std::max(p, lineStart + 1);
        const int r = DrawTextLineUpTo(s, R.x + indent, R.y + lineY, R.width, justification, true,
                                       lineStart, p - lineStart, old, limit);
        if (r < 0) break;
        lineW = r;
        noteLine(r);
      } else {
        // Lines whose baseline lies outside the clip area are laid out but not drawn. With the
        // clip from 0, height 100 and spacing 20, baselines 0 to 119 are drawn.
        const int baseline = TruncToInt(static_cast<double>(R.y) + lineY + static_cast<double>(transY));
        if (baseline >= clipRect.y &&
            static_cast<long long>(baseline) < static_cast<long long>(clipRect.y) + clipRect.height + lineSpacing)
          DrawTextLineUpTo(s, R.x + indent, R.y + lineY, R.width, justification, true, lineStart,
                           breakPos - lineStart, old, limit);
        lineW = lineWidth + indent;
        // Goes back to just after the break, so the word that did not fit is measured again on the
        // new line. Spaces are swallowed after a wrap but kept after a newline, where they may be
        // indentation.
        p = breakPos + 1;
        if (c != u'\n')
          while (p < len && s[static_cast<std::size_t>(p)] == u' ') ++p;
      }
      widest = std::max(widest, lineW);
      lineStart = p;
      breakPos = -1;
      lineWidth = 0;
      previous = 0;
      indent = 0;
      lineY += lineSpacing;
    } else {
      ++p;
    }
  }

  if (lineStart < len) {
    const int r = DrawTextLineUpTo(s, R.x + indent, R.y + lineY, R.width, justification, true,
                                   lineStart, len - lineStart, old, limit);
    if (r >= 0) {
      noteLine(r);
      lineY += lineSpacing;
    }
  } else if (lastRead == u'\n') {
    lineY += lineSpacing;
    if (lastLineWidth != nullptr) *lastLineWidth = 0;
  }

  color = saved;
  if (widestLine != nullptr) *widestLine = widest;
  // By now lineY is one line too far. With a first baseline of 10, spacing 14, descent 3 and two
  // lines it is 38, giving 27.
  return font->GetDescent() + lineY - lineSpacing;
}

// Runs the same layout on a temporary context without a destination image, so this context's own
// state is left alone.
int Graphics::GetWrappedTextHeight(int width, const std::u16string& s, int lineSpacing,
                                   int* widestLine) {
  Graphics g(nullptr);
  g.font = font;
  return g.DrawTextWrapped(Rect(0, 0, width, 0), s, lineSpacing, -1, widestLine, -1, nullptr);
}

}  // namespace Kivo

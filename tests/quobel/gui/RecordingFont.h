#pragma once

// A font of fixed metrics for the layer's text tests: every character 10
// pixels wide (a blank 5, a line break 0), "V" after "A" kerned by -2;
// ascent 8, height 12, line spacing 15.  Each drawn string is recorded with
// its baseline point, colour and clip rectangle.

#include "framework/graphics/Font.h"

#include <string>
#include <vector>

namespace quobel_test {

class RecordingFont : public Kivo::Font {
public:
    struct Drawn {
        std::u16string text;
        int x = 0;
        int y = 0;
        Kivo::Color color;
        Kivo::Rect clip;

        // "text@x,y aA" with the alpha of the colour.
        std::string brief() const
        {
            std::string out;
            for (char16_t c : text)
                out += c < 128 ? static_cast<char>(c) : '?';
            return out + "@" + std::to_string(x) + "," + std::to_string(y) + " a" + std::to_string(color.alpha);
        }
    };

    RecordingFont()
    {
        ascent = 8;
        height = 12;
        lineSpacingOffset = 3;
    }

    int CharWidth(char16_t c) override { return c == u'\n' ? 0 : c == u' ' ? blank_width : char_width; }
    int CharWidthKern(char16_t c, char16_t previous) override
    {
        return CharWidth(c) - (previous == u'A' && c == u'V' ? 2 : 0);
    }
    int StringWidth(const std::u16string& text) override
    {
        int width = 0;
        for (std::size_t i = 0; i < text.size(); ++i)
            width += i == 0 ? CharWidth(text[i]) : CharWidthKern(text[i], text[i - 1]);
        return width;
    }
    void DrawString(Kivo::Graphics*, int x, int y, const std::u16string& text, const Kivo::Color& color,
                    const Kivo::Rect& clip) override
    {
        drawn.push_back({text, x, y, color, clip});
    }
    Kivo::Font* Duplicate() override { return new RecordingFont(*this); }

    std::vector<std::string> briefs() const
    {
        std::vector<std::string> out;
        for (const Drawn& d : drawn)
            out.push_back(d.brief());
        return out;
    }

    int char_width = 10;
    int blank_width = 5;
    std::vector<Drawn> drawn;
};

} // namespace quobel_test

#pragma once

// A font of fixed metrics for layout tests: every character is `advance`
// pixels wide, with no kerning; drawn strings are recorded.

#include "framework/graphics/Font.h"

#include <memory>
#include <string>
#include <vector>

namespace quobel_test {

struct DrawnText {
    std::u16string text;
    int x = 0;
    int y = 0;
    Kivo::Color color;
    friend bool operator==(const DrawnText&, const DrawnText&) = default;
};

class FixedMetricFont : public Kivo::Font {
public:
    FixedMetricFont(int advance_, int height_, int ascent_,
                    std::shared_ptr<std::vector<DrawnText>> log_ = std::make_shared<std::vector<DrawnText>>())
        : advance(advance_), log(std::move(log_))
    {
        height = height_;
        ascent = ascent_;
    }

    int StringWidth(const std::u16string& text) override { return advance * static_cast<int>(text.size()); }
    void DrawString(Kivo::Graphics*, int x, int y, const std::u16string& text, const Kivo::Color& color,
                    const Kivo::Rect&) override
    {
        log->push_back({text, x, y, color});
    }
    Kivo::Font* Duplicate() override { return new FixedMetricFont(*this); }

    int advance;
    std::shared_ptr<std::vector<DrawnText>> log;
};

} // namespace quobel_test

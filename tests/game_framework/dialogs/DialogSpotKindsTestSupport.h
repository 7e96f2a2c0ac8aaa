#pragma once

// Helpers of the tests of the text, colour, frame animation and a3d spots:
// resources that also hold a3d animations and record every lookup with its
// common flag, a font that paints a box per drawn string, and a fixture that
// makes each kind over a node of the common manager and draws it.

#include "game_framework/dialogs/DialogTestSupport.h"
#include "quobel/animation/AnimationFixtures.h"
#include "quobel/gui/FixedMetricFont.h"

#include "framework/graphics/Graphics.h"
#include "framework/support/RecordingImage.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace dialog_test {

// Lookups are recorded as "<what> <name> common" or "<what> <name> scene".
struct KindResources : MapResources {
    std::shared_ptr<vanto::quobel::a3d::Animation> animation(const std::string& name, bool common) override
    {
        lookups.push_back("animation " + name + (common ? " common" : " scene"));
        const auto it = animations.find(name);
        return it == animations.end() ? nullptr : it->second;
    }
    std::shared_ptr<Kivo::Font> font(const std::string& name, bool common) override
    {
        lookups.push_back("font " + name + (common ? " common" : " scene"));
        return MapResources::font(name, common);
    }
    std::shared_ptr<Kivo::Image> image(const std::string& name, bool common) override
    {
        lookups.push_back("image " + name + (common ? " common" : " scene"));
        return MapResources::image(name, common);
    }
    std::map<std::string, std::shared_ptr<vanto::quobel::a3d::Animation>> animations;
    std::vector<std::string> lookups;
};

// Every string drawn fills its box (advance x length wide, the font's height
// high, from the baseline less the ascent) in the string's colour.
class PaintingFont : public quobel_test::FixedMetricFont {
public:
    using FixedMetricFont::FixedMetricFont;
    void DrawString(Kivo::Graphics* g, int x, int y, const std::u16string& text, const Kivo::Color& color,
                    const Kivo::Rect& clip) override
    {
        FixedMetricFont::DrawString(g, x, y, text, color, clip);
        const Kivo::Color saved = g->GetColor();
        g->SetColor(color);
        g->FillRect(x, y - ascent, StringWidth(text), height);
        g->SetColor(saved);
    }
    Kivo::Font* Duplicate() override { return new PaintingFont(*this); }
};

struct DialogSpotKinds : DialogFixture {
    std::shared_ptr<KindResources> kinds = std::make_shared<KindResources>();

    void SetUp() override
    {
        DialogFixture::SetUp();
        Kivo::TriangleRasteriser::FillTable();
    }
    void TearDown() override
    {
        kinds.reset();
        DialogFixture::TearDown();
    }

    template <class Spot>
    std::unique_ptr<Spot> make(const std::string& node)
    {
        return std::make_unique<Spot>(kinds.get(), nullptr, node, vanto::quobel::common_property_manager_id);
    }

    // What the spot's drawing asked of a recording target.
    static std::vector<std::string> recorded(DialogPageSpot& spot)
    {
        Kivo::testing::RecordingImage dest(1024, 768);
        Kivo::Graphics g(&dest);
        spot.draw(g);
        return dest.calls;
    }
    // The pixel at (x, y) of a cleared 64 x 64 target after the spot drew.
    static std::uint32_t pixel_after_draw(DialogPageSpot& spot, int x, int y)
    {
        Kivo::MemoryImage target;
        target.Create(64, 64);
        target.Clear();
        Kivo::Graphics g(&target);
        spot.draw(g);
        return target.GetBits()[y * 64 + x];
    }
};

} // namespace dialog_test

/*
 * Renders one message into an off-screen picture and fades that picture in and out. set_text lays
 * the text out through a panel text spot, paints it once and starts the cycle; on_update then
 * moves the phase and the alpha, and on_draw only blends the finished picture. The three share the
 * phase, alpha and picture, and an absent picture means that nothing is drawn, whatever the phase.
 */
#include "game/interface/OperationImpossibleTextControl.h"

#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "game/scene/Helpers.h"
#include "game/scene/Scene.h"
#include "game_framework/screens/GameResourceLoaders.h"
#include "game_framework/screens/SpotsPanel.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/utils.h"

#include <algorithm>

namespace vanto::quobel_game::vor_lane {

MainBuildingScreenControl::OperationImpossibleTextControl::OperationImpossibleTextControl(Scene* scene,
                                                                                          std::string layout_path,
                                                                                          std::string manager_id)
    : scene_(scene), layout_path_(std::move(layout_path)), manager_id_(std::move(manager_id))
{
}

MainBuildingScreenControl::OperationImpossibleTextControl::~OperationImpossibleTextControl() = default;

// A call in the middle of a cycle drops the old picture and starts again from alpha 0, even for
// the same text.
void MainBuildingScreenControl::OperationImpossibleTextControl::set_text(const std::u16string& text)
{
    // Set before the early return, so an empty text leaves the line hidden with no cycle running.
    text_phase_ = hidden;
    text_ = text;
    if (text.empty()) {
        text_image_.reset();
        return;
    }
    std::shared_ptr<BaseFontLoader> fonts = scene_ ? gui::make_font_loader(get_game_resources(*scene_)) : nullptr;
    // This hold time stays in force when the manager is not found; the cycle then runs without a
    // picture.
    time_left_ = 10.0f;
    text_image_.reset();
    if (quobel::PropertyManagers::find_by_id(manager_id_) != nullptr) {
        std::shared_ptr<gui::SpotsPanelTextSpot> spot =
            gui::make_text_spot_with_text(text, layout_path_, manager_id_, fonts);
        text_position_ = spot->position();
        // A text that lays out to nothing (no font) still has its line.
        const math::Dimensions2<int> laid_out = spot->dimensions();
        const math::Dimensions2<int> size{std::max(laid_out.width, 1), std::max(laid_out.height, 1)};
        if (size.width <= 4096 && size.height <= 4096) {
            auto image = std::make_shared<Kivo::MemoryImage>();
            image->Create(size.width, size.height);
            image->Clear();
            {
                // The spot draws at its own position, so the opposite offset brings the text to
                // the picture's corner; on_draw adds the position back. The inner block ends the
                // Graphics before the picture is handed over.
                Kivo::Graphics g(image.get());
                spot->draw(g, {-text_position_.x, -text_position_.y});
            }
            text_image_ = std::move(image);
        }
        quobel::QuobelPropertyHolder node(layout_path_, manager_id_);
        time_left_ = node.get_float("time_to_hide", 10.0f);
    }
    text_alpha_ = 0.0f;
    text_phase_ = fading_in;
}

void MainBuildingScreenControl::OperationImpossibleTextControl::on_update(float dt)
{
    // With steps of 0.25 s the fade-in takes two updates (0.5, 1.0) and the fade-out four.
    // time_left_ runs down only while holding, so a hold of 10 s gives about 11.5 s in all. A new
    // control starts in fading_in with alpha 1, so it idles here until set_text resets the alpha.
    switch (text_phase_) {
    case fading_in:
        if (text_alpha_ < 1.0f) {
            text_alpha_ += 2.0f * dt;
            if (text_alpha_ >= 1.0f) {
                text_alpha_ = 1.0f;
                text_phase_ = holding;
            }
        }
        break;
    case holding:
        time_left_ -= dt;
        if (time_left_ <= 0.0f)
            text_phase_ = fading_out;
        break;
    case fading_out:
        if (text_alpha_ > 0.0f) {
            text_alpha_ -= dt;
            if (text_alpha_ <= 0.0f) {
                text_alpha_ = 0.0f;
                text_phase_ = hidden;
                text_image_.reset();
            }
        }
        break;
    default:
        break;
    }
}

void MainBuildingScreenControl::OperationImpossibleTextControl::on_draw(Kivo::Graphics& graphics)
{
    if (text_image_)
        quobel::draw_image_alpha(text_image_.get(), &graphics, static_cast<float>(text_position_.x),
                                 static_cast<float>(text_position_.y), text_alpha_, 0);
}

} // namespace vanto::quobel_game::vor_lane

/*
 * Supplies the sample dialog and the quit box with pictures and fonts from the skin, and builds
 * both. The loader classes all go through skin_image and skin_font, so a missing skin, an empty id
 * or an unknown resource ends as an empty pointer in one place. The dialog is queued on a manager
 * made here, while the quit box is returned ready laid out and placed.
 */
#include "game/samples/SampleDialog.h"

#include "game_framework/screens/MessageBoxControl.h"
#include "quobel/PropertyManagers.h"
#include "quobel/Sound.h"
#include "quobel/gui/Skin.h"

#include "framework/display/MemoryImage.h"
#include "framework/display/SharedImageRef.h"
#include "framework/graphics/Font.h"

namespace vanto::quobel_game::vor_lane {

std::shared_ptr<Kivo::Image> skin_image(const std::string& id)
{
    quobel::Skin* skin = quobel::Skin::instance();
    if (skin == nullptr || id.empty())
        return nullptr;
    auto ref = std::make_shared<Kivo::SharedImageRef>(skin->find_image(id));
    Kivo::MemoryImage* image = ref->GetImage();
    if (image == nullptr)
        return nullptr;
    // The reference keeps the shared image while the pointer lives.
    return std::shared_ptr<Kivo::Image>(ref, image);
}

std::shared_ptr<Kivo::Font> skin_font(const std::string& id)
{
    quobel::Skin* skin = quobel::Skin::instance();
    Kivo::Font* font = skin != nullptr && !id.empty() ? skin->find_font(id) : nullptr;
    if (font == nullptr)
        return nullptr;
    // The empty deleter leaves the font to the skin's resources, so copies of this pointer do not
    // extend its life.
    return std::shared_ptr<Kivo::Font>(font, [](Kivo::Font*) {});
}

std::shared_ptr<Kivo::Image> SkinDialogResources::image(const std::string& name, bool) { return skin_image(name); }

std::shared_ptr<quobel::a3d::Animation> SkinDialogResources::animation(const std::string&, bool) { return nullptr; }

std::shared_ptr<Kivo::Font> SkinDialogResources::font(const std::string& name, bool) { return skin_font(name); }

int play_dialog_sound(const std::string& file_name)
{
    return quobel::play_sound(file_name, false, false);
}

std::unique_ptr<gui::DialogManager> make_sample_dialog_manager(std::function<void()> shown_callback, bool design_mode)
{
    // The null argument stands where a scene action reader would go.
    return std::make_unique<gui::DialogManager>(std::move(shown_callback), nullptr, play_dialog_sound, design_mode);
}

void push_sample_dialog(gui::DialogManager& manager)
{
    manager.push_dialog(std::make_shared<SkinDialogResources>(), nullptr, sample_dialog_name,
                        quobel::common_property_manager_id);
}

std::shared_ptr<gui::MessageBoxControl> make_confirm_quit_box(int window_width, int window_height)
{
    auto box = std::make_shared<gui::MessageBoxControl>();
    box->load_layout(confirm_quit_path, quobel::common_property_manager_id, confirm_quit_buttons,
                     std::make_shared<SkinCacheImageLoader>(), std::make_shared<SkinCacheFontLoader>(), false);
    // Asked for only after load_layout, since the size depends on the loaded layout.
    const math::Dimensions2<int> size = box->box_dimensions();
    box->set_dimensions(size);
    // Half of the leftover space goes on each side: a box of 300 by 200 in an 800 by 600 window
    // lands at (250, 200). A box larger than the window gets a negative position.
    box->set_position({(window_width - size.width) / 2, (window_height - size.height) / 2});
    return box;
}

} // namespace vanto::quobel_game::vor_lane

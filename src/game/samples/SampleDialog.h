#pragma once

// The sample dialog and the quit box of the sample game, over the sample
// content: the dialog "root/dialogs/sample" (three pages) and the box
// "root/gui/message_box/confirm_quit" (buttons "yes; no"), both described
// in the common properties, with their fonts and colours in the
// language's and their texts in the language document.  Their pictures and
// fonts are the skin's loaded resources (the group "Common"), named by
// resource id; voices are played by file name.  The skins must exist.

#include "game_framework/dialogs/DialogManager.h"
#include "game_framework/dialogs/DialogResources.h"
#include "game_framework/gui/ResourceLoaders.h"

#include <functional>
#include <memory>
#include <string>

namespace vanto::quobel_game::gui {
class MessageBoxControl;
}

namespace vanto::quobel_game::vor_lane {

inline constexpr const char* sample_dialog_name = "root/dialogs/sample";
inline constexpr const char* confirm_quit_path = "root/gui/message_box/confirm_quit";
inline constexpr const char* confirm_quit_buttons = "yes; no";

// The skin's images by resource id; empty for an unknown id or without a
// skin.  The image stays alive while the returned pointer does.
std::shared_ptr<Kivo::Image> skin_image(const std::string& id);
// The skin's font by resource id; the skin's resources own it, so the
// pointer must not outlive them.  Empty for an unknown id.
std::shared_ptr<Kivo::Font> skin_font(const std::string& id);

// A dialog's pictures and fonts from the skin; the sample has no 3D
// animations.  Scene and common lookups find the same resources.
class SkinDialogResources : public gui::DialogResources {
public:
    void write(vanto::io::OStream&) const override {}
    void read(vanto::io::IStream&) override {}
    std::shared_ptr<Kivo::Image> image(const std::string& name, bool common) override;
    std::shared_ptr<quobel::a3d::Animation> animation(const std::string& name, bool common) override;
    std::shared_ptr<Kivo::Font> font(const std::string& name, bool common) override;
};

class SkinCacheImageLoader : public BaseImageLoader {
public:
    std::shared_ptr<Kivo::Image> load(const std::string& name) override { return skin_image(name); }
};

class SkinCacheFontLoader : public BaseFontLoader {
public:
    std::shared_ptr<Kivo::Font> load(const std::string& name) override { return skin_font(name); }
};

// Plays the sound file once (its extension left for the sound manager to
// find); quobel::invalid_play_id when it does not play.
int play_dialog_sound(const std::string& file_name);

// A dialog manager whose dialogs play their voices by file name and read no
// scene actions (the sample pages have none).
std::unique_ptr<gui::DialogManager> make_sample_dialog_manager(std::function<void()> shown_callback,
                                                               bool design_mode);

// Queues the sample dialog (from the common properties) over the skin's
// resources; it shows at the manager's next update.
void push_sample_dialog(gui::DialogManager& manager);

// The quit box with its two buttons, sized to what it covers and centred in
// a window of the given size; the caller attaches it and polls it.
std::shared_ptr<gui::MessageBoxControl> make_confirm_quit_box(int window_width, int window_height);

} // namespace vanto::quobel_game::vor_lane

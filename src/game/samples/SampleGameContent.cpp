/*
 * Places two spot buttons and a text push button on the welcome screen's root control and ties
 * their clicks to that screen. A picture or font name is turned into a path through a folder
 * listing that its loader makes once, and the skin then reads the file at that path. The
 * constructor fills in loaders that were not given, makes the buttons and connects the clicks
 * last. The content owns its buttons, while the root gets plain pointers to the spot buttons.
 */
#include "game/samples/SampleGameContent.h"

#include "framework/display/MemoryImage.h"
#include "framework/fonts/ImageFont.h"
#include "game_framework/gui/ButtonWithSpots.h"
#include "game_framework/gui/ImageButtonSpot.h"
#include "game_framework/gui/TextButtonSpot.h"
#include "game_framework/resources/ResourcesWalker.h"
#include "quobel/ControlPropertyHolder.h"
#include "quobel/PropertyManagers.h"
#include "game/samples/SampleScreens.h"
#include "quobel/gui/ScreenControl.h"
#include "quobel/gui/Skin.h"

namespace vanto::quobel_game::vor_lane {

namespace {

constexpr const char* welcome_path = "root/screens/welcome";

} // namespace

// ---------------------------------------------------------------- loaders

namespace {

// The records of one kind in the game's folder data/<folder>, with the
// language's folder laid over it: name -> path.
std::map<std::string, std::string> list_folder(const std::string& folder, std::int32_t kind)
{
    // For the folder "gui" and a language id "en" the walker gets "data/gui", "data" and
    // "data_en". The id is read here, so a listing stays tied to the language in force when it was
    // made.
    ResourcesWalkerUseLang walker("data/" + folder, "data", "data_" + quobel::Skin::language_id());
    walker.walk("", "", "*");
    std::map<std::string, std::string> paths;
    // emplace keeps the first record of a name, so a later record with the same name and kind is
    // dropped.
    for (const ResourceInfo& record : walker.items())
        if (record.kind == kind)
            paths.emplace(record.name, record.path);
    return paths;
}

// The listed path of the name, listing the folder at the first call.
const std::string* find_path(std::map<std::string, std::string>& paths, bool& listed, const char* folder,
                             std::int32_t kind, const std::string& name)
{
    // A flag, not an empty map, marks the listing as made: a folder without matching records is
    // walked once and not again at each request.
    if (!listed) {
        paths = list_folder(folder, kind);
        listed = true;
    }
    // The pointer leads into the loader's map and stays good because the map is not changed after
    // the listing.
    const auto it = paths.find(name);
    return it == paths.end() ? nullptr : &it->second;
}

} // namespace

std::shared_ptr<Kivo::Image> SkinImageLoader::load(const std::string& name)
{
    // The skin is checked before the listing, so a request made too early returns null without
    // setting listed_, and a later one can still walk the folder.
    quobel::Skin* skin = quobel::Skin::instance();
    if (name.empty() || !skin)
        return nullptr;
    const std::string* path = find_path(paths_, listed_, "gui", resource_image, name);
    // The result is not kept here; each request for a known name asks the skin again.
    return path ? skin->get_image(*path) : nullptr;
}

std::shared_ptr<Kivo::Font> SkinFontLoader::load(const std::string& name)
{
    quobel::Skin* skin = quobel::Skin::instance();
    if (name.empty() || !skin)
        return nullptr;
    // try_emplace puts a null entry in first. An unknown name or a failed load leaves it null, and
    // later requests find that entry instead of loading again. A missing skin returns earlier and
    // so is not remembered as a failure.
    const auto [it, added] = fonts_.try_emplace(name);
    if (added)
        if (const std::string* path = find_path(paths_, listed_, "fonts", resource_font, name))
            it->second = skin->load_image_font(*path);
    return it->second;
}

Kivo::Font* PushButtonFontLoader::load(const std::string& name)
{
    // The shared pointer returned by load ends with this statement, so the plain pointer relies on
    // the reference that the font loader keeps, as SkinFontLoader does in fonts_.
    return fonts_ ? fonts_->load(name).get() : nullptr;
}

// ------------------------------------------------------ SampleGameContent

namespace {

// A button laid out at `path` (its position and dimensions) with the
// menu picture at path/back, optionally the language's flag at path/flag,
// and the text at path/text, attached to `root`.
std::unique_ptr<gui::ButtonWithSpots> make_spot_button(quobel::Control& root, const std::string& path,
                                                       const std::shared_ptr<BaseImageLoader>& images,
                                                       const std::shared_ptr<BaseFontLoader>& fonts, bool flag)
{
    const char* layout = quobel::common_property_manager_id;
    auto button = std::make_unique<gui::ButtonWithSpots>();
    // The holder gets the button's plain address. Returning the unique_ptr moves only the pointer,
    // so that address stays right.
    button->set_holder(std::make_shared<quobel::PropertyControlHolder>(button.get(), path, layout));
    button->add_spot(gui::make_image_button_spot(path + "/back", layout, images), 0);
    if (flag)
        button->add_spot(gui::make_image_button_spot(path + "/flag", layout, images), 0);
    button->add_spot(gui::make_text_button_spot(path + "/text", layout, fonts), 0);
    // The root gets a plain pointer; the caller owns the button and must keep the returned
    // unique_ptr while the button is in use.
    root.add_child(button.get());
    return button;
}

} // namespace

struct SampleGameContent::Parts {
    std::unique_ptr<gui::ButtonWithSpots> about;
    std::unique_ptr<gui::ButtonWithSpots> controls;
    std::unique_ptr<gui::StringPushButtonProp> credits;
};

SampleGameContent::SampleGameContent(quobel::WelcomeScreen& welcome)
    : SampleGameContent(welcome, nullptr, nullptr, nullptr)
{
}

SampleGameContent::SampleGameContent(quobel::WelcomeScreen& welcome, std::shared_ptr<BaseImageLoader> images,
                                     std::shared_ptr<BaseFontLoader> fonts,
                                     std::shared_ptr<gui::StringPushButtonProp::FontLoader> button_fonts)
    : parts_(std::make_unique<Parts>())
{
    // The order matters: the push button loader wraps fonts, so fonts must be filled in first. A
    // caller that gives only its own fonts gets them on the credits button too.
    if (!images)
        images = std::make_shared<SkinImageLoader>();
    if (!fonts)
        fonts = std::make_shared<SkinFontLoader>();
    if (!button_fonts)
        button_fonts = std::make_shared<PushButtonFontLoader>(fonts);
    if (gui::default_button_sound().empty())
        gui::set_default_button_sound(default_button_sound_pattern);
    quobel::Control& root = welcome.control();
    const std::string path = welcome_path;
    parts_->about = make_spot_button(root, path + "/spot_about", images, fonts, true);
    parts_->controls = make_spot_button(root, path + "/spot_controls", images, fonts, false);
    // This button takes the root in its constructor, so no add_child call follows as it does for
    // the spot buttons.
    parts_->credits = std::make_unique<gui::StringPushButtonProp>(&root, path + "/credits", menu_button_style,
                                                                   quobel::common_property_manager_id);
    parts_->credits->set_font_loader(std::move(button_fonts));

    // The lambdas hold a reference to the screen, not a copy, which is why the screen has to
    // outlive the content.
    parts_->about->set_on_click([&welcome] { welcome.open_about(); });
    parts_->controls->set_on_click([&welcome] { welcome.open_controls(); });
    parts_->credits->set_on_click([&welcome] { welcome.open_about(); });
}

// Defined here because destroying the unique_ptr needs the complete Parts, which the header only
// declares.
SampleGameContent::~SampleGameContent() = default;

gui::ButtonWithSpots& SampleGameContent::about_button() const { return *parts_->about; }
gui::ButtonWithSpots& SampleGameContent::controls_button() const { return *parts_->controls; }
gui::StringPushButtonProp& SampleGameContent::credits_button() const { return *parts_->credits; }

} // namespace vanto::quobel_game::vor_lane

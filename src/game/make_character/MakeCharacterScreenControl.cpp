/*
 * Runs the screen on which a new hero is made: faculty, look, name and colours first, then the
 * difficulty, and in some cases a yes/no prompt. The inner panels record what the player clicks or
 * hovers, and the wizard polls the difficulty panel, the prompt and the customizer in on_update().
 * Its own button handlers mostly ask mover_ to slide named controls in or out. Controls join their
 * parent by raw pointer, so the destructors detach them before the owning members go. A control
 * needs its layout position before register_slide(), which takes that position as the shown place.
 */
#include "game/make_character/MakeCharacterScreenControl.h"

#include "game/base/GamePaths.h"
#include "game/base/Options.h"
#include "game/hero/FacultyParams.h"
#include "game/interface/ColourCustomizer.h"
#include "game/base/ControlMovers.h"
#include "game/scene/Helpers.h"
#include "game/interface/RequirementTexts.h"
#include "game/scene/SceneObject.h"
#include "game/session/CharacterImageSet.h"
#include "game/subject/SubjectImage.h"
#include "game_framework/gui/ImageButtonSpot.h"
#include "game_framework/gui/TextButtonSpot.h"
#include "game_framework/resources/GameResources.h"
#include "game_framework/screens/GameResourceLoaders.h"
#include "game_framework/screens/LayoutSize.h"
#include "game_framework/screens/MessageBoxControl.h"
#include "quobel/ControlPropertyHolder.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/SpotPropertyHolder.h"
#include "quobel/gui/CheckSlide.h"
#include "quobel/gui/EditBox.h"
#include "quobel/gui/Events.h"
#include "quobel/gui/Skin.h"
#include "quobel/gui/Spots.h"
#include "quobel/gui/StaticControls.h"
#include "quobel/gui/Tooltip.h"
#include "quobel/ColorText.h"
#include "vanto/properties/ValueUpdater.h"

#include "framework/display/Image.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/util/MTRand.h"
#include "framework/widgets/WidgetManager.h"

#include <algorithm>

namespace vanto::quobel_game::vor_lane {

namespace {

using quobel::common_property_manager_id;
using quobel::lang_property_manager_id;

// Shared by the two halves of the name box's press handling: it is filled in when the box is left
// blank and compared with the text before a filled-in name is cleared.
constexpr const char16_t* default_player_name = u"Unonimous";
const std::string tooltip_path = "root/common/tooltips/common_tooltip";
const std::string name_box_path = "root/gui/enter_name/edit";
const std::string arrive_path = "root/common/arrive_controllers/main_menu_profiles";

// Gives an empty string when there is no skin, so callers can pass the result on without a check
// of their own.
std::u16string wizard_skin_text(const std::string& key)
{
    quobel::Skin* skin = quobel::Skin::instance();
    return skin != nullptr ? skin->text(key) : std::u16string();
}

// Has the same fallback as wizard_skin_text(), for texts whose placeholders, such as %count%, are
// filled from params.
std::u16string format(const std::string& key, const TextParams& params)
{
    quobel::Skin* skin = quobel::Skin::instance();
    return skin != nullptr ? skin->format_text(key, params) : std::u16string();
}

// Yields null both without resources and for an empty name, so an unset picture property simply
// means no picture; the panels test their background for null before drawing it.
std::shared_ptr<Kivo::Image> image_of(const std::shared_ptr<GameResources>& resources, const std::string& name)
{
    return resources && !name.empty() ? resources->get_image(name) : nullptr;
}

// The wizard's own size, the centring of its boxes and the places beyond the right edge are all
// computed from this size.
math::Dimensions2<int> layout_size() { return gui::application_layout_size(); }

// A title spot in the title style, its properties bound.
std::shared_ptr<gui::SpotsPanelTextSpot> make_title(const std::shared_ptr<GameResources>& resources,
                                                    const std::string& path, const std::string& key)
{
    auto title = std::make_shared<gui::SpotsPanelTextSpot>(path, common_property_manager_id,
                                                           gui::make_font_loader(resources));
    title->set_text(wizard_skin_text(key));
    title->set_style(title_text_style_path());
    title->load();
    return title;
}

// A tooltip of the common layout holding the text, fitted to it.
std::shared_ptr<quobel::Tooltip> make_text_tooltip(const std::shared_ptr<GameResources>& resources,
                                                   const std::u16string& text)
{
    // The same node is read through two property managers: the frame picture comes from the common
    // one, the text colour and font from the lang one.
    quobel::QuobelPropertyHolder common(tooltip_path, common_property_manager_id);
    quobel::QuobelPropertyHolder lang(tooltip_path, lang_property_manager_id);
    auto tooltip = std::make_shared<quobel::Tooltip>(tooltip_path);
    tooltip->set_background(image_of(resources, common.text("frame_image", "")).get());
    auto content = std::make_shared<quobel::StaticText>();
    content->set_dimensions({512, 0});
    content->set_text(text);
    content->set_color(lang.get_color("color", Kivo::Color(255, 255, 255, 255)));
    const std::string font = lang.text("font", "");
    content->set_font(resources && !font.empty() ? resources->get_font(font).get() : nullptr);
    // Fitting comes last because the fitted size depends on the width, text and font set above.
    content->fit_to_text();
    tooltip->set_content(content);
    return tooltip;
}

// Detaches before releasing, since the parent was given only a raw pointer. A null tooltip is
// accepted, so callers drop without asking whether one is up.
void drop_tooltip(std::shared_ptr<quobel::Tooltip>& tooltip)
{
    if (tooltip)
        tooltip->detach();
    tooltip.reset();
}

// A button of an image spot at "/back" under its node, with a text spot at
// "/text" when a text key is given; in design mode sized to its spots.
void build_button(gui::ButtonWithSpots& button, const std::string& node, const std::string& text_key,
                  const std::shared_ptr<GameResources>& resources)
{
    // The holder ties the button to its layout node and is handed to the button, so callers need
    // not store it.
    auto holder = std::make_shared<quobel::PropertyControlHolder>(&button, node, common_property_manager_id);
    button.set_holder(holder);
    button.add_spot(gui::make_image_button_spot(node + "/back", common_property_manager_id,
                                                gui::make_image_loader(resources)),
                    0);
    if (!text_key.empty())
        button.add_spot(gui::make_text_button_spot_with_text(wizard_skin_text(text_key), node + "/text",
                                                             common_property_manager_id,
                                                             gui::make_font_loader(resources)),
                        0);
    // The measuring has to wait until the spots are added, because the extent comes from them.
    if (design_mode_value.value()) {
        const math::Point2<int> extent = button.extent();
        holder->set_dimensions({extent.x, extent.y});
    }
}

} // namespace

// --- The faculty panel ----------------------------------------------------------

MakeCharacterScreenControl::SelectFacultyControl::SelectFacultyControl(std::shared_ptr<GameResources> resources,
                                                                       quobel::Control& parent,
                                                                       const std::string& path)
    : parent_(parent), resources_(std::move(resources)), path_(path),
      holder_(std::make_unique<quobel::QuobelPropertyHolder>(path, common_property_manager_id))
{
    // The value read now takes the same way as later edits: set_back() is called once here, and
    // the updater calls it again when the property changes.
    set_back(holder_->text("back", "",
                           properties::make_property_value_updater<std::string>(
                               [this](const std::string& name) { set_back(name); })));
    back_position_ = holder_->get_point("back_pos", {0, 0},
                                        properties::make_property_value_updater<const math::Point2<int>&>(
                                            [this](const math::Point2<int>& at) { back_position_ = at; }));

    // The list serves twice, for the buttons and for the draw below. If it is empty, the draw is
    // skipped, which also avoids a modulo by zero, and selected_ stays empty.
    const std::vector<std::string> names = FacultyParams::instance().faculty_names();
    for (const std::string& name : names) {
        auto button = std::make_shared<gui::ButtonWithSpots>();
        auto holder = std::make_shared<quobel::PropertyControlHolder>(button.get(), path_ + "/buttons/positions/" + name,
                                                                      common_property_manager_id);
        button->set_holder(holder);
        button->set_on_click([this, name] { select_faculty(name); });
        // The map owns the button; add_child() below receives only a raw pointer.
        buttons_[name] = button;
        // No faculty is selected at this point, so each button starts in the plain skin. The spots
        // must be in before the extent is measured below.
        update_faculty_button(name, *button);
        if (design_mode_value.value()) {
            const math::Point2<int> extent = button->extent();
            holder->set_dimensions({extent.x, extent.y});
        }
        add_child(button.get());
    }
    // Every new hero starts on a faculty of chance, drawn from the shared
    // generator the run's seed sets (a demo replays the same draw).
    if (!names.empty())
        select_faculty(names[static_cast<std::size_t>(Kivo::Rand()) % names.size()]);
    // Building the panel already counted one rebuild for each button and one more for the drawn
    // faculty, five for four faculties. The reset leaves only the rebuilds of later selections in
    // the count.
    rebuilds_ = 0;

    if (resources_)
        title_.add_spot(make_title(resources_, path_ + "/title/text", "root/screens/titles/@make_character_faculties"));
}

// The tooltip is a child of parent_, not of this panel, so it has to be taken off there
// explicitly. The buttons leave the panel before the map releases them.
MakeCharacterScreenControl::SelectFacultyControl::~SelectFacultyControl()
{
    drop_tooltip(tooltip_);
    for (auto& [name, button] : buttons_)
        button->detach();
}

// Replaces the held picture; an empty name clears it, and on_draw() then leaves the background
// out.
void MakeCharacterScreenControl::SelectFacultyControl::set_back(const std::string& name)
{
    back_ = image_of(resources_, name);
}

// Moves the selection by rebuilding just the button that loses it and the one that gains it. An
// empty name only clears the selection, and a name without a button is stored but rebuilds nothing
// new. Choosing the selected faculty again rebuilds its button twice and leaves it selected.
void MakeCharacterScreenControl::SelectFacultyControl::select_faculty(const std::string& name)
{
    if (!selected_.empty()) {
        // The copy is needed because selected_ is cleared before the rebuild:
        // update_faculty_button() compares the name with selected_ and would otherwise give the
        // old button the selected skin again.
        const std::string previous = selected_;
        selected_.clear();
        if (const auto found = buttons_.find(previous); found != buttons_.end())
            update_faculty_button(previous, *found->second);
    }
    selected_ = name;
    if (!selected_.empty())
        if (const auto found = buttons_.find(selected_); found != buttons_.end())
            update_faculty_button(selected_, *found->second);
}

// Prefers a text made for the button and falls back to the faculty's general name. Without a skin
// the fallback is taken too and gives an empty caption.
std::u16string MakeCharacterScreenControl::SelectFacultyControl::caption(const std::string& faculty) const
{
    quobel::Skin* skin = quobel::Skin::instance();
    if (skin != nullptr && skin->attribute_text_exists("root/faculty_button_names", faculty))
        return skin->text("root/faculty_button_names/@" + faculty);
    return wizard_skin_text("root/faculty_names/@" + faculty);
}

// Builds the button's look from nothing: the selection decides which skin node places the
// background, icon and title, and the faculty's name decides the icon pictures and the caption.
// Callers must have selected_ up to date before the call.
void MakeCharacterScreenControl::SelectFacultyControl::update_faculty_button(const std::string& name,
                                                                             gui::ButtonWithSpots& button)
{
    ++rebuilds_;
    // The old spots have to go first, or each change of selection would add another background,
    // icon and title on top of them.
    button.remove_spots();
    const std::string skin = path_ + (name == selected_ ? "/buttons/selected_skin" : "/buttons/skin");
    button.add_spot(gui::make_image_button_spot(skin + "/back", common_property_manager_id,
                                                gui::make_image_loader(resources_)),
                    0);
    // The four state pictures are named after the faculty, for example a name followed by
    // "_normal", while their place comes from the skin node. The same icon can so sit differently
    // on a selected button.
    const std::string icon = "make_character/icons/faculty/" + name;
    button.add_spot(gui::make_image_button_spot_with_images(
                        image_of(resources_, icon + "_normal"), image_of(resources_, icon + "_active"),
                        image_of(resources_, icon + "_selected"), image_of(resources_, icon + "_disabled"),
                        skin + "/icon", common_property_manager_id, gui::make_image_loader(resources_)),
                    0);
    button.add_spot(gui::make_text_button_spot_with_text(caption(name), skin + "/title", common_property_manager_id,
                                                         gui::make_font_loader(resources_)),
                    0);
}

// Fills the faculty's description with its first skill, the one at index 0; further skills are not
// mentioned. A faculty without skills is formatted with no parameters.
std::u16string MakeCharacterScreenControl::SelectFacultyControl::tooltip_text(const std::string& faculty) const
{
    TextParams params;
    const FacultyParams& faculties = FacultyParams::instance();
    if (faculties.skills_count(faculty) > 0) {
        const std::string& skill = faculties.skill_name(faculty, 0);
        params[u"%skill_name%"] = wizard_skin_text("root/skill_names/@" + skill);
        const std::string count = std::to_string(round_to_int(faculties.skill_value(faculty, skill)));
        // Decimal digits are ASCII, so widening each char to a char16_t gives the right UTF-16
        // text.
        params[u"%count%"] = std::u16string(count.begin(), count.end());
        params[u"%skill_desc%"] = wizard_skin_text("root/skill_desc/@" + skill);
    }
    return format("root/faculty_desc/@" + faculty, params);
}

std::shared_ptr<quobel::Tooltip> MakeCharacterScreenControl::SelectFacultyControl::create_tooltip(
    const std::string& faculty)
{
    return make_text_tooltip(resources_, tooltip_text(faculty));
}

// The first button containing the point wins. An empty result means that no button is under it,
// which handle() stores as "nothing hovered".
std::string MakeCharacterScreenControl::SelectFacultyControl::faculty_at(const math::Point2<int>& point)
{
    for (auto& [name, button] : buttons_)
        if (button->inside(point))
            return name;
    return {};
}

// Compares addresses only, so a null or foreign control gives false unless it is one of the
// buttons in the map.
bool MakeCharacterScreenControl::SelectFacultyControl::is_faculty_button(const quobel::Control* control) const
{
    return std::any_of(buttons_.begin(), buttons_.end(),
                       [control](const auto& entry) { return entry.second.get() == control; });
}

// Takes every event because handle() must see pointer moves outside the buttons as well, to know
// when a hover has ended.
quobel::AcceptResult MakeCharacterScreenControl::SelectFacultyControl::accepts(const quobel::events::Event&)
{
    return quobel::AcceptResult(true);
}

// Keeps the tooltip in step with the pointer. It reports false on each path, so watching the
// events does not claim them.
quobel::HandleResult MakeCharacterScreenControl::SelectFacultyControl::handle(const quobel::events::Event& event)
{
    // An event that carries another control as its handler ends the hover. One handled by a
    // faculty button still counts, since the tooltips belong to exactly those buttons.
    if (event.handler() != nullptr && !is_faculty_button(event.handler())) {
        hovered_.clear();
        drop_tooltip(tooltip_);
        return quobel::HandleResult(false);
    }
    if (const auto* move = dynamic_cast<const quobel::PositionEvent*>(&event)) {
        const std::string faculty = faculty_at(move->position());
        // Only a change of faculty touches the tooltip, so moving about within one button does not
        // build it anew with each event.
        if (faculty != hovered_) {
            hovered_ = faculty;
            drop_tooltip(tooltip_);
            if (!faculty.empty()) {
                tooltip_ = create_tooltip(faculty);
                tooltip_->set_position(holder_->get_point("tooltip_info_pos", {100, 500}));
                // The tooltip is added to the wizard rather than to this panel, so its layout
                // position counts from the wizard's origin and does not move with the sliding
                // panel.
                parent_.add_child(tooltip_.get());
            }
        }
    }
    return quobel::HandleResult(false);
}

// Draws the background and title only; the buttons are child controls.
void MakeCharacterScreenControl::SelectFacultyControl::on_draw(Kivo::Graphics& graphics)
{
    if (back_)
        graphics.DrawImage(back_.get(), back_position_.x, back_position_.y);
    title_.draw(graphics);
}

// --- The look and name panel ------------------------------------------------------

namespace {

// The name box's place for the layout: moving or sizing the spot moves or
// sizes the box.
class NameBoxSpot : public quobel::BasicSpot {
public:
    explicit NameBoxSpot(quobel::EditBox& box) : box_(box) {}

protected:
    // Passes the box's current size along, as the dimensions handler passes its current place, so
    // either one can change alone and in any order.
    void on_position_changed() override
    {
        box_.Resize(position().x, position().y, box_.mWidth, box_.mHeight);
    }
    void on_dimensions_changed() override
    {
        box_.Resize(box_.mX, box_.mY, dimensions().width, dimensions().height);
    }

private:
    // Not owned. CharacterControl owns the box and releases the layout holder before it, so no
    // layout change is forwarded to a deleted box.
    quobel::EditBox& box_;
};

// Returns an image object even when no builder is registered; it is then simply not filled. The
// panel relies on this: the head methods use current_ without a null check.
std::shared_ptr<SubjectImage> build_image(const std::string& set, const std::shared_ptr<GameResources>& resources)
{
    auto image = std::make_shared<SubjectImage>();
    const CharacterImageSetBuilder& builder = character_image_set_callback();
    if (builder)
        builder(set, std::make_shared<gui::GameResourcesImageLoader>(resources), *image);
    return image;
}

// Tells the first unit of a UTF-16 pair: U+1F600 is stored as D83D DE00, and D83D falls in this
// range. set_name() uses it to avoid cutting between the two.
bool is_high_surrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

} // namespace

// Builds both looks up front, so switching between them is only a change of pointer. The name box
// comes last, in the order box, spot, layout holder, because each refers to the one before.
MakeCharacterScreenControl::CharacterControl::CharacterControl(const std::string& look_set,
                                                               std::shared_ptr<GameResources> resources,
                                                               const std::string& path)
    : resources_(std::move(resources)), path_(path),
      holder_(std::make_unique<quobel::QuobelPropertyHolder>(path, common_property_manager_id))
{
    boy_image_ = build_image("boy_set", resources_);
    girl_image_ = build_image("girl_set", resources_);
    // The builder leaves the head its own preset: it starts in the body's
    // skin and hair, so the face never shows another skin than the hands
    // (every head chosen later gives its colours to the body instead).
    for (const std::shared_ptr<SubjectImage>& picture : {boy_image_, girl_image_}) {
        // A picture lacking colours for either part is left as the builder made it. Otherwise the
        // shorter list sets the limit: with five body colours and three head colours, the first
        // three are copied.
        PartColors body;
        PartColors head;
        if (!picture || !picture->get_part_colors(edited_part, body) || !picture->get_part_colors("head", head))
            continue;
        for (std::size_t i = 0; i < head.size() && i < body.size(); ++i)
            head[i] = body[i];
        picture->set_part_colors("head", head);
    }
    set_back(holder_->text("back", "",
                           properties::make_property_value_updater<std::string>(
                               [this](const std::string& name) { set_back(name); })));
    back_position_ = holder_->get_point("back_pos", {0, 0},
                                        properties::make_property_value_updater<const math::Point2<int>&>(
                                            [this](const math::Point2<int>& at) { back_position_ = at; }));
    // Read once without an updater, so it keeps the value found at construction.
    subject_centre_ = holder_->get_point("subject_center_pos", {0, 0});

    make_button(boy_, "/male", &CharacterControl::select_boy_set);
    make_button(girl_, "/female", &CharacterControl::select_girl_set);
    make_button(previous_head_, "/prev_head", &CharacterControl::previous_head);
    make_button(next_head_, "/next_head", &CharacterControl::next_head);

    // Any value other than "boy_set" starts with the girl's look, so current_ is set whatever the
    // caller passes.
    if (look_set == "boy_set")
        select_boy_set();
    else
        select_girl_set();

    name_box_ = std::make_unique<quobel::EditBox>(impl());
    name_box_spot_ = std::make_shared<NameBoxSpot>(*name_box_);
    name_box_layout_ = std::make_shared<quobel::PropertySpotHolder>(name_box_spot_.get(), this, name_box_path,
                                                                    common_property_manager_id);
    // Applies the holder's place and size directly, so the box is laid out as soon as the panel
    // exists.
    name_box_->Resize(name_box_layout_->position().x, name_box_layout_->position().y,
                      name_box_layout_->dimensions().width, name_box_layout_->dimensions().height);
    // The common properties give the length limit, background and outline; the lang ones give the
    // font and the text and highlight colours.
    name_box_common_ = std::make_shared<quobel::QuobelPropertyHolder>(name_box_path, common_property_manager_id);
    name_box_lang_ = std::make_shared<quobel::QuobelPropertyHolder>(name_box_path, lang_property_manager_id);
    // Each of the name box's settings follows later edits.
    using properties::make_property_value_updater;
    quobel::EditBox* box = name_box_.get();
    // The limit is kept in max_chars_ as well as in the box, because set_name() does its own
    // cutting. The updater therefore changes both.
    max_chars_ = name_box_common_->get_int("max_chars", 12, make_property_value_updater<int>([this](int count) {
                                               max_chars_ = count;
                                               name_box_->set_max_chars(count);
                                           }));
    // The updater serves later edits; the limit first read is applied here.
    name_box_->set_max_chars(max_chars_);
    // Used directly for the font read now and as the updater for later ones. An empty name leaves
    // the box's font as it is.
    const auto set_font = [this](const std::string& name) {
        if (resources_ && !name.empty())
            name_box_->set_font(resources_->get_font(name).get());
    };
    set_font(name_box_lang_->text("font", "", make_property_value_updater<const std::string&>(set_font)));
    // Wraps a setter of the box as an updater. Each colour below names its setter twice for that
    // reason: once to apply the value read now and once to follow later edits.
    const auto colour = [box](void (quobel::EditBox::*setter)(const Kivo::Color&)) {
        return make_property_value_updater<const Kivo::Color&>(
            [box, setter](const Kivo::Color& c) { (box->*setter)(c); });
    };
    // Fully transparent, so without colours in the layout the panel's background shows through the
    // box.
    const Kivo::Color clear(0, 0, 0, 0);
    name_box_->set_background_color(name_box_common_->get_color(
        "background_color", clear, colour(&quobel::EditBox::set_background_color)));
    name_box_->set_outline_color(
        name_box_common_->get_color("outline_color", clear, colour(&quobel::EditBox::set_outline_color)));
    name_box_->set_text_color(name_box_lang_->get_color("text_color", Kivo::Color(0, 0, 0, 255),
                                                        colour(&quobel::EditBox::set_text_color)));
    name_box_->set_hilite_color(name_box_lang_->get_color("hilite_color", Kivo::Color(0, 0, 0, 255),
                                                          colour(&quobel::EditBox::set_hilite_color)));
    name_box_->set_hilite_text_color(name_box_lang_->get_color(
        "hilite_text_color", Kivo::Color(255, 255, 255, 255), colour(&quobel::EditBox::set_hilite_text_color)));

    if (resources_)
        title_.add_spot(make_title(resources_, path_ + "/title/text", "root/screens/titles/@make_character_character"));
}

// The layout holder reaches the box through its spot, so it goes first. The four buttons are
// detached while they and the panel still exist.
MakeCharacterScreenControl::CharacterControl::~CharacterControl()
{
    name_box_layout_.reset();
    name_box_.reset();
    for (gui::ButtonWithSpots* button : {&boy_, &girl_, &previous_head_, &next_head_})
        button->detach();
}

void MakeCharacterScreenControl::CharacterControl::set_back(const std::string& name)
{
    back_ = image_of(resources_, name);
}

// Passes an empty text key, so these buttons carry a picture and no text spot. The member pointer
// lets one lambda serve the four click handlers.
void MakeCharacterScreenControl::CharacterControl::make_button(gui::ButtonWithSpots& button, const std::string& node,
                                                               void (CharacterControl::*click)())
{
    build_button(button, path_ + node, {}, resources_);
    button.set_on_click([this, click] { (this->*click)(); });
    add_child(&button);
}

// The wizard hides these buttons while the customizer is open, so that neither the look nor the
// head is changed by a click under the colours being edited.
void MakeCharacterScreenControl::CharacterControl::set_buttons_visible(bool visible)
{
    for (gui::ButtonWithSpots* button : {&boy_, &girl_, &previous_head_, &next_head_})
        button->set_visible(visible);
}

// Puts the name in the box, cut to max_chars_ UTF-16 units. A negative limit means no cutting
// here.
void MakeCharacterScreenControl::CharacterControl::set_name(const std::u16string& name)
{
    std::u16string text = name;
    if (max_chars_ >= 0 && static_cast<std::size_t>(max_chars_) < text.size()) {
        // With a limit of 12 and a pair in units 11 and 12, text[11] is a high surrogate, so the
        // cut moves to 11 and both halves are dropped.
        std::size_t cut = static_cast<std::size_t>(max_chars_);
        // Half a character is no character: the pair goes whole.
        if (cut > 0 && is_high_surrogate(text[cut - 1]))
            --cut;
        text.resize(cut);
    }
    name_box_->set_text(text);
}

// Returns the box's text as it stands; trimming and the default name are applied by handle() at a
// press outside the box.
std::u16string MakeCharacterScreenControl::CharacterControl::name_text() const { return name_box_->text(); }

// Each look has its own image, so the head and colours chosen for one are found unchanged after a
// visit to the other.
void MakeCharacterScreenControl::CharacterControl::select_boy_set()
{
    look_set_ = "boy_set";
    current_ = boy_image_;
}

void MakeCharacterScreenControl::CharacterControl::select_girl_set()
{
    look_set_ = "girl_set";
    current_ = girl_image_;
}

// Gives the body the head's colours, keeping the rest of its own list. With three head colours and
// five body colours, the body gets the head's three followed by its own fourth and fifth. A head
// without colours changes nothing.
void MakeCharacterScreenControl::CharacterControl::match_body_to_head()
{
    PartColors colors;
    if (!current_->get_part_colors("head", colors))
        return;
    // The body's layers beyond the head's (the eyes) keep their colours.
    PartColors body;
    if (current_->get_part_colors(edited_part, body))
        for (std::size_t i = colors.size(); i < body.size(); ++i)
            colors.push_back(body[i]);
    current_->set_part_colors(edited_part, colors);
}

// Steps back with wrap-around. Of five heads, index 3 goes to 2; index 0, or a negative index for
// no head set, is first raised to 5 and so lands on 4.
void MakeCharacterScreenControl::CharacterControl::previous_head()
{
    std::int32_t index = current_->get_part_set("head");
    if (index <= 0)
        index = static_cast<std::int32_t>(current_->part_set_count("head"));
    // The index is still not positive only when there are no heads; going on would turn -1 into a
    // huge unsigned index.
    if (index <= 0)
        return;
    current_->set_part_set("head", static_cast<std::uint32_t>(index - 1));
    match_body_to_head();
}

// Steps forward with wrap-around. Of five heads, index 3 goes to 4, index 4 goes to 0, and a
// negative index starts at 0. The body then takes the new head's colours.
void MakeCharacterScreenControl::CharacterControl::next_head()
{
    const std::uint32_t count = current_->part_set_count("head");
    if (count == 0)
        return;
    const std::int32_t index = current_->get_part_set("head");
    const std::uint32_t next = index < 0 || static_cast<std::uint32_t>(index) + 1 >= count
                                   ? 0u
                                   : static_cast<std::uint32_t>(index) + 1;
    current_->set_part_set("head", next);
    match_body_to_head();
}

// Only presses matter to the name box, so other events are declined here.
quobel::AcceptResult MakeCharacterScreenControl::CharacterControl::accepts(const quobel::events::Event& event)
{
    return quobel::AcceptResult(dynamic_cast<const quobel::SelectPressEvent*>(&event) != nullptr);
}

// Treats a press as entering or leaving the name box: outside, the name is tidied and the focus
// taken away; inside, a filled-in default is cleared. It reports false in either case, so the
// press is not claimed from the buttons or the box.
quobel::HandleResult MakeCharacterScreenControl::CharacterControl::handle(const quobel::events::Event& event)
{
    const auto* press = dynamic_cast<const quobel::SelectPressEvent*>(&event);
    if (press == nullptr)
        return quobel::HandleResult(false);
    ++presses_;
    const math::Point2<int> at = press->position();
    // The press is in absolute coordinates and the box's place is relative to the panel, so the
    // panel's origin is added. It is read at each press because the panel slides.
    const math::Point2<int> origin = absolute_position();
    const int left = origin.x + name_box_->mX;
    const int top = origin.y + name_box_->mY;
    // The right and bottom edges are exclusive: a box at 100 with a width of 50 covers 100 to 149.
    const bool inside_box =
        at.x >= left && at.x < left + name_box_->mWidth && at.y >= top && at.y < top + name_box_->mHeight;
    if (!inside_box) {
        // Spaces before or after the name show as nothing and are dropped;
        // a box of spaces alone is as empty as one with nothing in it.
        const std::u16string typed = name_box_->text();
        // Only the space character is trimmed. The search gives npos for an empty text as well as
        // for one of spaces alone, so both get the default name.
        const std::size_t first = typed.find_first_not_of(u' ');
        if (first == std::u16string::npos) {
            set_name(default_player_name);
            default_filled_ = true;
        } else if (const std::size_t last = typed.find_last_not_of(u' ');
                   first > 0 || last + 1 < typed.size()) {
            // For two spaces, "Ann" and one space, first is 2 and last is 4, so three characters
            // from index 2 are kept. A name with nothing to trim is not set again.
            set_name(typed.substr(first, last + 1 - first));
        }
        // The box may have no widget manager, in which case there is no focus to take away.
        if (name_box_->mWidgetManager != nullptr)
            name_box_->mWidgetManager->SetFocus(nullptr);
    } else if (default_filled_) {
        // Only a default put in by this handler is cleared, at the first press inside afterwards.
        // The same name typed by the player stays, because the flag is then not set.
        default_filled_ = false;
        if (name_box_->text() == default_player_name)
            set_name(u"");
    }
    return quobel::HandleResult(false);
}

// The hero's picture is centred on subject_centre_: with a centre x of 200 and a width of 80 it is
// drawn from 160. No picture from create_image() means no hero is drawn.
void MakeCharacterScreenControl::CharacterControl::on_draw(Kivo::Graphics& graphics)
{
    if (back_)
        graphics.DrawImage(back_.get(), back_position_.x, back_position_.y);
    if (current_)
        if (const std::shared_ptr<Kivo::Image> picture = current_->create_image())
            graphics.DrawImage(picture.get(), subject_centre_.x - picture->GetWidth() / 2,
                               subject_centre_.y - picture->GetHeight() / 2);
    title_.draw(graphics);
}

// --- The difficulty panel ---------------------------------------------------------

MakeCharacterScreenControl::SelectDifficultLevel::SelectDifficultLevel(std::shared_ptr<GameResources> resources,
                                                                       const std::string& path)
    : resources_(std::move(resources)), path_(path)
{
    // Kept in a local as well as in background_, because its picture decides the panel's size at
    // the end.
    auto back = gui::make_image_spot(path_ + "/background", common_property_manager_id,
                                     gui::make_image_loader(resources_));
    background_.add_spot(back);
    if (resources_)
        title_.add_spot(make_title(resources_, path_ + "/title/text", "root/screens/titles/@select_difficult"));
    // The last argument is the game mode: 0 for casual, 1 for hardcore. choose_mode() and the
    // wizard's prompt rule depend on these numbers.
    make_button(casual_, "/casual", "root/gui/select_difficult/@casual", 0);
    make_button(hardcore_, "/hardcore", "root/gui/select_difficult/@hardcore", 1);

    const char* const names[5] = {"buttons/checkbox_normal", "buttons/checkbox_active",
                                  "buttons/checkbox_checked_active", "buttons/checkbox_checked_normal", ""};
    // check_images_ holds the pictures for as long as the panel lives, since the check button gets
    // raw pointers. The order is normal, active, checked active, checked normal.
    for (int i = 0; i < 4; ++i)
        check_images_[i] = image_of(resources_, names[i]);
    tutorial_box_ = std::make_shared<quobel::ImageCheckButton>(this, "");
    tutorial_box_->set_normal_image(check_images_[0].get());
    tutorial_box_->set_active_image(check_images_[1].get());
    // The selected picture of each state is the active picture of the opposite one, here and for
    // the checked state below.
    tutorial_box_->set_selected_image(check_images_[2].get());
    tutorial_box_->set_disabled_image(nullptr);
    tutorial_box_->set_checked_normal_image(check_images_[3].get());
    tutorial_box_->set_checked_active_image(check_images_[2].get());
    tutorial_box_->set_checked_selected_image(check_images_[1].get());
    tutorial_box_->set_checked_disabled_image(nullptr);
    tutorial_box_->set_sound(options_checkbox_sound_path());
    tutorial_box_holder_ = std::make_shared<quobel::PropertyControlHolder>(
        tutorial_box_.get(), path_ + "/enable_tutorial", common_property_manager_id);
    // Takes the size from the normal picture; without one, the holder's own size is left alone.
    if (Kivo::Image* normal = check_images_[0].get())
        tutorial_box_holder_->set_dimensions({normal->GetWidth(), normal->GetHeight()});
    // The box was constructed with this panel as an argument and may already be its child, so the
    // parent is checked to avoid adding it twice.
    if (tutorial_box_->parent() != this)
        add_child(tutorial_box_.get());
    // The box starts ticked but hidden. choose_mode() sets the tick from the mode, and the wizard
    // reads it through tutorial_checked().
    tutorial_box_->set_checked(true);
    tutorial_box_->hide();

    // The wizard centres the panel and works out its hidden place from these dimensions, so a
    // fixed size stands in when there is no background picture.
    if (const std::shared_ptr<Kivo::Image> picture = back->image())
        set_dimensions({picture->GetWidth(), picture->GetHeight()});
    else
        set_dimensions({480, 320});
}

// The holder is released while the check box it lays out still exists; the buttons are members and
// leave the panel before they are destroyed.
MakeCharacterScreenControl::SelectDifficultLevel::~SelectDifficultLevel()
{
    casual_.detach();
    hardcore_.detach();
    tutorial_box_holder_.reset();
    if (tutorial_box_)
        tutorial_box_->detach();
}

void MakeCharacterScreenControl::SelectDifficultLevel::make_button(gui::ButtonWithSpots& button,
                                                                   const std::string& node,
                                                                   const std::string& text_key, int mode)
{
    build_button(button, path_ + node, text_key, resources_);
    button.set_on_click([this, mode] { choose_mode(mode); });
    add_child(&button);
}

// Only records the choice; the wizard notices it in its next on_update() and copies mode and tick.
// Mode 0 ticks the tutorial and mode 1 clears it. A click after that copy, while the panel slides
// away, no longer changes the wizard's values.
void MakeCharacterScreenControl::SelectDifficultLevel::choose_mode(int mode)
{
    tutorial_box_->set_checked(mode == 0);
    mode_ = mode;
    chosen_ = true;
}

bool MakeCharacterScreenControl::SelectDifficultLevel::tutorial_checked() const { return tutorial_box_->checked(); }

// Takes every event, since handle() needs the moves outside both buttons to clear the hover.
quobel::AcceptResult MakeCharacterScreenControl::SelectDifficultLevel::accepts(const quobel::events::Event&)
{
    return quobel::AcceptResult(true);
}

// Records which mode the pointer is over. The strings are more than labels: the wizard appends
// them to the skin key of the mode's description, so they have to match the key endings there.
quobel::HandleResult MakeCharacterScreenControl::SelectDifficultLevel::handle(const quobel::events::Event& event)
{
    if (const auto* move = dynamic_cast<const quobel::PositionEvent*>(&event)) {
        const math::Point2<int> at = move->position();
        hovered_ = casual_.inside(at) ? "casual" : hardcore_.inside(at) ? "hardcore" : "";
    }
    return quobel::HandleResult(false);
}

void MakeCharacterScreenControl::SelectDifficultLevel::on_draw(Kivo::Graphics& graphics)
{
    background_.draw(graphics);
    title_.draw(graphics);
}

// --- The wizard -------------------------------------------------------------------------

MakeCharacterScreenControl::MakeCharacterScreenControl(std::shared_ptr<GameResources> resources,
                                                       const std::u16string& default_name,
                                                       const std::string& look_set, bool tutorial_played)
    : resources_(std::move(resources)), tutorial_played_(tutorial_played)
{
    const std::string path = layout_path;
    set_dimensions(layout_size());
    // The wizard passes itself as the parent on which the faculty tooltips are shown.
    faculty_panel_ = std::make_shared<SelectFacultyControl>(resources_, *this, path + "/select_faculty");
    faculty_panel_holder_ = std::make_shared<quobel::PropertyControlHolder>(
        faculty_panel_.get(), path + "/select_faculty", common_property_manager_id);
    character_panel_ = std::make_shared<CharacterControl>(look_set, resources_, path + "/character");
    character_panel_holder_ = std::make_shared<quobel::PropertyControlHolder>(
        character_panel_.get(), path + "/character", common_property_manager_id);
    customizer_ = std::make_shared<ColorCustomizerControl>(resources_, common_property_manager_id,
                                                          "root/gui/color_customizer");
    customizer_holder_ = std::make_shared<quobel::PropertyControlHolder>(customizer_.get(), path + "/color_customizer",
                                                                         common_property_manager_id);
    mover_ = std::make_unique<MoveControlsController>(arrive_path, common_property_manager_id);
    add_child(faculty_panel_.get());
    add_child(character_panel_.get());
    character_panel_->set_name(default_name);

    make_button(colorize_button_, "/colorize", "root/buttons/@character_colorize", &MakeCharacterScreenControl::colorize);
    make_button(colorize_complete_button_, "/colorize_complete", "root/buttons/@character_colorize_complete",
                &MakeCharacterScreenControl::colorize_complete);
    make_button(next_button_, "/next", "root/buttons/@character_next", &MakeCharacterScreenControl::next);
    make_button_in_place(set_default_button_, "/set_color_default", "root/color_customizer/@set_as_default",
                         &MakeCharacterScreenControl::set_color_default);
    add_child(customizer_.get());
    // This button is not registered with the mover: it is shown and hidden directly, and
    // on_update() brings it up only in design mode.
    set_default_button_.hide();

    const math::Dimensions2<int> screen = layout_size();
    const auto at = [](const quobel::Control& control) { return control.position(); };
    // The next and colorize buttons move by the same distance as the character panel, so they
    // travel with it. On a screen 1024 wide with the panel at 600 the shift is 424, and a button
    // at 700 hides at 1124.
    const int right_shift = screen.width - at(*character_panel_).x;
    // The same for the left side: a customizer 300 wide at x 20 gives a shift of 320, which takes
    // it to -300 and a button at 50 to -270.
    const int left_shift = customizer_->dimensions().width + at(*customizer_).x;
    register_slide(faculties_control, *faculty_panel_,
                   {-faculty_panel_->dimensions().width, at(*faculty_panel_).y});
    register_slide(character_control, *character_panel_, {screen.width, at(*character_panel_).y});
    register_slide(next_button_name, *next_button_, {at(*next_button_).x + right_shift, at(*next_button_).y});
    register_slide(colorize_button_name, *colorize_button_,
                   {at(*colorize_button_).x + right_shift, at(*colorize_button_).y});
    register_slide(color_customizer_control, *customizer_, {-customizer_->dimensions().width, at(*customizer_).y});
    register_slide(colorize_complete_button_name, *colorize_complete_button_,
                   {at(*colorize_complete_button_).x - left_shift, at(*colorize_complete_button_).y});
    // Only these four slide in at the start; the customizer and its completing button wait
    // off-screen until colorize().
    for (const char* name : {faculties_control, character_control, next_button_name, colorize_button_name})
        mover_->show(name);
}

MakeCharacterScreenControl::~MakeCharacterScreenControl()
{
    drop_tooltip(mode_tooltip_);
    // The mover goes first because it holds plain pointers to the controls released below.
    mover_.reset();
    for (gui::ButtonWithSpots* button :
         {colorize_button_.get(), colorize_complete_button_.get(), next_button_.get(), &set_default_button_})
        if (button != nullptr)
            button->detach();
    // Each layout holder is released before the control it lays out; the customizer, prompt and
    // difficulty panel are detached only if they exist.
    customizer_holder_.reset();
    if (customizer_)
        customizer_->detach();
    if (confirm_box_)
        confirm_box_->detach();
    if (difficulty_panel_)
        difficulty_panel_->detach();
    faculty_panel_holder_.reset();
    character_panel_holder_.reset();
    faculty_panel_->detach();
    character_panel_->detach();
}

// Sets up a button that already exists, which is how the member set_default_button_ is made;
// make_button() uses it for the ones it allocates.
void MakeCharacterScreenControl::make_button_in_place(gui::ButtonWithSpots& button, const std::string& node,
                                                      const std::string& text_key,
                                                      void (MakeCharacterScreenControl::*click)())
{
    build_button(button, std::string(layout_path) + node, text_key, resources_);
    button.set_on_click([this, click] { (this->*click)(); });
    add_child(&button);
}

void MakeCharacterScreenControl::make_button(std::shared_ptr<gui::ButtonWithSpots>& button, const std::string& node,
                                             const std::string& text_key,
                                             void (MakeCharacterScreenControl::*click)())
{
    button = std::make_shared<gui::ButtonWithSpots>();
    make_button_in_place(*button, node, text_key, click);
}

// Takes the control's present position as its shown place and then moves it to the hidden one. The
// layout must be applied before, and a second call for the same control would record the hidden
// place as the shown one.
void MakeCharacterScreenControl::register_slide(const std::string& name, quobel::Control& control,
                                                math::Point2<int> hidden)
{
    mover_->add_control(name, &control, control.position(), hidden);
    control.set_position(hidden);
}

const std::string& MakeCharacterScreenControl::look_set_name() const { return character_panel_->look_set_name(); }

const std::shared_ptr<SubjectImage>& MakeCharacterScreenControl::look_image() const
{
    return character_panel_->look_image();
}

const std::string& MakeCharacterScreenControl::faculty_name() const { return faculty_panel_->selected_faculty(); }

// Opens the customizer on the body of the current look: it offers the variant's default colours as
// lists, loads the hero's own colours for editing and swaps the buttons. set_color_default() calls
// it again to reload the lists once a default has changed.
void MakeCharacterScreenControl::colorize()
{
    SubjectImage* image = character_panel_->look_image().get();
    if (image == nullptr)
        return;
    // live_colors_ holds the colours last applied to the image; on_update() compares the
    // customizer with it to find an edit.
    live_colors_.clear();
    image->get_part_colors(edited_part, live_colors_);
    start_colors_ = live_colors_;

    // Only the colour slots the body's variant has are offered.
    customizer_->clear_colors();
    offered_slots_.clear();
    // A negative variant means that none is set; no lists are then offered and offered_slots_
    // stays empty.
    const std::int32_t variant = image->get_part_set(edited_part);
    bool first = true;
    if (variant >= 0)
        for (std::uint32_t slot = 0; slot < 4; ++slot) {
            const PartColors defaults =
                image->get_default_colors(edited_part, static_cast<std::uint32_t>(variant), slot);
            if (defaults.empty())
                continue;
            ColorEntries entries;
            for (const PartColor& color : defaults)
                entries.push_back({"", color});
            // The flag goes with the first list that has colours, not with slot 0, so a variant
            // without slot 0 still has one list marked as first.
            customizer_->set_colors(entries, first);
            // Maps the customizer's list index back to the slot: if slots 0, 2 and 3 have colours,
            // this holds 0, 2, 3 and list 1 stands for slot 2.
            offered_slots_.push_back(slot);
            first = false;
        }
    // Editing starts from the hero's own colours, as far as both lists go.
    ColorEntries edited = customizer_->colors;
    // With five entries and three colours of the hero, entries 3 and 4 keep the customizer's own
    // colours.
    for (std::size_t i = 0; i < edited.size() && i < start_colors_.size(); ++i)
        edited[i].color = start_colors_[i];
    customizer_->update_colors(edited);

    mover_->show(color_customizer_control);
    mover_->show(colorize_complete_button_name);
    mover_->hide(colorize_button_name);
    mover_->hide(next_button_name);
    character_panel_->set_buttons_visible(false);
}

// Reverses the moves of colorize(). There is nothing to commit, as on_update() writes edits to the
// image while the customizer stands in place.
void MakeCharacterScreenControl::colorize_complete()
{
    mover_->hide(color_customizer_control);
    mover_->hide(colorize_complete_button_name);
    mover_->show(colorize_button_name);
    mover_->show(next_button_name);
    character_panel_->set_buttons_visible(true);
    // The mover does not know this button, so it has to be hidden by hand.
    set_default_button_.hide();
}

// Stores the customizer's present colours as the variant's default for the list being edited, then
// reopens through colorize() so that the offered lists show the new default.
void MakeCharacterScreenControl::set_color_default()
{
    SubjectImage* image = character_panel_->look_image().get();
    // The customizer's set is an index in the offered list; a variant
    // without an earlier slot offers fewer lists than there are slots.
    const int offered = customizer_->current_set();
    const std::int32_t variant = image != nullptr ? image->get_part_set(edited_part) : -1;
    // Without an image, a chosen list or a variant there is no slot to write to. The upper bound
    // keeps the index within offered_slots_.
    if (image == nullptr || offered < 0 || static_cast<std::size_t>(offered) >= offered_slots_.size() || variant < 0)
        return;
    const std::uint32_t slot = offered_slots_[static_cast<std::size_t>(offered)];
    PartColors colors;
    for (const ColorEntry& entry : customizer_->colors)
        colors.push_back(entry.color);
    image->set_default_colors(edited_part, static_cast<std::uint32_t>(variant), slot, colors);
    colorize();
}

void MakeCharacterScreenControl::next()
{
    // The next button can still be clicked while it slides out, and a second click must not build
    // a second difficulty panel.
    if (difficulty_panel_ || finished_)
        return;
    // The name is taken at this moment; the character panel is sent away below.
    player_name_ = character_panel_->name_text();
    const std::string path = std::string(layout_path) + "/select_difficult_level";
    difficulty_panel_ = std::make_shared<SelectDifficultLevel>(resources_, path);
    const math::Dimensions2<int> screen = layout_size();
    const math::Dimensions2<int> own = difficulty_panel_->dimensions();
    // Centres the panel by its own size: 480 by 320 on a screen of 1024 by 768 gives (272, 224).
    difficulty_panel_holder_ = std::make_shared<quobel::PropertyControlHolder>(
        difficulty_panel_.get(), path, common_property_manager_id,
        math::Point2<int>{(screen.width - own.width) / 2, (screen.height - own.height) / 2}, own);
    add_child(difficulty_panel_.get());
    // The hidden place is just above the screen, a full panel height over the top edge, so the
    // panel drops in from there.
    register_slide(select_difficult_level_control, *difficulty_panel_,
                   {difficulty_panel_->position().x, -difficulty_panel_->dimensions().height});
    mover_->show(select_difficult_level_control);
    for (const char* name : {faculties_control, character_control, colorize_button_name, next_button_name})
        mover_->hide(name);
}

// Replaces the tooltip of the hovered mode; an empty mode only removes it.
void MakeCharacterScreenControl::set_mode_tooltip(const std::string& mode)
{
    drop_tooltip(mode_tooltip_);
    // Stored before the early return, so an empty hover is remembered too and on_update() does not
    // call again until the hover changes.
    hovered_mode_ = mode;
    if (mode.empty())
        return;
    mode_tooltip_ = make_text_tooltip(resources_, wizard_skin_text("root/common/@game_mode_desc_" + mode));
    math::Point2<int> bottom_centre{512, 500};
    if (difficulty_panel_holder_)
        bottom_centre = difficulty_panel_holder_->get_point("tooltip_info_center_bottom_pos", bottom_centre);
    const math::Dimensions2<int> size = mode_tooltip_->dimensions();
    // The layout point marks the bottom centre, so a taller text grows upwards: a tooltip of 200
    // by 60 at (512, 500) is placed at (412, 440).
    mode_tooltip_->set_position({bottom_centre.x - size.width / 2, bottom_centre.y - size.height});
    add_child(mode_tooltip_.get());
}

// Only puts the question up. on_update() reads the answer once the box is closed: "yes" turns the
// tutorial on, any other result turns it off.
void MakeCharacterScreenControl::show_prompt()
{
    // The box's pictures and fonts are the game resources', as the rest of
    // the wizard's.
    confirm_box_ = std::make_shared<gui::MessageBoxControl>();
    confirm_box_->set_text_param("text", wizard_skin_text("root/common/@confirm_hardcore_no_tutorial"));
    confirm_box_->load_layout("root/gui/message_box/confirm_hardcore_no_tutorial", common_property_manager_id,
                              "yes; no", gui::make_image_loader(resources_), gui::make_font_loader(resources_), true);
    // Sized to the box itself first, because both the centring and the hidden place above the
    // screen use these dimensions.
    confirm_box_->set_dimensions(confirm_box_->box_dimensions());
    const math::Dimensions2<int> screen = layout_size();
    const math::Dimensions2<int> size = confirm_box_->dimensions();
    confirm_box_->set_position({(screen.width - size.width) / 2, (screen.height - size.height) / 2});
    add_child(confirm_box_.get());
    register_slide(confirm_dialog, *confirm_box_, {confirm_box_->position().x, -size.height});
    mover_->show(confirm_dialog);
}

// finished_ is set as soon as a mode is chosen, so the fade and both boxes have to be gone as
// well. The exact comparison with zero works because on_update() clamps the fade to 0.0f.
bool MakeCharacterScreenControl::is_finished() const
{
    return finished_ && fade_ == 0.0f && !difficulty_panel_ && !confirm_box_;
}

// The order of the tests matters: finished_ is already true while the prompt is up and while the
// difficulty panel slides out, so the prompt is asked for before leaving, and leaving before
// difficulty.
MakeCharacterScreenControl::State MakeCharacterScreenControl::state() const
{
    if (is_finished())
        return State::finished;
    if (confirm_box_)
        return State::prompting;
    if (finished_)
        return State::leaving;
    if (difficulty_panel_)
        return State::difficulty;
    // A customizer on its way in counts as colouring as well.
    if (mover_->is_shown(color_customizer_control) || mover_->is_showing(color_customizer_control))
        return State::colouring;
    return State::choosing;
}

quobel::AcceptResult MakeCharacterScreenControl::accepts(const quobel::events::Event&)
{
    return quobel::AcceptResult(true);
}

// Claims just those events that no control has handled, so they count as handled once the wizard
// has seen them.
quobel::HandleResult MakeCharacterScreenControl::handle(const quobel::events::Event& event)
{
    return quobel::HandleResult(event.handler() == nullptr);
}

// Advances the wizard by polling. A chosen mode hides the difficulty panel, the hidden panel is
// dropped and may raise the prompt, and the closed prompt is read, hidden and dropped, each over
// separate calls. The mover runs after these steps, so a slide requested here is already known to
// it in the same call.
void MakeCharacterScreenControl::on_update(float dt)
{
    // The hero follows the customizer only while it stands in place: not
    // on its way in, nor from the moment it was sent away, which would
    // bring the set-default button back beside a customizer going out.
    if (mover_->is_shown(color_customizer_control) && !mover_->is_hiding(color_customizer_control)) {
        const ColorEntries& edited = customizer_->colors;
        // A different length counts as an edit by itself, and the loop stops at the first
        // differing colour. Without a difference the image is not touched.
        bool differs = edited.size() != live_colors_.size();
        for (std::size_t i = 0; !differs && i < edited.size(); ++i)
            differs = !(edited[i].color == live_colors_[i]);
        if (differs) {
            live_colors_.clear();
            for (const ColorEntry& entry : edited)
                live_colors_.push_back(entry.color);
            if (SubjectImage* image = character_panel_->look_image().get()) {
                image->set_part_colors(edited_part, live_colors_);
                // The face takes its skin from the head's first colour: it
                // follows the body's skin, as the body follows a new head.
                PartColors head;
                if (!live_colors_.empty() && image->get_part_colors("head", head) && !head.empty()) {
                    head.front() = live_colors_.front();
                    image->set_part_colors("head", head);
                }
            }
        }
        // The set-default button is a design mode tool and is shown along with the hue slider;
        // otherwise it stays hidden.
        if (design_mode_value.value())
            set_default_button_.set_visible(customizer_->hue_slider().visible());
    }

    if (difficulty_panel_) {
        if (!difficulty_panel_->is_chosen()) {
            // The tooltip is rebuilt only when the hovered mode changes, not with each update.
            const std::string hovered = difficulty_panel_->hovered_mode();
            if (hovered != hovered_mode_)
                set_mode_tooltip(hovered);
        } else if (!finished_) {
            set_mode_tooltip({});
            mover_->hide(select_difficult_level_control);
            // Mode and tick are copied now because the panel is destroyed once it has slid out.
            // Setting finished_ below makes this branch run only once.
            game_mode_ = difficulty_panel_->mode();
            tutorial_enabled_ = difficulty_panel_->tutorial_checked();
            finished_ = true;
        } else if (mover_->is_hidden(select_difficult_level_control)) {
            // Asks where the tick set by the mode may not suit the player: hardcore (1) clears it
            // although the tutorial was not played, and casual (0) sets it although it was. In the
            // other two cases the tick stands unasked.
            if ((game_mode_ == 1 && !tutorial_played_) || (game_mode_ == 0 && tutorial_played_))
                show_prompt();
            difficulty_panel_->detach();
            difficulty_panel_holder_.reset();
            difficulty_panel_.reset();
        }
    }

    if (confirm_box_ && confirm_box_->is_closed()) {
        // The hidden case is tested first as the end of the sequence. The first call after closing
        // finds the box neither hidden nor hiding and reads the answer; the calls during the slide
        // do nothing.
        if (mover_->is_hidden(confirm_dialog)) {
            confirm_box_->detach();
            confirm_box_.reset();
        } else if (!mover_->is_hiding(confirm_dialog)) {
            tutorial_enabled_ = confirm_box_->result() == "yes";
            mover_->hide(confirm_dialog);
        }
    }

    mover_->update(dt);

    // The veil falls five times as fast as it rises: with a dt of 0.05, a full fade drops by about
    // 0.25 a call and rises by 0.05. Both ends are clamped to keep it within 0 to 1.
    if (finished_)
        fade_ = std::max(0.0f, fade_ - 5.0f * dt);
    else
        fade_ = std::min(1.0f, fade_ + dt);
}

void MakeCharacterScreenControl::on_draw(Kivo::Graphics& graphics)
{
    // Lays a black veil over the wizard's area with an alpha of up to 150, rounded to the nearest
    // step: a fade of 0.5 gives 75. The previous colour is put back so that later drawing is not
    // affected.
    const Kivo::Color saved = graphics.GetColor();
    graphics.SetColor(Kivo::Color(0, 0, 0, static_cast<int>(fade_ * 150.0f + 0.5f)));
    graphics.FillRect(0, 0, dimensions().width, dimensions().height);
    graphics.SetColor(saved);
}

} // namespace vanto::quobel_game::vor_lane

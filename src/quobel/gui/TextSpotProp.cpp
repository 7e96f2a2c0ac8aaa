/*
 * Binds a TextSpot to the property files and the language text and drives its typing effect. The
 * constructor makes the spot and the two property holders, then load_properties registers an
 * updater per property and loads the text. Texts are read from the Skin by key, and a caret of
 * in-place editing is stored inside that text, so it has to be taken out before the key changes or
 * the object goes. For typing, set_typing sets the pace, restart_typing hides the text, and
 * advance_typing, called with the elapsed time, moves the spot's visible and faded lengths on.
 */
#include "quobel/gui/TextSpotProp.h"

#include "framework/fonts/ImageFont.h"
#include "quobel/ConfigStore.h"
#include "quobel/PropertyNames.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/QuobelVisualHoldersManager.h"
#include "quobel/gui/Skin.h"
#include "quobel/gui/TextSpot.h"
#include "quobel/gui/TextSpotPropEditor.h"
#include "vanto/properties/ValueUpdater.h"

namespace vanto::quobel {

ConfigValueReadOnly<bool> can_edit_text("debug/@can_edit_text", false);

namespace {

using properties::make_property_value_updater;

// The index of the name in the list, or -1.
int name_index(const std::string& name, const char* const (&names)[3])
{
    for (int i = 0; i < 3; ++i)
        if (name == names[i])
            return i;
    return -1;
}

const char* const horizontal_names[3] = {"left", "center", "right"};
const char* const vertical_names[3] = {"top", "center", "bottom"};

// One selecter shared by all spots, in a function static so that it exists whenever it is first
// asked for.
std::shared_ptr<properties::PropertyValueSelecter>& font_selecter()
{
    static std::shared_ptr<properties::PropertyValueSelecter> selecter;
    return selecter;
}

} // namespace

void TextSpotProp::set_font_selecter(std::shared_ptr<properties::PropertyValueSelecter> selecter)
{
    font_selecter() = std::move(selecter);
}

// The skin's own fonts come first. A font loaded from a descriptor replaces the one kept before,
// so a pointer returned earlier may die then; apply_font hands the new one to its spot at once.
Kivo::Font* UniversalFontLoader::load(const std::string& id)
{
    Skin* skin = Skin::instance();
    if (!skin)
        return nullptr;
    if (Kivo::Font* font = skin->find_font(id))
        return font;
    // The font kept before may still be shown: it goes only for a new one.
    std::shared_ptr<Kivo::ImageFont> loaded = skin->load_image_font(id);
    if (!loaded)
        return nullptr;
    font_ = std::move(loaded);
    return font_.get();
}

TextSpotProp::TextSpotProp(Control* control, const std::string& node_name, const std::string& text_key,
                           const std::string& layout_manager_id, const std::string& text_manager_id)
    : TextSpotProp(control, node_name, nullptr, text_key, layout_manager_id, text_manager_id)
{
}

// The layout holder takes the spot's raw pointer, so spot_ must be declared, and thus made, before
// layout_. Destruction runs in reverse, and the holders go while the spot is still there.
TextSpotProp::TextSpotProp(Control* control, const std::string& node_name, std::shared_ptr<FontLoader> font_loader,
                           const std::string& text_key, const std::string& layout_manager_id,
                           const std::string& text_manager_id)
    : spot_(std::make_shared<TextSpot>()),
      font_loader_(std::move(font_loader)),
      layout_(std::make_unique<PropertySpotHolder>(spot_.get(), control, node_name, layout_manager_id)),
      props_(std::make_unique<QuobelPropertyHolder>(node_name, text_manager_id)),
      text_key_(text_key),
      undo_redo_(std::make_shared<UndoRedo>())
{
    load_properties();
}

// The stored text belongs to the Skin and outlasts this object. Removing the caret can change the
// spot's text and so run the text-changed callback; whatever that callback uses must still be
// alive here.
TextSpotProp::~TextSpotProp()
{
    if (caret_shown_)
        remove_caret();
}

void TextSpotProp::load_properties()
{
    // Each object gets a loader of its own, since a UniversalFontLoader keeps just one loaded font
    // alive.
    if (!font_loader_)
        font_loader_ = std::make_shared<UniversalFontLoader>();

    props_->text("font", "", make_property_value_updater<const std::string&>(this, &TextSpotProp::apply_font));
    TextSpot* spot = spot_.get();
    props_->get_color(color_property, Kivo::Color(0, 0, 0, 255),
                      make_property_value_updater<const Kivo::Color&>(
                          [spot](const Kivo::Color& c) { spot->set_color(c); }));
    props_->text("align", "left", make_property_value_updater<const std::string&>(this, &TextSpotProp::apply_align));
    layout_->text("rect_alignment_hor", "left",
                  make_property_value_updater<const std::string&>(this, &TextSpotProp::apply_rect_alignment_hor));
    layout_->text("rect_alignment_ver", "top",
                  make_property_value_updater<const std::string&>(this, &TextSpotProp::apply_rect_alignment_ver));

    // Decided once, while the spot is being made: without the setting or the manager this spot
    // gets no edit listener.
    if (QuobelVisualHoldersManager* manager = QuobelVisualHoldersManager::instance(); manager && can_edit_text.value())
        manager->add_listener(layout_.get(), std::make_shared<TextSpotPropEventListener>(this));

    if (properties::PropertyValueSelecters* selecters = properties::property_value_selecters()) {
        if (font_selecter())
            selecters->add(props_->name(), "font", font_selecter());
        selecters->add(layout_->name(), "rect_alignment_hor", std::make_shared<RectHorAligmentPropertyValueSelecter>());
        selecters->add(layout_->name(), "rect_alignment_ver", std::make_shared<RectVerAligmentPropertyValueSelecter>());
        selecters->add(layout_->name(), "align", std::make_shared<RectHorAligmentPropertyValueSelecter>());
    }

    // Each of the two updaters passes its new value with the current other one, so either may come
    // first. With 3 characters set while the time is still 0, typing stays off; a time of 0.5 then
    // turns it on and restarts it.
    props_->get_int("chars_per_time", 0, make_property_value_updater<int>([this](int n) {
                        set_typing(n, time_appear_);
                        restart_typing();
                    }));
    props_->get_float("time_appear", 0.0f, make_property_value_updater<float>([this](float t) {
                          set_typing(chars_per_time_, t);
                          restart_typing();
                      }));
    reload_text();
}

// An id that gives no font leaves the spot's present font in use.
void TextSpotProp::apply_font(const std::string& id)
{
    if (Kivo::Font* font = font_loader_->load(id))
        spot_->set_font(font);
}

// "center" gives 1; an unknown name gives -1 and leaves the alignment as it was. The two block
// alignments below work the same way.
void TextSpotProp::apply_align(const std::string& name)
{
    if (const int i = name_index(name, horizontal_names); i >= 0)
        spot_->set_alignment(i);
}

void TextSpotProp::apply_rect_alignment_hor(const std::string& name)
{
    if (const int i = name_index(name, horizontal_names); i >= 0)
        spot_->set_rect_alignment_hor(i);
}

void TextSpotProp::apply_rect_alignment_ver(const std::string& name)
{
    if (const int i = name_index(name, vertical_names); i >= 0)
        spot_->set_rect_alignment_ver(i);
}

void TextSpotProp::reload_text()
{
    Skin* skin = Skin::instance();
    if (text_key_.empty() || !skin)
        return;
    if (!skin->text_exists(text_key_))
        skin->set_text(text_key_, std::u16string());
    spot_->set_text(skin->text(text_key_));
}

// Erases one character at caret_ without looking at what it is: "ab_c" with caret 2 becomes "abc".
// caret_shown_ may therefore be true only while the caret is really in the text, and caret_ must
// not move in between. The flag is cleared even if there was nothing to erase.
void TextSpotProp::remove_caret()
{
    if (Skin* skin = Skin::instance(); skin && !text_key_.empty()) {
        std::u16string text = skin->text(text_key_);
        if (caret_ >= 0 && static_cast<std::size_t>(caret_) < text.size()) {
            text.erase(static_cast<std::size_t>(caret_), 1);
            skin->set_text(text_key_, text);
        }
        reload_text();
    }
    caret_shown_ = false;
}

void TextSpotProp::set_text_key(const std::string& key)
{
    if (key == text_key_)
        return;
    // Must come before text_key_ changes, because remove_caret edits the text stored under the
    // current key.
    if (caret_shown_ && !text_key_.empty() && can_edit_text.value())
        remove_caret();
    // The texts kept for undo belong to the old key.
    undo_redo_->clear();
    text_key_ = key;
    reload_text();
    // Must follow reload_text: a new text makes the spot's visible length the whole text, which
    // would undo the hiding done here.
    restart_typing();
}

void TextSpotProp::set_text_changed_callback(std::function<void()> callback)
{
    spot_->set_text_changed_callback(std::move(callback));
}

// Sets the pace only and leaves the progress alone; restart_typing begins anew.
void TextSpotProp::set_typing(int chars_per_time, float time_appear)
{
    // A negative interval would never be used up: typing stays off.
    typing_ = time_appear > 0.0f;
    chars_per_time_ = chars_per_time;
    time_appear_ = time_appear;
}

void TextSpotProp::restart_typing()
{
    if (!typing_)
        return;
    elapsed_ = 0;
    fraction_ = 0;
    visible_chars_ = 0;
    step_chars_ = chars_per_time_;
    // The first step's characters start at factor 0, so they are fully transparent until
    // advance_typing raises it.
    spot_->set_faded_length(step_chars_, 0);
    spot_->set_visible_length(0);
}

void TextSpotProp::advance_typing(float dt)
{
    if (!typing_)
        return;
    elapsed_ += dt;
    // Uses up whole intervals, so a long frame catches up. With 0.5 seconds, 3 characters and 1.2
    // seconds elapsed, it takes two steps, leaving 0.2 seconds, 6 visible characters and a
    // fraction of 0.4. typing_ guarantees a positive interval, which this loop and the division
    // below both need.
    while (time_appear_ < elapsed_) {
        elapsed_ -= time_appear_;
        visible_chars_ += chars_per_time_;
    }
    fraction_ = elapsed_ / time_appear_;
    spot_->set_visible_length(visible_chars_);
    spot_->set_faded_length(step_chars_, fraction_);
}

// Counts against the whole text, including line breaks and the blanks dropped at line ends, so it
// can turn true some steps after the last character is drawn. If typing never ran, the count is 0
// and only an empty text is finished.
bool TextSpotProp::typing_finished() const
{
    return visible_chars_ >= static_cast<int>(spot_->text().size());
}

} // namespace vanto::quobel

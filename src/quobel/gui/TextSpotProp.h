#pragma once

// A text spot whose layout and look come from the property files and whose
// text comes from the language document under a text key.  Its rectangle
// and block alignments are bound to a node of the layout manager, its font,
// colour, line alignment and typing effect to the node of the same name in
// the text manager; each property follows later changes of the files.
//
// The typing effect reveals chars_per_time characters every time_appear
// seconds, the next ones fading in meanwhile.

#include "quobel/SpotPropertyHolder.h"

#include <functional>
#include <memory>
#include <string>

namespace Kivo {
class Font;
class ImageFont;
} // namespace Kivo

namespace vanto::properties {
class PropertyValueSelecter;
} // namespace vanto::properties

namespace vanto::quobel {

class Control;
class QuobelPropertyHolder;
class TextSpot;
template <typename T>
class ConfigValueReadOnly;

// "debug/@can_edit_text": the designer may edit texts in place.
extern ConfigValueReadOnly<bool> can_edit_text;

class TextSpotProp {
public:
    // Resolves the "font" property's text to a font; null when there is none.
    class FontLoader {
    public:
        virtual ~FontLoader() = default;
        virtual Kivo::Font* load(const std::string& id) = 0;
    };
    // The texts before each in-place edit (TextSpotPropEditor.h).
    class UndoRedo;

    // Screens pass "common_property_manager_id" for the layout and
    // "lang_property_manager_id" for the text properties.
    TextSpotProp(Control* control, const std::string& node_name, const std::string& text_key,
                 const std::string& layout_manager_id, const std::string& text_manager_id);
    // Without a loader the skin's fonts are used (UniversalFontLoader).
    TextSpotProp(Control* control, const std::string& node_name, std::shared_ptr<FontLoader> font_loader,
                 const std::string& text_key, const std::string& layout_manager_id,
                 const std::string& text_manager_id);
    // Takes a shown caret out of the stored text.
    ~TextSpotProp();
    TextSpotProp(const TextSpotProp&) = delete;
    TextSpotProp& operator=(const TextSpotProp&) = delete;

    const std::shared_ptr<TextSpot>& spot() const { return spot_; }

    // The spot shows the language text at the key; a key missing from the
    // language document is created there first.  An empty key shows nothing
    // new.
    void reload_text();
    // Nothing for the current key; otherwise loads the new key's text and
    // restarts typing.
    void set_text_key(const std::string& key);
    const std::string& text_key() const { return text_key_; }

    // Typing is on only for a positive interval.
    void set_typing(int chars_per_time, float time_appear);
    void restart_typing();
    void advance_typing(float dt);
    bool typing_finished() const;
    int chars_per_time() const { return chars_per_time_; }
    float time_appear() const { return time_appear_; }
    int visible_chars() const { return visible_chars_; }
    // Of the characters fading in: how far the current step has come.
    float fraction() const { return fraction_; }

    // Runs whenever the spot's text changes.
    void set_text_changed_callback(std::function<void()> callback);

    // The caret of in-place editing: its index in the stored text, -1 for
    // none, and whether the caret character "_" is inserted there.
    int caret() const { return caret_; }
    void set_caret(int caret) { caret_ = caret; }
    bool caret_shown() const { return caret_shown_; }
    void set_caret_shown(bool shown) { caret_shown_ = shown; }
    const std::shared_ptr<UndoRedo>& undo_redo() const { return undo_redo_; }

    // The picker design mode offers for "font" on every spot made later;
    // none unless set.
    static void set_font_selecter(std::shared_ptr<properties::PropertyValueSelecter> selecter);

    PropertySpotHolder& layout() { return *layout_; }
    QuobelPropertyHolder& props() { return *props_; }

private:
    void load_properties();
    void apply_font(const std::string& id);
    void apply_align(const std::string& name);
    void apply_rect_alignment_hor(const std::string& name);
    void apply_rect_alignment_ver(const std::string& name);
    // Erases the caret character from the stored text and shows the rest.
    void remove_caret();

    std::shared_ptr<TextSpot> spot_;
    std::shared_ptr<FontLoader> font_loader_;
    std::unique_ptr<PropertySpotHolder> layout_;
    std::unique_ptr<QuobelPropertyHolder> props_;
    std::string text_key_;
    int caret_ = -1;
    bool caret_shown_ = false;
    std::shared_ptr<UndoRedo> undo_redo_;
    int chars_per_time_ = 0;
    float time_appear_ = 0;
    bool typing_ = false;
    int visible_chars_ = 0;
    int step_chars_ = 0;
    float fraction_ = 0;
    float elapsed_ = 0;
};

// The default font loader: a font resource of the language skin by id,
// else an image font loaded from a descriptor file of that name, which the
// loader keeps alive until it loads another.
class UniversalFontLoader : public TextSpotProp::FontLoader {
public:
    Kivo::Font* load(const std::string& id) override;

private:
    std::shared_ptr<Kivo::ImageFont> font_;
};

} // namespace vanto::quobel

#pragma once

// In-place editing of a property-bound text spot's language text, and the
// value pickers that design mode offers for its alignments.
//
// While the spot's layout holder is selected in the layout editor the
// caret character "_" stands in the stored language text at the edit
// position, so the spot shows it.  Every step reads the stored text, works
// on the text without the caret, writes the result back with the caret at
// its new place and reloads the spot.  A line break is stored either as a
// line-break character or as the two characters backslash and "n"; the
// caret steps over such a pair as over one character.

#include "quobel/QuobelVisualHoldersManager.h"
#include "quobel/gui/TextSpotProp.h"
#include "vanto/properties/PropertyValueSelecter.h"

#include <cstddef>
#include <string>
#include <vector>

namespace vanto::quobel {

// The texts before each edit.  Undoing moves the current text to the redo
// stack and gives back the one before; redoing moves it back; a new edit
// forgets what could be redone.
class TextSpotProp::UndoRedo {
public:
    // The text before an edit.
    void push(const std::u16string& text);
    // The text before the last edit; current goes to the redo stack.
    // Only when can_undo().
    std::u16string undo(const std::u16string& current);
    // The text the last undo left; current goes back to the undo stack.
    // Only when can_redo().
    std::u16string redo(const std::u16string& current);
    bool can_undo() const { return !undo_.empty(); }
    bool can_redo() const { return !redo_.empty(); }
    void clear();

private:
    // Newest at the back.
    std::vector<std::u16string> undo_;
    std::vector<std::u16string> redo_;
};

// Edits the text of one TextSpotProp from the keys the layout editor passes
// on while the spot's layout holder is selected.
class TextSpotPropEventListener : public QuobelVisualHoldersEventListener {
public:
    explicit TextSpotPropEventListener(TextSpotProp* prop) : prop_(prop) {}

    // Shows the caret, at the end of the text the first time.
    void on_selected(RectanglePropertyHolderBase* holder) override;
    // Takes the caret out of the text.
    void on_deselected(RectanglePropertyHolderBase* holder) override;
    // Inserts a typed character before the caret; nothing while Ctrl is
    // held and for control characters, which come from keys handled in
    // on_key_down.
    void on_key_char(RectanglePropertyHolderBase* holder, char16_t c) override;
    // Ctrl+V pastes the clipboard's text, Ctrl+Z undoes, Ctrl+Shift+Z
    // redoes; Backspace, Delete, Home, End, Left, Right and Return edit or
    // move the caret.
    void on_key_down(RectanglePropertyHolderBase* holder, int key) override;

private:
    TextSpotProp* prop_;
};

// The three block alignments offered for "rect_alignment_hor" and "align":
// "left", "center", "right".
class RectHorAligmentPropertyValueSelecter : public properties::StringListPropertyValueSelecter {
public:
    std::size_t count() override { return 3; }
    std::string item(std::size_t index) override;
};

// The three offered for "rect_alignment_ver": "top", "center", "bottom".
class RectVerAligmentPropertyValueSelecter : public properties::StringListPropertyValueSelecter {
public:
    std::size_t count() override { return 3; }
    std::string item(std::size_t index) override;
};

} // namespace vanto::quobel

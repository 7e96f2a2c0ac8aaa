/*
 * Edits the language text of a selected text spot directly in the language skin, and supplies the
 * names for two alignment pickers. The handlers share one cycle: read_text gives the stored text
 * without the caret character, the handler changes the text or the caret index, and write_text
 * stores the result and reloads the spot. The caret index and its shown flag live in the
 * TextSpotProp and have to match the stored text between calls.
 */
#include "quobel/gui/TextSpotPropEditor.h"

#include "quobel/gui/Skin.h"
#include "quobel/gui/TextSpot.h"

#include "platform/window/Clipboard.h"
#include "platform/window/Input.h"
#include "platform/window/VirtualKeys.h"

#include <algorithm>

namespace vanto::quobel {

namespace {

constexpr char16_t kCaret = u'_';
constexpr char16_t kLineBreak = 10;
constexpr char16_t kBackspaceChar = 8;

constexpr int kKeyBack = 8;
constexpr int kKeyReturn = 13;
constexpr int kKeyEnd = 35;
constexpr int kKeyHome = 36;
constexpr int kKeyLeft = 37;
constexpr int kKeyRight = 39;
constexpr int kKeyDelete = 46;
constexpr int kKeyV = 86;
constexpr int kKeyZ = 90;

// Whether the two characters from index i are backslash and "n".
bool escaped_break_at(const std::u16string& text, std::size_t i)
{
    // The first test keeps i + 1 inside the text but does not catch an index that wrapped below
    // zero: caret - 2 with a caret of 1 wraps to the largest value, and adding 1 gives 0. Callers
    // looking backwards therefore check caret > 1 first.
    return i + 1 < text.size() && text[i] == u'\\' && text[i + 1] == u'n';
}

// The text being edited, without the caret character, and the caret's
// index in it.
struct EditedText {
    std::u16string text;
    std::size_t caret = 0;
};

// What the language document holds at the spot's key, the caret taken out.
// A caret index the stored text no longer reaches is put at its end.
EditedText read_text(const TextSpotProp& prop, Skin& skin)
{
    EditedText edited{skin.text(prop.text_key()), 0};
    const int caret = prop.caret();
    if (caret >= 0 && prop.caret_shown()) {
        const auto at = static_cast<std::size_t>(caret);
        // Only the caret itself is taken out: a text replaced under the
        // editor keeps every character.
        if (at < edited.text.size() && edited.text[at] == kCaret)
            edited.text.erase(at, 1);
    }
    // A negative caret means the end of the text. The clamp keeps the index valid for the later
    // insert calls, which throw for a position past the end.
    edited.caret = caret < 0 ? edited.text.size() : std::min(static_cast<std::size_t>(caret), edited.text.size());
    return edited;
}

// Stores the text with the caret at its index, shown, and reloads the spot.
void write_text(TextSpotProp& prop, Skin& skin, EditedText edited)
{
    // The index must not exceed the text length, and the text must not hold the caret already.
    // With the text abc and index 1 the skin stores a_bc, so index 1 then names the caret
    // character itself, which is where read_text looks for it.
    edited.text.insert(edited.caret, 1, kCaret);
    skin.set_text(prop.text_key(), edited.text);
    prop.set_caret(static_cast<int>(edited.caret));
    prop.set_caret_shown(true);
    prop.reload_text();
}

// The language skin while the spot has a key to edit.
Skin* editable_skin(const TextSpotProp& prop)
{
    Skin* skin = Skin::instance();
    return skin && !prop.text_key().empty() ? skin : nullptr;
}

} // namespace

// --- UndoRedo -------------------------------------------------------------------

void TextSpotProp::UndoRedo::push(const std::u16string& text)
{
    undo_.push_back(text);
    redo_.clear();
}

std::u16string TextSpotProp::UndoRedo::undo(const std::u16string& current)
{
    if (undo_.empty())
        return current;
    // The text is moved out before pop_back destroys its slot. After a was edited to ab, undo(ab)
    // returns a and leaves ab for redo.
    std::u16string previous = std::move(undo_.back());
    undo_.pop_back();
    redo_.push_back(current);
    return previous;
}

std::u16string TextSpotProp::UndoRedo::redo(const std::u16string& current)
{
    if (redo_.empty())
        return current;
    std::u16string next = std::move(redo_.back());
    redo_.pop_back();
    undo_.push_back(current);
    return next;
}

void TextSpotProp::UndoRedo::clear()
{
    undo_.clear();
    redo_.clear();
}

// --- TextSpotPropEventListener ------------------------------------------------------

void TextSpotPropEventListener::on_selected(RectanglePropertyHolderBase*)
{
    Skin* skin = editable_skin(*prop_);
    if (!skin)
        return;
    // -1 marks a caret with no position yet. on_deselected sets it again, so the next selection
    // starts at the end of the text.
    if (prop_->caret() == -1)
        prop_->set_caret(static_cast<int>(skin->text(prop_->text_key()).size()));
    if (prop_->caret() < 0 || prop_->caret_shown())
        return;
    EditedText edited = read_text(*prop_, *skin);
    if (prop_->caret() > static_cast<int>(prop_->spot()->text().size()))
        edited.caret = edited.text.size();
    write_text(*prop_, *skin, std::move(edited));
}

void TextSpotPropEventListener::on_deselected(RectanglePropertyHolderBase*)
{
    if (!prop_->caret_shown())
        return;
    if (Skin* skin = editable_skin(*prop_)) {
        // read_text finds the caret through the prop's index and shown flag, so this has to run
        // before both are reset below.
        const EditedText edited = read_text(*prop_, *skin);
        skin->set_text(prop_->text_key(), edited.text);
    }
    prop_->set_caret(-1);
    prop_->set_caret_shown(false);
    prop_->reload_text();
}

void TextSpotPropEventListener::on_key_char(RectanglePropertyHolderBase*, char16_t c)
{
    // Control characters (Return, Tab, Escape and the Backspace character)
    // would land in the language file as they are; the keys that mean
    // something here are handled at key-down.
    if (!prop_->caret_shown() || c == kBackspaceChar || c < 0x20 || c == 0x7F || ctrl())
        return;
    Skin* skin = editable_skin(*prop_);
    if (!skin)
        return;
    EditedText edited = read_text(*prop_, *skin);
    prop_->undo_redo()->push(edited.text);
    edited.text.insert(edited.caret, 1, c);
    ++edited.caret;
    write_text(*prop_, *skin, std::move(edited));
}

void TextSpotPropEventListener::on_key_down(RectanglePropertyHolderBase*, int key)
{
    Skin* skin = editable_skin(*prop_);
    if (!skin)
        return;
    const bool ctrl = platform::IsKeyDown(platform::vk::Control);
    const bool shift = platform::IsKeyDown(platform::vk::Shift);
    TextSpotProp::UndoRedo& history = *prop_->undo_redo();

    if (ctrl && key == kKeyV) {
        if (!prop_->caret_shown())
            return;
        const std::u16string pasted = platform::GetClipboardUnicodeText();
        if (pasted.empty())
            return;
        EditedText edited = read_text(*prop_, *skin);
        history.push(edited.text);
        edited.text.insert(edited.caret, pasted);
        edited.caret += pasted.size();
        write_text(*prop_, *skin, std::move(edited));
        return;
    }
    // Redo needs Shift, so it has to come before the return for Shift below. It does not require a
    // shown caret, as write_text shows it.
    if (ctrl && shift && key == kKeyZ && history.can_redo()) {
        EditedText edited = read_text(*prop_, *skin);
        edited.text = history.redo(edited.text);
        edited.caret = edited.text.size();
        write_text(*prop_, *skin, std::move(edited));
        return;
    }
    if (prop_->caret() < 0 || shift)
        return;
    if (ctrl && key == kKeyZ) {
        if (history.can_undo()) {
            EditedText edited = read_text(*prop_, *skin);
            edited.text = history.undo(edited.text);
            edited.caret = edited.text.size();
            write_text(*prop_, *skin, std::move(edited));
        }
        return;
    }
    // The rest works at the caret, only while it is shown.
    if (!prop_->caret_shown())
        return;
    EditedText edited = read_text(*prop_, *skin);
    std::u16string& text = edited.text;
    std::size_t& caret = edited.caret;
    switch (key) {
    case kKeyBack:
        // Leaving before the push keeps a key press that changes nothing out of the history, and
        // keeps it from clearing the redo stack.
        if (caret == 0)
            return;
        history.push(text);
        // The pair goes as one: in a, backslash, n, b with the caret at 3, characters 1 and 2 are
        // erased and the caret moves to 1.
        if (caret > 1 && escaped_break_at(text, caret - 2)) {
            text.erase(caret - 2, 2);
            caret -= 2;
        } else {
            text.erase(caret - 1, 1);
            caret -= 1;
        }
        break;
    case kKeyHome:
        // Caret moves are not pushed, since the text stays the same. They still go through
        // write_text, which puts the caret character at its new place.
        caret = 0;
        break;
    case kKeyEnd:
        caret = text.size();
        break;
    case kKeyDelete:
        if (caret >= text.size())
            return;
        history.push(text);
        text.erase(caret, escaped_break_at(text, caret) ? 2 : 1);
        break;
    case kKeyLeft:
        if (caret == 0)
            return;
        caret -= caret > 1 && escaped_break_at(text, caret - 2) ? 2 : 1;
        break;
    case kKeyRight:
        if (caret >= text.size())
            return;
        caret += escaped_break_at(text, caret) ? 2 : 1;
        break;
    case kKeyReturn:
        history.push(text);
        // Return stores the single line-break character, not the backslash pair, so Backspace
        // takes it out as one ordinary character.
        text.insert(caret, 1, kLineBreak);
        caret += 1;
        break;
    default:
        return;
    }
    write_text(*prop_, *skin, std::move(edited));
}

// --- Value pickers ----------------------------------------------------------------

std::string RectHorAligmentPropertyValueSelecter::item(std::size_t index)
{
    static const char* const names[3] = {"left", "center", "right"};
    // An index past the list gives an empty string instead of reading beyond the array.
    return index < 3 ? names[index] : std::string();
}

std::string RectVerAligmentPropertyValueSelecter::item(std::size_t index)
{
    static const char* const names[3] = {"top", "center", "bottom"};
    return index < 3 ? names[index] : std::string();
}

} // namespace vanto::quobel

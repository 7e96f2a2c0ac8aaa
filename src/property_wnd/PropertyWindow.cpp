/*
 * Shows a property editor over the running program as a column of clickable text lines. The Panel
 * widget passes mouse, wheel and keys to the window, whose handlers change its state; layout()
 * then builds the rows anew from that state, and the same rows serve drawing, hit testing and the
 * panel's height. The window does not own the nodes it points to, so drop_stale() compares them
 * with the registered managers and forgets those that have gone. Edits, copies, removals and saves
 * go out through the callback.
 */
#include "property_wnd/PropertyWindow.h"

#include "framework/app/KivoAppBase.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelVisualHoldersManager.h"
#include "quobel/RectanglePropertyHolder.h"
#include "quobel/ConfigStore.h"
#include "quobel/gui/Skin.h"
#include "quobel/gui/TextSpotProp.h"
#include "vanto/properties/Properties.h"
#include "vanto/properties/Property.h"
#include "vanto/properties/PropertyManager.h"
#include "vanto/properties/PropertyValueSelecter.h"
#include "vanto/properties/PropertyView.h"
#include "vanto/properties/ValueText.h"
#include "vanto/util/CodePages.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <set>

namespace vanto::prop_wnd {

using properties::Properties;
using properties::Property;
using Kind = PropertyWindow::Row::Kind;

namespace {

// Key codes that key_down() and move_caret() compare with; the values are those of the Windows
// virtual keys.
constexpr int kEnter = 13;
constexpr int kEscape = 27;
constexpr int kBackspace = 8;
constexpr int kEnd = 35;
constexpr int kHome = 36;
constexpr int kLeft = 37;
constexpr int kRight = 39;
constexpr int kDelete = 46;
// Selected nodes beyond this many are summed up in one "and N more" line.
constexpr int kMaxSelectedRows = 4;
constexpr int kMaxChoiceRows = 12;

std::u16string wide(const std::string& text)
{
    std::u16string out;
    if (!text.empty())
        multibyte_to_wide(text.c_str(), static_cast<std::int32_t>(text.size()), out);
    return out;
}

std::string narrow(const std::u16string& text)
{
    std::string out;
    if (!text.empty())
        wide_to_multibyte(text.c_str(), static_cast<std::int32_t>(text.size()), out);
    return out;
}

// Whether a text is `count` integers (or `least` to `count` of them) as the
// program reads them back: the reader takes numbers one after another,
// each followed by one separator, and stops at the first it cannot read,
// so "10 ; 20" would give it one number and a stray letter none.
bool is_int_list(const std::string& text, std::size_t least, std::size_t count)
{
    // Counts unbroken groups of digits, to be compared with how many numbers the reader really
    // gets: "10;20" has two.
    std::size_t runs = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            if (i == 0 || text[i - 1] < '0' || text[i - 1] > '9')
                ++runs;
        } else if (!std::strchr(" \t;,+-", c)) {
            return false;
        }
    }
    const std::size_t read = properties::parse_int_list(text).size();
    // Equal counts mean the reader did not stop before the last number. A text without digits has
    // no groups and fails on `least`.
    return read == runs && read >= least && read <= count;
}

std::string trimmed(const std::string& text)
{
    // For "  5 " the first and last kept character are both at 2, which gives a length of 1.
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Why a typed value is not one of its kind, or nothing when it is: the
// program would take a wrong one silently (a number of garbage as 0, a
// colour of two numbers as black, a position of one as no move at all).
std::string refusal(const std::string& kind, const std::string& text)
{
    // The result is the start of a status line, after which apply() puts the typed text. Blanks
    // around the value are not held against it.
    const std::string value = trimmed(text);
    if (kind == "bool")
        return value == "true" || value == "false" ? std::string() : "Not true or false: ";
    // Separators are looked for on their own, since "5;" holds just one number and could pass as a
    // list of one.
    if (kind == "integer")
        return value.find_first_of(";,") == std::string::npos && is_int_list(value, 1, 1) ? std::string()
                                                                                           : "Not a whole number: ";
    if (kind == "float") {
        char* end = nullptr;
        const char* begin = value.c_str();
        // strtod leaves `end` at the first character it cannot use: in "1.5x" that is the x, so
        // the text is refused. An empty text needs its own test, because there `end` equals the
        // end of the text as well.
        std::strtod(begin, &end);
        return !value.empty() && end == begin + value.size() ? std::string() : "Not a number: ";
    }
    if (kind == "position" || kind == "offset")
        return is_int_list(value, 2, 2) ? std::string() : "Not a point (x; y): ";
    if (kind == "dimensions")
        return is_int_list(value, 2, 2) ? std::string() : "Not a size (width; height): ";
    if (kind == "color")
        return is_int_list(value, 3, 4) ? std::string() : "Not a colour (red; green; blue; alpha): ";
    // Other kinds are taken as typed, and so is an empty kind, which apply() passes when the
    // property has no view.
    return {};
}

// Every node of every registered property manager.
std::set<Properties*> live_nodes()
{
    // Only addresses are collected. A remembered pointer can be looked up here without being
    // followed, which matters once its node has been deleted.
    std::set<Properties*> nodes;
    if (quobel::PropertyManagers* all = quobel::property_managers())
        for (const auto& [id, manager] : all->managers())
            if (manager)
                for (const auto& [name, node] : manager->nodes())
                    nodes.insert(node.get());
    return nodes;
}

// Whether a copy onto `destination` has a place to land: the callback
// copies into the file of the first node outside the language whose name
// begins with it.
bool copy_lands(PropertyWndCallback& callback, const std::string& destination)
{
    const properties::PropertyManager* language = quobel::PropertyManagers::language();
    const int count = callback.node_count();
    for (int i = 0; i < count; ++i) {
        const Properties* node = callback.node_at(i);
        // The destination may be just the beginning of a name: "menu" lands when there is a node
        // "menu_ok".
        if (node && node->manager() && node->manager() != language && node->name().starts_with(destination))
            return true;
    }
    return false;
}

// Which file a node comes from, for its line in the panel.
std::string manager_label(const Properties* node)
{
    if (quobel::PropertyManagers* all = quobel::property_managers())
        for (const auto& [id, manager] : all->managers())
            if (manager && manager.get() == node->manager()) {
                if (id == quobel::common_property_manager_id)
                    return "layout";
                if (id == quobel::lang_property_manager_id)
                    return "language";
                // Managers other than the two named ones show under their own id. A node whose
                // manager is not registered gets no label at all.
                return id;
            }
    return {};
}

bool contains_text(const std::string& text, const std::string& part)
{
    // An empty filter matches everything, so a freshly opened list shows all live nodes.
    if (part.empty())
        return true;
    const auto it = std::search(text.begin(), text.end(), part.begin(), part.end(), [](char a, char b) {
        // Letter case is ignored. The casts are needed because tolower is undefined for negative
        // values, which a plain char may hold.
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
    return it != text.end();
}

std::vector<int> numbers_in(const std::string& text)
{
    std::vector<int> numbers;
    std::size_t i = 0;
    while (i < text.size()) {
        // A minus counts as a sign when a digit follows directly: "10; -20" gives 10 and -20, and
        // "5-3" gives 5 and -3.
        if (std::isdigit(static_cast<unsigned char>(text[i])) ||
            (text[i] == '-' && i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1])))) {
            std::size_t end = i + 1;
            while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
                ++end;
            numbers.push_back(std::atoi(text.substr(i, end - i).c_str()));
            i = end;
        } else {
            ++i;
        }
    }
    return numbers;
}

} // namespace

// The panel widget: draws the window's rows and passes its input on.  It
// sits above every other widget and takes the keyboard while a value is
// being edited; the program gives the game no input that lands on it.
class PropertyWindow::Panel : public Kivo::Widget {
public:
    explicit Panel(PropertyWindow& window) : window_(&window)
    {
        mZOrder = window_z_order;
        mWantsFocus = true;
    }
    // Cuts the link before the window removes and deletes the panel, so that a call arriving
    // during the removal finds no window to act on.
    void release() { window_ = nullptr; }

    void Update() override
    {
        if (!window_)
            return;
        // Comes before the layout, since a finished pick changes a value and the status line.
        window_->tick();
        // The lines change with what lies under the pointer as well.
        const std::vector<Row> rows = window_->layout();
        // The bottom of the last row plus a margin of 4 pixels, as place_panel() reckons it.
        const int tall = rows.empty() ? mHeight : rows.back().y + rows.back().height + 4;
        if (tall != mHeight)
            window_->place_panel();
    }
    void Draw(Kivo::Graphics* g) override
    {
        if (window_ && g)
            window_->draw(g, mWidth, mHeight);
    }
    void OnMouseDown(int x, int y, int button, int) override
    {
        if (window_ && button == 0)
            window_->press(x, y);
    }
    void OnMouseWheel(int delta) override
    {
        if (window_)
            window_->wheel(delta);
    }
    void KeyDown(int key) override
    {
        if (window_)
            window_->key_down(key);
    }
    void KeyChar(char16_t c) override
    {
        if (window_)
            window_->key_char(c);
    }

private:
    PropertyWindow* window_;
};

PropertyWindow::PropertyWindow() = default;

PropertyWindow::~PropertyWindow()
{
    // The picker belongs to the program and may still be running, so it is stopped before the
    // window goes.
    stop_pick();
    if (panel_) {
        panel_->release();
        // The window owns the panel. It leaves its parent first, which would otherwise keep a
        // pointer to a deleted widget.
        if (panel_->mParent)
            panel_->mParent->RemoveWidget(panel_);
        delete panel_;
    }
}

Kivo::Widget* PropertyWindow::panel() const { return panel_; }

void PropertyWindow::set_callback(PropertyWndCallback* callback)
{
    // The picker and the edited value depend on the callback, so both end while the old one is
    // still set.
    if (!callback) {
        stop_pick();
        stop_editing();
    }
    callback_ = callback;
}

void PropertyWindow::show_nodes(const NodeList& nodes, int, int)
{
    // A right click on a holder: the window comes up with it.
    select(nodes);
    if (!visible_)
        show();
}

const NodeList* PropertyWindow::selected_nodes()
{
    // The caller gets a pointer to the window's own list, so what it sees changes with the next
    // selection.
    drop_stale();
    return &selection_;
}

void PropertyWindow::select(const NodeList& nodes)
{
    stop_editing();
    selection_ = nodes;
    // The first node becomes the current one, whose values are listed and edited.
    current_ = selection_.empty() ? nullptr : selection_.front();
    first_property_ = 0;
    remove_asked_ = false;
    changed();
}

void PropertyWindow::add_to_selection(const NodeList& nodes)
{
    // Nodes already selected are skipped and the order is kept. The current node changes only when
    // there was none, so an edit under way goes on.
    for (Properties* node : nodes)
        if (std::find(selection_.begin(), selection_.end(), node) == selection_.end())
            selection_.push_back(node);
    if (!current_ && !selection_.empty())
        current_ = selection_.front();
    changed();
}

void PropertyWindow::clear_selection()
{
    stop_editing();
    selection_.clear();
    current_ = nullptr;
    remove_asked_ = false;
    changed();
}

void PropertyWindow::show()
{
    visible_ = true;
    Kivo::KivoAppBase* app = Kivo::gApp;
    if (!app || !app->widgetManager)
        return;
    // Made once and kept: hide() only takes it out of the widget manager, and the next show() puts
    // the same panel back.
    if (!panel_)
        panel_ = new Panel(*this);
    place_panel();
    // The parent tells whether the panel is already in the manager, so calling show() twice does
    // not add it twice.
    if (!panel_->mParent)
        app->widgetManager->AddWidget(panel_);
    changed();
}

void PropertyWindow::hide()
{
    visible_ = false;
    stop_pick();
    stop_editing();
    if (panel_ && panel_->mParent) {
        // Held in a local because the panel's own link to its parent cannot be relied on after the
        // removal.
        Kivo::WidgetContainer* parent = panel_->mParent;
        parent->RemoveWidget(panel_);
        parent->MarkDirty();
    }
}

void PropertyWindow::property_changed(Property*) { changed(); }

void PropertyWindow::node_added(Properties*) { changed(); }

void PropertyWindow::holder_added(properties::PropertyHolder*) {}

void PropertyWindow::holder_removed(properties::PropertyHolder*) {}

void PropertyWindow::notify(int) {}

// --- What a person does -------------------------------------------------------

void PropertyWindow::choose_node(Properties* node)
{
    if (!node)
        return;
    // A node that is already selected just becomes the current one and the others stay selected. A
    // node from outside replaces the whole selection.
    if (std::find(selection_.begin(), selection_.end(), node) != selection_.end()) {
        stop_editing();
        current_ = node;
        first_property_ = 0;
        remove_asked_ = false;
        changed();
        return;
    }
    select(NodeList{node});
}

void PropertyWindow::begin_edit(const std::string& property_name)
{
    drop_stale();
    if (!current_)
        return;
    // An unknown name returns before anything is changed, so an edit, copy or pick under way
    // survives it.
    Property* property = current_->find(property_name);
    if (!property)
        return;
    // Picking and copying end here: only one action runs at a time, and copying shares edit_text_
    // and the caret with editing.
    stop_pick();
    copying_ = false;
    editing_ = property_name;
    edit_text_ = wide(property->value());
    edit_caret_ = edit_text_.size();
    first_choice_ = 0;
    remove_asked_ = false;
    status_.clear();
    refused_ = false;
    changed();
}

void PropertyWindow::type_text(const std::u16string& text)
{
    // Typed text goes to the value or copy name first, then to the filter of an open node list,
    // and is dropped when there is neither.
    if (editing_.empty() && !copying_) {
        if (browsing_) {
            filter_ += text;
            first_listed_ = 0;
            changed();
        }
        return;
    }
    // The caret is a position from 0 to the length of the text, and is brought back into that
    // range before it is used to insert.
    edit_caret_ = std::min(edit_caret_, edit_text_.size());
    edit_text_.insert(edit_caret_, text);
    edit_caret_ += text.size();
    changed();
}

void PropertyWindow::erase_back()
{
    if (editing_.empty() && !copying_) {
        if (!filter_.empty())
            filter_.pop_back();
    } else if (edit_caret_ = std::min(edit_caret_, edit_text_.size()); edit_caret_ > 0) {
        // The caret steps back first and then the character there goes: in "abc" with the caret at
        // 2, "b" is erased and the caret ends at 1.
        edit_text_.erase(--edit_caret_, 1);
    }
    changed();
}

bool PropertyWindow::move_caret(int key)
{
    // False tells key_down() that the key was not used here, so it leaves the layout alone.
    if (editing_.empty() && !copying_)
        return false;
    edit_caret_ = std::min(edit_caret_, edit_text_.size());
    switch (key) {
    case kHome: edit_caret_ = 0; break;
    case kEnd: edit_caret_ = edit_text_.size(); break;
    case kLeft: edit_caret_ -= edit_caret_ > 0 ? 1 : 0; break;
    case kRight: edit_caret_ += edit_caret_ < edit_text_.size() ? 1 : 0; break;
    case kDelete:
        if (edit_caret_ < edit_text_.size())
            edit_text_.erase(edit_caret_, 1);
        break;
    default: return false;
    }
    changed();
    return true;
}

Property* PropertyWindow::edited_property() const
{
    // Looked up by name each time instead of keeping a pointer, so a property that has gone gives
    // null.
    return current_ && !editing_.empty() ? current_->find(editing_) : nullptr;
}

void PropertyWindow::apply()
{
    drop_stale();
    // While copying, the line holds a node name and not a value, so this case is handled first and
    // returns.
    if (copying_ && current_ && callback_) {
        const std::string destination = narrow(edit_text_);
        const std::string source = current_->name();
        copying_ = false;
        edit_text_.clear();
        // An empty name, or the node's own, just ends the copying without a message.
        if (!destination.empty() && destination != source) {
            // Asked before the copying, so that nodes the copy itself might bring do not count.
            const bool lands = copy_lands(*callback_, destination);
            callback_->copy_nodes(source, destination);
            status_ = (lands ? "Copied to: " : "No node to copy onto: ") + destination;
        }
        changed();
        return;
    }
    Property* property = edited_property();
    if (property && callback_) {
        const std::string text = narrow(edit_text_);
        // Stays empty when the property has no view, and refusal() then accepts any text.
        std::string kind;
        if (properties::PropertyView* view = callback_->property_view(current_->name(), editing_))
            kind = view->type();
        // A value the program cannot read stays in the line to be mended.
        if (const std::string why = refusal(kind, text); !why.empty()) {
            status_ = why + text;
            // Marks status_ as a complaint about this edit, so that stop_editing() clears it
            // together with the line.
            refused_ = true;
            changed();
            return;
        }
        callback_->set_property_value(property, text);
    }
    stop_editing();
    changed();
}

void PropertyWindow::cancel()
{
    stop_pick();
    stop_editing();
    remove_asked_ = false;
    changed();
}

void PropertyWindow::choose_item(int index)
{
    Property* property = edited_property();
    if (!property || !callback_)
        return;
    auto* list = dynamic_cast<properties::StringListPropertyValueSelecter*>(
        callback_->value_selecter(current_->name(), editing_));
    // The index comes from a row laid out earlier, so it is checked against the list as it is now.
    if (!list || index < 0 || static_cast<std::size_t>(index) >= list->count())
        return;
    // No refusal() here: the value is one the property's own list offers.
    callback_->set_property_value(property, list->item(static_cast<std::size_t>(index)));
    stop_editing();
    changed();
}

void PropertyWindow::start_pick()
{
    Property* property = edited_property();
    if (!property || !callback_)
        return;
    auto* picker =
        dynamic_cast<properties::CustomPropertyValueSelecter*>(callback_->value_selecter(current_->name(), editing_));
    if (!picker)
        return;
    // Comes before the new status text, because stopping an earlier pick clears the status.
    stop_pick();
    picker_ = picker;
    // Node and property are remembered since another node may be chosen before the pick is done;
    // tick() compares them then.
    picked_node_ = current_;
    picked_property_ = editing_;
    status_ = "Pick on the screen; Escape cancels";
    // The picker starts from the stored value, not from text typed but not yet applied.
    picker_->start(property->value());
    changed();
}

void PropertyWindow::stop_pick()
{
    if (!picker_)
        return;
    properties::CustomPropertyValueSelecter* picker = picker_;
    // Forgotten before stop() is called, so that a call coming back into this window meanwhile
    // finds no pick running.
    picker_ = nullptr;
    picker->stop();
    status_.clear();
}

void PropertyWindow::tick()
{
    if (!picker_)
        return;
    // A picker is done when it is given up on or when it holds a pick: the
    // map pickers keep their overlay up after a click until they are stopped.
    const bool given_up = picker_->poll();
    if (!given_up && !picker_->has_result())
        return;
    properties::CustomPropertyValueSelecter* picker = picker_;
    // The result is copied out before stop() ends the pick.
    const bool has_result = picker->has_result();
    const std::string result = has_result ? picker->result() : std::string();
    picker_ = nullptr;
    picker->stop();
    status_.clear();
    // The node may have gone while the user was picking; picked_node_ is null then and the result
    // is dropped.
    drop_stale();
    // The value is set only while the node picked for is still the current one.
    if (has_result && callback_ && picked_node_ == current_ && current_)
        if (Property* property = current_->find(picked_property_))
            callback_->set_property_value(property, result);
    stop_editing();
    changed();
}

void PropertyWindow::begin_copy()
{
    drop_stale();
    if (!current_)
        return;
    stop_pick();
    editing_.clear();
    copying_ = true;
    // Starts from the node's own name, which apply() does not copy onto, so Enter without a change
    // does nothing.
    edit_text_ = wide(current_->name());
    edit_caret_ = edit_text_.size();
    changed();
}

void PropertyWindow::remove_current()
{
    drop_stale();
    if (!current_ || !callback_)
        return;
    // The first click only asks, and the row's text then says to click again. Choosing a node,
    // starting an edit or cancelling takes the question back.
    if (!remove_asked_) {
        remove_asked_ = true;
        changed();
        return;
    }
    remove_asked_ = false;
    // A copy, because the node and its name may be gone by the time the status is written.
    const std::string name = current_->name();
    stop_editing();
    // The node goes with its name in every file: forget it first.
    std::erase_if(selection_, [&name](Properties* node) { return node->name() == name; });
    // Moves to a node that stays, so the window holds no pointer to the removed one while the
    // callback works.
    current_ = selection_.empty() ? nullptr : selection_.front();
    callback_->remove_nodes(name);
    status_ = "Removed: " + name;
    changed();
}

void PropertyWindow::save()
{
    if (!callback_)
        return;
    // The files that wait to be written, so that the status names them.
    std::vector<const properties::PropertyManager*> pending;
    if (quobel::PropertyManagers* all = quobel::property_managers())
        for (const auto& [id, manager] : all->managers())
            if (manager && manager->modified() && !manager->path().empty())
                pending.push_back(manager.get());
    callback_->save_all();
    status_.clear();
    // Asks each file again after the save: one still marked as modified was not written. The lines
    // are joined with newlines, which layout() splits into rows.
    for (const properties::PropertyManager* manager : pending) {
        if (!status_.empty())
            status_ += '\n';
        if (manager->saving_disabled())
            status_ += "Not saved (read-only): " + manager->path();
        else if (manager->modified())
            status_ += "Not saved: " + manager->path();
        else
            status_ += "Saved: " + manager->path();
    }
    if (status_.empty())
        status_ = "Nothing to save: no file was changed";
    // Texts edited in place are kept in the language document, which the
    // program writes when the game ends.
    if (quobel::Skin* skin = quobel::Skin::instance(); skin && quobel::can_edit_text.value() &&
                                                       !skin->language_document_path().empty())
        status_ += "\nTexts, when the game ends: " + skin->language_document_path();
    changed();
}

void PropertyWindow::toggle_browse()
{
    browsing_ = !browsing_;
    first_listed_ = 0;
    // The filter is cleared on opening only. Closing keeps its text, which is not shown then.
    if (browsing_)
        filter_.clear();
    changed();
}

void PropertyWindow::stop_editing()
{
    // Only a refusal goes with the edit; messages such as "Copied to" stay to be read.
    if (refused_)
        status_.clear();
    refused_ = false;
    editing_.clear();
    copying_ = false;
    edit_text_.clear();
    edit_caret_ = 0;
    release_focus();
}

// The keyboard goes back to the layout editor (or to the game) once
// nothing is typed here.
void PropertyWindow::release_focus()
{
    Kivo::KivoAppBase* app = Kivo::gApp;
    // Focus held by another widget is not this window's to give away.
    if (!panel_ || !app || !app->widgetManager || app->widgetManager->mFocusWidget != panel_)
        return;
    // An open node list still takes typing for its filter.
    if (browsing_)
        return;
    Kivo::Widget* overlay = nullptr;
    if (quobel::QuobelVisualHoldersManager::editing())
        overlay = quobel::QuobelVisualHoldersManager::instance()->overlay();
    app->widgetManager->SetFocus(overlay);
}

void PropertyWindow::drop_stale()
{
    // With no node remembered there is nothing to check, which saves building the set on each
    // layout.
    if (selection_.empty() && !current_ && !picked_node_)
        return;
    const std::set<Properties*> live = live_nodes();
    std::erase_if(selection_, [&live](Properties* node) { return live.count(node) == 0; });
    // The first surviving node takes over, and the edit ends because it was for a value of the
    // node that has gone.
    if (current_ && live.count(current_) == 0) {
        current_ = selection_.empty() ? nullptr : selection_.front();
        stop_editing();
    }
    if (picked_node_ && live.count(picked_node_) == 0)
        picked_node_ = nullptr;
}

std::vector<Properties*> PropertyWindow::listed_nodes()
{
    std::vector<Properties*> nodes;
    if (!callback_)
        return nodes;
    // The callback's nodes are checked against the registered ones, as the list is about to read
    // their names.
    const std::set<Properties*> live = live_nodes();
    const std::string filter = narrow(filter_);
    const int count = callback_->node_count();
    for (int i = 0; i < count; ++i) {
        Properties* node = callback_->node_at(i);
        if (node && live.count(node) != 0 && contains_text(node->name(), filter))
            nodes.push_back(node);
    }
    return nodes;
}

// --- Layout and input ---------------------------------------------------------

std::vector<PropertyWindow::Row> PropertyWindow::layout()
{
    // Must come first: the rows below read names and values through the node pointers.
    drop_stale();
    std::vector<Row> rows;
    int y = 0;
    // Adds a row under the last one. The reference returned holds only until the next add, since
    // growing the vector can move its rows, so a row is filled in before another is added.
    const auto add = [&rows, &y](Kind kind, std::string text) -> Row& {
        Row row;
        row.kind = kind;
        row.text = std::move(text);
        row.y = y;
        row.height = row_height;
        y += row_height;
        rows.push_back(std::move(row));
        return rows.back();
    };
    add(Kind::Title, "Properties (F9 closes; click here: other side)");
    add(Kind::Save, "[Save all]");
    add(Kind::Browse, browsing_ ? "[Hide the node list]" : "[List all nodes]");

    if (browsing_) {
        add(Kind::Filter, "Filter: " + narrow(filter_) + "_");
        const std::vector<Properties*> nodes = listed_nodes();
        // wheel() keeps the position from going below 0 and leaves the upper end to this clamp:
        // with 30 nodes it stops at 29. An empty list gives 0.
        first_listed_ = std::clamp(first_listed_, 0, std::max(0, static_cast<int>(nodes.size()) - 1));
        // At position 25 of 30 nodes, five rows are left to show, and the line below reads "26-30
        // of 30".
        const int shown = std::min<int>(12, static_cast<int>(nodes.size()) - first_listed_);
        for (int i = 0; i < shown; ++i) {
            Properties* node = nodes[static_cast<std::size_t>(first_listed_ + i)];
            // A node of the same name may stand in the layout and the language.
            std::string label = node->name();
            if (const std::string from = manager_label(node); !from.empty())
                label += "  (" + from + ")";
            Row& row = add(Kind::Node, label);
            row.node = node;
            row.current = node == current_;
        }
        if (nodes.empty())
            add(Kind::Text, "(no node matches)");
        else
            add(Kind::Text, std::to_string(first_listed_ + 1) + "-" + std::to_string(first_listed_ + shown) + " of " +
                                std::to_string(nodes.size()) + " (wheel scrolls)");
    }

    // While the layout editor is on, what a right click would pick.
    if (quobel::QuobelVisualHoldersManager::editing())
        if (quobel::RectanglePropertyHolderBase* under = quobel::QuobelVisualHoldersManager::instance()->hovered())
            add(Kind::Hovered, "Under the pointer: " + under->name());

    if (selection_.empty()) {
        add(Kind::Text, "Nothing selected: right-click a frame while");
        add(Kind::Text, "editing (Ctrl+H; the wheel picks among frames");
        add(Kind::Text, "that overlap), or list the nodes.");
    } else {
        for (std::size_t i = 0; i < selection_.size() && i < static_cast<std::size_t>(kMaxSelectedRows); ++i) {
            Properties* node = selection_[i];
            std::string label = node->name();
            const std::string from = manager_label(node);
            if (!from.empty())
                label += "  (" + from + ")";
            Row& row = add(Kind::Selected, label);
            row.node = node;
            row.current = node == current_;
        }
        if (selection_.size() > static_cast<std::size_t>(kMaxSelectedRows))
            add(Kind::Text, "and " + std::to_string(selection_.size() - kMaxSelectedRows) + " more");
    }

    if (current_) {
        const std::vector<Property*>& values = current_->values();
        // Scrolls by whole properties, and at least the last one stays in view.
        first_property_ = std::clamp(first_property_, 0, std::max(0, static_cast<int>(values.size()) - 1));
        for (std::size_t i = static_cast<std::size_t>(first_property_); i < values.size(); ++i) {
            Property* property = values[i];
            Row& row = add(Kind::Property, property->name() + " = " + property->value());
            row.property = property;
            row.current = property->name() == editing_;
            // Only the property being edited gets the rows that follow: its text, its choices or
            // picker, and the buttons.
            if (property->name() != editing_)
                continue;
            std::string type;
            if (callback_)
                if (properties::PropertyView* view = callback_->property_view(current_->name(), editing_))
                    type = view->type();
            Row& edit = add(Kind::Edit, narrow(edit_text_));
            edit.current = true;
            edit.caret = std::min(edit_caret_, edit.text.size());
            // A colour shows beside its text.
            if (type == "color")
                edit.index = 0;
            properties::PropertyValueSelecter* selecter =
                callback_ ? callback_->value_selecter(current_->name(), editing_) : nullptr;
            if (auto* list = dynamic_cast<properties::StringListPropertyValueSelecter*>(selecter)) {
                // A longer list shows a part of it at a time, which the wheel
                // scrolls, so that every value can be clicked.
                const int count = static_cast<int>(list->count());
                // Stops so that the last part is still full: with 20 choices and 12 shown, the
                // first one runs from 0 to 8.
                first_choice_ = std::clamp(first_choice_, 0, std::max(0, count - kMaxChoiceRows));
                const int shown = std::min(kMaxChoiceRows, count - first_choice_);
                for (int k = first_choice_; k < first_choice_ + shown; ++k) {
                    Row& choice = add(Kind::Choice, "  " + list->item(static_cast<std::size_t>(k)));
                    // The place in the whole list and not among the rows shown, because
                    // choose_item() takes it as such.
                    choice.index = k;
                }
                if (count > kMaxChoiceRows)
                    add(Kind::Text, "  " + std::to_string(first_choice_ + 1) + "-" +
                                        std::to_string(first_choice_ + shown) + " of " + std::to_string(count) +
                                        " (wheel scrolls)");
            } else if (dynamic_cast<properties::CustomPropertyValueSelecter*>(selecter)) {
                add(Kind::Pick, picker_ ? "  [Picking on the screen...]" : "  [Pick on the screen]");
            }
            add(Kind::Apply, "  [Apply (Enter)]");
            add(Kind::Cancel, "  [Cancel (Escape)]");
            if (!type.empty())
                add(Kind::Text, "  kind: " + type);
        }
        // The underscore marks the caret: "menu" with the caret at 2 shows as "me_nu".
        const std::size_t caret = std::min(edit_caret_, edit_text_.size());
        add(Kind::Copy, copying_ ? "Copy to: " + narrow(edit_text_.substr(0, caret)) + "_" +
                                       narrow(edit_text_.substr(caret))
                                 : "[Copy the node...]");
        add(Kind::Remove, remove_asked_ ? "[Click again to remove " + current_->name() + "]" : "[Remove the node]");
    }
    // One line per file a save named.
    for (std::size_t start = 0; start < status_.size();) {
        // "Saved: a" and "Saved: b" joined by a newline give ends at 8 and 17. The second one puts
        // start past the end and the loop stops.
        const std::size_t end = std::min(status_.find('\n', start), status_.size());
        add(Kind::Status, status_.substr(start, end - start));
        start = end + 1;
    }
    // Kept for hit testing and the panel's height. The caller gets its own copy, which stays whole
    // when a later layout replaces this one.
    rows_ = rows;
    return rows;
}

const PropertyWindow::Row* PropertyWindow::row_at(int y) const
{
    // A row takes its top pixel but not its bottom one, so neighbours do not overlap. Below the
    // last row there is no hit.
    for (const Row& row : rows_)
        if (y >= row.y && y < row.y + row.height)
            return &row;
    return nullptr;
}

void PropertyWindow::press(int, int y)
{
    // Needed when a press comes before anything has been laid out.
    if (rows_.empty())
        layout();
    const Row* hit = row_at(y);
    if (!hit)
        return;
    // Copied because the handlers below lay out again, which replaces rows_ and leaves `hit`
    // pointing at a row that is gone.
    const Row row = *hit;
    switch (row.kind) {
    case Kind::Title:
        on_left_ = !on_left_;
        place_panel();
        break;
    case Kind::Save: save(); break;
    case Kind::Browse: toggle_browse(); break;
    case Kind::Selected:
    case Kind::Node: choose_node(row.node); break;
    case Kind::Property:
        if (row.property)
            begin_edit(row.property->name());
        break;
    case Kind::Choice: choose_item(row.index); break;
    case Kind::Pick: start_pick(); break;
    case Kind::Apply: apply(); break;
    case Kind::Cancel: cancel(); break;
    case Kind::Copy:
        // A click on the line while a name is being typed must not start over and lose it.
        if (!copying_)
            begin_copy();
        break;
    case Kind::Remove: remove_current(); break;
    // Plain text, filter, edit, hovered and status rows do nothing when clicked.
    default: break;
    }
    // The keyboard stays only while something is typed here.
    if (editing_.empty() && !copying_)
        release_focus();
    layout();
    place_panel();
}

void PropertyWindow::key_down(int key)
{
    if (key == kEnter) {
        apply();
    } else if (key == kEscape) {
        cancel();
    } else if (key == kBackspace) {
        erase_back();
    } else if (!move_caret(key)) {
        // An unused key changes nothing, so there is nothing to lay out again.
        return;
    }
    layout();
    place_panel();
}

void PropertyWindow::key_char(char16_t c)
{
    // Control characters are left out of the text; Enter, Escape and Backspace are handled as keys
    // in key_down().
    if (c < 32 || c == 127)
        return;
    type_text(std::u16string(1, c));
    layout();
    place_panel();
}

bool PropertyWindow::shows_choices() const
{
    // Goes by the rows of the last layout, which are the ones the user sees.
    return std::any_of(rows_.begin(), rows_.end(), [](const Row& row) { return row.kind == Kind::Choice; });
}

void PropertyWindow::wheel(int delta)
{
    // Three rows a turn, towards the start for a positive delta. One list moves at a time: the
    // open node list first, then the choices of an edited value, then the properties.
    const int step = delta > 0 ? -3 : 3;
    if (browsing_)
        first_listed_ = std::max(0, first_listed_ + step);
    else if (shows_choices())
        first_choice_ = std::max(0, first_choice_ + step);
    else
        first_property_ = std::max(0, first_property_ + step);
    layout();
    place_panel();
    changed();
}

void PropertyWindow::place_panel()
{
    Kivo::KivoAppBase* app = Kivo::gApp;
    if (!panel_ || !app)
        return;
    const int width = std::min(panel_width, app->width);
    // As tall as its lines, so that the game below stays in reach.
    int height = app->height;
    // Uses the rows of the last layout, so layout() has to run first for the height to fit new
    // content.
    if (!rows_.empty())
        height = std::min(app->height, rows_.back().y + rows_.back().height + 4);
    // On the right side the left edge is the program's width less the panel's: 1024 and 300 would
    // give 724.
    panel_->Resize(on_left_ ? 0 : app->width - width, 0, width, height);
}

void PropertyWindow::changed()
{
    // While the panel is hidden there is nothing to redraw; show() calls this again once the panel
    // is back.
    if (!panel_ || !panel_->mParent)
        return;
    layout();
    place_panel();
    panel_->MarkDirty();
    if (panel_->mParent)
        panel_->mParent->MarkDirty();
}

std::u16string PropertyWindow::fitted(Row::Kind kind, std::u16string line, int room,
                                      const std::function<int(const std::u16string&)>& width)
{
    if (width(line) <= room)
        return line;
    // A node's name tells most at its end; other lines at their start.  The
    // label before a name stays whole, and so does the bracket after it: a
    // file the status names, the node a removal asks about, a name being
    // typed with its caret.
    std::u16string label, tail;
    // The removal question has no colon, so its label ends after "remove ". The plain "[Remove the
    // node]" has a capital R, does not match, and is shortened like an ordinary line.
    const std::u16string before = kind == Kind::Remove ? u"remove " : u": ";
    if (kind == Kind::Hovered || kind == Kind::Status || kind == Kind::Filter || kind == Kind::Copy ||
        kind == Kind::Remove)
        if (const std::size_t at = line.find(before); at != std::u16string::npos) {
            label = line.substr(0, at + before.size());
            line.erase(0, at + before.size());
            if (kind == Kind::Remove && !line.empty() && line.back() == u']') {
                tail = u"]";
                line.pop_back();
            }
        }
    // Decides which end gives way: names lose characters at the front, other lines at the back.
    const bool name =
        kind == Kind::Node || kind == Kind::Selected || kind == Kind::Edit || kind == Kind::Hovered || !label.empty();
    const std::u16string dots = u"...";
    // Drops one character at a time until label, dots and bracket fit as well. The last character
    // stays even where the room is too small.
    while (line.size() > 1 && width(label + dots + line + tail) > room)
        line.erase(name ? line.begin() : line.end() - 1);
    return name ? label + dots + line + tail : line + dots;
}

std::u16string PropertyWindow::fitted_around(std::u16string line, std::size_t caret, int room,
                                             const std::function<int(const std::u16string&)>& width)
{
    if (line.empty() || width(line) <= room)
        return line;
    // The caret stays in sight, with as much of the text on either side of
    // it as fits: the longer side gives way first.
    caret = std::min(caret, line.size() - 1);
    const std::u16string dots = u"...";
    // The part shown runs from `first` up to but not including `end`, and dots stand on each side
    // where something was cut.
    std::size_t first = 0, end = line.size();
    const auto piece = [&] {
        return (first > 0 ? dots : u"") + line.substr(first, end - first) + (end < line.size() ? dots : u"");
    };
    // With the alphabet, the caret at 12 on "m" and room for 11 characters of equal width, both
    // sides shrink in turn until "...klmno..." is left. The character at the caret is kept even if
    // it does not fit.
    while (end - first > 1 && width(piece()) > room) {
        if (end > caret + 1 && end - (caret + 1) > caret - first)
            --end;
        else
            ++first;
    }
    return piece();
}

void PropertyWindow::draw(Kivo::Graphics* g, int width, int height)
{
    Kivo::KivoAppBase* app = Kivo::gApp;
    // Made at the first drawing, because it needs the running program, and kept from then on.
    if (!font_ && app)
        font_.reset(app->CreateSysFont("Tahoma", 9, 0, false, false, false));
    // Laid out anew for each drawing, so the lines show values as they are now, including ones
    // changed elsewhere.
    const std::vector<Row> rows = layout();
    g->PushState();
    g->SetColor(Kivo::Color(24, 28, 40, 255));
    g->FillRect(0, 0, width, height);
    g->SetColor(Kivo::Color(120, 140, 200));
    g->DrawRect(0, 0, width - 1, height - 1);
    if (font_)
        g->SetFont(font_.get());
    const int ascent = font_ ? font_->GetAscent() : 12;
    for (const Row& row : rows) {
        Kivo::Color text(225, 225, 225);
        switch (row.kind) {
        case Kind::Title:
            g->SetColor(Kivo::Color(60, 70, 120));
            g->FillRect(1, row.y + 1, width - 2, row.height - 1);
            text = Kivo::Color(255, 255, 255);
            break;
        case Kind::Save:
        case Kind::Browse:
        case Kind::Apply:
        case Kind::Cancel:
        case Kind::Pick:
        case Kind::Copy:
        case Kind::Remove: text = Kivo::Color(150, 200, 255); break;
        case Kind::Choice: text = Kivo::Color(200, 240, 170); break;
        case Kind::Edit:
            g->SetColor(Kivo::Color(250, 250, 250));
            g->FillRect(6, row.y + 1, width - 12, row.height - 2);
            text = Kivo::Color(0, 0, 0);
            break;
        case Kind::Text: text = Kivo::Color(170, 170, 170); break;
        case Kind::Status: text = Kivo::Color(255, 230, 140); break;
        case Kind::Hovered: text = Kivo::Color(255, 170, 150); break;
        default: break;
        }
        // Painted over the row's own background and under its text. The edit line is left out and
        // keeps its white field.
        if (row.current && row.kind != Kind::Edit) {
            g->SetColor(Kivo::Color(70, 90, 60));
            g->FillRect(1, row.y + 1, width - 2, row.height - 1);
        }
        const int x = row.kind == Kind::Edit ? 10 : 6;
        std::string shown = row.text;
        // The caret goes into the copy to be shown, so row.text stays the plain value from which
        // the colour is read below.
        if (row.kind == Kind::Edit && row.current)
            shown.insert(std::min(row.caret, shown.size()), "_");
        if (font_) {
            std::u16string line = wide(shown);
            // A colour's line keeps 48 pixels free on the right: in a panel 300 wide the text ends
            // by 252 and the colour patch starts at 260.
            const int room = width - x - (row.index == 0 && row.kind == Kind::Edit ? 48 : 6);
            const auto measure = [this](const std::u16string& part) { return font_->StringWidth(part); };
            // A value being typed keeps its caret in sight wherever it stands.
            line = row.kind == Kind::Edit && row.current ? fitted_around(std::move(line), row.caret, room, measure)
                                                         : fitted(row.kind, std::move(line), room, measure);
            g->SetColor(text);
            g->DrawString(line, x, row.y + ascent + 2);
        }
        // On an edit row, index 0 is layout()'s sign for a colour value.
        if (row.kind == Kind::Edit && row.index == 0) {
            const std::vector<int> c = numbers_in(row.text);
            // The patch follows the text as it is typed and waits for three numbers, so "255;0"
            // shows none. It is painted opaque, whatever the alpha.
            if (c.size() >= 3) {
                g->SetColor(Kivo::Color(c[0], c[1], c[2], 255));
                g->FillRect(width - 40, row.y + 2, 30, row.height - 4);
            }
        }
    }
    g->PopState();
}

} // namespace vanto::prop_wnd

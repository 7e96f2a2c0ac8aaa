#pragma once

// The property window of design mode: a panel along the right edge of the
// game window, above everything else the game draws (the layout editor's
// frames included).  It shows the selected property nodes, the properties
// of the current one with their values, and edits a value as text, from a
// pick list the program offers for it, or through a picker on the map;
// it lists every node by a filter, copies and removes nodes and saves all.
//
// The window's state is plain data that works without a screen: the panel
// widget only draws it and passes its input on, so tests (and headless
// runs) drive the same operations a person does.

#include "quobel/PropertyWnd.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Kivo {
class Font;
class Graphics;
class Widget;
} // namespace Kivo

namespace vanto::properties {
class CustomPropertyValueSelecter;
} // namespace vanto::properties

namespace vanto::prop_wnd {

class PropertyWindow : public PropertyWndInterface {
public:
    // What a line of the panel stands for.
    struct Row {
        enum class Kind {
            Title,
            Save,
            Browse,
            Selected,
            Property,
            Edit,
            Choice,
            Pick,
            Apply,
            Cancel,
            Copy,
            Remove,
            Filter,
            Node,
            Hovered,
            Status,
            Text,
        };
        Kind kind = Kind::Text;
        std::string text;
        properties::Properties* node = nullptr;
        properties::Property* property = nullptr;
        int index = -1;
        int y = 0;
        int height = 0;
        bool current = false;
        // Where the caret stands in the text of a line being typed.
        std::size_t caret = 0;
    };

    static constexpr int row_height = 18;
    static constexpr int panel_width = 340;

    PropertyWindow();
    ~PropertyWindow() override;

    // The interface, in its order.
    void set_callback(PropertyWndCallback* callback) override;
    void show_nodes(const NodeList& nodes, int x, int y) override;
    const NodeList* selected_nodes() override;
    void select(const NodeList& nodes) override;
    void add_to_selection(const NodeList& nodes) override;
    void clear_selection() override;
    void show() override;
    void hide() override;
    void property_changed(properties::Property* property) override;
    void node_added(properties::Properties* node) override;
    void holder_added(properties::PropertyHolder* holder) override;
    void holder_removed(properties::PropertyHolder* holder) override;
    void notify(int value) override;

    // What a person does in the panel.
    void choose_node(properties::Properties* node);
    void begin_edit(const std::string& property_name);
    void type_text(const std::u16string& text);
    void erase_back();
    // Home, End, Left, Right and Delete in the line being typed; false for
    // another key, or when nothing is typed.
    bool move_caret(int key);
    // Applies the text being edited (a value, or the destination of a copy).
    void apply();
    void cancel();
    void choose_item(int index);
    void start_pick();
    void begin_copy();
    // The first press asks, the second removes the current node.
    void remove_current();
    // Saves every changed file; the status names each one written, or not.
    void save();
    void toggle_browse();
    // Runs a pick on the map to its end; once per frame.
    void tick();
    // The row at a point of the panel, as the last layout placed it.
    const Row* row_at(int y) const;
    void press(int x, int y);
    void key_down(int key);
    void key_char(char16_t c);
    void wheel(int delta);

    // The lines of the panel for what the window holds now.
    std::vector<Row> layout();

    bool visible() const { return visible_; }
    properties::Properties* current() const { return current_; }
    const std::string& editing() const { return editing_; }
    bool copying() const { return copying_; }
    bool browsing() const { return browsing_; }
    bool picking() const { return picker_ != nullptr; }
    const std::u16string& edit_text() const { return edit_text_; }
    std::size_t edit_caret() const { return edit_caret_; }
    const std::u16string& filter() const { return filter_; }
    const std::string& status() const { return status_; }
    Kivo::Widget* panel() const;

    // Places the panel at its edge, as tall as the lines of the last layout.
    void place_panel();
    // Draws the panel at its place (used by the panel widget).
    void draw(Kivo::Graphics* g, int width, int height);
    // A row's text as it fits in `room` pixels of the given text width.
    static std::u16string fitted(Row::Kind kind, std::u16string line, int room,
                                 const std::function<int(const std::u16string&)>& width);
    // A line being typed as it fits in `room` pixels, cut where it must be so
    // that the caret at `caret` stays in sight.
    static std::u16string fitted_around(std::u16string line, std::size_t caret, int room,
                                        const std::function<int(const std::u16string&)>& width);

private:
    class Panel;

    // Forgets nodes that no longer exist (a level's file was closed).
    void drop_stale();
    std::vector<properties::Properties*> listed_nodes();
    properties::Property* edited_property() const;
    void stop_pick();
    // Whether the last layout lists values to click for the edited property.
    bool shows_choices() const;
    void stop_editing();
    void release_focus();
    void changed();

    PropertyWndCallback* callback_ = nullptr;
    NodeList selection_;
    properties::Properties* current_ = nullptr;
    bool visible_ = false;
    std::string editing_;
    std::u16string edit_text_;
    std::size_t edit_caret_ = 0;
    bool copying_ = false;
    bool remove_asked_ = false;
    bool browsing_ = false;
    bool on_left_ = false;
    std::u16string filter_;
    int first_listed_ = 0;
    int first_property_ = 0;
    // The first value shown of the edited property's pick list.
    int first_choice_ = 0;
    properties::CustomPropertyValueSelecter* picker_ = nullptr;
    std::string picked_property_;
    properties::Properties* picked_node_ = nullptr;
    std::string status_;
    // The status says why the value typed was not taken.
    bool refused_ = false;
    std::vector<Row> rows_;
    Panel* panel_ = nullptr;
    std::unique_ptr<Kivo::Font> font_;
};

} // namespace vanto::prop_wnd

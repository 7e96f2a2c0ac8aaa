/*
 * Checks a screen layout, held as property nodes under slash-separated paths, and returns what it
 * finds wrong as lists of faults. Four independent checks take the same Sources: texts against
 * their boxes, controls against their siblings, picture and sound names against what can be found,
 * and text colours against the picture beneath. The two text checks both start from bound_texts,
 * which joins a node's words, font and colour from the layout, the looks and what the code
 * supplies. A node's holder is found by cutting the last name off its path, so positions count
 * from that holder. The checks keep no state between calls and can run in any order.
 */
#include "LayoutCheck.h"

#include "framework/graphics/Font.h"
#include "vanto/properties/Properties.h"
#include "vanto/properties/Property.h"
#include "vanto/properties/PropertyManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace layout_check {

namespace {

using vanto::properties::Properties;
using vanto::properties::PropertyManager;

// Two integers from one property: x and y for a place, width and height for a box. Both stay 0 for
// a node that gives no place.
struct Pair {
    int a = 0, b = 0;
};

// Accepts a null manager, and value_of, pair_of and first_of accept the null node that may come
// back, so lookups can be chained without a test at each step.
const Properties* node_at(const PropertyManager* manager, const std::string& path)
{
    return manager ? manager->find(path) : nullptr;
}

// Nullopt means the key is absent; a key present with an empty value comes back as an empty
// string, and callers that care test for that.
std::optional<std::string> value_of(const Properties* node, const std::string& key)
{
    const vanto::properties::Property* p = node ? node->find(key) : nullptr;
    if (p == nullptr)
        return std::nullopt;
    return p->value();
}

// Reads "12; 34" as 12 and 34. The blank after the semicolon may be missing, but a single number
// or other text gives nullopt, which callers treat the same as a missing property.
std::optional<Pair> pair_of(const Properties* node, const std::string& key)
{
    const auto text = value_of(node, key);
    Pair pair;
    if (!text || std::sscanf(text->c_str(), "%d; %d", &pair.a, &pair.b) != 2)
        return std::nullopt;
    return pair;
}

// The order of the keys is their priority. An empty value counts as missing, so a later key can
// still supply one.
std::optional<std::string> first_of(const Properties* node, std::initializer_list<const char*> keys)
{
    for (const char* key : keys)
        if (auto v = value_of(node, key); v && !v->empty())
            return v;
    return std::nullopt;
}

// A path without a slash has no parent and gives an empty string; the climb in texts_too_faint
// ends on that.
std::string parent_of(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string leaf_of(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The screen a node belongs to: its ancestor three names down from the
// top ("root/gui/game_menu"), four under the folders that hold a screen a
// node ("root/gui/game_screens/main").
std::string screen_of(const std::string& path)
{
    // The depth counts names, so "root/gui/game_menu/start" is cut after its third name. A path
    // with no slash after the wanted name comes back whole.
    int depth = 3;
    for (const char* folder : {"root/gui/game_screens/", "root/gui/message_box/", "root/screens/"})
        if (path.rfind(folder, 0) == 0)
            depth = 4;
    std::size_t at = 0;
    for (int i = 0; i < depth; ++i) {
        // Searching from one past the last slash moves on by one name per round; searching from
        // the slash itself would find the same one again.
        at = path.find('/', at + 1);
        if (at == std::string::npos)
            return path;
    }
    return path.substr(0, at);
}

// For fault messages only, never for measuring: a UTF-16 unit outside ASCII becomes a question
// mark, so a surrogate pair shows as two.
std::string narrow(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// Gives at least one part, since the last is pushed even when empty: an empty text yields one
// empty part, and "a//b" split at the slash yields three. Carriage returns are dropped, so texts
// with Windows line ends split cleanly at the newline.
std::vector<std::u16string> split(const std::u16string& text, char16_t by)
{
    std::vector<std::u16string> parts;
    std::u16string part;
    for (char16_t c : text) {
        if (c == by) {
            parts.push_back(part);
            part.clear();
        } else if (c != u'\r') {
            part += c;
        }
    }
    parts.push_back(part);
    return parts;
}

// Lines broken at blanks so that each stays within the width where it can.
std::vector<std::u16string> wrapped(Kivo::Font& font, const std::u16string& text, int width)
{
    std::vector<std::u16string> lines;
    for (const std::u16string& paragraph : split(text, u'\n')) {
        std::u16string line;
        for (const std::u16string& word : split(paragraph, u' ')) {
            // Runs of blanks give empty words; skipping them folds the run into the single blank
            // added below.
            if (word.empty())
                continue;
            const std::u16string longer = line.empty() ? word : line + u" " + word;
            // A line is broken only when it already holds something, so a word wider than the
            // width gets a line of its own instead of being cut. Such a lone word is the one way a
            // returned line can exceed the width.
            if (!line.empty() && font.StringWidth(longer) > width) {
                lines.push_back(line);
                line = word;
            } else {
                line = longer;
            }
        }
        // Pushed even when empty, so a blank paragraph still takes up a line in the height that
        // callers work out.
        lines.push_back(line);
    }
    return lines;
}

std::string number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// The node's place in its holder: its own position, else that of its
// normal state.
Pair place_of(const Properties* node)
{
    if (auto p = pair_of(node, "position"))
        return *p;
    if (auto p = pair_of(node, "normal_position"))
        return *p;
    return {};
}

// Where a text of that width starts, from its anchor and alignment.
int left_of(const Properties* node, int anchor, int width)
{
    // Without an h_align the anchor is the left edge. A text 75 wide centred on 100 starts at 63,
    // as the halved width is rounded down.
    const std::string align = value_of(node, "h_align").value_or("left");
    if (align == "center")
        return anchor - width / 2;
    if (align == "right")
        return anchor - width;
    return anchor;
}

// A path against a pattern whose "*" names stand for any one name.
bool matches(const std::string& pattern, const std::string& path)
{
    // Both sides are widened byte by byte just to reuse split; as they are treated alike,
    // comparing the names still holds. A star covers one whole name, so paths of different depth
    // never match.
    const std::vector<std::u16string> want = split(std::u16string(pattern.begin(), pattern.end()), u'/');
    const std::vector<std::u16string> have = split(std::u16string(path.begin(), path.end()), u'/');
    if (want.size() != have.size())
        return false;
    for (std::size_t i = 0; i < want.size(); ++i)
        if (want[i] != u"*" && want[i] != have[i])
            return false;
    return true;
}

// One text ready to be measured. The font is a borrowed pointer, and bound_texts hands out no
// entry where it is null, so the checks use it without a test.
struct Drawn {
    std::string path;
    int box_width = 0; // the box the code gives, when not 0
    std::u16string text;
    Kivo::Font* font = nullptr;
    std::string font_name;
    std::optional<std::string> colour; // "r; g; b", where the font was found
};

// The texts the layout binds to a language key, each in its font.
std::vector<Drawn> bound_texts(const Sources& s, std::vector<Fault>* faults)
{
    // Collects the nodes that carry text from three places: text_key in the layout, keys set by
    // the code, and literal words set by the code. Only nodes found in the layout get in, which is
    // why the node looked up again below is not null.
    std::vector<CodeText> bound;
    for (const auto& [path, node] : s.layout->nodes())
        if (const auto key = value_of(node.get(), "text_key"); key && !key->empty())
            bound.push_back({path, *key, 0});
    for (const CodeText& text : s.code_texts) {
        if (node_at(s.layout, text.node) != nullptr)
            bound.push_back(text);
        else if (faults)
            faults->push_back({screen_of(text.node), text.node, "no layout node for the text " + text.key});
    }
    // Literal words are kept by path and looked up before any key, so for a node with both, the
    // words win. The empty key pushed with them is never looked up.
    std::map<std::string, std::u16string> given;
    for (const CodeWords& words : s.code_words) {
        if (node_at(s.layout, words.node) != nullptr) {
            bound.push_back({words.node, "", 0});
            given[words.node] = words.words;
        } else if (faults) {
            faults->push_back({screen_of(words.node), words.node, "no layout node for the code's words"});
        }
    }
    std::vector<Drawn> texts;
    for (const CodeText& each : bound) {
        const std::string& path = each.node;
        const Properties* node = node_at(s.layout, path);
        const std::optional<std::string> key = each.key;
        Drawn d;
        d.path = path;
        d.box_width = each.box_width;
        const auto words = given.find(path);
        const auto text = words != given.end() ? std::optional<std::u16string>(words->second) : s.text(*key);
        // A text that cannot be found is dropped, with a fault only if the caller passed a list
        // for it.
        if (!text) {
            if (faults)
                faults->push_back({screen_of(path), path, "no text at the key " + *key});
            continue;
        }
        // Substituting the longest values first means the checks measure the widest text the node
        // is expected to show.
        d.text = longest_form(*text, s.longest);
        const std::initializer_list<const char*> fonts = {"font", "normal_font"};
        // The order is the priority: the node's own looks, the layout node, the button_style
        // beside it, then the general styles in their given order.
        std::vector<const Properties*> looks = {node_at(s.looks, path), node,
                                                node_at(s.looks, parent_of(path) + "/button_style")};
        for (const std::string& style : s.styles)
            looks.push_back(node_at(s.looks, style));
        std::optional<std::string> name;
        for (const Properties* each : looks) {
            // The first node that names a font also supplies the colour, and the search stops
            // there. If that node has no colour, none is taken from a later one and the contrast
            // check passes the text by.
            if ((name = first_of(each, fonts))) {
                d.colour = first_of(each, {"color", "normal_color", "font_color"});
                break;
            }
        }
        // The font named by the code is a last resort and brings no colour with it.
        if (!name)
            if (const auto it = s.code_fonts.find(path); it != s.code_fonts.end())
                name = it->second;
        d.font_name = name.value_or("");
        d.font = d.font_name.empty() ? nullptr : s.font(d.font_name);
        if (d.font == nullptr) {
            if (faults)
                faults->push_back({screen_of(path), path,
                                   d.font_name.empty() ? "no font for its text" : "no font " + d.font_name});
            continue;
        }
        texts.push_back(std::move(d));
    }
    return texts;
}

} // namespace

// Makes the wrapping used by the fit check available outside this file's unnamed namespace, so
// that callers break lines by the same rule.
std::vector<std::u16string> wrapped_lines(Kivo::Font& font, const std::u16string& text, int width)
{
    return wrapped(font, text, width);
}

std::string describe(const Fault& fault) { return fault.screen + ": " + fault.node + ": " + fault.what; }

// Starts each fault on a new line, so the result can be appended to a test message; no faults give
// an empty string.
std::string listed(const std::vector<Fault>& faults)
{
    std::string text;
    for (const Fault& fault : faults)
        text += "\n  " + describe(fault);
    return text;
}

// Relative luminance as WCAG defines it, from channels of 0 to 255: black gives 0, white 1 and the
// grey 128, 128, 128 about 0.216. The channels must be made linear before they are weighted, as
// the stored values are gamma-coded.
double luminance(double red, double green, double blue)
{
    const auto linear = [](double c) {
        c /= 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(red) + 0.7152 * linear(green) + 0.0722 * linear(blue);
}

// The order of the two luminances does not matter. The added 0.05 keeps black from dividing by
// zero; black on white gives 1.05 / 0.05, or 21.
double contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

std::u16string longest_form(std::u16string text, const std::map<std::u16string, std::u16string>& longest)
{
    // The search resumes after the inserted value, so a value that contains its own name is not
    // replaced again without end. Names must not be empty, as an empty one matches at every
    // position. Names are taken in the map's order, and a later one is also replaced inside values
    // inserted earlier.
    for (const auto& [name, value] : longest)
        for (std::size_t at = text.find(name); at != std::u16string::npos; at = text.find(name, at + value.size()))
            text.replace(at, name.size(), value);
    return text;
}

// The room a button's caption leaves at either edge of the button.
constexpr int button_text_margin = 8;

// Judges a text by the first of these that it has: max_width, where it wraps; its own dimensions;
// or the box of its holder. Texts with none of them are left alone. Faults from binding the texts
// land in the same list.
std::vector<Fault> texts_that_do_not_fit(const Sources& s)
{
    std::vector<Fault> faults;
    for (const Drawn& d : bound_texts(s, &faults)) {
        const Properties* node = node_at(s.layout, d.path);
        const Properties* holder = node_at(s.layout, parent_of(d.path));
        const Pair at = place_of(node);
        const auto own_box = pair_of(node, "dimensions");
        auto holder_box = pair_of(holder, "dimensions");
        // A width given by the code replaces the holder's box, even where the holder has none. The
        // height of 0 marks it as unknown and switches off the height test below.
        if (d.box_width > 0)
            holder_box = Pair{d.box_width, 0};
        const auto max_width = value_of(node, "max_width");
        const std::string where = screen_of(d.path);
        const auto report = [&](const std::string& what) {
            faults.push_back({where, d.path, "\"" + narrow(d.text) + "\" in " + d.font_name + ": " + what});
        };
        if (max_width) {
            const int width = std::atoi(max_width->c_str());
            const std::vector<std::u16string> lines = wrapped(*d.font, d.text, width);
            // After wrapping, a line still too wide is a single word that could not be broken.
            for (const std::u16string& line : lines)
                if (const int w = d.font->StringWidth(line); w > width)
                    report("the line \"" + narrow(line) + "\" is " + std::to_string(w) + " px wide, its box " +
                           std::to_string(width));
            // With v_align "center" the position is the middle of the block, otherwise its top.
            // Three lines spaced 20 apart and centred on y 50 run from 20 to 80, which just fits a
            // holder 80 high.
            if (holder_box && holder_box->b > 0) {
                const int height = static_cast<int>(lines.size()) * d.font->GetLineSpacing();
                const int top = value_of(node, "v_align").value_or("") == "center" ? at.b - height / 2 : at.b;
                if (top < 0 || top + height > holder_box->b)
                    report(std::to_string(lines.size()) + " lines from y " + std::to_string(top) + " to " +
                           std::to_string(top + height) + ", the box of " + parent_of(d.path) + " is " +
                           std::to_string(holder_box->b) + " high");
            }
            continue;
        }
        // Without max_width nothing wraps, so only the line breaks in the text itself count and
        // the widest line decides.
        int widest = 0;
        for (const std::u16string& line : split(d.text, u'\n'))
            widest = std::max(widest, d.font->StringWidth(line));
        // The text's own box is compared by width alone; where the box stands in the holder plays
        // no part here.
        if (own_box) {
            if (widest > own_box->a)
                report(std::to_string(widest) + " px wide, its box " + std::to_string(own_box->a));
            continue;
        }
        if (!holder_box)
            continue;
        const int left = left_of(node, at.a, widest);
        // A button's caption keeps clear of the button's edges.
        const int margin = pair_of(node, "normal_position") ? button_text_margin : 0;
        // Both edges count. A caption 100 wide centred on x 60 in a button 120 wide runs from 10
        // to 110 and passes, as the margin of 8 allows 8 to 112; at 106 wide it would start at 7
        // and be reported.
        if (left < margin || left + widest > holder_box->a - margin)
            report("from x " + std::to_string(left) + " to " + std::to_string(left + widest) + ", the box of " +
                   parent_of(d.path) + " is " + std::to_string(holder_box->a) + " wide" +
                   (margin > 0 ? ", less " + std::to_string(margin) + " px at either edge" : ""));
    }
    return faults;
}

// Compares controls that share a holder, as their positions count from the same origin. A control
// is a node with both a position and a box of positive size; others take no part.
std::vector<Fault> controls_over_each_other(const Sources& s)
{
    std::vector<Fault> faults;
    std::map<std::string, std::vector<std::pair<std::string, Rect>>> by_holder;
    for (const auto& [path, node] : s.layout->nodes()) {
        const auto at = pair_of(node.get(), "position");
        const auto size = pair_of(node.get(), "dimensions");
        if (!at || !size || size->a <= 0 || size->b <= 0)
            continue;
        // A node that covers the whole screen lies under or over everything beside it, so it would
        // overlap with each sibling and is left out.
        if (at->a <= 0 && at->b <= 0 && at->a + size->a >= s.screen_width && at->b + size->b >= s.screen_height)
            continue;
        // Nodes directly inside a screen folder are not compared with one another; what lies
        // inside each of them still is.
        const std::string holder = parent_of(path);
        if (std::find(s.screen_folders.begin(), s.screen_folders.end(), holder) != s.screen_folders.end())
            continue;
        by_holder[parent_of(path)].push_back({leaf_of(path), Rect{at->a, at->b, size->a, size->b}});
    }
    // An allowed pair may be named in either order, and its parent pattern may use stars for names
    // that vary.
    const auto on_purpose = [&](const std::string& holder, const std::string& a, const std::string& b) {
        return std::any_of(s.on_purpose.begin(), s.on_purpose.end(), [&](const OnPurpose& p) {
            return matches(p.parent, holder) && ((p.first == a && p.second == b) || (p.first == b && p.second == a));
        });
    };
    for (const auto& [holder, controls] : by_holder) {
        for (std::size_t i = 0; i < controls.size(); ++i) {
            // Starting after i reports a pair once and keeps a control from being compared with
            // itself.
            for (std::size_t j = i + 1; j < controls.size(); ++j) {
                const Rect& a = controls[i].second;
                const Rect& b = controls[j].second;
                // The shared width is the nearer right edge less the farther left edge. Spans 10
                // to 60 and 60 to 80 give 60 - 60 = 0, so controls that merely touch pass; it
                // takes a positive width and height together to overlap.
                const int w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
                const int h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
                if (w <= 0 || h <= 0 || on_purpose(holder, controls[i].first, controls[j].first))
                    continue;
                const auto box = [](const Rect& r) {
                    return std::to_string(r.x) + ", " + std::to_string(r.y) + " " + std::to_string(r.width) + " x " +
                           std::to_string(r.height);
                };
                faults.push_back({screen_of(holder), holder,
                                  controls[i].first + " (" + box(a) + ") and " + controls[j].first + " (" + box(b) +
                                      ") overlap by " + std::to_string(w) + " x " + std::to_string(h)});
            }
        }
    }
    return faults;
}

// Walks the nodes of both managers, so neither may be null here, unlike in the lookups through
// node_at.
std::vector<Fault> resources_not_found(const Sources& s)
{
    std::vector<Fault> faults;
    // Decides by the property's name, not its value: a few fixed names, names that end in "_image"
    // with something before it, and names that begin with "animation_".
    const auto is_picture = [](const std::string& key) {
        return key == "image" || key == "background" || key == "frame_image" ||
               (key.size() > 6 && key.compare(key.size() - 6, 6, "_image") == 0) || key.rfind("animation_", 0) == 0;
    };
    for (const PropertyManager* manager : {s.layout, s.looks}) {
        for (const auto& [path, node] : manager->nodes()) {
            for (const vanto::properties::Property* p : node->values()) {
                const std::string value = p->value();
                if (value.empty())
                    continue;
                if (is_picture(p->name())) {
                    // A picture name with a percent sign is not a finished name, so it is not
                    // looked up.
                    if (value.find('%') == std::string::npos && !s.picture(value))
                        faults.push_back({screen_of(path), path, p->name() + " \"" + value + "\" is not found"});
                } else if (p->name() == "sound") {
                    const std::string state = "%state%";
                    // A sound name with the state mark stands for four sounds, so "click_%state%"
                    // asks for "click_activated", "click_deactivated" and so on. A name without
                    // the mark is looked up as it is.
                    const std::size_t at = value.find(state);
                    std::vector<std::string> names;
                    if (at == std::string::npos)
                        names.push_back(value);
                    else
                        // The words a button plays its sounds under.
                        for (const char* each : {"activated", "deactivated", "selected", "deselected"})
                            names.push_back(value.substr(0, at) + each + value.substr(at + state.size()));
                    for (const std::string& name : names)
                        if (!s.sound(name))
                            faults.push_back({screen_of(path), path, "sound \"" + name + "\" is not found"});
                }
            }
        }
    }
    return faults;
}

std::vector<Fault> texts_too_faint(const Sources& s)
{
    std::vector<Fault> faults;
    // No list is passed, so texts that could not be bound are dropped silently here;
    // texts_that_do_not_fit already reports them.
    for (const Drawn& d : bound_texts(s, nullptr)) {
        const auto& colour = d.colour;
        int r = 0, g = 0, b = 0;
        if (!colour || std::sscanf(colour->c_str(), "%d; %d; %d", &r, &g, &b) != 3)
            continue;
        // The picture under the text: its holder's own or its holder's
        // "back", looked for up the holders, the text's place carried into
        // the picture's.
        const Properties* node = node_at(s.layout, d.path);
        // Kept relative to whichever node the loop below is looking at, and in the end to the
        // picture found.
        Pair at = place_of(node);
        std::string holder = parent_of(d.path);
        std::optional<std::string> picture;
        while (!holder.empty() && !picture) {
            const Properties* h = node_at(s.layout, holder);
            // A picture of the holder's own is taken to start at the holder's origin, so the
            // text's place needs no change.
            if ((picture = first_of(h, {"image", "normal_image", "background"})))
                break;
            const Properties* back = node_at(s.layout, holder + "/back");
            // The text's own node may be the one called "back"; it must not be taken for the
            // picture beneath itself.
            if (back && back != node && (picture = first_of(back, {"image", "normal_image"}))) {
                const Pair offset = place_of(back);
                // From the holder's origin to the picture's: a text at 20, 10 over a back placed
                // at 5, 5 lies at 15, 5 in the picture.
                at.a -= offset.a;
                at.b -= offset.b;
                break;
            }
            // A node with a box of its own is a control; its holder's picture
            // lies under it only when it has none itself.
            const Pair offset = place_of(h);
            // Going up one holder adds that holder's place: a text at 20, 5 in a button at 100, 40
            // lies at 120, 45 in the button's holder. A holder missing from the layout adds
            // nothing, and the climb goes on.
            at.a += offset.a;
            at.b += offset.b;
            holder = parent_of(holder);
        }
        if (!picture)
            continue;
        int widest = 0;
        for (const std::u16string& line : split(d.text, u'\n'))
            widest = std::max(widest, d.font->StringWidth(line));
        // The text is not wrapped here; its width is merely capped at max_width, and the sampled
        // box is one font height tall even for a text of several lines.
        if (auto max_width = value_of(node, "max_width"))
            widest = std::min(widest, std::atoi(max_width->c_str()));
        const int height = d.font->GetHeight();
        const int top = value_of(node, "v_align").value_or("") == "center" ? at.b - height / 2 : at.b;
        const Rect box{left_of(node, at.a, widest), top, widest, height};
        // The ground is a luminance on the same scale as luminance() gives, so the two can go
        // straight into contrast(). Without a value for this picture and box, the text is not
        // judged.
        const auto ground = s.ground(*picture, box);
        if (!ground)
            continue;
        const double ratio = contrast(luminance(r, g, b), *ground);
        // "/title" anywhere in the path counts, so texts below a title node get the lower limit
        // too. Grey 128, 128, 128 on white has a contrast of about 3.95: enough for a title at 3,
        // too little for body text at 4.5.
        const bool title = d.path.find("/title") != std::string::npos;
        const double needed = title ? 3.0 : 4.5;
        if (ratio < needed)
            faults.push_back({screen_of(d.path), d.path,
                              "text colour " + *colour + " on \"" + *picture + "\" (luminance " + number(*ground) +
                                  ") has contrast " + number(ratio) + ":1, " + (title ? "a title" : "body text") +
                                  " needs " + number(needed) + ":1"});
    }
    return faults;
}

} // namespace layout_check

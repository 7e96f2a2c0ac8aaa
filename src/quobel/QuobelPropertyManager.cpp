/*
 * Keeps a flat store of nodes, keyed by slash-separated paths, in step with a nested XML file.
 * Loading walks the elements depth first and turns each chain of names into a path, numbering the
 * names that end in a dot. Saving goes the other way: the paths are split into a temporary tree,
 * sorted so that the numbering survives the round trip, and written with the numbers cut off. The
 * destructor has to save while this class's own writer is still reachable.
 */
#include "quobel/QuobelPropertyManager.h"

#include "vanto/log/Channels.h"
#include "quobel/xml/Document.h"
#include "vanto/util/Paths.h"

#include "platform/text/CodePage.h"
#include "platform/files/FileSystem.h"
#include "platform/window/MessageBox.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

namespace vanto::quobel {

using properties::Properties;
using properties::Property;

namespace {

struct WriterNode {
    std::string name;
    // Ordered by name; "item." entries by their number (see ChildOrder).
    std::vector<std::pair<std::string, std::unique_ptr<WriterNode>>> children;
    // Borrowed from the manager, so the tree must not outlive it. Null for a segment that is only
    // on the way to a deeper node, which is then written without attributes.
    const Properties* properties = nullptr;

    // Finds or makes the child, so a name occurs once per parent. The pointer handed back stays
    // good while children grows, because the vector moves the unique_ptrs and not the nodes.
    WriterNode* child(const std::string& child_name)
    {
        for (auto& entry : children)
            if (entry.first == child_name)
                return entry.second.get();
        auto made = std::make_unique<WriterNode>();
        made->name = child_name;
        children.emplace_back(child_name, std::move(made));
        return children.back().second.get();
    }
};

// Names that end in "." and a number ("item.10") sort by that number
// after the same stem, so that a list is written in the order in which
// the reader numbers it again.  Names that share the text up to their first
// "." form one run in text order; inside such a run the numbered names come
// first, by number, then the others by text.  Everything else sorts as text.
bool is_number(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

bool child_before(std::string_view a, std::string_view b)
{
    const std::size_t dot = a.find('.');
    if (dot == std::string_view::npos || b.size() <= dot || b.compare(0, dot + 1, a, 0, dot + 1) != 0)
        return a < b;
    const std::string_view na = a.substr(dot + 1);
    const std::string_view nb = b.substr(dot + 1);
    const bool number_a = is_number(na);
    const bool number_b = is_number(nb);
    if (number_a != number_b)
        return number_a;
    // Without leading zeros, as std::to_string writes them, fewer digits mean a smaller number:
    // item.2 goes before item.10 because it has one digit against two. Nothing is converted, so a
    // long number cannot overflow.
    if (number_a && na.size() != nb.size())
        return na.size() < nb.size();
    return na < nb;
}

void sort_tree(WriterNode& node)
{
    std::sort(node.children.begin(), node.children.end(),
              [](const auto& x, const auto& y) { return child_before(x.first, y.first); });
    for (auto& entry : node.children)
        sort_tree(*entry.second);
}

std::string escape_value(const std::string& value)
{
    // Through wide text and back, so that what the code page cannot hold
    // is replaced as everywhere else.
    const std::string narrow = platform::WideToCp1251(platform::Cp1251ToWide(value));
    std::string out;
    for (char c : narrow) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c; break;
        }
    }
    return out;
}

void write_element(std::string& out, const WriterNode& e, int depth)
{
    // An empty segment, as in a path with two slashes in a row, has no element name; its whole
    // subtree is left out.
    if (e.name.empty())
        return;
    const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
    const std::size_t dot = e.name.find('.');
    // item.10 is written as "item." and gets its number back from its place among its siblings, so
    // a list with gaps is numbered without them after reloading.
    const std::string name = dot == std::string::npos ? e.name : e.name.substr(0, dot + 1);
    out += indent + "<" + name;
    if (e.properties) {
        out += "\r\n";
        // Going through a map gives name order whatever order values() has, so an unchanged store
        // gives the same bytes.
        std::map<std::string, const Property*> by_name;
        for (const Property* p : e.properties->values())
            by_name[p->name()] = p;
        for (const auto& [pname, p] : by_name)
            if (p->is_written())
                out += indent + "  " + pname + "=\"" + escape_value(p->value()) + "\"\r\n";
        out += indent;
    }
    if (e.children.empty()) {
        out += "/>";
        return;
    }
    out += ">";
    for (const auto& entry : e.children) {
        out += "\r\n";
        write_element(out, *entry.second, depth + 1);
    }
    out += "\r\n" + indent + "</" + name + ">";
}

void read_elements(properties::PropertyManager& manager, const xml::NodeList& nodes, const std::string& prefix,
                   std::map<std::string, unsigned>& counters)
{
    for (const xml::NodePtr& e : nodes) {
        std::string path = prefix.empty() ? e->name() : prefix + "/" + e->name();
        // The counter belongs to the full path, so the items below list.1 and those below list.2
        // both count from 1. An element without attributes takes a number too, because its
        // children need it in their paths.
        if (!path.empty() && path.back() == '.')
            path += std::to_string(++counters[path]);
        // The first element with attributes wins for a path: a later one with the same path loses
        // its attributes, but its children are still read below.
        if (!e->attributes().empty() && !manager.find(path)) {
            auto node = std::make_shared<Properties>(path);
            manager.add_node(node);
            for (const xml::Attribute& a : e->attributes())
                node->add_property(std::make_shared<Property>(a.name(), platform::WideToCp1251(a.text())));
        }
        read_elements(manager, e->children(), path, counters);
    }
}

} // namespace

QuobelPropertyManager::~QuobelPropertyManager()
{
    // Called here because the virtual save no longer reaches this class once the base destructor
    // runs. An exception leaving a destructor would end the program, so it is logged instead.
    try {
        save_if_modified();
    } catch (const std::exception& e) {
        io_error_log().line() << "properties '" << path() << "' not saved: " << e.what() << std::endl;
    }
    // Nothing is left for the base class to write in its own form.
    disable_saving();
}

void QuobelPropertyManager::load(const std::string& path)
{
    xml::Document document;
    if (!document.load(path))
        return;
    std::map<std::string, unsigned> counters;
    read_elements(*this, document.nodes(), "", counters);
}

std::string QuobelPropertyManager::xml_text() const
{
    WriterNode root;
    for (const auto& [name, node] : nodes()) {
        if (node->not_saved() || node->values().empty())
            continue;
        // Walks down one segment at a time: for a/b the first round finds or makes a with start 0,
        // the second b with start 2, and only b gets the properties.
        WriterNode* at = &root;
        std::size_t start = 0;
        while (true) {
            const std::size_t end = name.find('/', start);
            at = at->child(name.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        at->properties = node.get();
    }
    // In plain text order item.10 would be written before item.2 and come back from the next load
    // with the lower number.
    sort_tree(root);
    std::string out = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n\r\n";
    bool first = true;
    for (const auto& entry : root.children) {
        if (entry.second->name.empty())
            continue;
        if (!first)
            out += "\r\n\r\n";
        first = false;
        write_element(out, *entry.second, 0);
    }
    return out;
}

bool QuobelPropertyManager::save(const std::string& path)
{
    const std::string bak = path + ".bak";
    create_directories(path);
    bool ok = false;
    try {
        // Built before a file is touched, so an exception here leaves both the file and its backup
        // as they were.
        const std::string bytes = xml_text();
        std::vector<std::uint8_t> old;
        bool keep_old = platform::FileExists(path) && platform::ReadWholeFile(path, old);
        if (keep_old) {
            const std::string old_bytes(old.begin(), old.end());
            keep_old = xml::write_file_replacing(bak, old_bytes);
        }
        // A backup left from an earlier save is not the previous file.
        if (!keep_old)
            delete_file(bak);
        ok = xml::write_file_replacing(path, bytes);
    } catch (const std::exception& e) {
        io_error_log().line() << "properties '" << path << "': " << e.what() << std::endl;
        ok = false;
    }
    if (!ok) {
        io_error_log().line() << "properties '" << path << "' not saved" << std::endl;
        platform::MessageBoxRequest box;
        box.caption = u"Error";
        box.text = platform::Cp1251ToWide("Properties was not saved: " + path);
        box.icon = platform::MessageBoxIcon::Information;
        platform::ShowMessageBox(box);
    }
    return ok;
}

} // namespace vanto::quobel

/*
 * Reads XML files into a tree of nodes, finds or creates nodes by path, and writes the tree back
 * as indented text. Names are kept as windows-1251 bytes and values as UTF-16, which the Writer
 * converts to the document's encoding. Loading picks that encoding from the file's first bytes,
 * and saving uses it for both the declaration and the values. Saving builds all the bytes in
 * memory and hands them to write_file_replacing, so the old file stays until the new one is
 * complete.
 */
#include "quobel/xml/Document.h"

#include "framework/pak/PakInterface.h"
#include "framework/xml/XMLParser.h"
#include "vanto/file/File.h"
#include "vanto/log/Channels.h"
#include "vanto/util/Paths.h"

#include "platform/text/CodePage.h"
#include "platform/files/FileSystem.h"

#include <algorithm>
#include <vector>

namespace vanto::quobel::xml {

namespace {

// Empty names are kept: "a//b" gives "a", "" and "b", and an empty path gives one empty name.
// Lookups compare these as they are, while create_node_path skips them.
std::vector<std::string> split_path_names(std::string_view path)
{
    std::string p(path);
    std::replace(p.begin(), p.end(), '\\', '/');
    std::vector<std::string> names;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = p.find('/', start);
        names.push_back(p.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return names;
}

// A file that cannot be opened or is shorter than three bytes counts as having no mark.
bool starts_with_utf8_mark(const std::string& path)
{
    Kivo::PakFileHandle* file = Kivo::PakFOpen(path, "rb");
    if (!file)
        return false;
    unsigned char mark[3] = {};
    const std::size_t got = Kivo::PakFRead(mark, 1, 3, file);
    Kivo::PakFClose(file);
    return got == 3 && mark[0] == 0xEF && mark[1] == 0xBB && mark[2] == 0xBF;
}

// Reads the elements into `nodes`, without recursion.  False for elements
// nested deeper than Document::max_depth.
bool read_nodes(Kivo::XMLParser& parser, NodeList& nodes)
{
    // One entry for each open element, above a bottom entry that stands for the document and has
    // no node. The list pointers stay good while siblings are added, since each node is a separate
    // object held by shared pointers.
    struct Open {
        NodeList* children;
        Node* node;
    };
    std::vector<Open> open{{&nodes, nullptr}};
    Kivo::XMLElement e;
    while (parser.NextElement(&e)) {
        switch (e.type) {
        case Kivo::XMLElement::TYPE_START: {
            // The bottom entry counts in size, so exactly max_depth levels are allowed: with a
            // limit of 3, a fourth nested start finds size 4 and stops the reading.
            if (open.size() > Document::max_depth)
                return false;
            auto node = std::make_shared<Node>(platform::WideToCp1251(e.value));
            for (const auto& [name, value] : e.attributes)
                node->add_attribute(platform::WideToCp1251(name), value);
            open.back().children->push_back(node);
            open.push_back({&node->children(), node.get()});
            break;
        }
        case Kivo::XMLElement::TYPE_END:
            // The bottom entry is never popped, so a surplus end tag cannot leave open.back()
            // without an element.
            if (open.size() > 1)
                open.pop_back();
            break;
        case Kivo::XMLElement::TYPE_ELEMENT:
            // Text outside all elements has no node to go to and is dropped.
            if (open.back().node)
                open.back().node->set_text(e.value);
            break;
        default:
            break;
        }
    }
    return true;
}

// Collects the output as bytes: raw takes text that is already encoded, and wide converts UTF-16
// to the document's encoding.
class Writer {
public:
    explicit Writer(Document::Encoding encoding) : encoding_(encoding) {}

    void raw(std::string_view text) { out_ += text; }
    void line_end() { out_ += "\r\n"; }
    void indent(int depth) { out_.append(static_cast<std::size_t>(depth) * 2, ' '); }
    void wide(std::u16string_view text)
    {
        out_ += encoding_ == Document::utf_8 ? platform::WideToUtf8(text) : platform::WideToCp1251(text);
    }

    // Writes a node and, by recursion, its children, leaving no line end after itself; a parent
    // puts one before each child. A node without a name is left out together with everything below
    // it.
    void node(const Node& n, int depth)
    {
        if (n.name().empty())
            return;
        indent(depth);
        raw("<");
        raw(n.name());
        if (!n.attributes().empty()) {
            line_end();
            for (const Attribute& a : n.attributes()) {
                indent(depth + 1);
                raw(a.name());
                raw("=\"");
                wide(escape(a.text()));
                raw("\"");
                line_end();
            }
            // Attributes stand on lines of their own, so the closing bracket is indented to line
            // up with the tag's start.
            indent(depth);
        }
        if (n.children().empty() && n.text().empty()) {
            raw("/>");
            return;
        }
        raw(">");
        for (const NodePtr& child : n.children()) {
            line_end();
            node(*child, depth + 1);
        }
        // Text comes after all the children, wherever it stood among them when it was read.
        if (!n.text().empty()) {
            line_end();
            indent(depth + 1);
            wide(escape(n.text()));
        }
        line_end();
        indent(depth);
        raw("</");
        raw(n.name());
        raw(">");
    }

    const std::string& bytes() const { return out_; }

private:
    Document::Encoding encoding_;
    std::string out_;
};

} // namespace

const Attribute* Node::attribute(const std::string& name) const
{
    // The key has the wanted name and an empty text, so the search relies on attributes being
    // compared by name alone. The result points into the node's own storage and is dead once
    // set_attribute replaces that attribute.
    const auto it = attributes_.find(Attribute(name, {}));
    return it == attributes_.end() ? nullptr : &*it;
}

void Node::add_attribute(const std::string& name, std::u16string value)
{
    attributes_.insert(Attribute(name, std::move(value)));
}

void Node::set_attribute(const std::string& name, std::u16string value)
{
    // The old entry is removed first so that the new value takes its place.
    attributes_.erase(Attribute(name, {}));
    attributes_.insert(Attribute(name, std::move(value)));
}

// The result of load is dropped here; a failed load shows only as a document without nodes.
Document::Document(const std::string& path)
{
    if (!path.empty())
        load(path);
}

// The old content goes first, so every false result leaves the document without nodes, never with
// the previous ones.
bool Document::load(const std::string& path)
{
    nodes_.clear();
    encoding_ = windows_1251;
    if (path.empty())
        return false;
    std::string name = path;
    // The parser and the mark check get the path with backslashes; the error message shows it as
    // the caller gave it.
    std::replace(name.begin(), name.end(), '/', '\\');
    Kivo::XMLParser parser;
    try {
        if (!parser.OpenFile(name))
            return false;
    } catch (...) {
        return false;
    }
    // The mark decides how save will write the file; without it the document is saved as
    // windows-1251.
    if (starts_with_utf8_mark(name))
        encoding_ = utf_8;
    if (!read_nodes(parser, nodes_)) {
        // Drops the part of the tree read before the limit was met.
        nodes_.clear();
        io_error_log().line() << "xml '" << path << "': elements nested deeper than " << max_depth
                              << " levels; the file is not read" << std::endl;
        return false;
    }
    return true;
}

bool Document::save(const std::string& path) const
{
    create_directories(path);
    Writer w(encoding_);
    // This is the mark load looks for, so a saved UTF-8 document is recognised when it is loaded
    // again.
    if (encoding_ == utf_8)
        w.raw("\xEF\xBB\xBF");
    w.raw(encoding_ == utf_8 ? "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                             : "<?xml version=\"1.0\" encoding=\"windows-1251\"?>");
    w.line_end();
    w.line_end();
    for (const NodePtr& n : nodes_)
        w.node(*n, 0);
    return write_file_replacing(path, w.bytes());
}

// A single pass over the input, so the ampersands it inserts are not escaped again: a<b&c becomes
// a&lt;b&amp;c. The entity for a line feed is not among the five that XML predefines, so a reader
// has to know it.
std::u16string escape(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        switch (c) {
        case u'&': out += u"&amp;"; break;
        case u'"': out += u"&quot;"; break;
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        case u'\'': out += u"&apos;"; break;
        case u'\n': out += u"&cr;"; break;
        default: out += c; break;
        }
    }
    return out;
}

// Follows the first node of a fitting name at each level and never goes back: with two siblings
// "a", the path "a/b" fails if only the second has a "b".
NodePtr find_child_node(const NodeList& nodes, std::string_view path)
{
    const NodeList* list = &nodes;
    NodePtr found;
    for (const std::string& name : split_path_names(path)) {
        const auto it = std::find_if(list->begin(), list->end(), [&](const NodePtr& n) { return n->name() == name; });
        if (it == list->end())
            return {};
        found = *it;
        list = &found->children();
    }
    return found;
}

NodePtr find_node(const Document& document, std::string_view path) { return find_child_node(document.nodes(), path); }

bool get_attribute(const Document& document, std::string_view path, const std::string& name, std::u16string& out)
{
    const NodePtr node = find_node(document, path);
    if (!node)
        return false;
    const Attribute* a = node->attribute(name);
    if (!a)
        return false;
    // Written only on success, so the caller can put a default into out beforehand.
    out = a->text();
    return true;
}

// Reuses the first fitting node at each level and appends what is missing. A path made only of
// empty names creates nothing and returns null.
NodePtr create_node_path(Document& document, std::string_view path)
{
    NodeList* list = &document.nodes();
    NodePtr current;
    for (const std::string& name : split_path_names(path)) {
        if (name.empty())
            continue;
        auto it = std::find_if(list->begin(), list->end(), [&](const NodePtr& n) { return n->name() == name; });
        if (it == list->end()) {
            list->push_back(std::make_shared<Node>(name));
            it = std::prev(list->end());
        }
        current = *it;
        list = &current->children();
    }
    return current;
}

void set_attribute_path(Document& document, std::string_view path, const std::string& name, std::u16string value)
{
    NodePtr node = find_node(document, path);
    // A path such as "a/b/" fails the lookup because of its empty last name, yet create_node_path
    // then returns the existing "b" without adding a node.
    if (!node)
        node = create_node_path(document, path);
    if (node)
        node->add_attribute(name, std::move(value));
}

// Writes "x.xml.tmp" beside "x.xml" and swaps it in at the end, so a failure on the way leaves the
// old file as it was.
bool write_file_replacing(const std::string& path, std::string_view bytes)
{
    const std::string tmp = path + ".tmp";
    // Always a new file: a link standing under the temporary name is
    // removed, never written through.
    if (!platform::MakeRoomForNewFile(tmp))
        return false;
    File file;
    if (!file.open(tmp.c_str(), FileMode::out | FileMode::trunc | FileMode::noreplace | FileMode::binary))
        return false;
    // A short write counts as a failure.
    bool ok = file.write(bytes.data(), static_cast<std::int32_t>(bytes.size())) == static_cast<std::int32_t>(bytes.size());
    // The calls stand before the && so that flush and close run even after an earlier failure; the
    // file must be closed before it is moved or deleted.
    ok = file.flush() && ok;
    ok = file.close() && ok;
    if (ok)
        ok = platform::ReplaceFile(tmp, path);
    if (!ok)
        delete_file(tmp);
    return ok;
}

} // namespace vanto::quobel::xml

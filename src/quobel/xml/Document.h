#pragma once

// The layer's editable XML tree: read through the framework's XML reader,
// queried and changed by "/"-separated element paths, and written back with
// indentation and entity escaping, as UTF-8 when it was read from a UTF-8
// file with a byte-order mark, else as windows-1251.

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace vanto::quobel::xml {

class Attribute {
public:
    Attribute(std::string name, std::u16string value) : name_(std::move(name)), value_(std::move(value)) {}

    const std::string& name() const { return name_; }
    const std::u16string& text() const { return value_; }

    friend bool operator<(const Attribute& a, const Attribute& b) { return a.name_ < b.name_; }

private:
    std::string name_;
    std::u16string value_;
};

class Node;
using NodePtr = std::shared_ptr<Node>;
using NodeList = std::list<NodePtr>;

class Node {
public:
    explicit Node(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    const std::u16string& text() const { return text_; }
    void set_text(std::u16string text) { text_ = std::move(text); }

    // The attribute of that name, or null.
    const Attribute* attribute(const std::string& name) const;
    // Adds the attribute; one of that name already present keeps its value.
    void add_attribute(const std::string& name, std::u16string value);
    // Adds the attribute or replaces its value.
    void set_attribute(const std::string& name, std::u16string value);
    const std::set<Attribute>& attributes() const { return attributes_; }

    NodeList& children() { return children_; }
    const NodeList& children() const { return children_; }

private:
    std::string name_;
    std::u16string text_;
    std::set<Attribute> attributes_;
    NodeList children_;
};

class Document {
public:
    enum Encoding : std::uint32_t { windows_1251 = 0, utf_8 = 1 };
    // The deepest nesting a file may have; a deeper one is not read.
    static constexpr std::size_t max_depth = 256;

    // Loads the path unless it is empty.
    explicit Document(const std::string& path = {});

    // Reads the file through the framework's reader (archives first); false
    // when it cannot be opened or nests its elements deeper than max_depth
    // (with a log line; nothing is kept).  A syntax error ends the reading
    // early and keeps what was read.
    bool load(const std::string& path);
    // Writes the file (through a temporary file that replaces it); false on
    // any failure.
    bool save(const std::string& path) const;

    NodeList& nodes() { return nodes_; }
    const NodeList& nodes() const { return nodes_; }
    Encoding encoding() const { return encoding_; }
    void set_encoding(Encoding encoding) { encoding_ = encoding; }

private:
    NodeList nodes_;
    Encoding encoding_ = windows_1251;
};

// Escapes quotes, "<", ">", apostrophes, line feeds and "&" for attribute
// values and texts.
std::u16string escape(std::u16string_view text);

NodePtr find_child_node(const NodeList& nodes, std::string_view path);
NodePtr find_node(const Document& document, std::string_view path);
bool get_attribute(const Document& document, std::string_view path, const std::string& name, std::u16string& out);
NodePtr create_node_path(Document& document, std::string_view path);
void set_attribute_path(Document& document, std::string_view path, const std::string& name, std::u16string value);

// Writes bytes to path + ".tmp", flushes them to the disk and renames the
// file over path, so that path holds either the old or the new file.  The
// temporary file is always made new: whatever stood under its name (a
// symbolic link too) is removed first and never written through.
bool write_file_replacing(const std::string& path, std::string_view bytes);

} // namespace vanto::quobel::xml

/*
 * Turns text keys into display strings by looking them up in an XML document, with a second
 * document as fallback. A path names an element or, after "/@", an attribute. format_text tries
 * the remembered texts, then document_, into which it first copies what only the fallback has, and
 * in the end returns the path itself. Changes made to document_ here clear the remembered texts
 * first, so stale strings do not survive them.
 */
#include "quobel/gui/Skin.h"

#include "platform/text/CodePage.h"
#include "quobel/ConfigStore.h"
#include "vanto/log/Fallbacks.h"

namespace vanto::quobel {

// When on, format_text adds a missing key to document_ instead of reporting it, and save_language
// then writes it out.
ConfigValueReadOnly<bool> create_path_in_language_xml("debug/@create_path_in_language_xml", false);

namespace {

bool is_attribute_path(const std::string& path) { return path.find("/@") != std::string::npos; }

std::u16string widen(const std::string& text) { return platform::Cp1251ToWide(text); }

} // namespace

void Skin::replace_placeholders(std::u16string& text, const Replacements& replacements)
{
    for (const auto& [key, value] : replacements) {
        // An empty key matches at every position, so the inner loop would never end.
        if (key.empty())
            continue;
        // The search resumes behind the inserted value, so a value may contain its own key: with
        // key "X" and value "XX", "aXb" becomes "aXXb" and the search goes on at index 3. Keys
        // handled later do see the values inserted before them.
        for (std::size_t at = text.find(key); at != std::u16string::npos; at = text.find(key, at + value.size()))
            text.replace(at, key.size(), value);
    }
}

std::string Skin::element_part(const std::string& path)
{
    // The last "/@" divides the path: "menu/title/@hint" gives "menu/title" here and "hint" in
    // attribute_part.
    const std::size_t at = path.rfind("/@");
    return at == std::string::npos ? path : path.substr(0, at);
}

std::string Skin::attribute_part(const std::string& path)
{
    const std::size_t at = path.rfind("/@");
    return at == std::string::npos ? std::string() : path.substr(at + 2);
}

bool Skin::remembered_text(const std::string& path, std::u16string& out) const
{
    const std::lock_guard<std::mutex> lock(texts_lock_);
    const auto it = texts_.find(path);
    if (it == texts_.end())
        return false;
    out = it->second;
    return true;
}

void Skin::remember_text(const std::string& path, const std::u16string& text)
{
    const std::lock_guard<std::mutex> lock(texts_lock_);
    texts_.insert_or_assign(path, text);
}

void Skin::forget_texts()
{
    const std::lock_guard<std::mutex> lock(texts_lock_);
    texts_.clear();
}

// Copies a text that document_ lacks from the fallback, so that the lookups which follow need only
// document_. An element already there is kept, even when its text is empty. The copy becomes part
// of the document and is saved with it.
void Skin::adopt_fallback_text(const std::string& path)
{
    if (!fallback_)
        return;
    if (!is_attribute_path(path)) {
        if (xml::find_node(document_, path))
            return;
        if (const xml::NodePtr from = xml::find_node(*fallback_, path)) {
            forget_texts();
            xml::create_node_path(document_, path)->set_text(from->text());
        }
        return;
    }
    const std::string element = element_part(path);
    const std::string name = attribute_part(path);
    std::u16string value;
    if (!xml::get_attribute(document_, element, name, value) && xml::get_attribute(*fallback_, element, name, value)) {
        forget_texts();
        xml::set_attribute_path(document_, element, name, value);
    }
}

std::u16string Skin::text(const std::string& path) { return format_text(path, {}); }

std::u16string Skin::format_text(const std::string& path, const Replacements& replacements)
{
    // A control with no text key shows no text: nothing falls back.
    if (path.empty())
        return {};
    std::u16string text;
    if (remembered_text(path, text)) {
        replace_placeholders(text, replacements);
        return text;
    }
    adopt_fallback_text(path);
    if (!is_attribute_path(path)) {
        if (const xml::NodePtr node = xml::find_node(document_, path)) {
            text = node->text();
            // Remembered before substitution, so that the next call can fill in other
            // replacements.
            remember_text(path, text);
            replace_placeholders(text, replacements);
            return text;
        }
        if (create_path_in_language_xml.value()) {
            set_text(path, std::u16string());
            if (const xml::NodePtr node = xml::find_node(document_, path))
                return node->text();
        }
        note_fallback("text key", path);
        // The path stands in for the text, its bytes read as code page 1251.
        return widen(path);
    }
    const std::string element = element_part(path);
    const std::string name = attribute_part(path);
    std::u16string value;
    if (xml::get_attribute(document_, element, name, value)) {
        remember_text(path, value);
        replace_placeholders(value, replacements);
        return value;
    }
    if (create_path_in_language_xml.value()) {
        // For a new attribute set_text replaces an empty text by the attribute's name, so
        // "menu/@hint" yields "hint"; a new element yields an empty text.
        set_text(path, std::u16string());
        if (xml::get_attribute(document_, element, name, value))
            return value;
    }
    note_fallback("text key", path);
    return widen(path);
}

void Skin::set_text(const std::string& path, const std::u16string& text)
{
    if (path.empty())
        return;
    forget_texts();
    const bool attribute = is_attribute_path(path);
    const std::string element = element_part(path);
    const std::string name = attribute_part(path);
    if (!text_exists(path)) {
        if (attribute) {
            // A path that ends in "/@" has no name and creates nothing.
            if (!name.empty())
                xml::set_attribute_path(document_, element, name, text.empty() ? widen(name) : text);
            return;
        }
        // The new element has no text yet; the code below writes it.
        xml::create_node_path(document_, path);
    }
    if (!attribute) {
        if (const xml::NodePtr node = xml::find_node(document_, path))
            node->set_text(text);
        return;
    }
    std::u16string old;
    // Success here shows that the element exists, so its node is used directly.
    if (xml::get_attribute(document_, element, name, old))
        xml::find_node(document_, element)->set_attribute(name, text);
}

// Looks in both documents but copies nothing, so a key that only the fallback has counts as
// existing while document_ stays as it was.
bool Skin::text_exists(const std::string& path) const
{
    if (!is_attribute_path(path))
        return xml::find_node(document_, path) || (fallback_ && xml::find_node(*fallback_, path));
    const std::string element = element_part(path);
    const std::string name = attribute_part(path);
    std::u16string value;
    return xml::get_attribute(document_, element, name, value) ||
           (fallback_ && xml::get_attribute(*fallback_, element, name, value));
}

bool Skin::attribute_text_exists(const std::string& path, const std::string& name) const
{
    return text_exists(path + "/@" + name);
}

// Replaces the fallback, not document_. A failed load leaves no fallback at all, while texts
// adopted earlier stay in document_.
void Skin::load_language(const std::string& path)
{
    forget_texts();
    fallback_.reset();
    // document_ cannot fill its own gaps, so its file is not loaded a second time.
    if (path == document_path_)
        return;
    auto document = std::make_unique<xml::Document>();
    if (document->load(path))
        fallback_ = std::move(document);
}

bool Skin::save_language()
{
    return !document_path_.empty() && document_.save(document_path_);
}

} // namespace vanto::quobel

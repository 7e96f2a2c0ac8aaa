/*
 * Reads a file as 16-bit characters and groups them into elements, one for each successful
 * NextElement call. Bytes go from Refill's buffer through NextByte to the decoder that OpenFile
 * picked from the first bytes, and its characters drive a state machine in which the type of the
 * element in progress decides what a character means. Pushed-back characters and the waiting half
 * of a surrogate pair come before new input, so TakeRun, which reads the buffer directly, steps
 * aside while either exists. The open tags live in section_ between calls, which is how an end tag
 * is matched with its start.
 */
#include "framework/xml/XMLParser.h"

#include "framework/util/StringUtil.h"

#include "platform/text/CodePage.h"

#include <array>

namespace Kivo {

namespace {

// Decodes all 256 byte values in one call, so that reading a byte later is a plain index. The
// static table is built on first use and lives until the program ends, which keeps the pointer
// held by each parser valid. Entries the conversion does not fill stay 0.
const std::array<char16_t, 256>& cp1251_table()
{
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        std::string all(256, '\0');
        for (int i = 0; i < 256; ++i)
            all[static_cast<std::size_t>(i)] = static_cast<char>(i);
        const std::u16string wide = platform::Cp1251ToWide(all);
        for (std::size_t i = 0; i < 256 && i < wide.size(); ++i)
            t[i] = wide[i];
        return t;
    }();
    return table;
}

// Accepts the blank and 0x09 to 0x0D, that is tab, line feed, vertical tab, form feed and carriage
// return.
bool is_space(char16_t c)
{
    return c == u' ' || (c >= 0x09 && c <= 0x0D);
}

// The size test must come first: without it the unsigned subtraction would wrap for a text shorter
// than the tail.
bool ends_with(const std::u16string& text, std::u16string_view tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Bytes per refill. A multi-byte character may straddle two refills, because the decoders fetch
// each byte through NextByte.
constexpr std::size_t kBufferSize = 16384;

} // namespace

XMLParser::XMLParser() : cp1251_(cp1251_table().data()), buffer_(kBufferSize) {}

// Reaching the end of the file does not close it; the handle stays open until here or the next
// OpenFile.
XMLParser::~XMLParser()
{
    if (file_)
        PakFClose(file_);
}

// Records the error without stopping anything, so the caller must return false itself. A later
// failure replaces the text, and the flag stays set until a file is opened successfully.
void XMLParser::Fail(std::u16string_view text)
{
    failed_ = true;
    error_.assign(text);
}

bool XMLParser::OpenFile(std::string_view name)
{
    if (file_) {
        PakFClose(file_);
        file_ = nullptr;
    }
    // Characters left over from the former file must go before the new one is tried. With next_
    // equal to end_ the first read calls Refill, which returns false if the open failed.
    pushed_.clear();
    has_pending_ = false;
    next_ = end_ = nullptr;
    file_ = PakFOpen(name, "r");
    if (!file_) {
        line_ = 0;
        Fail(u"Unable to open file " + platform::Cp1251ToWide(name));
        return false;
    }
    // Seeks to the end to learn the size, then back. The size keeps the probes below from reading
    // past the end of a very short file, which is then read as plain bytes.
    PakFSeek(file_, 0, 2);
    const std::int64_t size = PakFTell(file_);
    PakFSeek(file_, 0, 0);
    reader_ = Reader::Byte;
    if (size >= 2) {
        const int b0 = PakFGetC(file_);
        const int b1 = PakFGetC(file_);
        if ((b0 == 0xFF && b1 == 0xFE) || (b0 == 0xFE && b1 == 0xFF))
            reader_ = Reader::Utf16;
        // Returned last to first, so that the next read sees b0 again. The mark stays in the
        // stream, and the decoder drops it while first_char_ is set.
        PakUnGetC(b1, file_);
        PakUnGetC(b0, file_);
    }
    if (reader_ == Reader::Byte && size >= 3) {
        const int b0 = PakFGetC(file_);
        const int b1 = PakFGetC(file_);
        const int b2 = PakFGetC(file_);
        if (b0 == 0xEF && b1 == 0xBB && b2 == 0xBF)
            reader_ = Reader::Utf8;
        PakUnGetC(b2, file_);
        PakUnGetC(b1, file_);
        PakUnGetC(b0, file_);
    }
    file_name_.assign(name);
    section_.clear();
    line_ = 1;
    failed_ = false;
    error_.clear();
    first_char_ = true;
    swap_bytes_ = false;
    return true;
}

// Overwrites the whole buffer, so it may run only when next_ has reached end_. When nothing is
// read the two stay equal, and a further NextByte tries again.
bool XMLParser::Refill()
{
    if (!file_)
        return false;
    // Plain and UTF-8 text is read as PakFGetC gives it, UTF-16 units as
    // PakFRead does.
    char* bytes = reinterpret_cast<char*>(buffer_.data());
    const std::size_t n = reader_ == Reader::Utf16 ? PakFRead(bytes, 1, buffer_.size(), file_)
                                                    : PakFGetChars(bytes, buffer_.size(), file_);
    next_ = buffer_.data();
    end_ = next_ + n;
    return n > 0;
}

bool XMLParser::ReadUnit(char16_t& unit)
{
    const int lo = NextByte();
    if (lo < 0)
        return false;
    const int hi = NextByte();
    if (hi < 0)
        return false;
    // The low byte is taken first and swapped if the mark asked for it: the bytes 04 10 give
    // 0x1004, which becomes 0x0410 in a swapped file.
    unit = static_cast<char16_t>(lo | (hi << 8));
    if (swap_bytes_)
        unit = static_cast<char16_t>((unit >> 8) | (unit << 8));
    return true;
}

bool XMLParser::ReadUtf16Char(char16_t& c)
{
    for (;;) {
        char16_t unit;
        if (!ReadUnit(unit))
            return false;
        // Only the first unit can be the mark. FF FE reads as 0xFEFF, so the order is right; FE FF
        // reads as 0xFFFE, so the bytes of the units after it are swapped.
        if (first_char_) {
            first_char_ = false;
            if (unit == 0xFEFF)
                continue;
            if (unit == 0xFFFE) {
                swap_bytes_ = true;
                continue;
            }
        }
        // The second unit is read at once, so that the first is handed out only when a low
        // surrogate follows it. That second unit waits in pending_ for the next call.
        if (unit >= 0xD800 && unit <= 0xDFFF) {
            char16_t low;
            if (!ReadUnit(low) || low < 0xDC00 || low > 0xDFFF)
                return false;
            pending_ = low;
            has_pending_ = true;
        }
        c = unit;
        return true;
    }
}

// Returns false with illegal set for a malformed sequence, and false with it untouched when the
// bytes run out.
bool XMLParser::ReadUtf8Char(char16_t& c, bool& illegal)
{
    for (;;) {
        const int lead = NextByte();
        if (lead < 0)
            return false;
        char32_t value;
        if (lead < 0x80) {
            value = static_cast<char32_t>(lead);
        } else {
            // The leading one bits of the first byte give the length. The five-byte form is
            // consumed too, but what passes the overlong test is at least 0x200000 and fails the
            // range test below.
            int length;
            if ((lead & 0xE0) == 0xC0)
                length = 2;
            else if ((lead & 0xF0) == 0xE0)
                length = 3;
            else if ((lead & 0xF8) == 0xF0)
                length = 4;
            else if ((lead & 0xFC) == 0xF8)
                length = 5;
            else {
                illegal = true;
                return false;
            }
            int bytes[5] = {lead, 0, 0, 0, 0};
            for (int i = 1; i < length; ++i) {
                const int b = NextByte();
                if (b < 0)
                    return false;
                if ((b & 0xC0) != 0x80) {
                    illegal = true;
                    return false;
                }
                bytes[i] = b;
            }
            // A sequence is overlong when the bits that a shorter form could not hold are all
            // zero. E0 9F xx is refused because 9F lacks bit 0x20, while E0 A0 80 passes as
            // U+0800.
            const bool overlong = (length == 2 && (lead & 0x1E) == 0) ||
                                  (length == 3 && (lead & 0x0F) == 0 && (bytes[1] & 0x20) == 0) ||
                                  (length == 4 && (lead & 0x07) == 0 && (bytes[1] & 0x30) == 0) ||
                                  (length == 5 && (lead & 0x03) == 0 && (bytes[1] & 0x38) == 0);
            if (overlong) {
                illegal = true;
                return false;
            }
            // The mask keeps the payload bits of the first byte, and each further byte adds six.
            // For D0 90 the mask is 0x1F: 0x10 shifted by six is 0x400, and 0x10 more gives
            // U+0410.
            value = static_cast<char32_t>(lead & (0x7F >> length));
            for (int i = 1; i < length; ++i)
                value = (value << 6) | static_cast<char32_t>(bytes[i] & 0x3F);
            // Encoded surrogates are refused because callers could not tell them from the halves
            // produced below.
            if ((value >= 0xD800 && value <= 0xDFFF) || value == 0xFFFE || value == 0xFFFF || value > 0x10FFFF) {
                illegal = true;
                return false;
            }
        }
        // The flag is saved before it is cleared, so U+FEFF is dropped at the start of the file
        // but delivered as a character anywhere later.
        const bool first = first_char_;
        first_char_ = false;
        if (value == 0xFEFF && first)
            continue;
        // Splits the value into a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose upper bits
        // 0x3D give D83D and whose lower ten bits 0x200 give DE00.
        if (value > 0xFFFF) {
            value -= 0x10000;
            c = static_cast<char16_t>(0xD800 + (value >> 10));
            pending_ = static_cast<char16_t>(0xDC00 + (value & 0x3FF));
            has_pending_ = true;
            return true;
        }
        c = static_cast<char16_t>(value);
        return true;
    }
}

// The order of the sources matters. Pushed-back characters precede whatever the file still holds,
// last pushed first, and a waiting low surrogate must directly follow its high one.
bool XMLParser::GetCharSlow(char16_t& c, bool& illegal)
{
    if (!pushed_.empty()) {
        c = pushed_.back();
        pushed_.pop_back();
        return true;
    }
    if (has_pending_) {
        has_pending_ = false;
        c = pending_;
        return true;
    }
    switch (reader_) {
    case Reader::Byte: {
        const int b = NextByte();
        if (b < 0)
            return false;
        c = cp1251_[b];
        return true;
    }
    case Reader::Utf8: return ReadUtf8Char(c, illegal);
    case Reader::Utf16: return ReadUtf16Char(c);
    }
    return false;
}

// The section is copied before the element's own tag changes section_, so a start tag reports its
// parents, while an end tag's section still includes the tag it closes.
void XMLParser::ResetElement(XMLElement& e)
{
    e.type = XMLElement::TYPE_NONE;
    e.section = section_;
    e.value.clear();
    e.instruction.clear();
    // The attributes' nodes and texts are kept for the next ones.
    while (!e.attributes.empty())
        spare_nodes_.push_back(e.attributes.extract(e.attributes.begin()));
}

// The attribute in progress, name and value decoded; a later one of the same
// name replaces the value.  The texts of the one in progress are used up.
XMLParser::AttributeMap::iterator XMLParser::AddAttribute(XMLElement& e)
{
    // Decoding comes before the lookup, so two spellings that decode to the same name count as one
    // attribute.
    XMLDecodeStringInPlace(attr_name_);
    XMLDecodeStringInPlace(attr_value_);
    auto it = e.attributes.find(attr_name_);
    if (it == e.attributes.end()) {
        if (spare_nodes_.empty())
            return e.attributes.emplace(std::move(attr_name_), std::move(attr_value_)).first;
        AttributeMap::node_type node = std::move(spare_nodes_.back());
        spare_nodes_.pop_back();
        // Swapping hands the node's old storage to attr_name_ and attr_value_ for reuse. Both then
        // hold stale text, so NextElement clears them before it collects the next attribute.
        node.key().swap(attr_name_);
        node.mapped().swap(attr_value_);
        return e.attributes.insert(std::move(node)).position;
    }
    it->second.swap(attr_value_);
    return it;
}

// Works within the bytes already buffered and does not refill: at the end of the buffer the run
// just stops, and the caller's loop goes on with GetChar. UTF-16 has no such shortcut.
template <class Step>
void XMLParser::TakeRun(Step step)
{
    if (!pushed_.empty() || has_pending_ || reader_ == Reader::Utf16)
        return;
    const bool utf8 = reader_ == Reader::Utf8;
    const unsigned char* p = next_;
    for (; p != end_; ++p) {
        const unsigned char b = *p;
        // A byte from 0x80 up begins a multi-byte sequence, which needs ReadUtf8Char.
        if (utf8 && b >= 0x80)
            break;
        const char16_t c = utf8 ? b : cp1251_[b];
        if (!step(c))
            break;
        // NextElement's own line count does not see the characters taken here, so they are counted
        // on the spot.
        if (c == u'\n')
            ++line_;
    }
    next_ = p;
}

// Each pass of the outer loop reads one element, and a comment starts another pass. With a null
// element the result is dropped, but section_ and the line number still move on.
bool XMLParser::NextElement(XMLElement* element)
{
    XMLElement scratch;
    XMLElement& e = element ? *element : scratch;
    std::u16string& attr_name = attr_name_;
    std::u16string& attr_value = attr_value_;
    for (;;) {
        ResetElement(e);
        attr_name.clear();
        attr_value.clear();
        // The attribute named last before '>' (none while another follows).
        AttributeMap::iterator last_attr = e.attributes.end();
        // has_space notes white space whose meaning depends on the next character. doing_attribute
        // says the tag name is over, and attribute_value that the '=' has been seen.
        bool has_space = false, in_quote = false, got_end_quote = false;
        bool doing_attribute = false, attribute_value = false;

        // Runs of characters that the loop below would only append or skip
        // are taken from the buffer in one go; it decides all others.
        auto take_run = [&] {
            switch (e.type) {
            case XMLElement::TYPE_NONE:
                TakeRun([](char16_t c) { return is_space(c); });
                break;
            case XMLElement::TYPE_ELEMENT:
                if (in_quote) {
                    TakeRun([&](char16_t c) {
                        if (c == u'"')
                            return false;
                        e.value += c;
                        return true;
                    });
                    break;
                }
                TakeRun([&](char16_t c) {
                    if (is_space(c)) {
                        has_space = true; // the text is never empty here
                        return true;
                    }
                    if (c <= 0x20 || c == u'"' || c == u'<' || c == u'>')
                        return false;
                    if (has_space) {
                        e.value += u' ';
                        has_space = false;
                    }
                    e.value += c;
                    return true;
                });
                break;
            case XMLElement::TYPE_START: {
                // After white space the next character may begin a new attribute, which the main
                // loop has to decide.
                if (has_space)
                    break;
                // Must pick the same string as the append at the end of the main loop, or one word
                // would be split between two strings.
                std::u16string& target = !doing_attribute ? e.value : attribute_value ? attr_value : attr_name;
                if (in_quote) {
                    TakeRun([&](char16_t c) {
                        if (c == u'"')
                            return false;
                        target += c;
                        return true;
                    });
                    break;
                }
                TakeRun([&](char16_t c) {
                    if (c <= 0x20 || c == u'"' || c == u'<' || c == u'>' || c == u'=' || c == u'/' || c == u'?')
                        return false;
                    target += c;
                    return true;
                });
                break;
            }
            default: break;
            }
        };

        bool finished = false;
        while (!finished) {
            char16_t c = 0;
            bool illegal = false;
            if (!GetChar(c, illegal)) {
                if (illegal)
                    Fail(u"Illegal Character");
                // White space leaves the type at TYPE_NONE, so a file may end in blank lines
                // without an error. Ending inside a tag, a comment or a text is a failure.
                if (e.type != XMLElement::TYPE_NONE) {
                    Fail(u"Unexpected End of File");
                    return false;
                }
                return false;
            }
            if (c == u'\n')
                ++line_;

            // Handled before quotes and brackets, so markup characters inside a comment have no
            // effect until "-->" arrives.
            if (e.type == XMLElement::TYPE_COMMENT) {
                e.instruction += c;
                if (c == u'>' && ends_with(e.instruction, u"-->")) {
                    e.instruction.erase(e.instruction.size() - 3);
                    finished = true;
                }
                continue;
            }
            if (e.type == XMLElement::TYPE_INSTRUCTION) {
                // The name goes to value up to the first white space, and everything from that
                // space on goes to instruction. For <?xml version="1.0"?> they are "xml" and "
                // version="1.0"", with the leading blank kept.
                std::u16string& target = (!e.instruction.empty() || is_space(c)) ? e.instruction : e.value;
                target += c;
                if (c == u'>' && ends_with(target, u"?>")) {
                    target.erase(target.size() - 2);
                    finished = true;
                }
                continue;
            }

            bool keep = false;
            // Inside a tag the quotes are dropped and just switch in_quote; in text they are kept
            // as characters. While in_quote is set, '<', '>' and white space are ordinary
            // characters.
            if (c == u'"') {
                in_quote = !in_quote;
                if (!in_quote)
                    got_end_quote = true;
                keep = e.type == XMLElement::TYPE_NONE || e.type == XMLElement::TYPE_ELEMENT;
                if (!keep)
                    continue;
            } else if (in_quote) {
                keep = true;
            } else if (c == u'<') {
                // The '<' that ends a text belongs to the next tag, so it is returned for the next
                // call to start with.
                if (e.type == XMLElement::TYPE_ELEMENT) {
                    PushBack(u'<');
                    finished = true;
                    continue;
                }
                if (e.type != XMLElement::TYPE_NONE) {
                    Fail(u"Unexpected '<'");
                    return false;
                }
                e.type = XMLElement::TYPE_START;
                continue;
            } else if (c == u'>') {
                if (e.type == XMLElement::TYPE_START) {
                    bool self_closing = false;
                    // In <a b="1" /> the blank makes the slash look like a new attribute named
                    // "/". It marks the tag as self-closing and is not stored.
                    if (attr_name == u"/") {
                        self_closing = true;
                    } else {
                        if (!attr_name.empty())
                            last_attr = AddAttribute(e);
                        // Without a blank, as in <a b="1"/>, the slash was appended to the last
                        // value, giving "1/", and is taken off again. In <a/> it ended up in the
                        // tag name instead.
                        if (last_attr != e.attributes.end()) {
                            std::u16string& stored = last_attr->second;
                            if (!stored.empty() && stored.back() == u'/') {
                                stored.pop_back();
                                XMLDecodeStringInPlace(stored);
                                self_closing = true;
                            }
                        } else if (!e.value.empty() && e.value.back() == u'/') {
                            e.value.pop_back();
                            self_closing = true;
                        }
                    }
                    attr_name.clear();
                    attr_value.clear();
                    doing_attribute = false;
                    // Pushes back a matching end tag, so callers get a start and an end for both
                    // ways of writing an empty element, and the end tag branch below shortens
                    // section_ as usual.
                    if (self_closing) {
                        // "</" + name + ">", read first to last.
                        PushBack(u'>');
                        for (auto it = e.value.rbegin(); it != e.value.rend(); ++it)
                            PushBack(*it);
                        PushBack(u'/');
                        PushBack(u'<');
                    }
                    if (!section_.empty())
                        section_ += u'/';
                    section_ += e.value;
                    finished = true;
                    continue;
                }
                if (e.type == XMLElement::TYPE_END) {
                    if (section_.empty()) {
                        Fail(u"Unexpected End");
                        return false;
                    }
                    // Compares the tag with the last part of section_, both still undecoded. With
                    // "a/b" open, the end tag b matches from index 2, and cutting at the slash
                    // leaves "a".
                    const std::size_t slash = section_.rfind(u'/');
                    const std::size_t start = slash == std::u16string::npos ? 0 : slash + 1;
                    const std::u16string_view last = std::u16string_view(section_).substr(start);
                    if (last != e.value) {
                        Fail(u"End '" + e.value + u"' Doesn't Match Start '" + std::u16string(last) + u"'");
                        return false;
                    }
                    section_.resize(slash == std::u16string::npos ? 0 : slash);
                    finished = true;
                    continue;
                }
                Fail(u"Unexpected '>'");
                return false;
            } else if (c == u'/' && e.type == XMLElement::TYPE_START && e.value.empty()) {
                e.type = XMLElement::TYPE_END;
                continue;
            } else if (c == u'?' && e.type == XMLElement::TYPE_START && e.value.empty()) {
                e.type = XMLElement::TYPE_INSTRUCTION;
                continue;
            } else if (is_space(c)) {
                // White space is only noted, and a blank is added when another character follows.
                // This drops it at both ends of a text and shrinks inner runs to one blank: "  a
                // b " becomes "a b".
                if (!e.value.empty())
                    has_space = true;
                // The opening of a comment is first collected like a tag name and is recognised at
                // the white space after it.
                if (e.type == XMLElement::TYPE_START && e.value == u"!--")
                    e.type = XMLElement::TYPE_COMMENT;
                if (e.type == XMLElement::TYPE_NONE || e.type == XMLElement::TYPE_ELEMENT)
                    take_run();
                continue;
            } else if (c <= 0x20) {
                Fail(u"Illegal Character");
                return false;
            } else {
                keep = true;
            }

            if (!keep)
                continue;
            if (e.type == XMLElement::TYPE_NONE)
                e.type = XMLElement::TYPE_ELEMENT;
            if (e.type == XMLElement::TYPE_START) {
                // Decides whether a character after white space starts a new attribute. In a = "1"
                // neither the '=' nor the value does, since the name awaits its '=' and the value
                // is still empty. got_end_quote covers a="" b, where the value is empty but
                // complete.
                if (has_space &&
                    (!doing_attribute || (!attribute_value && c != u'=') ||
                     (attribute_value && (!attr_value.empty() || got_end_quote)))) {
                    if (doing_attribute)
                        AddAttribute(e);
                    attr_name.clear();
                    attr_value.clear();
                    last_attr = e.attributes.end();
                    doing_attribute = true;
                    attribute_value = false;
                }
                has_space = false;
                if (!doing_attribute) {
                    e.value += c;
                } else if (c == u'=' && !in_quote) {
                    attribute_value = true;
                    got_end_quote = false;
                } else if (attribute_value) {
                    attr_value += c;
                } else {
                    attr_name += c;
                }
            } else {
                if (has_space) {
                    e.value += u' ';
                    has_space = false;
                }
                e.value += c;
            }
            // Placed after the append, when has_space is settled and the type is known, so the run
            // can continue the same string.
            take_run();
        }

        if (doing_attribute && !attr_name.empty())
            AddAttribute(e);
        // Entities are decoded once the element is complete, so a decoded '<' or '>' is not taken
        // for markup.
        XMLDecodeStringInPlace(e.value);
        if (e.type == XMLElement::TYPE_COMMENT)
            continue;
        return true;
    }
}

} // namespace Kivo

#pragma once

// The framework's pull reader for XML files.  Open a file, then take one
// element at a time (start tag with attributes, end tag, text run or
// processing instruction) until the file ends or an error stops it.
//
// Files are read through the pak layer, so entries of the loaded archives
// and disk files are read alike.  A file starting with FF FE or FE FF is
// UTF-16, one starting with EF BB BF is UTF-8, and any other is
// windows-1251 (decoded to Unicode).  Characters are 16-bit units; a
// character above U+FFFF arrives as its two surrogate units.
//
// It is a forgiving tokenizer with its own rules, not a validating parser:
// no DTD, no CDATA, no namespaces.  Comments are skipped; entities are
// decoded by XMLDecodeString.  An odd number of '"' in text makes the text
// run on, tags included, up to the next '"'.

#include "framework/pak/PakInterface.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Kivo {

struct XMLElement {
    enum Type : int {
        TYPE_NONE = 0,
        TYPE_START = 1,
        TYPE_END = 2,
        TYPE_ELEMENT = 3, // a run of text
        TYPE_INSTRUCTION = 4,
        TYPE_COMMENT = 5, // never delivered
    };

    int type = TYPE_NONE;
    std::u16string section; // the open tags joined by '/' when the element began
    std::u16string value;   // tag name, text, or instruction target
    std::u16string instruction;
    std::map<std::u16string, std::u16string> attributes;
};

class XMLParser {
public:
    XMLParser();
    virtual ~XMLParser();
    XMLParser(const XMLParser&) = delete;
    XMLParser& operator=(const XMLParser&) = delete;

    // Opens the file ("r" through the pak layer).  On failure the line is 0
    // and the error "Unable to open file " + name is recorded.
    bool OpenFile(std::string_view name);

    // The next element; false at the end of the file (no error) or on an
    // error (recorded).  After an error a further call reads on from there.
    bool NextElement(XMLElement* element);

    bool HasFailed() const { return failed_; }
    const std::u16string& GetErrorText() const { return error_; }
    const std::string& GetFileName() const { return file_name_; }
    int GetCurrentLineNum() const { return line_; }

protected:
    void Fail(std::u16string_view text);

private:
    enum class Reader { Byte, Utf8, Utf16 };
    using AttributeMap = std::map<std::u16string, std::u16string>;

    // One character from the push-back stack or the reader; false at the
    // end (or, with `illegal` set, at an illegal sequence).  Plain bytes
    // come straight from the buffer.
    bool GetChar(char16_t& c, bool& illegal)
    {
        if (pushed_.empty() && !has_pending_ && next_ != end_) {
            const unsigned char b = *next_;
            if (reader_ == Reader::Byte) {
                ++next_;
                c = cp1251_[b];
                return true;
            }
            if (reader_ == Reader::Utf8 && b < 0x80) {
                ++next_;
                first_char_ = false;
                c = b;
                return true;
            }
        }
        return GetCharSlow(c, illegal);
    }
    bool GetCharSlow(char16_t& c, bool& illegal);
    // The next byte of the file through the buffer, -1 at the end.
    int NextByte()
    {
        if (next_ == end_ && !Refill())
            return -1;
        return *next_++;
    }
    bool Refill();
    bool ReadUtf8Char(char16_t& c, bool& illegal);
    bool ReadUtf16Char(char16_t& c);
    bool ReadUnit(char16_t& unit);
    void PushBack(char16_t c) { pushed_.push_back(c); }

    // Element parts kept between calls so that their storage is reused.
    void ResetElement(XMLElement& e);
    AttributeMap::iterator AddAttribute(XMLElement& e);
    // Characters from the buffer while `step` takes them (it returns false,
    // leaving the character unread, for the first it does not take).
    template <class Step>
    void TakeRun(Step step);

    std::string file_name_;
    std::u16string error_;
    bool failed_ = false;
    int line_ = 0;
    PakFileHandle* file_ = nullptr;
    std::vector<char16_t> pushed_;
    std::u16string section_;
    Reader reader_ = Reader::Byte;
    bool first_char_ = true;
    bool swap_bytes_ = false;
    bool has_pending_ = false; // the second unit of a surrogate pair
    char16_t pending_ = 0;

    const char16_t* cp1251_; // byte to character
    std::vector<unsigned char> buffer_;
    const unsigned char* next_ = nullptr;
    const unsigned char* end_ = nullptr;

    std::u16string attr_name_;
    std::u16string attr_value_;
    std::vector<AttributeMap::node_type> spare_nodes_;
};

} // namespace Kivo

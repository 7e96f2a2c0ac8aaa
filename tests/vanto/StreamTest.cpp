#include "StreamFixtures.h"

#include "support/PiecesBuf.h"
#include "vanto/io/Registry.h"
#include "vanto/io/TextFill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <sstream>
#include <vector>

using namespace stream_fixtures;

namespace {

struct HeaderCase {
    const char* name;
    std::string bytes;
    bool throws;
    bool legacy;
    bool framed;
    std::int32_t header_length;
};

std::string sig(std::size_t n)
{
    return std::string("vanto::io::Stream").substr(0, n);
}

// An output buffer that cannot report positions.
class UnseekableBuf : public std::streambuf {
public:
    std::string data;

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        data.append(s, static_cast<std::size_t>(n));
        return n;
    }
};

// Reads from the buffer past its header, failing without throwing.
void read_quietly_from(IStream& is, test_support::PiecesBuf& buffer)
{
    is.attach(&buffer);
    is.exceptions(0);
    is.read_header();
}

} // namespace

TEST(StreamHeader, ReadingTellsHeaderFromLegacyStreams)
{
    const HeaderCase cases[] = {
        {"header with flags 2", header(2) + le32(7), false, false, true, 21},
        {"flags word 3 ignores bit 0", header(3) + le32(7), false, false, true, 21},
        {"flags word 0 frames nothing", header(0) + le32(7), false, false, false, 21},
        {"three-byte file", "abc", false, true, false, 0},
        {"empty file", "", false, true, false, 0},
        {"signature start then 5 bytes", sig(4) + "12345", false, true, false, 0},
        {"signature start then 12 bytes", sig(4) + "123456789012", false, true, false, 0},
        {"other text of 30 bytes", std::string(30, 'z'), false, true, false, 0},
        {"exactly the first 4 signature bytes", sig(4), true, false, false, 0},
        {"signature without flags word", sig(17), true, false, false, 0},
        {"signature with 2 bytes of flags", sig(17) + "\x02", true, false, false, 0},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.throws) {
            EXPECT_THROW(IMemoryStream(c.bytes), Failure);
            continue;
        }
        IMemoryStream is(c.bytes);
        EXPECT_TRUE(is.good());
        EXPECT_EQ(is.state(), 0u);
        EXPECT_EQ(is.frames_objects(), c.framed);
        EXPECT_EQ(is.header_length(), c.header_length);
        EXPECT_EQ(dynamic_cast<Registry1*>(is.registry()) != nullptr, c.legacy);
        if (c.legacy) {
            EXPECT_EQ(is.tellg(), 0);
        }
    }
}

TEST(StreamHeader, WrittenHeaderAndSeekingPastIt)
{
    OMemoryStream os;
    os << 0x11223344u;
    const std::string bytes = os.take();
    EXPECT_EQ(bytes, header(2) + le32(0x11223344u));

    IMemoryStream is(bytes);
    std::uint32_t v = 0;
    is >> v;
    EXPECT_EQ(is.seekg(0, std::ios_base::beg), 21);
    is >> v;
    EXPECT_EQ(v, 0x11223344u);
}

TEST(StreamHeader, UnseekableOutputWritesFlagsZeroAndFramesNothing)
{
    UnseekableBuf buffer;
    OStream os(&buffer);
    os.write_header();
    EXPECT_EQ(buffer.data, header(0));
    EXPECT_FALSE(os.frames_objects());
    Leaf leaf;
    leaf.value = 5;
    os.write_object(&leaf);
    const std::string name = "class stream_fixtures::Leaf";
    EXPECT_EQ(buffer.data, header(0) + le32(2) + le32(0) + str(name) + le32(1) + le32(5));
}

TEST(StreamHeader, FramedWriteThatCannotSeekBackLeavesThePlaceholderAndSetsSkipBit)
{
    // No header written, so the stream still frames objects.
    const std::string name = "class stream_fixtures::Leaf";
    Leaf leaf;
    leaf.value = 5;
    {
        UnseekableBuf buffer;
        OStream os(&buffer);
        os.exceptions(Stream::bad_bit | Stream::fail_bit);
        os.write_object(&leaf);
        EXPECT_EQ(os.state(), Stream::skip_bit);
        os << 9u; // writing goes on
        EXPECT_EQ(buffer.data, le32(2) + le32(0) + str(name) + le32(0xFFFFFFFFu) + le32(1) + le32(5) + le32(9));
    }
    UnseekableBuf buffer;
    OStream os(&buffer);
    EXPECT_THROW(os.write_object(&leaf), Failure);
    EXPECT_NE(os.state() & Stream::skip_bit, 0u);
}

TEST(StreamValues, EncodingsAreFixedWidthLittleEndian)
{
    const std::string bytes = written([](OStream& os) {
        os << true << 'A' << std::int16_t(-2) << std::uint32_t(0x01020304) << std::int32_t(-1)
           << std::uint64_t(0x0102030405060708ull) << 1.0f << std::string("ab") << std::u16string(u"Ж");
    });
    const std::string expected = header() + "\x01" "A" "\xFE\xFF" "\x04\x03\x02\x01" "\xFF\xFF\xFF\xFF"
                                 "\x08\x07\x06\x05\x04\x03\x02\x01" + le32(0x3F800000) + str("ab") +
                                 le32(1) + "\x16\x04";
    EXPECT_EQ(bytes, expected);

    IMemoryStream is(bytes);
    bool b = false;
    char c = 0;
    std::int16_t s = 0;
    std::uint32_t u = 0;
    std::int32_t i = 0;
    std::uint64_t q = 0;
    float f = 0;
    std::string text;
    std::u16string wide;
    is >> b >> c >> s >> u >> i >> q >> f >> text >> wide;
    EXPECT_TRUE(is.good());
    EXPECT_TRUE(b);
    EXPECT_EQ(c, 'A');
    EXPECT_EQ(s, -2);
    EXPECT_EQ(u, 0x01020304u);
    EXPECT_EQ(i, -1);
    EXPECT_EQ(q, 0x0102030405060708ull);
    EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(text, "ab");
    EXPECT_EQ(wide, u"Ж");
}

TEST(StreamValues, StringAndSequenceWords)
{
    struct Case {
        const char* name;
        std::string body;
        std::vector<std::string> expected;
        std::uint32_t state;
    };
    const Case cases[] = {
        {"FF FF FF FF string reads empty", le32(0xFFFFFFFF) + le32(9), {""}, 0},
        {"FE FF FF FF count then the real count", le32(0xFFFFFFFE) + le32(2) + str("a") + str("bc"), {"a", "bc"}, 0},
        {"count 0", le32(0), {}, 0},
        {"string longer than the stream", le32(1) + le32(1000) + "abc", {}, Stream::eof_bit | Stream::fail_bit},
        {"huge count fails before allocating", le32(0xFFFFFFF0), {}, Stream::fail_bit},
        {"FE FF FF FF then a huge count", le32(0xFFFFFFFE) + le32(0x7FFFFFFF), {}, Stream::fail_bit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IMemoryStream is(header() + c.body, true, 0);
        if (c.expected.size() == 1 && c.expected[0].empty()) {
            std::string s = "x";
            is >> s;
            EXPECT_EQ(s, "");
            EXPECT_EQ(is.tellg(), 25);
            continue;
        }
        std::vector<std::string> seq;
        is >> seq;
        if (c.state == 0) {
            EXPECT_EQ(seq, c.expected);
        }
        EXPECT_EQ(is.state(), c.state);
    }
}

// Strings, wide strings and counts read alike from a buffer that holds them
// whole, one that hands its bytes out in pieces that cut them anywhere, and
// one without a get area; each value ends where the next one starts.
TEST(StreamValues, StringsAndCountsReadAlikeHoweverTheBufferCutsThem)
{
    const std::string narrow[] = {
        "", "a", std::string("n\0l", 3), "ab", "abcde", "abcdefgh", "twelve bytes", std::string(15, 'f'),
        std::string(16, 's'), std::string(17, 'x'), std::string(300, 'l'),
    };
    const std::u16string wide[] = {u"", u"\u0416", u"a\u00e9\U0001F600", u"\u0416\u0416b", u"seven u", u"eight un",
                                   std::u16string(40, u'\u4e2d')};
    const std::vector<std::string> sequence = {"one", std::string(20, 'q'), ""};
    const std::set<std::string> names = {"beta", "alpha", std::string(18, 'z')};
    const std::uint32_t end_word = 0xC0FFEE11u;
    const std::string bytes = written([&](OStream& os) {
        for (const std::string& text : narrow)
            os << text;
        for (const std::u16string& text : wide)
            os << text;
        os << sequence << names;
    }) + le32(0xFFFFFFFFu) + le32(0xFFFFFFFFu) + le32(0xFFFFFFFEu) + le32(2) + str("ab") + str("c") +
                              le32(end_word);
    auto read_all = [&](IStream& is) {
        // Every other string, and the longest, into one string that starts
        // longer than the short ones and shorter than the longest; every
        // third into an empty one with room for far more than any.
        std::string reused(20, 'r');
        std::string roomy;
        roomy.reserve(400);
        for (std::size_t i = 0; i < std::size(narrow); ++i) {
            std::string fresh = "left over";
            roomy.clear();
            std::string& text = i % 3 == 2 ? roomy : (i % 2 == 1 || i + 1 == std::size(narrow) ? reused : fresh);
            is >> text;
            EXPECT_EQ(text, narrow[i]);
        }
        for (const std::u16string& expected : wide) {
            std::u16string text = u"left over from before";
            is >> text;
            EXPECT_EQ(text, expected);
        }
        std::vector<std::string> seq = {"old"};
        std::set<std::string> set = {"old"};
        is >> seq >> set;
        EXPECT_EQ(seq, sequence);
        EXPECT_EQ(set, names);
        std::string no_text = "x";
        std::u16string no_wide = u"x";
        is >> no_text >> no_wide;
        EXPECT_EQ(no_text, "");
        EXPECT_EQ(no_wide, u"");
        std::vector<std::string> escaped;
        is >> escaped;
        EXPECT_EQ(escaped, (std::vector<std::string>{"ab", "c"}));
        std::uint32_t word = 0;
        is >> word;
        EXPECT_EQ(word, end_word);
        EXPECT_EQ(is.state(), 0u);
        EXPECT_EQ(is.tellg(), static_cast<pos_type>(bytes.size()));
    };
    for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{4}, std::size_t{5}, std::size_t{7},
                                    std::size_t{19}, std::size_t{64}, std::size_t{32768}}) {
        SCOPED_TRACE("pieces of " + std::to_string(piece));
        test_support::PiecesBuf buffer(bytes, piece);
        IStream is;
        is.attach(&buffer);
        is.read_header();
        read_all(is);
    }
    SCOPED_TRACE("a buffer without a get area");
    IMemoryStream is(bytes);
    read_all(is);
}

// A string read only where the buffer holds it whole is read as read_string
// reads it; otherwise nothing is read or taken, the text keeps what it held,
// and read_string then reads the same string.  The empty string's escape and
// a failed stream are never read that way.
TEST(StreamValues, StringsReadOnlyWhereHeldWholeTakeNothingOtherwise)
{
    const std::string narrow[] = {"", "ab", "twelve bytes", std::string(17, 'x'), std::string(300, 'l')};
    const std::u16string wide[] = {u"", u"\u0416", u"eight un", std::u16string(40, u'\u4e2d')};
    const std::string bytes = written([&](OStream& os) {
        for (const std::string& text : narrow)
            os << text;
        for (const std::u16string& text : wide)
            os << text;
    }) + le32(0xFFFFFFFFu) + le32(0xFFFFFFFFu);
    auto read_all = [&](IStream& is) {
        std::size_t held = 0;
        for (const std::string& expected : narrow) {
            const pos_type at = is.tellg();
            std::string text = "kept";
            if (is.read_string_held(text)) {
                ++held;
            } else {
                EXPECT_EQ(text, "kept");
                EXPECT_EQ(is.tellg(), at);
                is.read_string(text);
            }
            EXPECT_EQ(text, expected);
        }
        for (const std::u16string& expected : wide) {
            const pos_type at = is.tellg();
            std::u16string text = u"kept";
            if (is.read_wstring_held(text)) {
                ++held;
            } else {
                EXPECT_EQ(text, u"kept");
                EXPECT_EQ(is.tellg(), at);
                is.read_wstring(text);
            }
            EXPECT_EQ(text, expected);
        }
        std::string no_text = "x";
        std::u16string no_wide = u"x";
        EXPECT_FALSE(is.read_string_held(no_text));
        is.read_string(no_text);
        EXPECT_FALSE(is.read_wstring_held(no_wide));
        is.read_wstring(no_wide);
        EXPECT_EQ(no_text, "");
        EXPECT_EQ(no_wide, u"");
        EXPECT_EQ(is.state(), 0u);
        EXPECT_EQ(is.tellg(), static_cast<pos_type>(bytes.size()));
        std::string after_end = "kept";
        is.read_string(after_end);
        EXPECT_FALSE(is.good());
        EXPECT_FALSE(is.read_string_held(after_end));
        return held;
    };
    for (const std::size_t piece : {std::size_t{1}, std::size_t{5}, std::size_t{19}, std::size_t{32768}}) {
        SCOPED_TRACE("pieces of " + std::to_string(piece));
        test_support::PiecesBuf buffer(bytes, piece);
        IStream is;
        read_quietly_from(is, buffer);
        const std::size_t held = read_all(is);
        if (piece == 32768)
            EXPECT_EQ(held, std::size(narrow) + std::size(wide)) << "a buffer that holds them all";
    }
    SCOPED_TRACE("a buffer without a get area");
    IMemoryStream is(bytes);
    is.exceptions(0);
    EXPECT_EQ(read_all(is), 0u);
}

namespace {

// Its bytes, the stream's header first, as one get area in a heap block of
// exactly their size: a read past the last byte reaches past the block.
class ExactBuf : public vanto::io::StreamBufEx {
public:
    explicit ExactBuf(const std::string& bytes) : block_(new char[bytes.size()])
    {
        std::memcpy(block_.get(), bytes.data(), bytes.size());
        setg(block_.get(), block_.get(), block_.get() + bytes.size());
    }

private:
    std::unique_ptr<char[]> block_;
};

} // namespace

// A short string or wide string, whatever room the buffer has after it (none
// at all, a few bytes, just less than or as much as its short read moves),
// is read whole into a text that is empty, holds a shorter or a longer text
// or keeps its units on the heap; the bytes after it are read next, and the
// text then grows as any text does.  The buffer's block ends at its last
// byte, so a read that moves more than the buffer holds reaches past it.
TEST(StreamValues, ShortStringsReadWholeWhereverTheBufferEnds)
{
    const std::string starts[] = {"", "xyz", "a text longer than any short one"};
    for (std::size_t units = 0; units <= 17; ++units) {
        for (std::size_t after = 0; after <= 21; ++after) {
            for (const std::string& start : starts) {
                SCOPED_TRACE(std::to_string(units) + " units, " + std::to_string(after) + " bytes after, text \"" +
                             start + "\"");
                std::string narrow(units, '\0');
                std::u16string wide(units, u'\0');
                for (std::size_t i = 0; i < units; ++i) {
                    narrow[i] = static_cast<char>('a' + i);
                    wide[i] = static_cast<char16_t>(0x0410 + i * 0x111);
                }
                std::string tail(after, '\0');
                for (std::size_t i = 0; i < after; ++i)
                    tail[i] = static_cast<char>(0xF0 - i);
                std::string wide_bytes;
                for (const char16_t unit : wide)
                    wide_bytes += std::string{static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
                const std::string bodies[] = {str(narrow), le32(static_cast<std::uint32_t>(units)) + wide_bytes};
                for (int kind = 0; kind < 2; ++kind) {
                    ExactBuf buffer(header() + bodies[kind] + tail);
                    IStream is;
                    is.attach(&buffer);
                    is.read_header();
                    std::string text = start;
                    std::u16string wide_text(start.begin(), start.end());
                    if (kind == 0) {
                        is >> text;
                        EXPECT_EQ(text, narrow);
                        text += "!";
                        EXPECT_EQ(text, narrow + "!");
                    } else {
                        is >> wide_text;
                        EXPECT_EQ(wide_text, wide);
                        wide_text += u"!";
                        EXPECT_EQ(wide_text, wide + u"!");
                    }
                    std::string rest(after, '\0');
                    EXPECT_EQ(is.read(rest.data(), after), after);
                    EXPECT_EQ(rest, tail);
                    EXPECT_EQ(is.state(), 0u);
                }
            }
        }
    }
}

// A text filled in place holds exactly the units given, at every length the
// copy takes a different way (none, a few bytes, overlapping words, memcpy),
// into a fresh text, one with room, one that must grow and ones that held
// fewer and more units before; its terminator follows, and the bytes around the source are neither read into it nor
// touched.  The portable fill, which any other library uses, answers alike.
TEST(TextFill, FillsEveryLengthWithTheUnitsGivenAndNothingMore)
{
    std::string source(600, '\0');
    for (std::size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<char>(i * 37 + 11);
    const std::string before = source;
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 40; ++n)
        lengths.push_back(n);
    for (const std::size_t n : {63u, 64u, 65u, 255u, 256u, 299u})
        lengths.push_back(n);
    enum class Start { fresh, roomy, grown_from_heap, holding_short, holding_long };
    for (const std::size_t n : lengths) {
        for (const std::size_t offset : {std::size_t{1}, std::size_t{2}, std::size_t{7}}) {
            for (const Start start :
                 {Start::fresh, Start::roomy, Start::grown_from_heap, Start::holding_short, Start::holding_long}) {
                for (const bool portable : {false, true}) {
                    SCOPED_TRACE("length " + std::to_string(n) + " at " + std::to_string(offset) + ", start " +
                                 std::to_string(static_cast<int>(start)) + (portable ? ", portable" : ", in place"));
                    const char* from = source.data() + offset;
                    std::string text;
                    std::u16string wide;
                    if (start == Start::roomy) {
                        text.reserve(400);
                        wide.reserve(400);
                    } else if (start == Start::grown_from_heap) {
                        text.assign(20, 'h');
                        wide.assign(20, u'h');
                        text.clear();
                        wide.clear();
                    } else if (start == Start::holding_short) {
                        text = "xyz";
                        wide = u"xyz";
                    } else if (start == Start::holding_long) {
                        text.assign(50, 'o');
                        wide.assign(50, u'o');
                    }
                    if (portable) {
                        text_fill::fill_portable(text, from, n);
                        text_fill::fill_portable(wide, from, n / 2);
                    } else {
                        text_fill::fill_in_place(text, from, n);
                        text_fill::fill_in_place(wide, from, n / 2);
                    }
                    ASSERT_EQ(text.size(), n);
                    EXPECT_EQ(text, std::string(from, n));
                    EXPECT_EQ(text.c_str()[n], '\0');
                    ASSERT_EQ(wide.size(), n / 2);
                    std::u16string expected(n / 2, u'\0');
                    for (std::size_t u = 0; u < n / 2; ++u)
                        expected[u] = static_cast<char16_t>(static_cast<unsigned char>(from[2 * u]) |
                                                            static_cast<unsigned char>(from[2 * u + 1]) << 8);
                    EXPECT_EQ(wide, expected);
                    EXPECT_EQ(wide.c_str()[n / 2], u'\0');
                    ASSERT_EQ(source, before);
                }
            }
        }
    }
}

// A short fill holds exactly the units given, up to the most it takes, in
// a fresh text, one with room, one grown onto the heap and cleared, and ones
// that held fewer and more units; its terminator follows, the source is
// untouched, and the text grows, copies and compares as any text does.
TEST(TextFill, ShortFillsHoldTheUnitsGivenInEveryKindOfText)
{
    std::string source(64, '\0');
    for (std::size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<char>(i * 29 + 3);
    const std::string before = source;
    for (std::size_t n = 0; n <= text_fill::short_fill_units<std::string>; ++n) {
        for (int start = 0; start < 5; ++start) {
            SCOPED_TRACE("length " + std::to_string(n) + ", start " + std::to_string(start));
            const char* from = source.data() + 5;
            std::string text;
            std::u16string wide;
            if (start == 1) {
                text.reserve(300);
                wide.reserve(300);
            } else if (start == 2) {
                text.assign(40, 'h');
                wide.assign(40, u'h');
                text.clear();
                wide.clear();
            } else if (start == 3) {
                text = "xy";
                wide = u"xy";
            } else if (start == 4) {
                text.assign(60, 'o');
                wide.assign(60, u'o');
            }
            text_fill::fill_short_in_place(text, from, n);
            const std::size_t units = std::min(n, text_fill::short_fill_units<std::u16string>);
            text_fill::fill_short_in_place(wide, from, units);
            ASSERT_EQ(text.size(), n);
            EXPECT_EQ(text, std::string(from, n));
            EXPECT_EQ(text.c_str()[n], '\0');
            std::u16string expected(units, u'\0');
            std::memcpy(expected.data(), from, units * 2);
            ASSERT_EQ(wide.size(), units);
            EXPECT_EQ(wide, expected);
            EXPECT_EQ(wide.c_str()[units], u'\0');
            EXPECT_EQ(source, before);
            const std::string copy = text + std::string(30, '+');
            EXPECT_EQ(copy.substr(0, n), std::string(from, n));
            text.append(30, '+');
            EXPECT_EQ(text, copy);
            wide.push_back(u'+');
            EXPECT_EQ(wide, expected + u"+");
        }
    }
}

// A value whose bytes end short fails and leaves nothing of itself, through
// any buffer; a count fails where its elements cannot all be there.
TEST(StreamValues, ValuesCutShortFailAndCountsCheckTheirRoom)
{
    struct Case {
        const char* name;
        std::string body;
        std::uint32_t state;
    };
    const Case cases[] = {
        {"string one byte short", le32(5) + "abcd", Stream::eof_bit | Stream::fail_bit},
        {"string's length word cut", std::string("\x05\x00", 2), Stream::eof_bit | Stream::fail_bit},
        {"wide string one byte short", le32(2) + std::string("a\0b", 3), Stream::eof_bit | Stream::fail_bit},
        {"wide string of an odd byte", le32(1) + "a", Stream::eof_bit | Stream::fail_bit},
        {"sequence whose last string is short", le32(2) + str("a") + le32(3) + "bc", Stream::eof_bit | Stream::fail_bit},
        {"sequence of more strings than bytes", le32(3) + str("a") + str("b"), Stream::fail_bit},
        {"set of more names than bytes", le32(2) + str("abc"), Stream::fail_bit},
    };
    for (const std::size_t piece : {std::size_t{1}, std::size_t{4}, std::size_t{5}, std::size_t{32768}}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
            test_support::PiecesBuf buffer(header() + c.body, piece);
            IStream is;
            read_quietly_from(is, buffer);
            const std::string name = c.name;
            std::string text = "old";
            std::u16string wide = u"old";
            std::vector<std::string> seq;
            std::set<std::string> set;
            if (name.rfind("string", 0) == 0) {
                is >> text;
                EXPECT_EQ(text, "");
            } else if (name.rfind("wide", 0) == 0) {
                is >> wide;
                EXPECT_EQ(wide, u"");
            } else if (name.rfind("sequence", 0) == 0) {
                is >> seq;
                EXPECT_LE(seq.size(), 2u);
            } else {
                is >> set;
                EXPECT_TRUE(set.empty());
            }
            EXPECT_EQ(is.state(), c.state);
        }
    }

    struct CountCase {
        const char* name;
        std::string body;
        bool escape;
        std::uint32_t min_bytes;
        bool read;
        std::uint32_t count;
        std::uint32_t state;
        std::size_t words;  // the bytes of the count's words
    };
    const CountCase counts[] = {
        {"three of four bytes, all there", le32(3) + std::string(12, 'e'), false, 4, true, 3, 0, 4},
        {"three of four bytes, one short", le32(3) + std::string(11, 'e'), false, 4, false, 3, Stream::fail_bit, 4},
        {"none", le32(0) + "rest", true, 4, false, 0, 0, 4},
        {"escaped", le32(0xFFFFFFFEu) + le32(2) + std::string(2, 'e'), true, 1, true, 2, 0, 8},
        {"escaped none", le32(0xFFFFFFFEu) + le32(0), true, 1, false, 0, 0, 8},
        {"the escape word where none is taken", le32(0xFFFFFFFEu) + std::string(8, 'e'), false, 1, false, 0xFFFFFFFEu,
         Stream::fail_bit, 4},
        {"word cut short", std::string("\x01\x00\x00", 3), false, 1, false, 0, Stream::eof_bit | Stream::fail_bit, 0},
    };
    for (const std::size_t piece : {std::size_t{1}, std::size_t{4}, std::size_t{6}, std::size_t{32768}}) {
        for (const CountCase& c : counts) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
            test_support::PiecesBuf buffer(header() + c.body, piece);
            IStream is;
            read_quietly_from(is, buffer);
            std::uint32_t count = 77;
            EXPECT_EQ(is.read_count(count, c.escape, c.min_bytes), c.read);
            EXPECT_EQ(is.state(), c.state);
            if (c.state == 0) {
                EXPECT_EQ(count, c.count);
                // The elements start right after the count's words.
                EXPECT_EQ(is.tellg(), static_cast<pos_type>(header().size() + c.words));
            } else if ((c.state & Stream::eof_bit) == 0) {
                EXPECT_EQ(count, c.count);
            }
        }
    }
}

TEST(StreamValues, HugeLengthWordsAllocateNothingAndThrowUnderTheMask)
{
    IMemoryStream strings(header() + le32(0xFFFFFFF0) + "abc");
    std::string s;
    EXPECT_THROW(strings >> s, Failure);
    IMemoryStream wide(header() + le32(0x7FFFFFFF) + "ab");
    std::u16string w;
    EXPECT_THROW(wide >> w, Failure);
    IMemoryStream set(header() + le32(0x40000000));
    std::set<std::string> names;
    EXPECT_THROW(set >> names, Failure);
}

TEST(StreamState, EofBitStopsWritesQuietlyAndMakesReadsFail)
{
    OMemoryStream os;
    os.clear(Stream::eof_bit);
    EXPECT_NO_THROW(os << 5u);
    EXPECT_EQ(os.data(), header());

    IMemoryStream is(header() + le32(5));
    is.clear(Stream::eof_bit);
    std::uint32_t v = 0;
    EXPECT_THROW(is >> v, Failure);
    EXPECT_EQ(v, 0u);
}

TEST(StreamState, ShortReadSetsEofAndFailAndNamesTheBuffer)
{
    IMemoryStream is(header() + "\x01\x02", true, 0);
    std::uint32_t v = 7;
    is >> v;
    EXPECT_EQ(v, 7u);
    EXPECT_EQ(is.state(), Stream::eof_bit | Stream::fail_bit);
    try {
        is.exceptions(Stream::default_exceptions);
        FAIL();
    } catch (const Failure& e) {
        EXPECT_STREQ(e.what(), "i/o error");
    }
    IStream unattached;
    EXPECT_THROW(unattached >> v, Failure);
    EXPECT_NE(unattached.state() & Stream::bad_bit, 0u);
}

// The reads that take their bytes straight from the buffer take them only
// while no state bit but skip_bit is set: each change of the state or of
// the buffer decides that again, and a stream that may not read takes
// nothing, however the buffer holds its bytes.
TEST(StreamState, ReadsTakeBytesOnlyWhileNothingHasFailed)
{
    const std::string body = le32(7) + str("abc") + le32(2) + "xy" + le32(0x5A5A5A5Au);
    const std::string bytes = header() + body;
    struct Case {
        const char* name;
        void (*change)(IStream& is, test_support::PiecesBuf& next);
        bool reads;
    };
    const Case cases[] = {
        {"nothing changed", [](IStream&, test_support::PiecesBuf&) {}, true},
        {"skip_bit set", [](IStream& is, test_support::PiecesBuf&) { is.setstate(Stream::skip_bit); }, true},
        {"eof_bit set", [](IStream& is, test_support::PiecesBuf&) { is.setstate(Stream::eof_bit); }, false},
        {"fail_bit set", [](IStream& is, test_support::PiecesBuf&) { is.setstate(Stream::fail_bit); }, false},
        {"bad_bit set", [](IStream& is, test_support::PiecesBuf&) { is.setstate(Stream::bad_bit); }, false},
        {"cleared to eof_bit", [](IStream& is, test_support::PiecesBuf&) { is.clear(Stream::eof_bit); }, false},
        {"failed, then cleared",
         [](IStream& is, test_support::PiecesBuf&) {
             is.setstate(Stream::eof_bit | Stream::fail_bit);
             is.clear();
         },
         true},
        {"failed, then attached to the next buffer",
         [](IStream& is, test_support::PiecesBuf& next) {
             is.setstate(Stream::fail_bit);
             read_quietly_from(is, next);
         },
         true},
        {"attached to the next buffer, then failed",
         [](IStream& is, test_support::PiecesBuf& next) {
             read_quietly_from(is, next);
             is.setstate(Stream::fail_bit);
         },
         false},
    };
    for (const std::size_t piece : {std::size_t{3}, std::size_t{32768}}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
            test_support::PiecesBuf first(bytes, piece);
            test_support::PiecesBuf next(bytes, piece);
            IStream is;
            read_quietly_from(is, first);
            c.change(is, next);
            test_support::PiecesBuf& used = is.buffer() == &next ? next : first;
            const auto at = used.pubseekoff(0, std::ios_base::cur, std::ios_base::in);
            std::uint32_t word = 1;
            std::string text = "old";
            std::uint32_t count = 1;
            std::uint8_t a = 0;
            std::uint8_t b = 0;
            std::uint32_t last = 1;
            is.read_u32(word);
            is >> text;
            const bool counted = is.read_count(count, false, 1);
            is >> a >> b >> last;
            if (c.reads) {
                EXPECT_EQ(word, 7u);
                EXPECT_EQ(text, "abc");
                EXPECT_TRUE(counted);
                EXPECT_EQ(count, 2u);
                EXPECT_EQ(std::string({static_cast<char>(a), static_cast<char>(b)}), "xy");
                EXPECT_EQ(last, 0x5A5A5A5Au);
                EXPECT_EQ(is.state() & ~static_cast<std::uint32_t>(Stream::skip_bit), 0u);
            } else {
                EXPECT_EQ(word, 1u);
                EXPECT_EQ(last, 1u);
                EXPECT_FALSE(counted);
                EXPECT_EQ(a, 0u);
                EXPECT_NE(is.state() & Stream::fail_bit, 0u);
                // Not a byte taken.
                EXPECT_EQ(used.pubseekoff(0, std::ios_base::cur, std::ios_base::in), at);
            }
        }
    }
    // A plain stream buffer has no named buffer: everything goes the
    // general way, and reads alike.
    std::istringstream plain_source(bytes);
    IStream plain(plain_source.rdbuf());
    plain.exceptions(0);
    plain.read_header();
    std::uint32_t word = 0;
    std::string text;
    std::uint32_t count = 0;
    plain.read_u32(word);
    plain >> text;
    EXPECT_TRUE(plain.read_count(count, false, 1));
    EXPECT_EQ(word, 7u);
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(plain.state(), 0u);
}

TEST(StreamValues, MediaOfUnknownSizeGrowOnlyAsBytesArrive)
{
    // A plain stream buffer cannot tell how much is left: huge length words
    // must fail when the bytes run out, not allocate what they claim.
    struct Case {
        const char* name;
        std::string body;
    };
    const Case cases[] = {
        {"string", le32(0xFFFFFFF0) + "abc"},
        {"wide string", le32(0x7FFFFFF0) + "ab"},
        {"sequence", le32(0xFFFFFFF0) + str("a") + str("b")},
        {"set", le32(0xFFFFFFF0) + str("a")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::stringbuf plain(c.body);
        IStream is(&plain);
        is.exceptions(0);
        EXPECT_EQ(is.bytes_left(), -1);
        std::string s;
        std::u16string w;
        std::vector<std::string> seq;
        std::set<std::string> set;
        const std::string name = c.name;
        if (name == "string")
            is >> s;
        else if (name == "wide string")
            is >> w;
        else if (name == "sequence")
            is >> seq;
        else
            is >> set;
        EXPECT_NE(is.state() & Stream::fail_bit, 0u);
        EXPECT_LE(seq.size(), 3u);
        EXPECT_LE(set.size(), 1u);
    }
}

TEST(StreamValues, ReferenceSkipConsumesOneEntryHead)
{
    // Registry::skip reads a reference word and, for a new one, its factory
    // reference (no body).
    const std::string bytes = header() + le32(2) + le32(0) + str("class some::Thing") + le32(0) + le32(9);
    IMemoryStream is(bytes);
    EXPECT_TRUE(is.use_registry().skip(is));
    EXPECT_FALSE(is.use_registry().skip(is));  // word 0: no object
    std::uint32_t v = 0;
    is >> v;
    EXPECT_EQ(v, 9u);
}

// A write into memory overwrites the bytes from the put position on and adds
// whatever runs past the end, wherever the position was moved to.
TEST(StreamValues, MemoryWritesOverwriteFromThePutPositionAndAddPastTheEnd)
{
    const struct {
        std::streamoff at;
        const char* bytes;
        const char* result;
    } cases[] = {
        {0, "xy", "xycdef"}, {2, "xy", "abxyef"}, {4, "xy", "abcdxy"},
        {5, "xyz", "abcdexyz"}, {6, "xyz", "abcdefxyz"}, {0, "0123456789", "0123456789"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at);
        MemoryBuf buffer;
        buffer.sputn("abcdef", 6);
        ASSERT_EQ(buffer.pubseekpos(c.at, std::ios_base::out), c.at);
        buffer.sputn(c.bytes, static_cast<std::streamsize>(std::strlen(c.bytes)));
        EXPECT_EQ(buffer.data(), c.result);
        buffer.sputn("!", 1);  // on from where the write ended
        EXPECT_EQ(buffer.data().substr(static_cast<std::size_t>(c.at) + std::strlen(c.bytes), 1), "!");
    }
}

// Taking a buffer's bytes leaves it empty wherever its positions stood:
// nothing is left to read (and no read runs past its end), a seek from the
// current position tells its start, and what is written next is all it holds.
TEST(StreamValues, MemoryBufferIsEmptyAfterItsBytesAreTaken)
{
    const struct {
        std::streamoff read;
        std::streamoff put;
    } cases[] = {{0, 0}, {3, 6}, {6, 2}, {6, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.read) + " read, put at " + std::to_string(c.put));
        MemoryBuf buffer(std::string("abcdef"));
        char got[8] = {};
        ASSERT_EQ(buffer.sgetn(got, c.read), c.read);
        ASSERT_EQ(buffer.pubseekpos(c.put, std::ios_base::out), c.put);
        EXPECT_EQ(buffer.take(), "abcdef");
        EXPECT_EQ(buffer.bytes_left(), 0);
        EXPECT_EQ(buffer.pubseekoff(0, std::ios_base::cur, std::ios_base::in), 0);
        EXPECT_EQ(buffer.pubseekoff(0, std::ios_base::cur, std::ios_base::out), 0);
        EXPECT_EQ(buffer.sgetn(got, 4), 0);
        EXPECT_EQ(buffer.sgetc(), std::char_traits<char>::eof());
        buffer.sputn("xyz", 3);
        EXPECT_EQ(buffer.data(), "xyz");
        EXPECT_EQ(buffer.bytes_left(), 3);
        ASSERT_EQ(buffer.sgetn(got, 8), 3);
        EXPECT_EQ(std::string(got, 3), "xyz");
    }
}

// A memory buffer's bytes, however they were put (long and short writes,
// over the chunk edges, back over bytes already asked for and on past the
// end, between reads), are those of a plain string that took the same
// writes; reads see them too.
TEST(StreamValues, MemoryBufferBytesAreThoseOfAPlainStringWrittenAlike)
{
    constexpr std::size_t chunk = MemoryBuf::chunk_size;
    const std::size_t lengths[] = {1, 3, 4, 17, 1000, chunk - 1, chunk, chunk + 1, 3 * chunk + 5};
    for (std::uint32_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::uint32_t state = seed;
        auto next = [&state](std::size_t below) {
            state = state * 1664525u + 1013904223u;
            return static_cast<std::size_t>(state >> 8) % below;
        };
        MemoryBuf buffer;
        std::string model;
        std::size_t put = 0, get = 0;
        std::uint8_t fill = 0;
        for (int step = 0; step < 120; ++step) {
            switch (next(6)) {
            case 0:
            case 1: {  // a write at the put position
                const std::size_t n = lengths[next(std::size(lengths))];
                std::string bytes(n, '\0');
                for (char& c : bytes)
                    c = static_cast<char>(++fill);
                ASSERT_EQ(buffer.sputn(bytes.data(), static_cast<std::streamsize>(n)), static_cast<std::streamsize>(n));
                if (put + n > model.size())
                    model.resize(put + n);
                model.replace(put, n, bytes);
                put += n;
                break;
            }
            case 2: {  // the put position back, often near a chunk's edge
                const std::size_t edges = model.size() / chunk + 1;
                std::size_t at = next(2) == 0 ? next(model.size() + 1) : next(edges) * chunk + next(9) - 4;
                at = std::min(at, model.size());
                ASSERT_EQ(buffer.pubseekpos(static_cast<std::streamoff>(at), std::ios_base::out),
                          static_cast<std::streamoff>(at));
                put = at;
                break;
            }
            case 3:  // the bytes so far
                ASSERT_EQ(buffer.data(), model);
                break;
            case 4: {  // a read from the get position
                std::string got(next(2 * chunk), '\0');
                const std::size_t n = static_cast<std::size_t>(buffer.sgetn(got.data(), static_cast<std::streamsize>(got.size())));
                ASSERT_EQ(n, std::min(got.size(), model.size() - get));
                ASSERT_EQ(got.substr(0, n), model.substr(get, n));
                get += n;
                break;
            }
            default: {  // the get position anywhere
                const std::size_t at = next(model.size() + 1);
                ASSERT_EQ(buffer.pubseekpos(static_cast<std::streamoff>(at), std::ios_base::in),
                          static_cast<std::streamoff>(at));
                get = at;
                break;
            }
            }
            ASSERT_EQ(buffer.pubseekoff(0, std::ios_base::end, std::ios_base::out), static_cast<std::streamoff>(model.size()));
            ASSERT_EQ(buffer.pubseekpos(static_cast<std::streamoff>(put), std::ios_base::out), static_cast<std::streamoff>(put));
        }
        EXPECT_EQ(buffer.take(), model);
        EXPECT_EQ(buffer.data(), "");
    }
}

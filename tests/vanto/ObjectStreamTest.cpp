/*
 * Checks byte for byte how objects and raw values are stored by reference, and how they come back.
 * Expected streams are put together by hand: a reference word, then for a new entry its factory
 * reference, the length of its body and the body; an entry already known is its word alone. Object
 * words and factory ids are counted separately, and both depend on what came earlier in the same
 * stream, so the order of writes and reads is part of each expectation. A stream made from the
 * bytes alone throws Failure on an error, while one made with the further arguments true and 0
 * leaves the error in its state bits.
 */
#include "StreamFixtures.h"

#include "vanto/io/Registry.h"

#include <gtest/gtest.h>

using namespace stream_fixtures;

namespace {

const std::string kLeaf = "class stream_fixtures::Leaf";
const std::string kGreedy = "class stream_fixtures::Greedy";

// A second saved class of a different name, written and read without framing
// in the legacy tests.
struct Other : Object {
    // One word, so the framed length of this body is 4.
    void write(OStream& s) const override { s << 3u; }
    void read(IStream& s) override
    {
        std::uint32_t v;
        s >> v;
    }
};
vanto::Factory<Other> other_factory;
const std::string kOther = "class (anonymous namespace)::Other";

// Two words, which is why a framed Leaf has the length 8.
std::string leaf_body(std::uint32_t value)
{
    return le32(1) + le32(value);
}

} // namespace

TEST(ObjectReferences, SameObjectTwiceIsItsReferenceWordTheSecondTime)
{
    Leaf leaf;
    leaf.value = 9;
    const std::string bytes = written([&](OStream& os) {
        os.write_object(&leaf);
        os.write_object(&leaf);
        os.write_object(nullptr);
    });
    // The first 2 is the object's new word, the 0 after it says that a name follows, and 8 is the
    // body's length. The lone 2 is the second mention, and the last 0 is the null pointer.
    EXPECT_EQ(bytes, header() + le32(2) + le32(0) + str(kLeaf) + le32(8) + leaf_body(9) + le32(2) + le32(0));

    const int before = Counted::live();
    IMemoryStream is(bytes);
    // The first pointer alone owns the object; a second owner would delete it twice.
    std::unique_ptr<Object> first(is.read_object());
    Object* second = is.read_object();
    EXPECT_EQ(first.get(), second);
    EXPECT_EQ(is.read_object(), nullptr);
    ASSERT_NE(dynamic_cast<Leaf*>(first.get()), nullptr);
    EXPECT_EQ(static_cast<Leaf*>(first.get())->value, 9u);
    EXPECT_EQ(Counted::live(), before + 1);
}

// Another writer may number its entries out of order or far apart: every
// entry is found again by its word, and a word never bound stays unknown.
TEST(ObjectReferences, EntriesAreFoundByAnyWordTheyWereGiven)
{
    // Words in sequence, out of order, far apart and close to the 32-bit limit. They start at 2
    // because 0 stands for null and 1 for an untracked object.
    const std::vector<std::vector<std::uint32_t>> cases = {
        {2, 3, 4}, {5, 3, 200}, {70000, 2, 70001}, {0xFFFFFFF0u, 9, 1000}};
    for (const auto& words : cases) {
        SCOPED_TRACE(words.front());
        std::string bytes = header();
        // The first entry names the class and the later ones use its id, 1. The values 10, 11 and
        // 12 tell the objects apart.
        for (std::size_t i = 0; i < words.size(); ++i)
            bytes += le32(words[i]) + (i == 0 ? le32(0) + str(kLeaf) : le32(1)) + le32(8) +
                     leaf_body(static_cast<std::uint32_t>(10 + i));
        // The test comes before the decrement, so the unsigned index runs 2, 1, 0 and stops
        // without wrapping.
        for (std::size_t i = words.size(); i-- > 0;)
            bytes += le32(words[i]);
        IMemoryStream is(bytes);
        std::vector<std::unique_ptr<Object>> read;
        for (std::size_t i = 0; i < words.size(); ++i)
            read.emplace_back(is.read_object());
        for (std::size_t i = words.size(); i-- > 0;) {
            Object* again = is.read_object();
            ASSERT_EQ(again, read[i].get());
            ASSERT_NE(dynamic_cast<Leaf*>(again), nullptr);
            EXPECT_EQ(static_cast<Leaf*>(again)->value, 10 + i);
        }
        EXPECT_TRUE(is.good());
    }

    // A word that names nothing read yet is a new entry, and here a bad one.
    IMemoryStream unknown(header() + le32(2) + le32(0) + str(kLeaf) + le32(8) + leaf_body(1) + le32(300) + le32(7), true, 0);
    // Word 300 is unbound, so a factory reference is expected after it. That is id 7, while the
    // stream has named one factory, id 1.
    std::unique_ptr<Object> first(unknown.read_object());
    EXPECT_EQ(unknown.read_object(), nullptr);
    EXPECT_FALSE(unknown.good());
}

TEST(ObjectReferences, UntrackedObjectsAreWrittenInFullEveryTime)
{
    Leaf leaf;
    const std::string bytes = written([&](OStream& os) {
        os.write_object(&leaf, true);
        os.write_object(&leaf, true);
    });
    // Both objects carry the word 1, yet the class name is still written once: the second object
    // refers to it by id 1.
    EXPECT_EQ(bytes, header() + le32(1) + le32(0) + str(kLeaf) + le32(8) + leaf_body(0) + le32(1) + le32(1) +
                         le32(8) + leaf_body(0));
    IMemoryStream is(bytes);
    // Both can be owners because two separate objects are read.
    std::unique_ptr<Object> a(is.read_object()), b(is.read_object());
    EXPECT_NE(a.get(), b.get());
}

TEST(ObjectReferences, FactoryReferencesInBothEncodings)
{
    // Two objects of one class with another class between them, so the third write must go back to
    // an earlier factory id.
    Leaf a1, a2;
    Other b;
    // Registry2: 0, length, name the first time; the id afterwards.
    const std::string bytes2 = written([&](OStream& os) {
        os.write_object(&a1);
        os.write_object(&b);
        os.write_object(&a2);
    });
    // The object words are 2, 3 and 4. The factories count from 1 on their own, so the third
    // object is word 4 with factory 1.
    EXPECT_EQ(bytes2, header() + le32(2) + le32(0) + str(kLeaf) + le32(8) + leaf_body(0) + le32(3) + le32(0) +
                          str(kOther) + le32(4) + le32(3) + le32(4) + le32(1) + le32(8) + leaf_body(0));

    // Registry1 (legacy, no header, no framing): length and name; later 0 and the id.
    MemoryBuf buffer;
    Registry1 legacy;
    OStream os(&buffer, &legacy);
    // Cleared before the first write, so that neither a header nor body lengths come out.
    os.set_flags(0);
    os.write_object(&a1);
    os.write_object(&b);
    os.write_object(&a2);
    const std::string bytes1 = buffer.data();
    // A name starts with its length, which is not 0, so a leading 0 is free to mark an id.
    EXPECT_EQ(bytes1, le32(2) + str(kLeaf) + leaf_body(0) + le32(3) + str(kOther) + le32(3) + le32(4) + le32(0) +
                          le32(1) + leaf_body(0));

    // The reader is told nothing about the encoding and has to tell the two apart from the bytes.
    for (const std::string& bytes : {bytes2, bytes1}) {
        IMemoryStream is(bytes);
        // Declarators are initialized from left to right, so x, y and z follow the order of the
        // stream.
        std::unique_ptr<Object> x(is.read_object()), y(is.read_object()), z(is.read_object());
        EXPECT_NE(dynamic_cast<Leaf*>(x.get()), nullptr);
        EXPECT_NE(dynamic_cast<Other*>(y.get()), nullptr);
        EXPECT_NE(dynamic_cast<Leaf*>(z.get()), nullptr);
        EXPECT_NE(x.get(), z.get());
        EXPECT_TRUE(is.good());
    }
}

TEST(ObjectReferences, FactoryNamesTakenInTurnKeepTheirIds)
{
    // Three classes named again and again in a mixed order, and the tables
    // reset halfway: each name is written whole the first time after a
    // reset and by its own id after that.
    Leaf leaf;
    Other other;
    Greedy greedy;
    struct Kind {
        const Object* object;
        const std::string* name;
        std::string body;
    };
    const Kind kinds[] = {{&leaf, &kLeaf, leaf_body(0)}, {&other, &kOther, le32(3)}, {&greedy, &kGreedy, le32(1)}};
    // The first three entries give out the ids 1, 2 and 3; the rest must find them again as 1, 3,
    // 2, 2, 1, 3, 3.
    const int order[] = {0, 1, 2, 0, 2, 1, 1, 0, 2, 2};
    // Added once, outside the passes: resetting the tables writes no second header, nor anything
    // else.
    std::string expected = header();
    const std::string bytes = written([&](OStream& os) {
        for (int pass = 0; pass < 2; ++pass) {
            // Starts afresh in each pass, as the writer's own numbering must after reset_tables.
            std::uint32_t ids[3] = {0, 0, 0}, next_id = 1;
            for (const int k : order) {
                // Written untracked, so that repeated objects come out in full and show their
                // factory reference each time.
                os.write_object(kinds[k].object, true);
                expected += le32(1);
                if (ids[k] == 0) {
                    ids[k] = next_id++;
                    expected += le32(0) + str(*kinds[k].name);
                } else {
                    expected += le32(ids[k]);
                }
                expected += le32(static_cast<std::uint32_t>(kinds[k].body.size())) + kinds[k].body;
            }
            os.reset_tables();
        }
    });
    EXPECT_EQ(bytes, expected);
}

TEST(ObjectReferences, EmptyFactoryNameIsRefused)
{
    Leaf leaf;
    OMemoryStream os;
    // The reader refuses such a name too: see the length 0 case in BadFactoryReferencesFail.
    EXPECT_THROW(os.write_object(&leaf, std::string()), vanto::Exception);
}

TEST(ObjectReferences, UnknownFactoryInAFramedStreamIsSkipped)
{
    const std::string unknown = "class nowhere::Gone";
    // The length 6 lets a reader step over abcdef to the plain word 7. The last 2 mentions the
    // skipped object again.
    const std::string bytes = header() + le32(2) + le32(0) + str(unknown) + le32(6) + "abcdef" + le32(7) + le32(2);

    IMemoryStream strict(bytes);
    EXPECT_THROW(strict.read_object(), Failure);

    IMemoryStream lenient(bytes, true, 0);
    EXPECT_EQ(lenient.read_object(), nullptr);
    // Compared as a whole: skipping sets this bit and no other.
    EXPECT_EQ(lenient.state(), Stream::skip_bit);
    std::uint32_t after = 0;
    lenient >> after;
    EXPECT_EQ(after, 7u);
    // The skipped word reads as none from then on, without reading further.
    EXPECT_EQ(lenient.read_object(), nullptr);
    EXPECT_EQ(lenient.tellg(), static_cast<pos_type>(bytes.size()));
}

TEST(ObjectReferences, UnknownFactoryInALegacyStreamCannotBeSkipped)
{
    // No length stands before abcdef, so nothing tells where the unknown body ends.
    const std::string bytes = le32(2) + str("class nowhere::Gone") + "abcdef";
    IMemoryStream is(bytes, true, 0);
    EXPECT_EQ(is.read_object(), nullptr);
    EXPECT_NE(is.state() & Stream::fail_bit, 0u);
}

TEST(ObjectReferences, BadFactoryReferencesFail)
{
    struct Case {
        const char* name;
        std::string body;
        bool fails;
    };
    // A name may have 1 to 4096 characters. The one of 4096 passes that check but belongs to no
    // known class, so its empty body is skipped and fail_bit stays clear. The last case promises
    // 30 characters and holds 5.
    const Case cases[] = {
        {"name length 4097", le32(2) + le32(0) + le32(4097) + std::string(4097, 'n') + le32(0), true},
        {"name length 4096 is read", le32(2) + le32(0) + le32(4096) + std::string(4096, 'n') + le32(0), false},
        {"name length 0", le32(2) + le32(0) + le32(0), true},
        {"id beyond the factories read", le32(2) + le32(5), true},
        {"name cut short", le32(2) + le32(0) + le32(30) + "class", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IMemoryStream is(header() + c.body, true, 0);
        std::unique_ptr<Object> object(is.read_object());
        EXPECT_EQ(object, nullptr);
        EXPECT_EQ((is.state() & Stream::fail_bit) != 0, c.fails);
    }
    IMemoryStream strict(header() + le32(2) + le32(7));
    EXPECT_THROW(strict.read_object(), Failure);
}

TEST(ObjectReferences, FramedLengthThatDoesNotMatch)
{
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The first body has 4 bytes by its length, with one more word behind it to run into. The
    // second claims 12 bytes around a Leaf of 8, which leaves one word over.
    const Case cases[] = {
        {"body read more than its length", header() + le32(2) + le32(0) + str(kGreedy) + le32(4) + le32(1) + le32(2)},
        {"body read less than its length", header() + le32(2) + le32(0) + str(kLeaf) + le32(12) + leaf_body(3) + le32(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = Counted::live();
        {
            IMemoryStream strict(c.bytes);
            EXPECT_THROW(strict.read_object(), Failure);
            EXPECT_EQ(strict.state() & (Stream::bad_bit | Stream::fail_bit), Stream::bad_bit | Stream::fail_bit);
        }
        // The object already made must be destroyed when the read throws.
        EXPECT_EQ(Counted::live(), before);
        IMemoryStream lenient(c.bytes, true, 0);
        std::unique_ptr<Object> object(lenient.read_object());
        // Without exceptions the object is still handed over, and bad_bit alone tells that its
        // length was wrong.
        EXPECT_NE(object, nullptr);
        EXPECT_EQ(lenient.state() & Stream::bad_bit, Stream::bad_bit);
    }
}

TEST(ObjectReferences, ACallersFactoryMakesTheObjectWithoutWarning)
{
    const std::string bytes = header() + le32(2) + le32(0) + str("class nowhere::Gone") + le32(8) + leaf_body(4);
    IMemoryStream is(bytes);
    // The given factory stands in for the unknown name. This stream throws on an unknown factory,
    // so getting an object back shows that none was reported.
    std::unique_ptr<Object> object(is.read_object(&leaf_factory));
    ASSERT_NE(dynamic_cast<Leaf*>(object.get()), nullptr);
    EXPECT_EQ(static_cast<Leaf*>(object.get())->value, 4u);
}

TEST(ObjectReferences, RawValuesAreWrittenOnceAndReadAsOneStorage)
{
    std::int32_t value = 0x55;
    const std::string bytes = written([&](OStream& os) {
        os.write_shared_value(&value, 4, "long");
        os.write_shared_value(&value, 4, "long");
    });
    // A raw value has the layout of an object, with its type text in place of the class name. The
    // second write has the same address and shrinks to the word 2.
    EXPECT_EQ(bytes, header() + le32(2) + le32(0) + str("long") + le32(4) + le32(0x55) + le32(2));
    IMemoryStream is(bytes);
    void* first = is.read_shared_value();
    void* second = is.read_shared_value();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(*static_cast<std::int32_t*>(first), 0x55);
    // The storage belongs to the caller, and both reads gave the same block, so it is freed once.
    vanto::Allocator::current().free(first);
}

TEST(ObjectReferences, ReferenceToAValueIsNoObject)
{
    // Word 2 names a raw value; reading it back as an object must fail.
    const std::string bytes = header() + le32(2) + le32(0) + str("long") + le32(4) + le32(0) + le32(2);
    IMemoryStream is(bytes, true, 0);
    // This read binds word 2 to the value, which the object read then runs into.
    void* value = is.read_shared_value();
    EXPECT_EQ(is.read_object(), nullptr);
    EXPECT_NE(is.state() & Stream::fail_bit, 0u);
    vanto::Allocator::current().free(value);
}

#include "StreamFixtures.h"
#include "support/PiecesBuf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>

using namespace stream_fixtures;

namespace {

const std::string kNode = "class stream_fixtures::Node";
const std::string kRefNode = "class stream_fixtures::RefNode";

std::shared_ptr<Node> make_node(const std::string& name)
{
    auto n = std::make_shared<Node>();
    n->name = name;
    return n;
}

// A counter's raw reference on its first occurrence: word, factory "long" (new
// or by id), length 4, the count 0.
std::string first_counter(std::uint32_t word, bool long_known, std::uint32_t long_id = 0)
{
    return le32(word) + (long_known ? le32(long_id) : le32(0) + str("long")) + le32(4) + le32(0);
}

// Takes the first `room` bytes and refuses the rest.
class LimitedBuf : public std::streambuf {
public:
    explicit LimitedBuf(std::size_t room) : room_(room) {}

protected:
    std::streamsize xsputn(const char*, std::streamsize n) override
    {
        const std::size_t put = std::min(room_, static_cast<std::size_t>(n));
        room_ -= put;
        return static_cast<std::streamsize>(put);
    }

private:
    std::size_t room_;
};

} // namespace

TEST(SharedReferences, NullPointerIsTwoZeroWords)
{
    const std::string bytes = written([](OStream& os) { os << std::shared_ptr<Node>() << PtrRefsHandle<RefNode>(); });
    EXPECT_EQ(bytes, header() + le32(0) + le32(0) + le32(0) + le32(0));
    IMemoryStream is(bytes);
    auto p = make_node("x");
    PtrRefsHandle<RefNode> h(new RefNode);
    is >> p >> h;
    EXPECT_FALSE(p);
    EXPECT_FALSE(h);
    EXPECT_TRUE(is.good());
}

TEST(SharedReferences, TwoPointersToOneObjectWriteOneBodyAndOneCounter)
{
    auto node = make_node("a");
    std::shared_ptr<Node> again = node;
    const std::string bytes = written([&](OStream& os) { os << node << again; });
    const std::string body = le32(2) + str("a") + le32(0) + le32(0) + le32(0) + le32(0) + le32(0) + le32(0);
    EXPECT_EQ(bytes, header() + le32(2) + le32(0) + str(kNode) + le32(static_cast<std::uint32_t>(body.size())) +
                         body + first_counter(3, false) + le32(2) + le32(3));

    std::shared_ptr<Node> x, y;
    {
        IMemoryStream is(bytes);
        is >> x >> y;
        EXPECT_TRUE(is.good());
    }
    EXPECT_EQ(x, y);
    EXPECT_EQ(x.use_count(), 2);
    EXPECT_EQ(x->name, "a");
}

// An object written through a shared pointer and as a plain object, in
// either order, is one entry: its body once, then its word.
TEST(SharedReferences, ObjectWrittenAsAPointerAndPlainlyIsOneEntry)
{
    auto node = make_node("a");
    const std::string body = le32(2) + str("a") + le32(0) + le32(0) + le32(0) + le32(0) + le32(0) + le32(0);
    const std::string entry = le32(2) + le32(0) + str(kNode) + le32(static_cast<std::uint32_t>(body.size())) + body;
    EXPECT_EQ(written([&](OStream& os) {
                  os << node;
                  os.write_object(node.get());
              }),
              header() + entry + first_counter(3, false) + le32(2));
    EXPECT_EQ(written([&](OStream& os) {
                  os.write_object(node.get());
                  os << node << node;
              }),
              header() + entry + le32(2) + first_counter(3, false) + le32(2) + le32(3));
}

// An object handed to a caller of read_object is the caller's: a shared
// pointer to it later in the stream fails the stream, and the object is
// neither owned nor freed by it.
TEST(SharedReferences, ObjectHandedToACallerCannotBeOwnedByAPointerLater)
{
    auto node = make_node("a");
    const std::string bytes = written([&](OStream& os) {
        os.write_object(node.get());
        os << node;
    });
    const int before = Counted::live();
    std::unique_ptr<Object> taken;
    {
        IMemoryStream is(bytes);
        taken.reset(is.read_object());
        ASSERT_NE(dynamic_cast<Node*>(taken.get()), nullptr);
        std::shared_ptr<Node> again;
        EXPECT_THROW(is >> again, Failure);
        EXPECT_FALSE(again);
    }
    EXPECT_EQ(Counted::live(), before + 1);
    taken.reset();
    EXPECT_EQ(Counted::live(), before);
}

// Enough objects that the stream's tables of them grow several times between
// an object's first pointer and its second: the second still names the body
// and the counter written first, and reading shares them again.
TEST(SharedReferences, ManyObjectsKeepTheirWordsWhileTheTablesGrow)
{
    constexpr std::uint32_t count = 300;
    std::vector<std::shared_ptr<Node>> nodes;
    for (std::uint32_t i = 0; i < count; ++i)
        nodes.push_back(make_node("n" + std::to_string(i)));
    const std::string bytes = written([&](OStream& os) {
        for (int pass = 0; pass < 2; ++pass)
            for (const auto& node : nodes)
                os << node;
    });
    std::string again;
    for (std::uint32_t i = 0; i < count; ++i)
        again += le32(2 + 2 * i) + le32(3 + 2 * i);
    ASSERT_GT(bytes.size(), again.size());
    EXPECT_EQ(bytes.substr(bytes.size() - again.size()), again);

    std::vector<std::shared_ptr<Node>> back(2 * count);
    {
        IMemoryStream is(bytes);
        for (auto& node : back)
            is >> node;
        ASSERT_TRUE(is.good());
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        ASSERT_TRUE(back[i]);
        EXPECT_EQ(back[i]->name, "n" + std::to_string(i));
        EXPECT_EQ(back[i], back[count + i]);
        EXPECT_EQ(back[i].use_count(), 2);
    }
}

// Once the tables are reset, an object written before is new to the stream:
// its body and its counter are written again under the first words, exactly
// as a fresh stream writes them.
TEST(SharedReferences, ResetTablesWriteObjectsAndCountersAfresh)
{
    auto node = make_node("a");
    const std::string once = written([&](OStream& os) { os << node << node; });
    const std::string twice = written([&](OStream& os) {
        os << node << node;
        os.reset_tables();
        os << node << node;
    });
    const std::string entries = once.substr(header().size());
    EXPECT_EQ(twice, once + entries);
}

TEST(SharedReferences, WritingLeavesTheUseCountAndStoresZero)
{
    PtrRefsHandle<RefNode> a(new RefNode);
    PtrRefsHandle<RefNode> b = a, c = a;
    ASSERT_EQ(a.use_count(), 3);
    const std::string bytes = written([&](OStream& os) { os << a; });
    EXPECT_EQ(a.use_count(), 3);
    EXPECT_EQ(bytes.substr(bytes.size() - 4), le32(0));

    // Also when the counter's write fails under the mask.
    LimitedBuf full(bytes.size() - 21 - 4 - 2);  // unframed, two bytes short
    OStream os(&full);
    os.set_flags(0);
    EXPECT_THROW(os << a, Failure);
    EXPECT_EQ(a.use_count(), 3);
}

TEST(SharedReferences, ReferencesThatSharedACounterShareOneAgain)
{
    const int before = Counted::live();
    {
        PtrRefsHandle<RefNode> a(new RefNode);
        a->value = 11;
        PtrRefsHandle<RefNode> b = a;
        const std::string bytes = written([&](OStream& os) { os << a << b; });
        a.reset();
        b.reset();
        PtrRefsHandle<RefNode> x, y;
        {
            IMemoryStream is(bytes);
            is >> x >> y;
            EXPECT_EQ(x.refs(), y.refs());
            EXPECT_EQ(x.use_count(), 2);
        }
        EXPECT_EQ(x.get(), y.get());
        EXPECT_EQ(x.use_count(), 2);
        EXPECT_EQ(x->value, 11u);
    }
    EXPECT_EQ(Counted::live(), before);
}

TEST(SharedReferences, ExpiredWeakPointerIsWrittenAsNull)
{
    std::weak_ptr<Node> weak;
    {
        auto n = make_node("gone");
        weak = n;
    }
    const std::string bytes = written([&](OStream& os) { os << weak; });
    EXPECT_EQ(bytes, header() + le32(0) + le32(0));
    IMemoryStream is(bytes);
    std::weak_ptr<Node> back = make_node("x");
    is >> back;
    EXPECT_TRUE(back.expired());
}

TEST(SharedReferences, ObjectsReadOnlyThroughWeakPointersLiveAsLongAsTheStream)
{
    // Nothing but the stream holds these objects: each weak pointer read
    // must lock while the stream lives (and after later reads of the same
    // objects), and every object must go with the stream's tables.
    using Weak = std::weak_ptr<Node>;
    using Seen = std::vector<Weak>;
    auto one = [](IStream& is, Seen& seen) { is >> seen.emplace_back(); };
    auto list = [](IStream& is, Seen& seen) {
        Seen items;
        is >> items;
        seen.insert(seen.end(), items.begin(), items.end());
    };
    auto map = [](IStream& is, Seen& seen) {
        std::map<std::string, Weak> by_name;
        is >> by_name;
        for (const auto& [key, item] : by_name)
            seen.push_back(item);
    };
    using Read = std::function<void(IStream&, Seen&)>;
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<Read> reads;
        int objects;  // distinct objects the bytes hold
        std::string names;  // of the weak pointers read, in turn
    };
    std::vector<Case> cases;
    {
        auto a = make_node("a");
        auto b = make_node("b");
        const Weak wa = a, wb = b;
        const Seen items = {a, b, a};
        const std::map<std::string, Weak> by_name = {{"x", b}, {"y", a}};
        cases.push_back({"one weak pointer", written([&](OStream& os) { os << wa; }), {one}, 1, "a"});
        cases.push_back({"a vector, one object twice", written([&](OStream& os) { os << items; }), {list}, 2, "aba"});
        cases.push_back({"a map", written([&](OStream& os) { os << by_name; }), {map}, 2, "ba"});
        cases.push_back({"a vector, then a map of the same objects",
                         written([&](OStream& os) { os << items << by_name; }), {list, map}, 2, "ababa"});
        cases.push_back({"a weak pointer, then a vector naming it again",
                         written([&](OStream& os) { os << wb << items; }), {one, list}, 2, "baba"});
    }
    for (const Case& c : cases) {
        // Pieces of 4 bytes leave each pointer to the general read, 4096 to
        // the short one.
        for (const std::size_t piece : {4u, 13u, 4096u})
        for (const bool reset : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece) +
                         (reset ? ", tables reset" : ""));
            const int before = Counted::live();
            Seen seen;
            {
                test_support::PiecesBuf buffer(c.bytes, piece);
                IStream is;
                is.attach(&buffer);
                is.read_header();
                for (const Read& read : c.reads)
                    read(is, seen);
                ASSERT_TRUE(is.good());
                EXPECT_EQ(is.tellg(), static_cast<pos_type>(c.bytes.size()));
                EXPECT_EQ(Counted::live(), before + c.objects);
                std::string names;
                for (const Weak& item : seen) {
                    const auto locked = item.lock();
                    names += locked ? locked->name : std::string("-");
                }
                EXPECT_EQ(names, c.names);
                // Each object read through a weak pointer is also in the
                // stream's keep-alive set.
                for (const Weak& item : seen) {
                    const std::shared_ptr<const void> locked = item.lock();
                    const auto& kept = is.keep_alive_list();
                    EXPECT_NE(std::find(kept.begin(), kept.end(), locked), kept.end());
                }
                if (reset) {
                    is.reset_tables();
                    EXPECT_EQ(Counted::live(), before);
                }
            }
            EXPECT_EQ(Counted::live(), before);
            for (const Weak& item : seen)
                EXPECT_TRUE(item.expired());
        }
    }
}

TEST(SharedReferences, GraphWithSharingWeakPointersContainersAndACycleSurvives)
{
    const int before = Counted::live();
    std::string bytes;
    {
        auto root = make_node("root");
        auto a = make_node("a");
        auto b = make_node("b");
        root->child = a;
        a->child = b;
        b->parent = a;  // weak back edge
        a->parent = root;
        root->peers = {a, b, a};
        root->by_name = {{"a", a}, {"b", b}};
        b->peers = {root};  // a weak cycle to the root
        bytes = written([&](OStream& os) { os << root; });
    }
    EXPECT_EQ(Counted::live(), before);

    std::shared_ptr<Node> root;
    {
        IMemoryStream is(bytes);
        is >> root;
        EXPECT_TRUE(is.good());
        EXPECT_EQ(is.tellg(), static_cast<pos_type>(bytes.size()));
    }
    ASSERT_TRUE(root);
    ASSERT_TRUE(root->child);
    auto a = root->child;
    ASSERT_TRUE(a->child);
    auto b = a->child;
    EXPECT_EQ(root->name, "root");
    EXPECT_EQ(a->name, "a");
    EXPECT_EQ(b->name, "b");
    EXPECT_EQ(b->parent.lock(), a);
    EXPECT_EQ(a->parent.lock(), root);
    ASSERT_EQ(root->peers.size(), 3u);
    EXPECT_EQ(root->peers[0].lock(), a);
    EXPECT_EQ(root->peers[1].lock(), b);
    EXPECT_EQ(root->peers[2].lock(), a);
    EXPECT_EQ(root->by_name.at("a").lock(), a);
    EXPECT_EQ(root->by_name.at("b").lock(), b);
    ASSERT_EQ(b->peers.size(), 1u);
    EXPECT_EQ(b->peers[0].lock(), root);
    // Only the owners hold the objects once the stream is gone.
    EXPECT_EQ(b.use_count(), 2);  // a->child and the local
    a.reset();
    b.reset();
    root.reset();
    EXPECT_EQ(Counted::live(), before);
}

TEST(SharedReferences, SharedReferenceCycleReadsBackAsACycle)
{
    const int before = Counted::live();
    std::string bytes;
    {
        PtrRefsHandle<RefNode> a(new RefNode), b(new RefNode);
        a->value = 1;
        b->value = 2;
        a->next = b;
        b->next = a;
        bytes = written([&](OStream& os) { os << a; });
        a->next.reset();  // break the cycle
    }
    ASSERT_EQ(Counted::live(), before);
    PtrRefsHandle<RefNode> a;
    {
        IMemoryStream is(bytes);
        is >> a;
    }
    ASSERT_TRUE(a && a->next);
    EXPECT_EQ(a->next->next.get(), a.get());
    EXPECT_EQ(a->next->value, 2u);
    EXPECT_EQ(a.use_count(), 2);
    a->next->next.reset();
    a.reset();
    EXPECT_EQ(Counted::live(), before);
}

TEST(SharedReferences, ObjectReadForAPointerCannotBeOwnedElsewhereFromItsOwnBody)
{
    // An object read for a shared pointer whose body takes the object itself
    // as a shared reference or as a plain object: it would have two owners.
    // The stream fails and the object is freed once.
    struct SelfTaker : Object, Counted {
        std::unique_ptr<Object> taken;
        void write(OStream&) const override {}
        void read(IStream& s) override { taken.reset(s.read_object()); }
    };
    static vanto::Factory<SelfTaker> self_taker_factory("class SelfTaker");
    auto entry = [](const std::string& name, const std::string& body) {
        return header() + le32(2) + le32(0) + str(name) + le32(static_cast<std::uint32_t>(body.size())) + body +
               first_counter(3, false);
    };
    const struct Case {
        const char* name;
        std::string bytes;
        bool references;  // read as a RefNode, else as a SelfTaker
    } cases[] = {
        {"its own shared reference", entry(kRefNode, le32(1) + le32(7) + le32(2) + first_counter(4, false)), true},
        {"itself as a plain object", entry("class SelfTaker", le32(2)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = Counted::live();
        {
            IMemoryStream is(c.bytes);
            if (c.references) {
                std::shared_ptr<RefNode> node;
                EXPECT_THROW(is >> node, Failure);
                EXPECT_FALSE(node);
            } else {
                std::shared_ptr<SelfTaker> taker;
                EXPECT_THROW(is >> taker, Failure);
                EXPECT_FALSE(taker);
            }
        }
        EXPECT_EQ(Counted::live(), before);
    }
}

TEST(SharedReferences, CountEscapesInContainers)
{
    // A vector count of FE FF FF FF is followed by the real count; a map takes
    // it as a count and fails for want of bytes.
    auto n = make_node("n");
    const std::string element = written([&](OStream& os) { os << n; }).substr(21);
    {
        IMemoryStream is(header() + le32(0xFFFFFFFE) + le32(1) + element);
        std::vector<std::weak_ptr<Node>> items;
        is >> items;
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].lock()->name, "n");
    }
    IMemoryStream is(header() + le32(0xFFFFFFFE) + str("k") + element, true, 0);
    std::map<std::string, std::weak_ptr<Node>> by_name;
    is >> by_name;
    EXPECT_TRUE(by_name.empty());
    EXPECT_NE(is.state() & Stream::fail_bit, 0u);
}

TEST(SharedReferences, HugeContainerCountsFailBeforeAllocating)
{
    struct Case {
        const char* name;
        std::string body;
    };
    const Case cases[] = {
        {"vector count", le32(0x7FFFFFFF)},
        {"vector escaped count", le32(0xFFFFFFFE) + le32(0xFFFFFFF0)},
        {"map count", le32(0xFFFFFFF0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IMemoryStream is(header() + c.body + std::string(64, '\0'));
        std::vector<std::weak_ptr<Node>> items;
        std::map<std::string, std::weak_ptr<Node>> by_name;
        if (std::string(c.name) == "map count")
            EXPECT_THROW(is >> by_name, Failure);
        else
            EXPECT_THROW(is >> items, Failure);
    }
}

TEST(SharedReferences, CounterLongerThanItsStorageIsRejected)
{
    const std::string leaf = "class stream_fixtures::RefNode";
    const std::string object = le32(2) + le32(0) + str(leaf) + le32(16) + le32(1) + le32(0) + le32(0) + le32(0);
    const std::string good = header() + object + le32(3) + le32(0) + str("long") + le32(4) + le32(0);
    const std::string longer = header() + object + le32(3) + le32(0) + str("long") + le32(8) + le32(0) + le32(0);
    const int before = Counted::live();
    {
        IMemoryStream is(good);
        PtrRefsHandle<RefNode> h;
        is >> h;
        EXPECT_TRUE(h);
        EXPECT_EQ(h.use_count(), 1);
    }
    {
        IMemoryStream is(longer);
        PtrRefsHandle<RefNode> h;
        EXPECT_THROW(is >> h, Failure);
        EXPECT_FALSE(h);
    }
    EXPECT_EQ(Counted::live(), before);
}

TEST(SharedReferences, MismatchedCountersAndClassesAreRejected)
{
    // One object given two different counters, and a counter given to a
    // second object: either would free an object twice.
    const std::string obj2 = le32(2) + le32(0) + str(kRefNode) + le32(16) + le32(1) + le32(0) + le32(0) + le32(0);
    const std::string obj4 = le32(4) + le32(1) + le32(16) + le32(1) + le32(0) + le32(0) + le32(0);
    struct Case {
        const char* name;
        std::string bytes;
        bool for_pointers;  // shared pointers refuse it too (one owner takes any counter)
    };
    const Case cases[] = {
        {"one object, second counter", header() + obj2 + first_counter(3, false) + le32(2) + first_counter(5, true, 2),
         false},
        {"one counter, second object", header() + obj2 + first_counter(3, false) + obj4 + le32(3), true},
        {"counter word names the object", header() + obj2 + le32(2), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = Counted::live();
        {
            IMemoryStream is(c.bytes);
            PtrRefsHandle<RefNode> first, second;
            EXPECT_THROW(is >> first >> second, Failure);
        }
        if (c.for_pointers) {
            IMemoryStream is(c.bytes);
            std::shared_ptr<RefNode> first, second;
            EXPECT_THROW(is >> first >> second, Failure);
        }
        EXPECT_EQ(Counted::live(), before);
    }
    // One object and its counter read as a shared pointer and as a shared
    // reference, in either order: it would have two owners.
    const std::string twice = header() + obj2 + first_counter(3, false) + le32(2) + le32(3);
    for (const bool pointer_first : {true, false}) {
        SCOPED_TRACE(pointer_first ? "pointer first" : "reference first");
        const int before = Counted::live();
        {
            IMemoryStream is(twice);
            std::shared_ptr<RefNode> pointer;
            PtrRefsHandle<RefNode> reference;
            if (pointer_first)
                EXPECT_THROW(is >> pointer >> reference, Failure);
            else
                EXPECT_THROW(is >> reference >> pointer, Failure);
            EXPECT_TRUE(pointer || reference);
        }
        EXPECT_EQ(Counted::live(), before);
    }
    // An object of another class than the reader's.
    auto n = make_node("n");
    const std::string bytes = written([&](OStream& os) { os << n; });
    IMemoryStream is(bytes);
    PtrRefsHandle<RefNode> wrong;
    EXPECT_THROW(is >> wrong, Failure);
}

namespace {

// The class a reader asks for, and classes that are it at many distances
// from their Object part, before or after it, or are not it at all: more of
// them than the answers' table has places.
struct Wanted {
    virtual ~Wanted() = default;
    int mark = 0;
};
template <int N>
struct Pad {
    char bytes[8 * (N % 5) + 1] = {};
};
struct Inert : Object {
    void write(OStream&) const override {}
    void read(IStream&) override {}
};
template <int N>
struct After : Inert, Pad<N>, Wanted {};
template <int N>
struct Before : Wanted, Pad<N>, Inert {};
template <int N>
struct Other : Pad<N>, Inert {};

template <int N>
void add_probe(std::vector<std::unique_ptr<Object>>& objects)
{
    for (int copy = 0; copy < 2; ++copy) {
        switch (N % 3) {
        case 0: objects.push_back(std::make_unique<After<N>>()); break;
        case 1: objects.push_back(std::make_unique<Before<N>>()); break;
        default: objects.push_back(std::make_unique<Other<N>>()); break;
        }
    }
}

template <int... N>
std::vector<std::unique_ptr<Object>> probes(std::integer_sequence<int, N...>)
{
    std::vector<std::unique_ptr<Object>> objects;
    (add_probe<N>(objects), ...);
    return objects;
}

// The probes of the classes past those above.
template <int From, int... N>
void add_probes_from(std::vector<std::unique_ptr<Object>>& objects, std::integer_sequence<int, N...>)
{
    (add_probe<From + N>(objects), ...);
}

} // namespace

TEST(SharedReferences, CastFromObjectAnswersEveryClassAsADynamicCastDoes)
{
    const auto objects = probes(std::make_integer_sequence<int, 150>{});
    // Rounds in different orders (each step is prime to the count, so that
    // each round meets every object), so that classes whose places meet
    // take them in turn; each answer is the dynamic cast's, for each object
    // of each class.
    ASSERT_EQ(objects.size(), 300u);
    for (const std::size_t step : {1u, 7u, 11u, 299u}) {
        SCOPED_TRACE(step);
        for (std::size_t i = 0, at = 0; i < objects.size(); ++i, at = (at + step) % objects.size()) {
            Object* object = objects[at].get();
            ASSERT_EQ(cast_from_object<Wanted>(object), dynamic_cast<Wanted*>(object)) << at;
            ASSERT_EQ(cast_from_object<Inert>(object), dynamic_cast<Inert*>(object)) << at;
            ASSERT_EQ(cast_from_object<Node>(object), nullptr) << at;
        }
    }
    Node node;
    EXPECT_EQ(cast_from_object<Node>(&node), &node);
    EXPECT_EQ(cast_from_object<Wanted>(&node), nullptr);
}

TEST(SharedReferences, CastsFindEveryClassWithAnIdAtItsHomeAndAnswerPastTheIds)
{
    // More classes than there are ids, on a thread of their own (so that the
    // classes met start from none): each answer is still the dynamic cast's,
    // every class given an id is found at its own home however the type
    // records lie, and each id names one class.
    std::thread([] {
        auto objects = probes(std::make_integer_sequence<int, 150>{});
        add_probes_from<150>(objects, std::make_integer_sequence<int, 150>{});
        ASSERT_EQ(objects.size(), 600u);
        for (const std::size_t step : {1u, 7u, 599u}) {
            SCOPED_TRACE(step);
            for (std::size_t i = 0, at = 0; i < objects.size(); ++i, at = (at + step) % objects.size()) {
                Object* object = objects[at].get();
                ASSERT_EQ(cast_from_object<Wanted>(object), dynamic_cast<Wanted*>(object)) << at;
                ASSERT_EQ(cast_from_object<Inert>(object), dynamic_cast<Inert*>(object)) << at;
            }
        }
        const stream::CastClasses& classes = stream::cast_classes();
        EXPECT_GE(classes.count, 100u);
        EXPECT_LE(classes.count, stream::CastClasses::most_ids);
        EXPECT_EQ(classes.types[0], nullptr);
        std::vector<const std::type_info*> seen;
        for (std::size_t id = 1; id <= classes.count; ++id) {
            ASSERT_NE(classes.types[id], nullptr) << id;
            EXPECT_EQ(classes.ids[stream::cast_home(classes.types[id], classes.factor)], id) << id;
            seen.push_back(classes.types[id]);
        }
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
        std::size_t homes_taken = 0;
        for (const std::uint8_t id : classes.ids)
            homes_taken += id != 0 ? 1 : 0;
        EXPECT_EQ(homes_taken, classes.count);
    }).join();

    // A class whose home is taken: every class is placed again under
    // another factor, each at its own home, and each still answers as
    // before.  The factor is chosen here so that the second class's home is
    // the first's.
    std::thread([] {
        After<3> first;
        Before<4> second;
        Other<5> third;
        const stream::CastClasses& classes = stream::cast_classes();
        ASSERT_EQ(cast_from_object<Wanted>(&first), dynamic_cast<Wanted*>(static_cast<Object*>(&first)));
        ASSERT_EQ(classes.count, 1u);
        std::uint64_t factor = 1;
        while (stream::cast_home(&typeid(first), factor) != stream::cast_home(&typeid(second), factor))
            factor += 2;
        ASSERT_TRUE(stream::place_cast_classes(stream::cast_classes(), factor));
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            EXPECT_EQ(cast_from_object<Wanted>(&second), dynamic_cast<Wanted*>(static_cast<Object*>(&second)));
            EXPECT_EQ(cast_from_object<Wanted>(&first), dynamic_cast<Wanted*>(static_cast<Object*>(&first)));
            EXPECT_EQ(cast_from_object<Inert>(&second), &static_cast<Inert&>(second));
            EXPECT_EQ(cast_from_object<Wanted>(&third), nullptr);
            EXPECT_EQ(cast_from_object<Inert>(&third), &static_cast<Inert&>(third));
        }
        EXPECT_NE(classes.factor, factor);
        ASSERT_EQ(classes.count, 3u);
        for (std::size_t id = 1; id <= classes.count; ++id)
            EXPECT_EQ(classes.ids[stream::cast_home(classes.types[id], classes.factor)], id) << id;
        EXPECT_EQ(classes.types[1], &typeid(first));
        EXPECT_EQ(classes.types[2], &typeid(second));
    }).join();
}

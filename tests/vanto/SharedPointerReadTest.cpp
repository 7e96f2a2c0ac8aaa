// Shared pointers read the short way (where the buffer shows a reference's
// words at once) against the general read of the same bytes.

#include "StreamFixtures.h"
#include "support/PiecesBuf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <tuple>
#include <typeinfo>
#include <utility>

using namespace stream_fixtures;

namespace {

const std::string kNode = "class stream_fixtures::Node";
const std::string kRefNode = "class stream_fixtures::RefNode";

// A node of another class, read through its base.
struct Marked : Node {
    std::uint32_t mark = 0;
    void write(OStream& s) const override
    {
        Node::write(s);
        s << mark;
    }
    void read(IStream& s) override
    {
        Node::read(s);
        s >> mark;
    }
};
vanto::Factory<Marked> marked_factory;

// A node whose factory makes it by itself, never with its shared pointer.
struct Alone : Node {};
struct AloneFactory : vanto::Factory<Alone> {
    std::shared_ptr<Object> create_shared() override { return nullptr; }
};
AloneFactory alone_factory;

// A node whose other base comes first: its Tagged part lies before its
// Object part, its Node part at it.
struct Tagged {
    virtual ~Tagged() = default;
    int tag = 77;
};
struct Mixed : Tagged, Node {};
vanto::Factory<Mixed> mixed_factory;

using test_support::PiecesBuf;

// Nodes of as many classes as the ids of a stream's factories have no room
// for at first, each made by a factory of its own.
template <int N>
struct Numbered : Node {};
template <int... Ns>
auto numbered_factories(std::integer_sequence<int, Ns...>)
{
    return std::tuple<vanto::Factory<Numbered<Ns>>...>{};
}
constexpr int kNumbered = 80;
auto numbered_factory = numbered_factories(std::make_integer_sequence<int, kNumbered>{});
template <int... Ns>
std::vector<std::shared_ptr<Node>> numbered_nodes(std::integer_sequence<int, Ns...>)
{
    return {std::make_shared<Numbered<Ns>>()...};
}

// What was read, kept past the stream.
struct Reads {
    std::vector<std::shared_ptr<Object>> strong;  // by item, null for others
    std::vector<std::weak_ptr<Object>> weak;
    std::vector<Object*> plain;  // not owned: each names an object read before
    std::vector<PtrRefsHandle<RefNode>> handles;
    std::string outcome;
};

template <class T>
std::shared_ptr<Object> as_object(const std::shared_ptr<T>& p)
{
    return p;
}

// Reads `items` in turn: P a pointer to a Node, W a weak one, M a pointer to
// a Marked, B a pointer to an Object, L a pointer to a Leaf, Q a pointer to
// a RefNode, R a shared reference to one, T a pointer to a Tagged, O a plain
// reference to an object read before.
Reads read_items(IStream& is, const std::string& items)
{
    Reads r;
    std::size_t i = 0;
    try {
        for (; i < items.size(); ++i) {
            r.strong.emplace_back();
            r.weak.emplace_back();
            r.plain.emplace_back();
            r.handles.emplace_back();
            switch (items[i]) {
            case 'P': {
                // What the pointer held before is let go either way.
                auto p = std::make_shared<Node>();
                is >> p;
                r.strong.back() = p;
                break;
            }
            case 'W': { std::weak_ptr<Node> w; is >> w; r.weak.back() = w; break; }
            case 'M': { std::shared_ptr<Marked> p; is >> p; r.strong.back() = as_object(p); break; }
            case 'B': { std::shared_ptr<Object> p; is >> p; r.strong.back() = p; break; }
            case 'L': { std::shared_ptr<Leaf> p; is >> p; r.strong.back() = as_object(p); break; }
            case 'Q': { std::shared_ptr<RefNode> p; is >> p; r.strong.back() = as_object(p); break; }
            case 'T': {
                std::shared_ptr<Tagged> p;
                is >> p;
                if (p != nullptr)
                    EXPECT_EQ(p->tag, 77) << "item " << i << " points beside its Tagged part";
                r.strong.back() = std::dynamic_pointer_cast<Object>(p);
                break;
            }
            case 'R': is >> r.handles.back(); break;
            default: r.plain.back() = is.read_object(); break;
            }
        }
        r.outcome = "read";
    } catch (const Failure&) {
        r.outcome = "failed at " + std::to_string(i);
    }
    r.outcome += " state " + std::to_string(is.state()) + " at " + std::to_string(is.tellg());
    return r;
}

// Each object met, numbered as first met, with what it holds.
class Shape {
public:
    std::string of(const Reads& r)
    {
        std::string out = r.outcome;
        for (std::size_t i = 0; i < r.strong.size(); ++i) {
            out += "\n" + std::to_string(i) + ":";
            if (r.strong[i])
                out += " strong " + name(r.strong[i].get()) + " x" + std::to_string(r.strong[i].use_count());
            if (auto w = r.weak[i].lock())
                out += " weak " + name(w.get());
            if (r.plain[i]) {
                // Only the pointers read may keep it alive past the stream.
                const auto same = std::find_if(r.strong.begin(), r.strong.end(),
                                               [&](const auto& p) { return p.get() == r.plain[i]; });
                out += " plain " + (same != r.strong.end() ? name(same->get()) : std::string("other"));
            }
            if (r.handles[i])
                out += " handle " + name(r.handles[i].get()) + " x" + std::to_string(r.handles[i].use_count());
        }
        // Then what the objects hold, in the order they were numbered.
        for (std::size_t k = 0; k < met_.size(); ++k) {
            const Object* o = met_[k];
            out += "\n#" + std::to_string(k);
            if (const auto* m = dynamic_cast<const Marked*>(o))
                out += " marked " + std::to_string(m->mark);
            if (const auto* n = dynamic_cast<const Node*>(o)) {
                out += " node " + n->name + " child " + name(n->child.get()) + " parent " + name(n->parent.lock().get());
                for (const auto& p : n->peers)
                    out += " peer " + name(p.lock().get());
                for (const auto& [key, p] : n->by_name)
                    out += " " + key + "=" + name(p.lock().get());
            }
            if (const auto* leaf = dynamic_cast<const Leaf*>(o))
                out += " leaf " + std::to_string(leaf->value);
            if (const auto* ref = dynamic_cast<const RefNode*>(o))
                out += " ref " + std::to_string(ref->value) + " next " + name(ref->next.get());
        }
        return out;
    }

private:
    std::string name(const Object* o)
    {
        if (o == nullptr)
            return "-";
        const void* whole = dynamic_cast<const void*>(o);
        auto [it, fresh] = numbers_.try_emplace(whole, met_.size());
        if (fresh)
            met_.push_back(o);
        return "#" + std::to_string(it->second);
    }
    std::map<const void*, std::size_t> numbers_;
    std::vector<const Object*> met_;
};

// A node whose links are all null, as its entry's body.
std::string plain_node(const std::string& name)
{
    return le32(2) + str(name) + le32(0) + le32(0) + le32(0) + le32(0) + le32(0) + le32(0);
}

std::string entry(std::uint32_t word, const std::string& factory, const std::string& body, int length_off = 0)
{
    return le32(word) + factory + le32(static_cast<std::uint32_t>(static_cast<int>(body.size()) + length_off)) + body;
}

// A counter's first occurrence: word, factory "long" (named or by id), its
// length and the count.
std::string counter(std::uint32_t word, std::uint32_t long_id, std::uint32_t length = 4)
{
    return le32(word) + (long_id != 0 ? le32(long_id) : le32(0) + str("long")) + le32(length) +
           std::string(length, '\0');
}

} // namespace

TEST(SharedReferences, PointersReadTheShortWayAnswerAsTheGeneralReadDoes)
{
    std::string graph, weak_first, nulls, derived, another_class, handed, deep, made_alone, many_objects, two_bases;
    {
        auto root = std::make_shared<Node>();
        auto a = std::make_shared<Node>();
        auto b = std::make_shared<Node>();
        root->name = "root";
        a->name = "a";
        b->name = "b";
        root->child = a;
        a->child = b;
        b->parent = a;  // a link back to an object still being read
        a->parent = root;
        root->peers = {a, b, a};
        root->by_name = {{"a", a}, {"b", b}};
        b->peers = {root};
        graph = written([&](OStream& os) { os << root << a << b << root << std::shared_ptr<Node>() << b; });
        weak_first = written([&](OStream& os) { os << std::weak_ptr<Node>(b) << b << a << std::weak_ptr<Node>(a); });
        nulls = written([&](OStream& os) {
            os << std::shared_ptr<Node>() << b << std::shared_ptr<Node>() << std::shared_ptr<Node>() << b;
        });
        auto marked = std::make_shared<Marked>();
        marked->name = "m";
        marked->mark = 9;
        marked->child = a;
        derived = written([&](OStream& os) {
            os << std::shared_ptr<Node>(marked) << a << std::shared_ptr<Node>(marked) << std::shared_ptr<Node>(marked)
               << a;
        });
        another_class = written([&](OStream& os) { os << b << a << b; });
        handed = written([&](OStream& os) {
            os << a;
            os.write_object(b.get());
            os << b << a;
        });
        // Links back to objects one and two levels up while they are still
        // read, before and after a sibling's read has ended.
        auto top = std::make_shared<Node>();
        auto mid = std::make_shared<Node>();
        auto low = std::make_shared<Node>();
        auto side = std::make_shared<Node>();
        top->name = "top";
        mid->name = "mid";
        low->name = "low";
        side->name = "side";
        top->child = mid;
        mid->child = low;
        low->parent = top;
        low->peers = {mid, top, mid};
        mid->parent = top;
        mid->peers = {low, top};
        top->peers = {side, low, mid};
        side->parent = mid;
        side->peers = {top, low};
        deep = written([&](OStream& os) { os << top << side << low << mid; });
        auto mixed = std::make_shared<Mixed>();
        mixed->name = "mixed";
        mixed->child = a;
        const std::shared_ptr<Node> mixed_node = mixed;
        // Not first, so that it is read the short way when new too.
        two_bases = written([&](OStream& os) {
            os << a;
            for (int i = 0; i < 6; ++i)
                os << mixed_node;
        });
        auto alone = std::make_shared<Alone>();
        alone->name = "alone";
        alone->child = a;
        alone->peers = {b};
        made_alone = written([&](OStream& os) {
            os << std::shared_ptr<Node>(alone) << a << std::shared_ptr<Node>(alone) << b;
        });
        // Past the room the words read are given at first (a word each for
        // the objects and their counters).
        std::vector<std::shared_ptr<Node>> many;
        for (int i = 0; i < 140; ++i) {
            many.push_back(std::make_shared<Node>());
            many.back()->name = "n" + std::to_string(i);
        }
        many[139]->child = many[0];
        many[139]->parent = many[138];
        many_objects = written([&](OStream& os) {
            for (const auto& n : many)
                os << n;
            os << many[0] << many[139] << many[70];
        });
        a->child.reset();  // the cycle through b's parent is weak; a's peers hold none
    }
    const std::string kNodeName = le32(0) + str(kNode);
    // Node is the first factory read (id 1), "long" the second (id 2).
    const std::string first = header() + entry(2, kNodeName, plain_node("a")) + counter(3, 0);
    const std::string second = entry(4, le32(1), plain_node("b"));
    const std::string ref_node = le32(2) + le32(0) + str(kRefNode) + le32(16) + le32(1) + le32(0) + le32(0) + le32(0);

    struct Case {
        const char* name;
        std::string bytes;
        std::string items;
        bool whole = false;  // read to the end without a failure
    };
    const Case cases[] = {
        {"objects shared by several references and a weak cycle", graph, "PPPPPP"},
        {"links back two levels, before and after a sibling's read", deep, "PPPP"},
        {"a weak pointer before its object's pointer", weak_first, "WPPW"},
        {"nulls between pointers", nulls, "PPPPP"},
        {"an object its factory makes by itself, met again", made_alone, "PPPP", true},
        {"an object read through its two bases in turn", two_bases, "PPTTPBT", true},
        {"an object read through its other base first", two_bases, "PTTPTBP", true},
        {"an object read as a class it is not, met again", two_bases, "PPLTP"},
        {"more objects than the words read have room for at first", many_objects, std::string(143, 'P'), true},
        {"a class read through its base", derived, "PPMBP"},
        {"an object read as another class", another_class, "PPL"},
        {"an object read as another class the first time", another_class, "LPP"},
        {"an object read as a plain reference, then as a pointer", handed, "POPP"},
        {"a second object by its factory id", first + second + counter(5, 2) + le32(4) + le32(5) + le32(2) + le32(3),
         "PPPP"},
        {"a null object with a counter read before", first + le32(0) + le32(3) + le32(2) + le32(3), "PPP"},
        {"words out of turn: a counter's word past a gap the next object fills",
         header() + entry(2, kNodeName, plain_node("a")) + counter(6, 0) + entry(4, le32(1), plain_node("b")) +
             counter(3, 2) + le32(2) + le32(6) + le32(4) + le32(3),
         "PPPP", true},
        {"a word far past the others", first + entry(500, le32(1), plain_node("far")) + counter(501, 2) +
                                           le32(500) + le32(501) + le32(2) + le32(3),
         "PPPP"},
        {"a body longer than its length", first + entry(4, le32(1), plain_node("b"), -4) + counter(5, 2), "PP"},
        {"a body shorter than its length", first + entry(4, le32(1), plain_node("b"), 4) + le32(0) + counter(5, 2),
         "PP"},
        {"a counter longer than its storage", first + second + counter(5, 2, 8) + le32(4) + le32(5), "PPP"},
        {"a counter shorter than its storage", first + second + counter(5, 2, 2) + le32(4) + le32(5), "PPP"},
        {"a factory id not read yet", first + entry(4, le32(7), plain_node("b")) + counter(5, 2), "PP"},
        {"a factory name of no factory",
         first + entry(4, le32(0) + str("class Nowhere"), plain_node("b")) + counter(5, 2) + le32(2) + le32(3), "PPP"},
        {"a factory name of no length", first + entry(4, le32(0) + le32(0), plain_node("b")) + counter(5, 2), "PP"},
        {"a factory name longer than any", first + le32(4) + le32(0) + le32(5000) + std::string(5000, 'n'), "PP"},
        {"a counter id not read yet", first + second + le32(5) + le32(9) + le32(4) + le32(0), "PP"},
        {"a counter word naming the object", first + second + le32(4), "PP"},
        {"the counter of another object", first + second + le32(3), "PP"},
        {"a known object with another's counter", first + second + counter(5, 2) + le32(2) + le32(5), "PPP"},
        {"a known object with its own word as counter", first + le32(2) + le32(2), "PP"},
        {"a known object's words the other way round", first + le32(3) + le32(2), "PP"},
        {"a known counter's word as the object's", first + le32(3) + le32(3), "PP"},
        {"the words of an object of no factory met again",
         first + entry(4, le32(0) + str("class Nowhere"), plain_node("b")) + counter(5, 2) + le32(4) + le32(5) +
             le32(2) + le32(3),
         "PPPP"},
        {"cut in the counter", first + second + le32(5) + le32(2), "PP"},
        {"cut in the second word", first + le32(2), "PP"},
        {"a shared reference's counter read for a pointer", header() + ref_node + counter(3, 0) + le32(2) + le32(3),
         "RQ"},
        {"a pointer's counter read for a shared reference", header() + ref_node + counter(3, 0) + le32(2) + le32(3),
         "QR"},
    };
    for (const Case& c : cases) {
        for (const std::uint32_t mask : {Stream::default_exceptions, 0u}) {
            SCOPED_TRACE(std::string(c.name) + (mask == 0 ? ", no exceptions" : ""));
            auto read = [&](std::size_t piece, bool knows_end = true) {
                const int before = Counted::live();
                std::string shape;
                {
                    Reads r;
                    {
                        PiecesBuf buffer(c.bytes, piece, knows_end);
                        IStream is;
                        is.attach(&buffer);
                        is.exceptions(mask);
                        is.read_header();
                        r = read_items(is, c.items);
                    }
                    shape = Shape().of(r);
                }
                EXPECT_EQ(Counted::live(), before) << "pieces of " << piece;
                return shape;
            };
            // Pieces of 4 bytes leave every reference to the general read.
            const std::string general = read(4);
            if (c.whole)
                EXPECT_EQ(general.rfind("read state 0 at " + std::to_string(c.bytes.size()), 0), 0u) << general;
            for (const std::size_t piece : {9u, 13u, 17u, 23u, 64u, 4096u}) {
                EXPECT_EQ(read(piece), general) << "pieces of " << piece;
            }
            // A buffer that does not keep its position: each object's length
            // is checked against the position it is asked for.
            EXPECT_EQ(read(4096, false), general) << "whole, the position asked";
        }
    }
}

TEST(SharedReferences, PointersReadTheShortWayKeepIdentityAndCounts)
{
    // The general answer itself, where every reference but the first of
    // each object and counter is read the short way.
    const std::string bytes = [] {
        auto a = std::make_shared<Node>();
        auto b = std::make_shared<Node>();
        a->name = "a";
        b->name = "b";
        a->child = b;
        b->parent = a;
        return written([&](OStream& os) { os << a << b << a << std::shared_ptr<Node>() << b; });
    }();
    const int before = Counted::live();
    {
        std::shared_ptr<Node> a, b, a2, none = std::make_shared<Node>(), b2;
        {
            PiecesBuf buffer(bytes, 4096);
            IStream is;
            is.attach(&buffer);
            is.read_header();
            is >> a >> b >> a2 >> none >> b2;
            ASSERT_TRUE(is.good());
            EXPECT_EQ(is.tellg(), static_cast<pos_type>(bytes.size()));
        }
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->name, "a");
        EXPECT_EQ(a->child, b);
        EXPECT_EQ(b->parent.lock(), a);
        EXPECT_EQ(a2, a);
        EXPECT_EQ(b2, b);
        EXPECT_FALSE(none);
        // Once the stream is gone only the pointers read hold them.
        EXPECT_EQ(a.use_count(), 2);
        EXPECT_EQ(b.use_count(), 3);
        a->child.reset();
    }
    EXPECT_EQ(Counted::live(), before);
}

// An object read for a shared pointer has an entry in the stream's tables
// whether or not anything has looked it up by its address yet: a later read
// that finds it by its address (a plain reference that hands it over, a
// shared reference of it) finds that entry, read the short way or not, and
// a later pointer to an object handed over is refused as it always was.
// Seventy objects before it make the look-up file more of them than the
// tables' first index holds.
TEST(SharedReferences, ObjectsReadForPointersAreFoundByTheirAddressLater)
{
    std::vector<std::shared_ptr<Node>> many;
    for (int i = 0; i < 70; ++i) {
        many.push_back(std::make_shared<Node>());
        many.back()->name = "n" + std::to_string(i);
    }
    auto a = std::make_shared<Node>();
    a->name = "a";
    const std::string ref_node = header() + le32(2) + le32(0) + str(kRefNode) + le32(16) + le32(1) + le32(0) + le32(0) +
                                 le32(0) + counter(3, 0) + le32(2) + le32(3);
    struct Case {
        const char* name;
        std::string bytes;
        std::string items;
        std::string outcome;  // how the read ends
    };
    const std::string seventy(70, 'P');
    const Case cases[] = {
        {"a pointer, the object plainly, a pointer again",
         written([&](OStream& os) {
             os << a;
             os.write_object(a.get());
             os << a;
         }),
         "POP", "failed at 2"},
        {"the same after seventy others",
         written([&](OStream& os) {
             for (const auto& n : many)
                 os << n;
             os << a;
             os.write_object(a.get());
             os << a;
         }),
         seventy + "POP", "failed at 72"},
        {"seventy others, then the first of them plainly and by a pointer",
         written([&](OStream& os) {
             for (const auto& n : many)
                 os << n;
             os.write_object(many[0].get());
             os << many[0];
         }),
         seventy + "OP", "failed at 71"},
        {"seventy others, then each of them again and the last plainly",
         written([&](OStream& os) {
             for (const auto& n : many)
                 os << n;
             for (const auto& n : many)
                 os << n;
             os.write_object(many.back().get());
         }),
         seventy + seventy + "O", "read"},
        {"an object read for a pointer, then as a shared reference", ref_node, "QR", "failed at 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = Counted::live();
        // Pieces of 4 bytes leave every reference to the general read.
        for (const std::size_t piece : {4u, 4096u}) {
            SCOPED_TRACE("pieces of " + std::to_string(piece));
            std::string outcome;
            {
                Reads r;
                {
                    PiecesBuf buffer(c.bytes, piece);
                    IStream is;
                    is.attach(&buffer);
                    is.read_header();
                    r = read_items(is, c.items);
                }
                outcome = r.outcome;
                if (c.outcome == "read") {
                    // Each object's second pointer is its first.
                    for (std::size_t i = 0; i < many.size(); ++i)
                        EXPECT_EQ(r.strong[i], r.strong[i + many.size()]) << i;
                    EXPECT_EQ(r.plain.back(), r.strong[many.size() - 1].get());
                }
            }
            EXPECT_EQ(outcome.rfind(c.outcome, 0), 0u) << outcome;
            EXPECT_EQ(Counted::live(), before);
        }
    }
}

// Every object of a stream that names more classes than its factory ids
// and more words than its words read have room for at first keeps its
// class, its body and its identity, read the short way in any pieces and
// the general way (pieces of 4), whether the buffer knows the stream's end
// (room for the words set aside from it) or not.
TEST(SharedReferences, ObjectsOfManyClassesKeepTheirClassesPastTheFirstRoom)
{
    // Two objects of each class: a word each for 160 objects and their
    // counters, more than the 256 words set aside without the end known.
    constexpr int kObjects = 2 * kNumbered;
    std::vector<const std::type_info*> classes;
    const std::string bytes = [&] {
        std::vector<std::shared_ptr<Node>> nodes = numbered_nodes(std::make_integer_sequence<int, kNumbered>{});
        const std::vector<std::shared_ptr<Node>> more = numbered_nodes(std::make_integer_sequence<int, kNumbered>{});
        nodes.insert(nodes.end(), more.begin(), more.end());
        for (int i = 0; i < kObjects; ++i) {
            nodes[i]->name = "n" + std::to_string(i);
            if (i > 0)
                nodes[i]->parent = nodes[i - 1];
            const Node& node = *nodes[i];
            classes.push_back(&typeid(node));
        }
        // Each in turn, then each again in the other order, then the
        // first ones once more.
        return written([&](OStream& os) {
            for (const auto& n : nodes)
                os << n;
            for (auto n = nodes.rbegin(); n != nodes.rend(); ++n)
                os << *n;
            for (int i = 0; i < 10; ++i)
                os << nodes[i];
        });
    }();
    const int before = Counted::live();
    for (const std::size_t piece : {4u, 9u, 64u, 4096u}) {
        for (const bool knows_end : {true, false}) {
            SCOPED_TRACE("pieces of " + std::to_string(piece) + (knows_end ? "" : ", the end unknown"));
            std::vector<std::shared_ptr<Node>> read(2 * kObjects + 10);
            {
                PiecesBuf buffer(bytes, piece, knows_end);
                IStream is;
                is.attach(&buffer);
                is.read_header();
                for (auto& p : read)
                    is >> p;
                ASSERT_TRUE(is.good());
                EXPECT_EQ(is.tellg(), static_cast<pos_type>(bytes.size()));
            }
            for (int i = 0; i < kObjects; ++i) {
                SCOPED_TRACE("object " + std::to_string(i));
                ASSERT_TRUE(read[i]);
                const Node& node = *read[i];
                EXPECT_EQ(typeid(node), *classes[i]);
                EXPECT_EQ(read[i]->name, "n" + std::to_string(i));
                EXPECT_EQ(read[i]->parent.lock(), i > 0 ? read[i - 1] : nullptr);
                EXPECT_EQ(read[2 * kObjects - 1 - i], read[i]);
                if (i < 10)
                    EXPECT_EQ(read[2 * kObjects + i], read[i]);
                // Only the pointers read hold it once the stream is gone.
                EXPECT_EQ(read[i].use_count(), i < 10 ? 3 : 2);
            }
        }
    }
    EXPECT_EQ(Counted::live(), before);
}

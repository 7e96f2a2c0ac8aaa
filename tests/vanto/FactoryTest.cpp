#include "StreamFixtures.h"

#include "vanto/NameId.h"
#include "vanto/io/Registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using namespace stream_fixtures;

namespace {

struct Probe : vanto::AbstractFactory {
    explicit Probe(std::string name) : AbstractFactory(std::move(name)) {}
    void* allocate() override { return nullptr; }
    void delete_obj(void*) override {}
    void* create_obj() override { return nullptr; }
    void* uninitialized_copy(void*, const void*) override { return nullptr; }
};

} // namespace

TEST(FactoryRegistry, NewestFactoryOfANameIsFoundUntilItGoes)
{
    auto first = std::make_unique<Probe>("class t::Twice");
    auto second = std::make_unique<Probe>("class t::Twice");
    EXPECT_EQ(find_factory("class t::Twice"), second.get());
    second.reset();
    EXPECT_EQ(find_factory("class t::Twice"), first.get());
    first.reset();
    EXPECT_EQ(find_factory("class t::Twice"), nullptr);
}

TEST(FactoryRegistry, TheNewestLeftIsFoundWhateverOrderFactoriesGoIn)
{
    // Every order in which three factories of one name can go.
    int order[] = {0, 1, 2};
    do {
        std::unique_ptr<Probe> made[3];
        for (auto& probe : made)
            probe = std::make_unique<Probe>("class t::Thrice");
        for (const int gone : order) {
            made[gone].reset();
            const Probe* newest = nullptr;
            for (const auto& probe : made)
                if (probe)
                    newest = probe.get();
            EXPECT_EQ(find_factory("class t::Thrice"), newest) << order[0] << order[1] << order[2] << " after " << gone;
        }
    } while (std::next_permutation(std::begin(order), std::end(order)));
}

TEST(FactoryRegistry, ManyFactoriesStayFoundAsOthersGo)
{
    // More than the table first holds, gone in a scattered order: each one
    // left is found and each one gone is not.
    constexpr int count = 300;
    std::vector<std::unique_ptr<Probe>> made;
    for (int i = 0; i < count; ++i)
        made.push_back(std::make_unique<Probe>("class many::C" + std::to_string(i)));
    for (int step = 0; step < count; ++step) {
        made[static_cast<std::size_t>(step * 7 % count)].reset();
        if (step % 25 != 0 && step != count - 1)
            continue;
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(find_factory("class many::C" + std::to_string(i)), made[static_cast<std::size_t>(i)].get())
                << "after " << step << " gone, factory " << i;
    }
}

TEST(FactoryRegistry, LongNamespaceWordsAreShortenedOnce)
{
    Probe g("class g::Image");
    Probe d3d("class d3d::a::d3d::Mesh");
    Probe math("class math::sg::win::V");
    EXPECT_EQ(find_factory("class graphics::Image"), &g);
    EXPECT_EQ(find_factory("class direct3d::a::direct3d::Mesh"), &d3d);
    EXPECT_EQ(find_factory("class mathematics::scene_graph::windows::V"), &math);
    EXPECT_EQ(find_factory("class g::Missing"), nullptr);
    EXPECT_EQ(find_factory("class nothing::Here"), nullptr);
    Probe long_form("class graphics::Only");
    EXPECT_EQ(find_factory("class g::Only"), nullptr);  // never lengthened
}

TEST(FactoryRegistry, TypedFactoryUsesTheRunTimeTypeName)
{
    EXPECT_EQ(leaf_factory.name(), "class stream_fixtures::Leaf");
    EXPECT_EQ(find_factory("class stream_fixtures::Leaf"), &leaf_factory);
    EXPECT_EQ(leaf_factory.uninitialized_copy(nullptr, nullptr), nullptr);
    void* made = leaf_factory.create_obj();
    leaf_factory.delete_obj(made);
    leaf_factory.delete_obj(nullptr);
    vanto::RefsIoFactory<Leaf> counters;
    try {
        counters.uninitialized_copy(nullptr, nullptr);
        FAIL();
    } catch (const vanto::FactoryExc& e) {
        EXPECT_STREQ(e.what(), "Factory<v::Factory::uninitialized_copy(): The factory does not support this method.> not found");
    }
}

TEST(PtrRefs, CountsOwnTheObjectAndTheBlock)
{
    const int before = Counted::live();
    {
        PtrRefsHandle<Leaf> a(new Leaf);
        PtrRefsHandle<Leaf> b = a, c = a;
        EXPECT_EQ(a.use_count(), 3);
        EXPECT_EQ(b.reset(), 2);
        EXPECT_EQ(c.reset(), 1);
        EXPECT_EQ(Counted::live(), before + 1);
        EXPECT_EQ(a.reset(), 0);
        EXPECT_EQ(Counted::live(), before);
        EXPECT_EQ(a.reset(), 0);
    }
    PtrRefsHandle<Leaf> a(new Leaf);
    PtrRefsHandle<Leaf> other(new Leaf);
    PtrRefs* kept = a.refs();
    a.take(a.get(), other.refs());
    EXPECT_EQ(a.refs(), kept);  // the same object keeps its counter
    a.take(nullptr);
    EXPECT_FALSE(a);
    EXPECT_EQ(Counted::live(), before + 1);
}

TEST(PtrRefs, CountGuardRestoresTheCountAfterAnException)
{
    PtrRefsHandle<Leaf> a(new Leaf);
    PtrRefsHandle<Leaf> copies[4] = {a, a, a, a};
    try {
        PtrRefsCountGuard guard(a.refs());
        EXPECT_EQ(a.use_count(), 0);
        throw 1;
    } catch (int) {
    }
    EXPECT_EQ(a.use_count(), 5);
    PtrRefsCountGuard none(nullptr);
}

TEST(NameId, IdsCountUpInOrderOfFirstUseAndTravelByName)
{
    const std::uint32_t start = NameId::count();
    NameId first("name_id_test_first");
    NameId second("name_id_test_second");
    NameId again("name_id_test_first");
    EXPECT_EQ(first.id(), start);
    EXPECT_EQ(second.id(), start + 1);
    EXPECT_EQ(again, first);
    EXPECT_NE(first, second);
    EXPECT_LT(first, second);  // order of interning, not of the names
    NameId zzz("name_id_test_zzz"), aaa("name_id_test_aaa");
    EXPECT_LT(zzz, aaa);
    EXPECT_EQ(NameId::count(), start + 4);
    EXPECT_EQ(second.name(), "name_id_test_second");
    NameId empty("");
    EXPECT_EQ(empty.name(), "");

    const std::string bytes = written([&](OStream& os) { os << second; });
    EXPECT_EQ(bytes, header() + le32(0) + str("name_id_test_second"));
    // The reader ignores the first word and interns names it has never seen.
    IMemoryStream is(header() + le32(77) + str("name_id_test_unseen") + le32(0) + str("name_id_test_second"));
    NameId unseen, known;
    is >> unseen >> known;
    EXPECT_EQ(unseen.name(), "name_id_test_unseen");
    EXPECT_EQ(unseen.id(), NameId::count() - 1);
    EXPECT_EQ(known, second);
}

// The factory a stream's name is read as, kept by its id for the streams
// after it, is the one the name names now: the same name for the same id
// finds a factory added or gone since, and another name for the id (alike
// in its first letters, or of the same length) finds its own.
TEST(FactoryRegistry, NamesKeptByIdNameTheFactoriesOfNow)
{
    using vanto::io::stream::factory_named;
    const std::string names[] = {"class kept::Alpha", "class kept::AlphaBeta", "class kept::Alphb", "class kept::None",
                                 "class graphics::Kept"};
    auto alpha = std::make_unique<Probe>(names[0]);
    auto alpha_beta = std::make_unique<Probe>(names[1]);
    auto alphb = std::make_unique<Probe>(names[2]);
    auto kept = std::make_unique<Probe>("class g::Kept");
    std::unique_ptr<Probe> newer, none;
    const std::function<void()> changes[] = {
        [] {},
        [&] { newer = std::make_unique<Probe>(names[0]); },  // hides the first
        [&] { newer.reset(); },
        [&] { alphb.reset(); },
        [&] { none = std::make_unique<Probe>(names[3]); },  // a name of none so far
        [&] { kept.reset(); },
        [&] { alphb = std::make_unique<Probe>(names[2]); },
    };
    // Each change, then the names in two orders, so an id is read with the
    // name it had before the change and with others.
    const std::size_t orders[][5] = {{2, 0, 4, 1, 3}, {0, 1, 2, 3, 4}, {2, 0, 4, 1, 3}};
    for (std::size_t c = 0; c < std::size(changes); ++c) {
        changes[c]();
        for (const auto& order : orders)
            for (int pass = 0; pass < 2; ++pass)
                for (std::size_t id = 0; id < std::size(order); ++id) {
                    const std::string& name = names[order[id]];
                    ASSERT_EQ(factory_named(id, name), find_factory(name))
                        << "after change " << c << ", id " << id << ", " << name << ", pass " << pass;
                }
    }
    EXPECT_EQ(factory_named(0, names[0]), alpha.get());
    EXPECT_EQ(factory_named(1, names[3]), none.get());
    EXPECT_EQ(factory_named(2, names[4]), nullptr);
    // An empty name names none, kept or not, and an id kept for it finds
    // another name's factory.
    for (int pass = 0; pass < 2; ++pass)
        EXPECT_EQ(factory_named(5, std::string_view()), nullptr) << pass;
    EXPECT_EQ(factory_named(5, names[0]), alpha.get());
}

namespace {

// The fixtures' leaf class made by a factory that counts what it makes.
struct CountingLeafFactory : vanto::Factory<Leaf> {
    int made = 0;
    void* create_obj() override
    {
        ++made;
        return Factory::create_obj();
    }
    std::shared_ptr<vanto::io::Object> create_shared() override
    {
        ++made;
        return Factory::create_shared();
    }
};

} // namespace

// A stream read after another one that named the same classes makes its
// objects with the factory its names name then: one that hides the first
// while it lives.
TEST(FactoryRegistry, AStreamMakesItsObjectsWithTheFactoriesOfItsTime)
{
    const std::string bytes = written([](OStream& os) {
        auto leaf = std::make_shared<Leaf>();
        leaf->value = 7;
        os << leaf;
        Leaf other;
        os.write_object(&other);
    });
    auto read = [&bytes] {
        IMemoryStream is(bytes);
        std::shared_ptr<Leaf> leaf;
        is >> leaf;
        std::unique_ptr<vanto::io::Object> other(is.read_object());
        EXPECT_TRUE(is.good());
        EXPECT_TRUE(leaf != nullptr && leaf->value == 7);
        return leaf != nullptr && dynamic_cast<Leaf*>(other.get()) != nullptr;
    };
    ASSERT_TRUE(read());
    {
        CountingLeafFactory counting;
        ASSERT_TRUE(read());
        EXPECT_EQ(counting.made, 2);
        ASSERT_TRUE(read());
        EXPECT_EQ(counting.made, 4);
    }
    ASSERT_TRUE(read());
}

// Controllers: local time, records, controlled-object lists, copies.
#include "AnimationTestSupport.h"

#include "quobel/animation/MethodControllers.h"
#include "vanto/Clone.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace anim_test;
using vanto::g::Controller;
using vanto::g::ControllerRef;
using vanto::quobel::a3d::AlphaController;
using vanto::quobel::a3d::Material;

// Checks controllers alone and inside the owners that hold them. Counting is the smallest possible
// controller: its update just counts calls, which leaves the base class's time mapping and record
// reading to be tested by themselves. Records are compared with bytes built by hand and read into
// objects whose fields were preset, so that a field left alone can be told from one that was read.
// The list tests follow one controller shared by two materials: it stays shared within one clone
// context or one stream, and is split when the copies are made without a context.
struct Counting : Controller {
    int updates = 0;
    void update(float) override { ++updates; }
};

// Local time is the given time multiplied by the speed, plus the offset, then brought into the
// range. For a range of 0 to 2 and a time of 2.5, repeating gives 2.5 - 2 = 0.5, ping-pong runs
// back to 2 - 0.5 = 1.5 and clamping stops at 2. An empty range gives its start.
TEST(Controller, LocalTimeFollowsRangeAndLoopMode)
{
    struct Case {
        int loop;
        float range_end;
        float now;
        float expected;
    } cases[] = {
        {1, Controller::open_end, -1.0f, 0.0f}, {1, Controller::open_end, 3.5f, 3.5f},  // defaults
        {1, 2, 0.5f, 0.5f}, {1, 2, 2.5f, 0.5f}, {1, 2, -0.5f, 1.5f},                   // repeat
        {2, 2, 0.5f, 0.5f}, {2, 2, 2.5f, 1.5f}, {2, 2, -0.5f, 0.5f},                   // ping-pong
        {0, 2, 0.5f, 0.5f}, {0, 2, 2.5f, 2.0f}, {0, 2, -0.5f, 0.0f},                   // clamp
        {1, 0, 7.0f, 0.0f}, {2, 0, -3.0f, 0.0f},                                       // empty range
    };
    for (const Case& c : cases) {
        Counting k;
        k.loop_mode = c.loop;
        k.range_end = c.range_end;
        EXPECT_FLOAT_EQ(k.local_time(c.now), c.expected) << "loop " << c.loop << " end " << c.range_end << " now " << c.now;
    }
    Counting endless;
    endless.range_end = 2;
    endless.speed = Controller::open_end;  // a time beyond every period
    EXPECT_FLOAT_EQ(endless.local_time(1), 0);
    endless.loop_mode = 2;
    endless.speed = 3e38f;
    // The product 3e38 * 1e6 is beyond the largest float. The comparison is also false for NaN, so
    // this catches a result that is no number as well as one past the range.
    EXPECT_LE(endless.local_time(1e6f), 2.0f);

    Counting still;
    still.speed = 0;
    still.offset = 0.75f;
    still.range_end = 2;
    EXPECT_FLOAT_EQ(still.local_time(5), 0.75f);
    still.local_time(1.25f);
    // A disabled controller returns the local time it computed last: 0.75 stays, although the new
    // offset would give 1.5.
    still.enabled = false;
    still.offset = 1.5f;
    EXPECT_FLOAT_EQ(still.local_time(9), 0.75f);
}

TEST(Controller, RecordVersions)
{
    Counting k;
    k.loop_mode = 2;
    k.range_start = 1;
    k.range_end = 3;
    k.offset = 0.5f;
    k.speed = 2;
    k.finished = true;
    const std::string bytes = written([&](auto& out) { k.write(out); });
    // After the marker come the enabled and finished bytes, an empty target word, the loop mode,
    // range start and end, offset and speed.
    EXPECT_EQ(bytes, Bytes().u16(0xFF02).u8(1).u8(1).u32(0).i32(2).f32(1).f32(3).f32(0.5f).f32(2).data);

    Counting back;
    auto in = reader(bytes);
    back.read(in);
    EXPECT_TRUE(in.good());
    EXPECT_TRUE(back.finished);
    EXPECT_EQ(back.loop_mode, 2);
    EXPECT_FLOAT_EQ(back.speed, 2);

    Counting v1;
    // This version has no finished byte. The flag is set beforehand to show that reading resets it
    // instead of leaving the old value.
    v1.finished = true;
    auto in1 = reader(Bytes().u16(0xFF01).u8(0).u32(0).i32(0).f32(0).f32(4).f32(0).f32(1).data);
    v1.read(in1);
    EXPECT_FALSE(v1.finished);
    EXPECT_FALSE(v1.enabled);
    EXPECT_FLOAT_EQ(v1.range_end, 4);

    // Without marker: an i32 enabled flag and the target reference from the first byte.
    Counting v0;
    // The preset 7 is no loop mode used here; finding it again after the read proves that the
    // short record does not touch the field.
    v0.loop_mode = 7;
    auto in0 = reader(Bytes().i32(0).u32(0).data);
    v0.read(in0);
    EXPECT_TRUE(in0.good());
    EXPECT_FALSE(v0.enabled);
    EXPECT_EQ(v0.loop_mode, 7);

    // The oldest marked form holds an i32 enabled flag and the target only:
    // the other fields keep their values and what follows stays unread.
    Counting vff00;
    vff00.loop_mode = 7;
    vff00.speed = 3;
    vff00.enabled = false;
    auto inff00 = reader(Bytes().u16(0xFF00).i32(1).u32(0).u32(0xABCD).data);
    vff00.read(inff00);
    EXPECT_TRUE(inff00.good());
    EXPECT_TRUE(vff00.enabled);
    EXPECT_EQ(vff00.loop_mode, 7);
    EXPECT_FLOAT_EQ(vff00.speed, 3);
    // The word after the record must still be there. Reading too much would damage whatever
    // follows a controller in the stream.
    std::uint32_t after = 0;
    inff00 >> after;
    EXPECT_EQ(after, 0xABCDu);

    // A stored target is a damaged record.
    Counting bad;
    auto inb = reader(Bytes().u16(0xFF02).u8(1).u8(0).u32(5).data);
    bad.read(inb);
    EXPECT_FALSE(inb.good());
}

TEST(ControlledObj, FinishedControllersLeaveAtTheNextUpdate)
{
    vanto::g::ControlledObj owner;
    // The list owns both objects through their references; the plain pointers just let the test
    // look inside.
    auto* first = new Counting;
    auto* second = new Counting;
    owner.add_controller(ControllerRef(first));
    owner.add_controller(ControllerRef());
    owner.add_controller(ControllerRef(second));
    first->finished = true;
    // The list may release the finished controller here, so the checks below read only the second
    // one. The empty reference between them must not keep it from its single update.
    owner.update(1);
    EXPECT_EQ(owner.controllers().size(), 2u);
    EXPECT_EQ(second->updates, 1);
    EXPECT_EQ(second->target, &owner);
}

TEST(ControlledObj, CopiesInOneContextShareACopiedController)
{
    Material a, b;
    ControllerRef shared(new AlphaController);
    a.add_controller(shared);
    b.add_controller(shared);
    {
        // While the context lives, it remembers which copy belongs to which source, so the second
        // material gets the clone made for the first.
        vanto::CloneContext context;
        Material ca(a), cb(b);
        ASSERT_EQ(ca.controllers().size(), 1u);
        EXPECT_EQ(ca.controllers()[0].get(), cb.controllers()[0].get());
        EXPECT_NE(ca.controllers()[0].get(), shared.get());
        EXPECT_EQ(cb.controllers()[0]->target, &cb);  // the last owner it was added to
    }
    // Without a context each material clones for itself, and each clone has its own owner as
    // target.
    Material ca(a), cb(b);
    EXPECT_NE(ca.controllers()[0].get(), cb.controllers()[0].get());
    EXPECT_EQ(ca.controllers()[0]->target, &ca);

    // The copied setter controller shares its track with the source.
    auto* alpha = static_cast<AlphaController*>(shared.get());
    alpha->track = vanto::PtrRefsHandle<vanto::g::FloatTrack>(new vanto::g::FloatTrack);
    Material copy(a);
    EXPECT_EQ(static_cast<AlphaController*>(copy.controllers()[0].get())->track.get(), alpha->track.get());
    // The two holders are the source controller and the clone in the last copy. The earlier clones
    // were made before the track was set and do not count.
    EXPECT_EQ(alpha->track.use_count(), 2);
}

TEST(ControlledObj, AControllerInTwoListsOfOneStreamIsDeletedOnce)
{
    Material a, b;
    ControllerRef shared(new AlphaController);
    a.add_controller(shared);
    b.add_controller(shared);
    const std::string bytes = written([&](auto& out) {
        a.write(out);
        b.write(out);
    });
    Material ra, rb;
    {
        // Both lists must come from the same stream, since the second entry refers back to the
        // controller read for the first.
        auto in = reader(bytes);
        ra.read(in);
        rb.read(in);
        ASSERT_TRUE(in.good());
    }
    ASSERT_EQ(ra.controllers().size(), 1u);
    EXPECT_EQ(ra.controllers()[0].get(), rb.controllers()[0].get());
    // Counted after the stream is gone, so the two lists alone make up the 2. Separate counters
    // would each show 1 and delete the object twice.
    EXPECT_EQ(ra.controllers()[0].use_count(), 2);  // one counter for both lists
}

TEST(ControlledObj, ListRecordOfAnUnknownClassOrBadCountReadsNothing)
{
    Material m;
    // The one word in this stream is far too large for a list, and no data follows it. The read
    // must fail and leave the list empty.
    auto in = reader(Bytes().u32(0x7FFFFFF0).data);
    m.read(in);
    EXPECT_FALSE(in.good());
    EXPECT_TRUE(m.controllers().empty());
}

} // namespace

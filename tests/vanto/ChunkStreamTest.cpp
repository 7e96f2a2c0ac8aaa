// The chunked object stream: its bytes against those of the one-string
// stream, wherever the chunks end, and a sink that fails.
#include "StreamFixtures.h"
#include "platform/files/FileSystem.h"
#include "platform/files/Folders.h"
#include "vanto/file/File.h"
#include "vanto/io/ChunkStream.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace stream_fixtures;

namespace chunk_stream_test {

constexpr std::size_t chunk_bytes = ChunkBuf::chunk_size;

// Keeps every piece it is handed; fails from the piece `fail_at` on.
struct KeepingSink : ByteSink {
    std::string bytes;
    std::vector<std::size_t> pieces;
    std::size_t fail_at = SIZE_MAX;
    bool put(const char* from, std::size_t n) override
    {
        if (pieces.size() >= fail_at)
            return false;
        pieces.push_back(n);
        bytes.append(from, n);
        return true;
    }
};

// A chain of `depth` nodes, each holding the next as its child and a name
// of `name` bytes.
std::shared_ptr<Node> node_chain(std::size_t depth, std::size_t name)
{
    std::shared_ptr<Node> top;
    for (std::size_t i = 0; i < depth; ++i) {
        auto node = std::make_shared<Node>();
        node->name.assign(name, static_cast<char>('a' + i % 26));
        node->child = top;
        top = node;
    }
    return top;
}

// `before` small nodes, `pad` raw bytes, then the target chain, then
// `after` small nodes.
struct ObjectRun {
    std::size_t before = 0;
    std::size_t depth = 0;
    std::size_t name = 0;
    std::size_t after = 0;

    void write(OStream& os, std::size_t pad) const
    {
        for (std::size_t i = 0; i < before; ++i)
            os << node_chain(1, 7);
        const std::string padding(pad, 'p');
        os.write(padding.data(), padding.size());
        os << node_chain(depth, name);
        for (std::size_t i = 0; i < after; ++i)
            os << node_chain(1, 3);
    }

    std::string in_memory(std::size_t pad) const
    {
        return written([&](OStream& os) { write(os, pad); });
    }
};

} // namespace chunk_stream_test

using namespace chunk_stream_test;

// Whether the target's last byte falls one short of a chunk's end, on it,
// or one past it; whether a string or a frame runs over several chunks; and
// whatever follows: the sink is handed the bytes the one-string stream holds,
// a whole chunk a time but the last.
TEST(ChunkStream, BytesAreThoseOfTheOneStringStreamWhereverTheChunksEnd)
{
    const struct {
        const char* name;
        ObjectRun run;
    } shapes[] = {
        {"a small object", {3, 1, 10, 0}},
        {"a string longer than a chunk", {3, 1, 2 * chunk_bytes + 5, 0}},
        {"a frame over three chunks", {0, 40, 5000, 0}},
        {"a frame over three chunks, more after", {2, 40, 5000, 3}},
        {"a small object, more after", {3, 1, 10, 3}},
    };
    for (const auto& shape : shapes) {
        // The target's end with no padding.
        ObjectRun target_only = shape.run;
        target_only.after = 0;
        const std::size_t bare = target_only.in_memory(0).size();
        for (const int offset : {-1, 0, 1}) {
            SCOPED_TRACE(std::string(shape.name) + ", the target ends " + std::to_string(offset) + " past a chunk's end");
            const std::size_t end = (bare / chunk_bytes + 1) * chunk_bytes + static_cast<std::size_t>(offset);
            const std::size_t pad = end - bare;
            ASSERT_EQ(target_only.in_memory(pad).size(), end);
            const std::string expected = shape.run.in_memory(pad);

            KeepingSink sink;
            {
                OChunkStream os(sink);
                shape.run.write(os, pad);
                EXPECT_TRUE(os.good());
                EXPECT_TRUE(os.finish());
                EXPECT_TRUE(os.good());
            }
            EXPECT_EQ(sink.bytes, expected);
            ASSERT_FALSE(sink.pieces.empty());
            for (std::size_t i = 0; i + 1 < sink.pieces.size(); ++i)
                EXPECT_EQ(sink.pieces[i], chunk_bytes) << "piece " << i;
            EXPECT_LE(sink.pieces.back(), chunk_bytes);
            EXPECT_GT(sink.pieces.back(), 0u);
        }
    }
}

// Flat objects go out as the chunks fill: what the stream holds stays
// under two chunks however much was written.
TEST(ChunkStream, FlatObjectsAreHandedOnAsTheChunksFill)
{
    KeepingSink sink;
    OChunkStream os(sink);
    std::string expected;
    std::vector<std::shared_ptr<Node>> nodes;
    for (int i = 0; i < 4000; ++i)
        nodes.push_back(node_chain(1, 40));
    std::size_t most_held = 0;
    OMemoryStream alike;
    for (const auto& node : nodes) {
        os << node;
        alike << node;
        most_held = std::max(most_held, alike.data().size() - sink.bytes.size());
    }
    EXPECT_GT(sink.bytes.size(), 2 * chunk_bytes);
    EXPECT_LT(most_held, 2 * chunk_bytes);
    ASSERT_TRUE(os.finish());
    EXPECT_EQ(sink.bytes, alike.data());
}

// A sink that fails, on the first piece (a stream shorter than a chunk:
// at finish) or on a later one (while the objects are written): the stream
// fails, nothing more is handed on, and finish says so.
TEST(ChunkStream, ASinkThatFailsFailsTheStream)
{
    const ObjectRun small{3, 1, 10, 0}, large{8000, 1, 10, 0};
    ASSERT_GT(large.in_memory(0).size(), 3 * chunk_bytes);
    const struct {
        const ObjectRun& run;
        std::size_t fail_at;
        bool while_writing;
    } cases[] = {{small, 0, false}, {large, 0, true}, {large, 1, true}, {large, 2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE("failing at piece " + std::to_string(c.fail_at) + " after " + std::to_string(c.run.before));
        KeepingSink sink;
        sink.fail_at = c.fail_at;
        OChunkStream os(sink, true, 0);
        c.run.write(os, 0);
        EXPECT_EQ(os.good(), !c.while_writing);
        EXPECT_FALSE(os.finish());
        EXPECT_FALSE(os.good());
        EXPECT_NE(os.state() & Stream::bad_bit, 0u);
        EXPECT_EQ(sink.pieces.size(), c.fail_at);
    }
    // Under the exception mask, finish throws.
    KeepingSink sink;
    sink.fail_at = 0;
    OChunkStream os(sink);
    os << node_chain(1, 10);
    EXPECT_THROW(os.finish(), Failure);
}

// Into a file through its sink: the file holds the one-string stream's bytes.
TEST(ChunkStream, AFileSinkWritesTheBytesToTheFile)
{
    const std::string folder = platform::CreateTempFolder("vanto_chunk_test");
    ASSERT_FALSE(folder.empty());
    const std::string path = folder + "out.sav";
    const ObjectRun run{2, 40, 5000, 3};
    {
        vanto::File file;
        ASSERT_TRUE(file.open(path.c_str(), FileMode::out | FileMode::trunc | FileMode::binary));
        FileSink sink(file);
        OChunkStream os(sink);
        run.write(os, 11);
        ASSERT_TRUE(os.finish());
        ASSERT_TRUE(file.close());
    }
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(platform::ReadWholeFile(path, bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), run.in_memory(11));
    platform::DeleteTree(folder);
}

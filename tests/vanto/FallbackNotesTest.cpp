// The log line of a text key, image, animation or sound that falls back:
// once per kind and name, and only while the channel is raised.

#include "vanto/log/Fallbacks.h"
#include "vanto/log/LogChannel.h"
#include "vanto/util/SearchPath.h"

#include "platform/ScratchFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

using namespace vanto;
using platform_test::ReadFileBytes;
using platform_test::ScratchFolder;

namespace {

// A log whose thresholds start at their lowest, as the game's do, with the
// settings text applied over them; the channel is made on first use, after
// the lowering, as the game's is.
struct FallbackLog {
    ScratchFolder folder;
    LogLevelTable table;
    LogFileBuf buffer;
    std::string path = folder / "run.log";
    LogStream stream{buffer, path, file_out | file_trunc};
    std::unique_ptr<LogChannel> made;
    LogChannel& channel;

    explicit FallbackLog(const std::string& settings) : channel(make())
    {
        std::istringstream in(settings);
        table.apply_settings(in);
        forget_fallbacks();
    }
    LogChannel& make()
    {
        table.lower_levels(log_all_bits, static_cast<std::int32_t>(0x80000001u));
        made = std::make_unique<LogChannel>("fallback", log_info_bit, 0, table, [this] { return &stream; });
        return *made;
    }
    ~FallbackLog() { forget_fallbacks(); }

    std::string contents()
    {
        // A channel that never wrote leaves no file.
        const std::string text = ReadFileBytes(path);
        return text == "<unreadable>" ? std::string() : text;
    }
};

} // namespace

TEST(FallbackNotes, EachKindAndNameIsLoggedOnceWhileTheChannelIsRaised)
{
    FallbackLog log("[!] +* [fallback] +*");
    EXPECT_TRUE(note_fallback("text key", "root/a/@b", log.channel));
    EXPECT_FALSE(note_fallback("text key", "root/a/@b", log.channel));
    EXPECT_TRUE(note_fallback("image", "root/a/@b", log.channel)) << "another kind of the same name is its own";
    EXPECT_TRUE(note_fallback("sound", "click", log.channel));
    EXPECT_FALSE(note_fallback("sound", "click", log.channel));
    EXPECT_EQ(log.contents(), "[fallback] text key falls back: root/a/@b\n"
                              "[fallback] image falls back: root/a/@b\n"
                              "[fallback] sound falls back: click\n");
}

TEST(FallbackNotes, TheChannelStaysQuietUnlessTheSettingsRaiseIt)
{
    // Everything else raised, the channel itself not: nothing is written,
    // and the name still counts as noted.
    for (const char* settings : {"", "[!] +* [other] +*"}) {
        FallbackLog log(settings);
        EXPECT_TRUE(note_fallback("animation", "hero_walk", log.channel)) << settings;
        EXPECT_FALSE(note_fallback("animation", "hero_walk", log.channel)) << settings;
        EXPECT_EQ(log.contents(), "") << settings;
    }
}

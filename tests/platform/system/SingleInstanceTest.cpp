/*
 * Checks that one copy of a product holds a lock file in a folder, and that a later copy is
 * refused and makes the first one's window receive a message. The tests take the lock with Acquire
 * in a scratch folder and read the resulting window events through DrainEvents. The fixture sets
 * up the headless window before the folder and tears down in the reverse order.
 */
#include "platform/HeadlessWindowFixture.h"

#include "platform/system/SingleInstance.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <random>

using namespace platform;

namespace {

class SingleInstanceTest : public platform::testing::HeadlessWindowTest
{
protected:
    void SetUp() override
    {
        HeadlessWindowTest::SetUp();
        // A random number and the test name keep runs that share the temp directory apart.
        folder = std::filesystem::temp_directory_path() /
                 ("vorlane-single-" + std::to_string(std::random_device{}()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        std::filesystem::remove_all(folder);
        HeadlessWindowTest::TearDown();
    }
    std::filesystem::path folder;
};

} // namespace

TEST_F(SingleInstanceTest, ASecondCopyIsToldAndTheFirstHearsIt)
{
    SingleInstance first;
    SingleInstance second;
    ASSERT_EQ(first.Acquire(u"Ворлейн", folder.string()), SingleInstance::Result::First);
    EXPECT_TRUE(first.IsFirst());
    EXPECT_TRUE(std::filesystem::exists(folder / "ВорлейнMutex"));

    EXPECT_EQ(second.Acquire(u"Ворлейн", folder.string()), SingleInstance::Result::Second);
    EXPECT_FALSE(second.IsFirst());

    // The message name is "Notify" plus the product name, so the test can work out which number
    // the first window gets.
    const std::uint32_t notify = RegisterMessage(u"NotifyВорлейн");
    EXPECT_EQ(platform::testing::DrainEvents(), (std::vector<Event>{Event{window.Id(), notify, 0, 0}}));
}

TEST_F(SingleInstanceTest, OtherProductsAndReleasedLocksDoNotCount)
{
    SingleInstance first;
    SingleInstance other;
    SingleInstance later;
    ASSERT_EQ(first.Acquire(u"Vorlane", folder.string()), SingleInstance::Result::First);
    EXPECT_EQ(other.Acquire(u"Another", folder.string()), SingleInstance::Result::First);
    first.Release();
    EXPECT_EQ(later.Acquire(u"Vorlane", folder.string()), SingleInstance::Result::First);
    EXPECT_TRUE(platform::testing::DrainEvents().empty());
}

TEST(SingleInstanceNames, ProductNamesMakeSafeFileNames)
{
    EXPECT_EQ(SingleInstance::LockFileName(u"Vorlane"), "VorlaneMutex");
    // Slashes turn into underscores while dots stay, so the result is one plain file name with no
    // path in it.
    EXPECT_EQ(SingleInstance::LockFileName(u"../evil/x"), ".._evil_xMutex");
    EXPECT_EQ(SingleInstance::SocketFileName(u"Vorlane"), "VorlaneMutex.socket");
}

/*
 * Checks a settings store that keeps each key as a text file in one folder, with values of type
 * number, string or binary. Tests write through one store and often read through another on the
 * same folder, as a restarted program would. Some tests change the files directly, to see how
 * damaged lines and changes from outside are handled. The last test covers the text format by
 * itself, from values to text and back. Keys and value names are found without regard to case.
 */
#include "platform/system/SettingsStore.h"
#include "platform/system/SettingsText.h"

#include "platform/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace platform;
using platform_test::ScratchFolder;

namespace {

const char* const kKey = "SOFTWARE\\Tarvik\\Vorlane";

class SettingsStoreTest : public ::testing::Test {
protected:
    // The order of the members matters: the folder path is built from the scratch folder and the
    // store from that path, and members are constructed as declared.
    ScratchFolder dir;
    std::string folder = dir / "registry";
    SettingsStore store{folder};
};

// Includes zero, line breaks and "%", the bytes most likely to be spoiled by a line-based text
// file.
std::vector<std::uint8_t> AllBytes()
{
    std::vector<std::uint8_t> bytes;
    for (int b = 0; b < 256; ++b)
        bytes.push_back(static_cast<std::uint8_t>(b));
    return bytes;
}

} // namespace

TEST_F(SettingsStoreTest, ValuesOfAllThreeTypesRoundTripAcrossRestarts)
{
    // Starts from byte 1, because a zero can serve as a terminator in string values. Binary values
    // are tested with it.
    std::string everyText;
    for (int b = 1; b < 256; ++b)
        everyText += static_cast<char>(b);
    const std::string cyrillicName = "\xC3\xF0\xEE\xEC\xEA\xEE\xF1\xF2\xFC"; // "Громкость"

    EXPECT_TRUE(store.WriteNumber(kKey, "MusicVolume", 85));
    EXPECT_TRUE(store.WriteNumber(kKey, "PreferredX", 0xFFFFFFFFu)); // -1 as written by the caller
    EXPECT_TRUE(store.WriteNumber(kKey, "Muted", 0));
    EXPECT_TRUE(store.WriteString(kKey, "Every=Byte%", everyText));
    // The last argument asks for the terminator to be stored too, so the value has 6 bytes for 5
    // characters.
    EXPECT_TRUE(store.WriteString(kKey, "DemoJumpTime", "12:30", true));
    EXPECT_TRUE(store.WriteString(kKey, cyrillicName, "\xC4\xE0"));
    EXPECT_TRUE(store.WriteBinary(kKey, "Blob", AllBytes()));
    // An empty value still exists: reading it must succeed, unlike reading a missing one.
    EXPECT_TRUE(store.WriteBinary(kKey, "Empty", {}));
    EXPECT_TRUE(store.WriteNumber(kKey, "MusicVolume", 40)); // replaces

    // Stands for the program started again. The names below are asked for in other cases than they
    // were written in.
    SettingsStore restarted(folder);
    std::uint32_t number = 7;
    EXPECT_TRUE(restarted.ReadNumber(kKey, "musicvolume", number));
    EXPECT_EQ(number, 40u);
    EXPECT_TRUE(restarted.ReadNumber(kKey, "PreferredX", number));
    EXPECT_EQ(number, 0xFFFFFFFFu);
    EXPECT_TRUE(restarted.ReadNumber(kKey, "Muted", number));
    EXPECT_EQ(number, 0u);

    std::string text;
    EXPECT_TRUE(restarted.ReadString(kKey, "EVERY=BYTE%", text));
    EXPECT_EQ(text, everyText);
    EXPECT_TRUE(restarted.ReadString(kKey, "\xE3\xD0\xCE\xCC\xCA\xCE\xD1\xD2\xDC", text)); // other case
    EXPECT_EQ(text, "\xC4\xE0");

    // The terminator is kept as written.
    SettingType type{};
    char raw[16];
    std::uint32_t size = sizeof raw;
    EXPECT_TRUE(restarted.Read(kKey, "DemoJumpTime", type, raw, size));
    EXPECT_EQ(type, SettingType::String);
    // The raw read gives the zero as stored; the explicit length 6 keeps it in the expected
    // string. ReadString below leaves it off.
    EXPECT_EQ(std::string(raw, size), std::string("12:30\0", 6));
    EXPECT_TRUE(restarted.ReadString(kKey, "DemoJumpTime", text));
    EXPECT_EQ(text, "12:30");

    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(restarted.ReadBinary(kKey, "Blob", bytes));
    EXPECT_EQ(bytes, AllBytes());
    // The vector still holds the 256 bytes of the blob, so being empty afterwards shows that the
    // read replaced its contents.
    EXPECT_TRUE(restarted.ReadBinary(kKey, "Empty", bytes));
    EXPECT_TRUE(bytes.empty());
}

TEST_F(SettingsStoreTest, MissingAndWrongTypedValuesReadAsAbsent)
{
    ASSERT_TRUE(store.WriteString(kKey, "Name", "text"));
    ASSERT_TRUE(store.WriteNumber(kKey, "Count", 3));
    const std::uint16_t shortNumber = 5;
    // The type is Number but there are only 2 bytes; ReadNumber wants 4 and refuses it below.
    ASSERT_TRUE(store.Write(kKey, "Short", SettingType::Number, &shortNumber, 2));

    std::uint32_t number = 99;
    EXPECT_FALSE(store.ReadNumber(kKey, "Name", number));
    EXPECT_FALSE(store.ReadNumber(kKey, "Short", number));
    EXPECT_FALSE(store.ReadNumber(kKey, "Missing", number));
    EXPECT_FALSE(store.ReadNumber("SOFTWARE\\Nobody", "Count", number));
    // None of the failed reads touched the variable, so callers can put a default there beforehand
    // and ignore the result.
    EXPECT_EQ(number, 99u);

    std::string text = "kept";
    EXPECT_FALSE(store.ReadString(kKey, "Count", text));
    EXPECT_FALSE(store.ReadString(kKey, "Missing", text));
    EXPECT_EQ(text, "kept");
    std::vector<std::uint8_t> bytes{1};
    // A string is not handed out as binary; the type must match and the old contents stay.
    EXPECT_FALSE(store.ReadBinary(kKey, "Name", bytes));
    EXPECT_EQ(bytes, std::vector<std::uint8_t>{1});
}

TEST_F(SettingsStoreTest, ReadChecksTheBufferSize)
{
    ASSERT_TRUE(store.WriteString(kKey, "Error", "device lost"));
    SettingType type{};
    char small[4];
    std::uint32_t size = sizeof small;
    EXPECT_FALSE(store.Read(kKey, "Error", type, small, size));
    // On failure the size becomes the one needed, 11 for "device lost", so the caller can try
    // again with a larger buffer.
    EXPECT_EQ(size, 11u);
    size = 0;
    // A null buffer asks only for size and type, and this succeeds even though the size passed in
    // is 0.
    EXPECT_TRUE(store.Read(kKey, "Error", type, nullptr, size));
    EXPECT_EQ(size, 11u);
    EXPECT_EQ(type, SettingType::String);
    char exact[11];
    // Exactly 11 bytes are enough, since the text was stored without a terminator and none is
    // added on reading.
    size = sizeof exact;
    EXPECT_TRUE(store.Read(kKey, "Error", type, exact, size));
    EXPECT_EQ(std::string(exact, size), "device lost");
}

TEST_F(SettingsStoreTest, KeysSubKeysAndTheEmptyKey)
{
    std::uint32_t number = 0;
    // The empty key is refused for writing, reading and deleting alike.
    EXPECT_FALSE(store.WriteNumber("", "A", 1));
    EXPECT_FALSE(store.ReadNumber("", "A", number));
    EXPECT_FALSE(store.DeleteValue("", "A"));
    EXPECT_FALSE(FileExists(folder)); // nothing was written

    // A trailing separator and the case of the key do not matter.
    EXPECT_TRUE(store.WriteNumber("SOFTWARE\\Tarvik\\Vorlane\\", "A", 1));
    EXPECT_TRUE(store.ReadNumber("software\\tarvik\\vorlane", "A", number));
    EXPECT_EQ(number, 1u);

    // A value name with "\" is a value of a sub key.
    EXPECT_TRUE(store.WriteString(kKey, "Test3D\\RuntimeError", "failed"));
    std::string text;
    EXPECT_TRUE(store.ReadString(std::string(kKey) + "\\Test3D", "RuntimeError", text));
    EXPECT_EQ(text, "failed");
    // The value belongs to the sub key alone and is not visible in the parent.
    EXPECT_FALSE(store.ReadString(kKey, "RuntimeError", text));

    // The empty name is the key's default value.
    EXPECT_TRUE(store.WriteString("Software\\Tarvik\\CommonParam\\AppPos", "", "10; 20"));
    EXPECT_TRUE(SettingsStore(folder).ReadString("Software\\Tarvik\\CommonParam\\AppPos", "", text));
    EXPECT_EQ(text, "10; 20");

    std::vector<FindData> files;
    ASSERT_TRUE(FindFiles(folder + "/*.txt", files));
    // The three are kKey, its sub key Test3D and the AppPos key. The spellings with another case
    // or a trailing separator share the file of kKey.
    EXPECT_EQ(files.size(), 3u); // one file per key
}

TEST_F(SettingsStoreTest, DeleteValue)
{
    ASSERT_TRUE(store.WriteNumber(kKey, "Is3D", 1));
    ASSERT_TRUE(store.WriteNumber(kKey, "Other", 2));
    EXPECT_TRUE(store.DeleteValue(kKey, "IS3D"));
    // The value is already gone, and deleting a missing value reports failure.
    EXPECT_FALSE(store.DeleteValue(kKey, "Is3D"));
    std::uint32_t number = 0;
    EXPECT_FALSE(store.ReadNumber(kKey, "Is3D", number));
    // Removing one value keeps the others of the same key.
    EXPECT_TRUE(store.ReadNumber(kKey, "Other", number));
    EXPECT_EQ(number, 2u);
}

TEST_F(SettingsStoreTest, InterruptedWriteLeavesTheOldValuesReadable)
{
    ASSERT_TRUE(store.WriteNumber(kKey, "InProgress", 0));
    ASSERT_TRUE(store.WriteString(kKey, "Name", "old"));

    // Makes writes stop just before the new file takes the place of the old one, as if the program
    // had died there. The switch is static and affects all stores, so it must be turned off again
    // below.
    SettingsStore::SetInterruptBeforeReplaceForTesting(true);
    EXPECT_FALSE(store.WriteNumber(kKey, "InProgress", 1));
    EXPECT_FALSE(store.WriteNumber(kKey, "Added", 5));
    SettingsStore::SetInterruptBeforeReplaceForTesting(false);

    SettingsStore restarted(folder);
    std::uint32_t number = 9;
    EXPECT_TRUE(restarted.ReadNumber(kKey, "InProgress", number));
    // The start value 9 was overwritten with the stored 0, so the old number was really read.
    EXPECT_EQ(number, 0u);
    // The value whose write was interrupted must not show up in part.
    EXPECT_FALSE(restarted.ReadNumber(kKey, "Added", number));
    std::string text;
    EXPECT_TRUE(restarted.ReadString(kKey, "Name", text));
    EXPECT_EQ(text, "old");

    // The left-over temporary file does not stand in the way of the next write.
    EXPECT_TRUE(restarted.WriteNumber(kKey, "InProgress", 1));
    EXPECT_TRUE(SettingsStore(folder).ReadNumber(kKey, "InProgress", number));
    EXPECT_EQ(number, 1u);
}

TEST_F(SettingsStoreTest, DamagedLinesLoseOnlyTheirOwnValue)
{
    ASSERT_TRUE(store.WriteNumber(kKey, "Good", 1));
    std::vector<FindData> files;
    ASSERT_TRUE(FindFiles(folder + "/*.txt", files));
    // Only one key was written, so the single file found is that key's, and the test need not know
    // how the store names its files.
    ASSERT_EQ(files.size(), 1u);
    const std::string file = folder + "/" + files[0].name;
    std::string text = platform_test::ReadFileBytes(file);
    // The added lines hold a number with a stray letter, a type without a colon, a "%" not
    // followed by two hexadecimal digits, and an odd count of binary digits. The correct line at
    // the end shows that parsing goes on after them.
    text += "Broken=dword:12x\nNoColon=sz\nBad=sz:%G1\r\nAlso=binary:abc\nLater=dword:7\r\n";
    ASSERT_TRUE(platform_test::WriteFileBytes(file, text));

    std::uint32_t number = 0;
    EXPECT_TRUE(store.ReadNumber(kKey, "Good", number));
    EXPECT_TRUE(store.ReadNumber(kKey, "Later", number));
    EXPECT_EQ(number, 7u);
    std::string value;
    // Each damaged value reads as missing, just as if its line were not there.
    EXPECT_FALSE(store.ReadNumber(kKey, "Broken", number));
    EXPECT_FALSE(store.ReadString(kKey, "Bad", value));
    EXPECT_FALSE(store.ReadString(kKey, "NoColon", value));
}

TEST_F(SettingsStoreTest, AKeyFileIsParsedOnceUntilItChangesOnDisk)
{
    // A large key file, as a long-used installation may have.
    std::string text = "; vorlane settings\n";
    for (int i = 0; i < 30000; ++i)
        text += "Value" + std::to_string(i) + "=dword:" + std::to_string(i) + "\n";
    text += "value7=dword:70000\n"; // a later line of the same name counts
    // Creates the key's file so that its name can be found; its contents are replaced by the large
    // text below.
    ASSERT_TRUE(store.WriteNumber(kKey, "First", 1));
    std::vector<FindData> files;
    ASSERT_TRUE(FindFiles(folder + "/*.txt", files));
    ASSERT_EQ(files.size(), 1u);
    const std::string file = folder + "/" + files[0].name;
    ASSERT_TRUE(platform_test::WriteFileBytes(file, text));

    // The counter is shared by all stores and has earlier parses in it, so only the differences
    // from this reading are checked.
    const std::uint64_t before = SettingsStore::ParsesForTesting();
    std::uint32_t number = 0;
    // Makes 310 lookups, up to "VALUE29973", which must all be served by one parse.
    for (int i = 0; i < 30000; i += 97) {
        ASSERT_TRUE(store.ReadNumber(kKey, "VALUE" + std::to_string(i), number));
        EXPECT_EQ(number, i == 7 ? 70000u : static_cast<std::uint32_t>(i));
    }
    // A second store on the same folder uses the parsed contents too: the count below rises by one
    // in total, not by one for each store.
    ASSERT_TRUE(SettingsStore(folder).ReadNumber(kKey, "value7", number));
    EXPECT_EQ(number, 70000u);
    EXPECT_EQ(SettingsStore::ParsesForTesting(), before + 1);

    // Writes keep what they wrote without reading it back.
    ASSERT_TRUE(store.WriteNumber(kKey, "Value5", 55));
    ASSERT_TRUE(store.DeleteValue(kKey, "Value6"));
    ASSERT_TRUE(store.ReadNumber(kKey, "Value5", number));
    EXPECT_EQ(number, 55u);
    EXPECT_FALSE(store.ReadNumber(kKey, "Value6", number));
    // Neither the write, the delete nor the reads after them parsed the file again.
    EXPECT_EQ(SettingsStore::ParsesForTesting(), before + 1);

    // A file changed by someone else is read again.
    ASSERT_TRUE(platform_test::WriteFileBytes(file, "Value5=dword:5\n"));
    ASSERT_TRUE(store.ReadNumber(kKey, "Value5", number));
    EXPECT_EQ(number, 5u);
    // The new file has a single line, so the values of the old one must be gone and not merged
    // with it. The two reads together cost one more parse.
    EXPECT_FALSE(store.ReadNumber(kKey, "Value8", number));
    EXPECT_EQ(SettingsStore::ParsesForTesting(), before + 2);
}

TEST(SettingsStore, LivesUnderTheConfigurationFolder)
{
    ScratchFolder dir;
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Copied before setenv, which may make the pointer from getenv invalid.
    std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    SettingsStore store;
    // Put back before the checks, so that a failing one cannot leave the variable changed. It also
    // shows that the store fixed its folder when it was constructed.
    if (old)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(store.Folder(), dir / "config/vorlane/registry");
    EXPECT_TRUE(store.WriteNumber(kKey, "A", 1));
    // The test made none of these folders itself, not even "config".
    EXPECT_TRUE(IsFolder(dir / "config/vorlane/registry"));
}

TEST(SettingsText, AnyNamesAndBytesRoundTrip)
{
    // Unlike the text in the store test, this one includes the zero byte, so the format must carry
    // it in strings as well.
    std::string every;
    for (int b = 0; b < 256; ++b)
        every += static_cast<char>(b);
    // The second field is the type: 1 for strings, 3 for binary, 4 for numbers. Numbers are held
    // as little-endian bytes, and one of only 2 bytes must keep its length. A name that starts
    // with ";" or contains "=" must not be taken for a comment or split too early, and the unknown
    // type 7 is kept as it is.
    const std::vector<SettingsValue> values = {
        {"MusicVolume", 4, std::string("\x55\0\0\0", 4)},
        {"Short number", 4, std::string("\x05\0", 2)},
        {";not a comment=", 1, every},
        {"\xC8\xEC\xFF", 1, ""},
        {"", 1, "default value"},
        {"Blob", 3, every},
        {"Other type", 7, "a=b%c\r\n"},
    };
    const std::string text = FormatSettingsText(values);
    EXPECT_EQ(ParseSettingsText(text), values);
    // Numbers are written in decimal: the byte 0x55 is 85.
    EXPECT_NE(text.find("MusicVolume=dword:85\n"), std::string::npos);
    // Files edited on Windows keep working.
    EXPECT_EQ(ParseSettingsText("A=dword:1\r\nB=sz:x\r\n"),
              (std::vector<SettingsValue>{{"A", 4, std::string("\1\0\0\0", 4)}, {"B", 1, "x"}}));
}

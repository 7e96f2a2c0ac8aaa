/*
 * Checks the error and assertion boxes and what they leave in the process log, with a headless
 * backend in place of a screen. A test queues the answer a box is to get, calls the reporting
 * function, then reads back the boxes recorded as shown. Log tests send the process log to a file
 * in the test's own folder and read it from disk, so that lines still held in memory count as
 * missing. Backend records, the box hook and the log are shared by the whole process, which is why
 * tests reset or restore them.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/Backend.h"
#include "platform/files/FileSystem.h"
#include "platform/files/Folders.h"
#include "platform/headless/HeadlessControl.h"
#include "vanto/ErrorReport.h"
#include "vanto/log/Channels.h"
#include "vanto/log/LogChannel.h"
#include "platform/text/CodePage.h"
#include "vanto/log/LogLevels.h"
#include "vanto/util/SearchPath.h"
#include <sstream>
#include "platform/ScratchFolder.h"
#include <stdexcept>

namespace {

namespace hl = platform::headless;

// Starts the headless backend before its records are cleared and gives each test a folder of its
// own, deleted with all its files afterwards.
class ErrorReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(platform::StartBackend("headless"));
    hl::ResetRecords();
    folder = platform::CreateTempFolder("error-report");
  }
  void TearDown() override {
    platform::StopBackend();
    platform::DeleteTree(folder);
  }
  // Replaces the same file at each call. The stream is closed on return, so the lines are on disk
  // before a caller reads them.
  std::string WriteLines(const std::vector<std::string>& lines) {
    const std::string path = folder + "/log.txt";
    std::ofstream out(path);
    for (const std::string& line : lines) out << line << "\n";
    return path;
  }
  std::string folder;
};

// Of twelve lines, 1 to 3 are dropped and 4 to 12 kept. A shorter file comes back whole, and a
// missing one gives an empty text instead of an error.
TEST_F(ErrorReportTest, RecentLinesKeepTheLastNineInOrder) {
  std::vector<std::string> twelve;
  std::string expected;
  for (int i = 1; i <= 12; ++i) twelve.push_back("line " + std::to_string(i));
  for (int i = 4; i <= 12; ++i) expected += "line " + std::to_string(i) + "\n";
  EXPECT_EQ(vanto::recent_log_lines(WriteLines(twelve)), expected);
  EXPECT_EQ(vanto::recent_log_lines(WriteLines({"a", "b", "c"})), "a\nb\nc\n");
  EXPECT_EQ(vanto::recent_log_lines(folder + "/missing.txt"), "");
}

// Of the 300 characters 258 are kept, ended like a normal line; "6" and "7" after it are not read
// at all.
TEST_F(ErrorReportTest, AnOverlongLineEndsTheReading) {
  const std::string longLine(300, 'x');
  const std::string text =
      vanto::recent_log_lines(WriteLines({"1", "2", "3", "4", longLine, "6", "7"}));
  EXPECT_EQ(text, "1\n2\n3\n4\n" + std::string(258, 'x') + "\n");
}

// The button sets 1, 3 and 7 choose the kind of box. Results depend on the answer: 0 for OK, 1 for
// Cancel or Abort, 2 for Retry, 4 for Ignore.
TEST_F(ErrorReportTest, ButtonsAndAnswers) {
  struct Case {
    int buttons;
    int answer;
    platform::MessageBoxButtons shown;
    int result;
  };
  for (const Case& c : {Case{1, platform::MessageBoxOk, platform::MessageBoxButtons::Ok, 0},
                        Case{3, platform::MessageBoxCancel, platform::MessageBoxButtons::RetryCancel, 1},
                        Case{3, platform::MessageBoxRetry, platform::MessageBoxButtons::RetryCancel, 2},
                        Case{7, platform::MessageBoxIgnore, platform::MessageBoxButtons::AbortRetryIgnore, 4},
                        Case{7, platform::MessageBoxAbort, platform::MessageBoxButtons::AbortRetryIgnore, 1}}) {
    // Clears the box of the case before, or the count of one below would fail from the second case
    // on.
    hl::ResetRecords();
    hl::QueueMessageBoxAnswer(c.answer);
    EXPECT_EQ(vanto::report_error("message", "caption", c.buttons, 0, "details"), c.result);
    const auto shown = hl::ShownMessageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].buttons, c.shown);
    EXPECT_EQ(shown[0].icon, platform::MessageBoxIcon::Error);
    EXPECT_TRUE(shown[0].topmost);
    // A search backwards from position 0 can match only at the start, so this tests a prefix; the
    // details follow it.
    EXPECT_EQ(shown[0].text.rfind(u"message\n\n", 0), 0u);
    EXPECT_EQ(shown[0].caption, u"caption");
  }
}

// The numbering differs from that of report_error: Retry gives 0, Ignore 1 and Abort 2.
TEST_F(ErrorReportTest, AssertionBoxMapsAnswersAndDetails) {
  struct Case {
    int answer;
    int result;
  };
  for (const Case& c : {Case{platform::MessageBoxRetry, 0}, Case{platform::MessageBoxIgnore, 1},
                        Case{platform::MessageBoxAbort, 2}}) {
    hl::ResetRecords();
    hl::QueueMessageBoxAnswer(c.answer);
    EXPECT_EQ(vanto::show_assertion_message(vanto::SourceLocation{"a.cpp", 12, "f"}, "bad"), c.result);
    const auto shown = hl::ShownMessageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, u"Assertion failed!");
    EXPECT_EQ(shown[0].defaultButton, 1);
  }
  // With no file, line or function, the location lines are left out and the text starts at the
  // blank line before the advice.
  EXPECT_EQ(vanto::assertion_details(vanto::SourceLocation{"", 0, nullptr}).rfind("\nPress 'Abort'  to", 0),
            0u);
  EXPECT_EQ(vanto::assertion_details(vanto::SourceLocation{"a.cpp", 3, "g"}),
            "File:     a.cpp\nLine:     3\nFunction: g\n\nPress 'Abort'  to stop program execution\n"
            "Press 'Retry'  to debug program\nPress 'Ignore' to continue program execution\n");
}

// What the process log holds on disk now (its lines are written at their
// ends, so a line that was not ended or flushed is missing).
std::string LogOnDisk() {
  // The name is that of the file really opened, which may differ from the one set; it is empty
  // when none is open.
  const std::string& name = vanto::default_log_stream()->buffer().opened_name();
  return name.empty() ? std::string() : platform_test::ReadFileBytes(name);
}

bool EndsWith(const std::string& text, const std::string& end) {
  // The size is compared first, since the unsigned subtraction would wrap around for a text
  // shorter than the ending.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The process log sent to a file of the test's, with every channel on while
// it lives; then off again and back at its own file.
struct LogInFolder {
  // Notes the old file name before setting the new one. `before` is initialized from `buffer`, so
  // `buffer` must stay declared first. As a local of a test body it goes before TearDown, so the
  // log has left the folder by the time that is deleted.
  explicit LogInFolder(const std::string& path)
      : buffer(vanto::default_log_stream()->buffer()), before(buffer.file_name()) {
    buffer.set_file(path, vanto::file_out | vanto::file_trunc);
    std::istringstream on("[!] +* [*] +*");
    vanto::LogLevelTable::global().apply_settings(on);
  }
  ~LogInFolder() {
    vanto::lower_levels(vanto::log_all_bits, -2147483647);
    buffer.set_file(before, vanto::file_out | vanto::file_trunc);
  }
  vanto::LogFileBuf& buffer;
  std::string before;
};

TEST_F(ErrorReportTest, FailureLinesReachTheLogEndedAndFlushed) {
  const LogInFolder log(folder + "/run.log");

  // A box that fails while it is shown.
  hl::SetMessageBoxShownHook([] { throw std::runtime_error("no screen"); });
  // The result is 1, where an answered OK box gives 0, so a caller can tell that the box failed.
  EXPECT_EQ(vanto::report_error("m", "c", 1, 0, nullptr), 1);
  EXPECT_TRUE(EndsWith(LogOnDisk(), "error: v::report_error() failed with std::exception: no screen\n"))
      << LogOnDisk();
  // Something thrown that is not a std::exception has no text to add, so the log line ends after
  // "failed".
  hl::SetMessageBoxShownHook([] { throw 7; });
  EXPECT_EQ(vanto::report_error("m", "c", 1, 0, nullptr), 1);
  EXPECT_TRUE(EndsWith(LogOnDisk(), "error: v::report_error() failed\n")) << LogOnDisk();

  // An assertion raised while the same thread's assertion box is open.
  int nested = -1;
  std::string onDiskInside;
  hl::ResetRecords();
  hl::SetMessageBoxShownHook([&] {
    // Removes the hook first, so that a box shown by the inner call could not enter it again.
    hl::SetMessageBoxShownHook(nullptr);
    nested = vanto::show_assertion_message(vanto::SourceLocation{"b.cpp", 5, "h"}, "inner");
    // Read while the outer box is still open: the nested assertion must be on disk by then, not
    // only once the outer call returns.
    onDiskInside = LogOnDisk();
  });
  hl::QueueMessageBoxAnswer(platform::MessageBoxIgnore);
  EXPECT_EQ(vanto::show_assertion_message(vanto::SourceLocation{"a.cpp", 1, "g"}, "outer"), 1);
  // The inner assertion gets the result for Ignore without a box, and the queued answer is left to
  // the outer one.
  EXPECT_EQ(nested, 1);
  EXPECT_NE(onDiskInside.find("Nested failed assertion: \n"), std::string::npos) << onDiskInside;
  EXPECT_TRUE(EndsWith(onDiskInside, "inner\n")) << onDiskInside;
  EXPECT_EQ(hl::ShownMessageBoxes().size(), 1u) << "no second box";
}

// The box's recent lines come from the file the log went to, also when that
// is not the file name itself (a folder refused the name, so the log took a
// unique name beside it).
TEST_F(ErrorReportTest, RecentLinesComeFromTheFileTheLogWentTo) {
  // A folder with the log's name makes opening that name as a file fail.
  ASSERT_TRUE(platform::MakeFolder(folder + "/run.log"));
  const LogInFolder log(folder + "/run.log");
  vanto::LogFileBuf& buffer = log.buffer;

  vanto::info_log().line() << "first entry" << std::endl;
  vanto::info_log().line() << "second entry" << std::endl;
  // Without this the test would prove nothing, as both names would lead to the same file.
  ASSERT_NE(buffer.opened_name(), buffer.file_name());
  hl::ResetRecords();
  hl::QueueMessageBoxAnswer(platform::MessageBoxOk);
  vanto::report_error("m", "c", 1, 0, nullptr);
  const auto shown = hl::ShownMessageBoxes();
  ASSERT_EQ(shown.size(), 1u);
  // The header shows the name that was set, although the lines beneath it are read from the file
  // that was opened.
  const std::u16string header = u"Recent log entries (\"" + platform::Cp1251ToWide(folder) + u"/run.log\"):\n";
  EXPECT_NE(shown[0].text.find(header + u"[] first entry\n[] second entry\n\n"), std::u16string::npos);
}

}  // namespace

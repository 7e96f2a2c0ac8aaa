/*
 * Checks the texts that exceptions and error details produce, down to their exact wording, and how
 * an exception is reported. Details write into a caller's buffer and return the number of
 * characters written without the closing zero; an exception can take its message from such
 * details. Reporting passes through a process-wide switch and a replaceable assertion box, so the
 * test that changes them puts them back for those that run later.
 */
#include "vanto/ErrorInfo.h"
#include "vanto/Exception.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

using namespace vanto;

TEST(Exception, WithoutTextReadsItsTypeNameEveryTime)
{
    // Read twice, since the first reading must not change what the second returns.
    Exception e;
    EXPECT_STREQ(e.what(), "class vanto::Exception");
    EXPECT_STREQ(e.what(), "class vanto::Exception");
}

// An empty or null text falls back to the type's own default, so `what()` is not blank.
TEST(Exception, MessagesOfTheFamily)
{
    EXPECT_STREQ(io::Failure("").what(), "i/o error");
    EXPECT_STREQ(io::Failure(static_cast<const char*>(nullptr)).what(), "i/o error");
    EXPECT_STREQ(FactoryExc("abc").what(), "Factory<abc> not found");
    EXPECT_STREQ(Exception("").what(), "class vanto::Exception");
}

TEST(Exception, LongTextIsCutTo2047Characters)
{
    const std::string text(3000, 'x');
    Exception e(text);
    EXPECT_EQ(std::strlen(e.what()), 2047u);
    // The copy must hold the text as cut, not the 3000 characters given at first.
    Exception copy(e);
    EXPECT_EQ(std::string(copy.what()), std::string(2047, 'x'));
}

TEST(Exception, ErrorInfoTexts)
{
    char buffer[64];
    ErrorInfo empty;
    EXPECT_EQ(empty.text(buffer, sizeof buffer), 0u);
    EXPECT_STREQ(buffer, "");

    ErrorInfo named("x");
    // A name alone is put in quotes and brackets after a blank: six characters, the closing zero
    // not counted.
    EXPECT_EQ(named.text(buffer, sizeof buffer), 6u);
    EXPECT_STREQ(buffer, " ('x')");

    TextualErrorInfo inner("i/o error");
    // The inner details come first and the wrapper's name after them. The wrapper is given the
    // address of `inner`, which is kept alive beside it.
    ErrorInfo wrapper("file.sav", &inner);
    EXPECT_EQ(wrapper.to_string(), "i/o error ('file.sav')");
    EXPECT_STREQ(io::Failure(wrapper).what(), "i/o error ('file.sav')");

    // With no buffer, or one of size 0, nothing can be written, not even a closing zero, and the
    // count is 0.
    EXPECT_EQ(named.text(nullptr, 10), 0u);
    EXPECT_EQ(named.text(buffer, 0), 0u);
}

TEST(Exception, TextualErrorInfoLongerThanTheBufferDropsTheName)
{
    char buffer[8];
    // Filled with a visible character, so that a missing closing zero would show. Eight bytes
    // leave room for seven characters, "a long ", and the name no longer fits.
    std::memset(buffer, '#', sizeof buffer);
    TextualErrorInfo info("a long fixed text", "name");
    EXPECT_EQ(info.text(buffer, sizeof buffer), 7u);
    EXPECT_STREQ(buffer, "a long ");
}

TEST(Exception, FactoryErrorTexts)
{
    EXPECT_EQ(io::InvalidFactoryNameLengthError(4097).to_string(), "Invalid factory name length (4097).");
    EXPECT_EQ(io::InvalidFactoryIdError(7, 2).to_string(),
              "Invalid factory id (7) while loading object. There are 2 factories loaded at this time.");
}

TEST(Exception, ReportEntryNamesTypeLocationAndText)
{
    const std::runtime_error error("Resource missing");
    EXPECT_EQ(format_exception_report({"skin.cpp", 12, "vanto::Skin::load"}, error),
              "class std::runtime_error\n    skin.cpp(12) : vanto::Skin::load : \n    Resource missing");
    // Without a file name the line number is dropped too, although 12 was given.
    EXPECT_EQ(format_exception_report({"", 12, "vanto::Skin::load"}, error),
              "class std::runtime_error\n    vanto::Skin::load : \n    Resource missing");
    // The assertion switch is off here, so no box is asked and the result is false.
    EXPECT_FALSE(report_exception({"", 0, ""}, error));
}

TEST(Exception, RaiseFunctionsThrowTheStandardTypes)
{
    EXPECT_THROW(throw_domain_error(SourceLocation::current(), "Cannot convert value to Int"), std::domain_error);
    EXPECT_THROW(throw_logic_error(SourceLocation::current(), "There is no control installed."), std::logic_error);
    EXPECT_THROW(throw_runtime_error(SourceLocation::current(), "x"), std::runtime_error);
    try {
        throw_factory_exception(std::string("class a::B"));
        FAIL();
    } catch (const FactoryExc& e) {
        EXPECT_STREQ(e.what(), "Factory<class a::B> not found");
    }
    try {
        throw_exception("UNREACHABLE POINT REACHED");
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "UNREACHABLE POINT REACHED");
    }
}

#include "platform/system/SystemError.h"

TEST(Exception, SystemErrorInfoDescribesTheCode)
{
    SystemErrorInfo info(2);
    // Compared with the platform's own text, since the wording depends on the system.
    EXPECT_EQ(info.to_string(), platform::SystemErrorText(2));
    EXPECT_FALSE(info.to_string().empty());
    // Five bytes hold four characters and the closing zero; the count gives what was written, not
    // the full length.
    char small[5];
    EXPECT_EQ(info.describe(small, sizeof small), 4u);
    EXPECT_EQ(info.describe(nullptr, 5), 0u);
}

namespace {
// Kept outside the test because the box is installed as a plain function pointer and cannot
// capture anything.
AssertionAnswer g_answer = AssertionAnswer::ignore;
int g_boxes = 0;
AssertionAnswer box(const SourceLocation&, const char*)
{
    ++g_boxes;
    return g_answer;
}
} // namespace

TEST(Exception, AssertionSwitchAsksTheBoxBeforeReporting)
{
    const std::logic_error error("x");
    set_assertion_box(&box);
    EXPECT_FALSE(report_exception({}, error));  // switch off: no box
    EXPECT_EQ(g_boxes, 0);
    // With the switch on, the box's answer decides the result: Retry gives true, Ignore false. The
    // two calls make two boxes, none coming from the call before.
    assertion_switch() = true;
    g_answer = AssertionAnswer::retry;
    EXPECT_TRUE(report_exception({}, error));
    g_answer = AssertionAnswer::ignore;
    EXPECT_FALSE(report_exception({}, error));
    EXPECT_EQ(g_boxes, 2);
    // Both settings outlast the test; left on, they would make later reports ask this box.
    assertion_switch() = false;
    set_assertion_box(nullptr);
}

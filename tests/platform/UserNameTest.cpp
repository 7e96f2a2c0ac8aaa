// The login name's text: UTF-8 into wide text, malformed text refused.

#include "platform/system/UserName.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// The four-byte sequence F0 9F 98 80 is U+1F600, which takes two UTF-16 units, so one character
// may widen to a pair.
TEST(LoginName, DecodesUtf8AndRefusesMalformedText)
{
    const struct {
        const char* text;
        bool ok;
        std::u16string wide;
    } rows[] = {
        {"ann", true, u"ann"},
        {"", true, u""},
        {"\xD0\x90\xD0\xBD\xD0\xBD", true, u"\u0410\u043D\u043D"},
        {"\xF0\x9F\x98\x80", true, u"\U0001F600"},
        {"an\xD0", false, u"kept"},       // cut short
        {"\xC0\xAF", false, u"kept"},     // overlong
        {"\xED\xA0\x80", false, u"kept"}, // a surrogate
        {"\xFF", false, u"kept"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        // Prefilled so that a refusal can be seen to leave the output untouched, while the
        // accepted empty text must clear it.
        std::u16string out = u"kept";
        EXPECT_EQ(platform::Utf8ToWide(row.text, out), row.ok);
        EXPECT_EQ(out, row.wide);
    }
}

// Sets a variable for the test's length, then puts the old value back.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name)
    {
        // The old text is copied before setenv, which may overwrite what getenv points to.
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedVariable()
    {
        // No stored value means the variable did not exist, which differs from an empty one.
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    // Only the pointer is kept, so the name must outlive this object; the callers pass literals.
    const char* name_;
    std::optional<std::string> old_;
};

// An empty USER falls through to LOGNAME, but a malformed one does not: the result is then empty
// even though LOGNAME is "bo".
TEST(LoginName, ComesFromUserThenLogname)
{
    const struct {
        const char* name;
        const char* user;
        const char* logname;
        std::u16string expected;
    } rows[] = {
        {"USER wins", "ann", "bo", u"ann"},
        {"an empty USER", "", "bo", u"bo"},
        {"no USER", nullptr, "bo", u"bo"},
        {"not UTF-8", "an\xFF", "bo", u""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Both are restored at the end of each pass, so no row sees the values of the one before.
        ScopedVariable user("USER", row.user);
        ScopedVariable logname("LOGNAME", row.logname);
        EXPECT_EQ(platform::LoginUserName(), row.expected);
    }
    // Without either variable the account's own name is asked for.
    ScopedVariable user("USER", nullptr);
    ScopedVariable logname("LOGNAME", nullptr);
    EXPECT_FALSE(platform::LoginUserName().empty());
}

} // namespace

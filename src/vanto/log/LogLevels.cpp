/*
 * Keeps a threshold for each of three severities in the master record "!", the default record "*"
 * and one record per channel name, and changes them from settings text or from start-up code.
 * apply_settings() reads that text character by character: a bracketed name picks the record, a
 * severity word narrows the next value, and a signed number, "=" or "*" is applied through
 * apply_log_value(). New named records start as a copy of "*", so the order of creation, lowering
 * and settings decides what a channel ends up with.
 */
#include "vanto/log/LogLevels.h"

#include <algorithm>
#include <cctype>

namespace vanto {

namespace {

constexpr std::int32_t kAll = std::numeric_limits<std::int32_t>::max();
// One above the smallest 32-bit value, so that it can be negated without overflow.
constexpr std::int32_t kNone = -2147483647;

bool is_blank(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool is_digit(int c)
{
    return c >= '0' && c <= '9';
}

bool is_letter(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

void skip_blanks(std::istream& in)
{
    while (is_blank(in.peek()))
        in.get();
}

void skip_line(std::istream& in)
{
    for (int c = in.get(); c != std::char_traits<char>::eof() && c != '\n'; c = in.get()) {
    }
}

char unescape(int c)
{
    switch (c) {
    case 'a': return 7;
    case 'b': return 8;
    case 'f': return 12;
    case 'n': return 10;
    case 'r': return 13;
    case 't': return 9;
    case 'v': return 11;
    // Any other escaped character stands for itself: "\]" puts a bracket into a section name
    // instead of ending it.
    default: return static_cast<char>(c);
    }
}

// After "[": the section name, quoted or not, with backslash escapes.
std::string read_section_name(std::istream& in)
{
    constexpr int eof = std::char_traits<char>::eof();
    skip_blanks(in);
    std::string name;
    int quote = 0;
    if (in.peek() == '\'' || in.peek() == '"')
        quote = in.get();
    for (;;) {
        int c = in.get();
        if (c == eof)
            return name;
        if (c == '\\') {
            c = in.get();
            if (c == eof)
                return name;
            name += unescape(c);
            continue;
        }
        if (c == ']')
            return name;
        // Only the quote character that opened the name closes it, so 'a"b' gives a"b. One more
        // character is then consumed as the bracket.
        if (quote != 0 && c == quote) {
            // The closing bracket after the quote.
            skip_blanks(in);
            in.get();
            return name;
        }
        name += static_cast<char>(c);
    }
}

// The value text's number: "x*" forms and decimal digits.
std::int32_t value_of(const std::string& text)
{
    if (text.size() == 2 && text[1] == '*')
        return text[0] == '-' ? kNone : kAll;
    bool negative = false;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && is_digit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        // Clamping after each digit also keeps the long long from overflowing on a long run of
        // digits. The negative limit equals kNone, so "-99999999999" acts like "-*".
        if (value > kAll)
            value = kAll; // keep it within 32 bits
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

// The value after an optional sign: "*", digits, or anything else (unread).
std::string read_value_text(std::istream& in, char sign)
{
    std::string text;
    if (sign != 0)
        text += sign;
    const int c = in.peek();
    if (c == '*') {
        in.get();
        return std::string(1, sign == '-' ? '-' : '+') + "*";
    }
    if (is_digit(c)) {
        while (is_digit(in.peek()))
            text += static_cast<char>(in.get());
        return text;
    }
    // The next character stays in the stream for the main loop. A lone sign thus means "+*" or
    // "-*", while no sign gives a bare "*", which value_of() turns into 0.
    return text + "*";
}

// A count rather than a flag, so nested scopes work; it is per thread, so other threads go on
// logging.
thread_local int t_suppressed = 0;

} // namespace

LogSuppressScope::LogSuppressScope()
{
    ++t_suppressed;
}

LogSuppressScope::~LogSuppressScope()
{
    --t_suppressed;
}

bool LogSuppressScope::active()
{
    return t_suppressed > 0;
}

void apply_log_value(std::int32_t& threshold, std::int32_t value)
{
    // A positive value only raises and a negative one only lowers; 0 sets the threshold outright.
    // With +3, a threshold of 1 becomes 3 and 5 stays; with -3, 5 becomes 2 and 1 stays. kNone
    // needs its own branch, as the general formula would give a huge limit instead of -1.
    if (value > 0)
        threshold = std::max(threshold, value);
    else if (value == kNone)
        threshold = std::min(threshold, -1);
    else if (value < 0)
        threshold = std::min(threshold, -value - 1);
    else
        threshold = 0;
}

LogLevelTable::LogLevelTable()
    : master_(std::make_unique<LogLevels>()), defaults_(std::make_unique<LogLevels>())
{
}

LogLevelTable& LogLevelTable::global()
{
    static LogLevelTable table;
    return table;
}

LogLevels* LogLevelTable::levels_of(const std::string& name)
{
    if (name == "!")
        return master_.get();
    if (name == "*")
        return defaults_.get();
    auto it = named_.find(name);
    return it == named_.end() ? nullptr : &it->second;
}

LogLevels& LogLevelTable::levels_for(const std::string& name)
{
    if (LogLevels* found = levels_of(name))
        return *found;
    // The copy is taken once, so a later lower_levels() doesn't reach this record.
    return named_.emplace(name, *defaults_).first->second;
}

void LogLevelTable::lower_levels(int severity_bits, std::int32_t value)
{
    // A value of 1 caps the thresholds at 0. The smallest 32-bit value is used as it is, because
    // subtracting 1 would overflow.
    const std::int32_t limit = value == std::numeric_limits<std::int32_t>::min() ? value : value - 1;
    for (int s = 0; s < 3; ++s) {
        if (severity_bits & (1 << s)) {
            master_->threshold[s] = std::min(master_->threshold[s], limit);
            defaults_->threshold[s] = std::min(defaults_->threshold[s], limit);
        }
    }
}

void LogLevelTable::spread_defaults()
{
    // Overwrites whatever a named record held, so in the settings "[*]" has to come before the
    // sections that differ from it. Assigning in place keeps the pointers held by channels valid.
    for (auto& entry : named_)
        entry.second = *defaults_;
}

std::vector<std::string> LogLevelTable::apply_settings(std::istream& in)
{
    constexpr int eof = std::char_traits<char>::eof();
    std::vector<std::string> notes;
    std::string section;
    int selected = 0; // severity bits chosen by the last severity word

    auto apply = [&](std::int32_t value) {
        LogLevels& record = levels_for(section);
        // A severity word serves one value only: in "error +2 -1", +2 goes to errors and -1 to all
        // three severities.
        const int bits = selected != 0 ? selected : log_all_bits;
        for (int s = 0; s < 3; ++s)
            if (bits & (1 << s))
                apply_log_value(record.threshold[s], value);
        if (section == "*")
            spread_defaults();
        selected = 0;
    };

    for (;;) {
        const int c = in.get();
        if (c == eof)
            break;
        if (is_blank(c))
            continue;
        switch (c) {
        case '#':
            skip_line(in);
            selected = 0;
            break;
        // Unlike "#", this leaves the severity word in force, so a value on the next line still
        // belongs to it.
        case ';':
            skip_line(in);
            break;
        case '/':
            if (in.peek() == '/') {
                skip_line(in);
            } else {
                in.get();
                selected = 0;
            }
            break;
        case '[':
            section = read_section_name(in);
            // The record is made even if the section holds no value, so a channel created later
            // under this name finds it instead of copying "*" as it is by then.
            if (section != "*" && section != "!")
                levels_for(section);
            selected = 0;
            break;
        case 'e':
        case 'w':
        case 'i':
            // Only the first letter counts; the rest of the word must be consumed or its letters
            // would be read as new words.
            while (is_letter(in.peek()))
                in.get();
            selected = c == 'e' ? log_error_bit : c == 'w' ? log_warning_bit : log_info_bit;
            break;
        case '*':
            apply(kAll);
            break;
        case '+':
        case '-': {
            skip_blanks(in);
            if (in.peek() == '=') {
                // "+=" and "-=" have no meaning; skip the pair instead of failing.
                in.get();
                notes.push_back(std::string("log settings: '") + static_cast<char>(c) +
                                "=' is not supported and was ignored");
                selected = 0;
                break;
            }
            // A sign at the very end applies nothing; read_value_text() would otherwise take it
            // for "+*" or "-*".
            if (in.peek() == eof)
                break;
            apply(value_of(read_value_text(in, static_cast<char>(c))));
            break;
        }
        case '=': {
            skip_blanks(in);
            char sign = 0;
            if (in.peek() == '+' || in.peek() == '-')
                sign = static_cast<char>(in.get());
            skip_blanks(in);
            // Goes the same way as a plain sign: "= 3" acts like "+3" and can't lower a threshold,
            // while "= 0" can.
            apply(value_of(read_value_text(in, sign)));
            break;
        }
        default:
            // Digits without a sign or "=" land here, so "error 5" changes nothing and the
            // severity word is forgotten.
            selected = 0;
            break;
        }
    }
    return notes;
}

} // namespace vanto

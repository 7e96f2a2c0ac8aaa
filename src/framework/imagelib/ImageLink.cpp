/*
 * Parses the text of a link file and works out the paths that go with it. Parse cuts the text into
 * lines and reads the rectangle with a NumberReader, whose position moves forward as Int and
 * Separator alternate. The views returned by SplitLines point into the caller's text, so that text
 * must outlive them; Parse copies the texture name into its own string. The two path functions
 * work on strings alone and touch no file.
 */
#include "framework/imagelib/ImageLink.h"

#include <climits>
#include <vector>

namespace Kivo {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads the way a text stream extracts: an integer after optional blanks and
// a sign, then one separator character after optional blanks.
class NumberReader {
public:
    explicit NumberReader(std::string_view text) : mText(text) {}

    bool Int(int32_t& value)
    {
        SkipBlanks();
        size_t p = mPos;
        bool negative = false;
        if (p < mText.size() && (mText[p] == '+' || mText[p] == '-'))
            negative = mText[p++] == '-';
        const size_t digitsStart = p;
        int64_t v = 0;
        while (p < mText.size() && mText[p] >= '0' && mText[p] <= '9') {
            v = v * 10 + (mText[p++] - '0');
            // Stopping past 2147483648 keeps the 64-bit sum from overflowing on long digit runs,
            // yet lets that one value through so that -2147483648 can be read; the check after the
            // sign rejects it when positive.
            if (v > int64_t(INT32_MAX) + 1)
                return false;
        }
        if (p == digitsStart)
            return false;
        v = negative ? -v : v;
        if (v > INT32_MAX || v < INT32_MIN)
            return false;
        value = int32_t(v);
        // The position moves past the number only on success; a failure also leaves value alone.
        mPos = p;
        return true;
    }

    bool Separator()
    {
        SkipBlanks();
        if (mPos >= mText.size())
            return false;
        // Any non-blank character serves, but blanks alone do not: in "1 2" the 2 itself is taken
        // as the separator.
        ++mPos;
        return true;
    }

private:
    void SkipBlanks()
    {
        while (mPos < mText.size() && IsBlank(mText[mPos]))
            ++mPos;
    }

    std::string_view mText;
    size_t mPos = 0;
};

std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t lf = text.find('\n'); lf != std::string_view::npos; lf = text.find('\n', start)) {
        // The character before each line feed (the carriage return) goes too.
        const size_t end = lf > start ? lf - 1 : lf;
        lines.push_back(text.substr(start, end - start));
        start = lf + 1;
    }
    lines.push_back(text.substr(start));
    return lines;
}

bool IsParentComponent(std::string_view text)
{
    size_t start = 0;
    // The extra turn at i == size closes the last component. Whole components are compared, so
    // "a/..b" is not a match.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '/' || text[i] == '\\') {
            if (text.substr(start, i - start) == "..")
                return true;
            start = i + 1;
        }
    }
    return false;
}

} // namespace

void ImageLink::Parse(std::string_view text)
{
    for (std::string_view line : SplitLines(text)) {
        if (line.starts_with("texture=")) {
            texture = std::string(line.substr(8));
        } else if (line.starts_with("rect=")) {
            NumberReader reader(line.substr(5));
            int32_t values[4] = {};
            int count = 0;
            int32_t v = 0;
            while (reader.Int(v)) {
                if (count < 4)
                    values[count] = v;
                // Counting goes on past four so that a fifth number voids the line; a trailing
                // separator after the fourth does no harm. The fields change only once the count
                // is right.
                ++count;
                if (!reader.Separator())
                    break;
            }
            if (count == 4) {
                x = values[0];
                y = values[1];
                width = values[2];
                height = values[3];
            }
        }
    }
}

std::string ImageLinkFilePath(const std::string& requestedPath)
{
    const size_t dot = requestedPath.rfind('.');
    return (dot == std::string::npos ? requestedPath : requestedPath.substr(0, dot)) + ".ilnk";
}

std::string ResolveImageLinkTexture(const std::string& requestedPath, const std::string& texture)
{
    const size_t slash = requestedPath.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : requestedPath.substr(0, slash);
    std::string_view rest = texture;
    // With "images/ui/a.png" and "..\atlas" the folder "images/ui" is cut to "images", giving
    // "images/atlas".
    while (rest.starts_with("..\\")) {
        rest.remove_prefix(3);
        const size_t cut = folder.rfind('/');
        if (cut == std::string::npos) {
            folder.clear();
            // The top is reached: a further "..\" stays in rest and is refused below.
            break;
        }
        folder.erase(cut);
    }

    // The texture stays inside the data folders: nothing absolute, no drive,
    // and no ".." left over.
    if (rest.empty() || rest[0] == '/' || rest[0] == '\\' || rest.find(':') != std::string_view::npos ||
        IsParentComponent(rest))
        return std::string();
    return folder.empty() ? std::string(rest) : folder + "/" + std::string(rest);
}

} // namespace Kivo

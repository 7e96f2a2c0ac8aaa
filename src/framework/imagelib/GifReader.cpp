// GIF87a / GIF89a files: the first image only, decoded by a plain LZW decoder
// pixel by pixel through a fixed output stack.  Colour-table entries the file
// does not supply are transparent black; data that ends early leaves the rows
// it never reached transparent black.

#include "framework/imagelib/ImageCodecInternal.h"
#include "framework/imagelib/ImageSource.h"

#include <cstring>

namespace Kivo::ImageLib {

namespace {

constexpr int kMaxCodes = 4096;
// With 11 the first codes are already 12 bits wide and the clear code is 2048; one more would put
// the clear code past the end of the tables.
constexpr int kMaxMinCodeSize = 11;

// Every LZW code of k bits stands for at most 2^k pixels, so each bit of the
// data carries at most 4096 / 12 pixels.
constexpr int64_t kMaxPixelsPerByte = 4096 * 8 / 12 + 1;

// Decodes one image per object. Decode reads the headers in file order, then pulls pixels from
// NextIndex, which expands the codes that NextCode cuts out of the data.
class GifDecoder {
public:
    explicit GifDecoder(ImageSource& source) : mSource(source) {}
    Image* Decode();

private:
    bool ReadByte(uint8_t& value) { return mSource.Read(&value, 1) == 1; }
    void ReadColorTable(uint32_t* table, int entries);
    bool SkipSubBlocks();
    bool ReadExtension();
    // The next colour index, or -1 when the data has ended.
    int NextIndex();
    int NextCode();

    // Held by reference, so the source must outlive the decoder.
    ImageSource& mSource;
    // Matches no colour index until an extension names one.
    int mTransparent = -1;

    // LZW state.
    int mMinCodeSize = 0;
    int mClear = 0;
    int mEnd = 0;
    // The code that the next new table entry will get.
    int mNext = 0;
    int mCodeSize = 0;
    int mCodeMask = 0;
    // Negative right after a clear, when there is no earlier string to extend.
    int mPrevious = -1;
    int mFirst = 0;
    uint32_t mBitBuffer = 0;
    int mBitCount = 0;
    bool mDataEnded = false;
    uint8_t mBlock[256] = {};
    int mBlockLength = 0;
    int mBlockPos = 0;
    uint16_t mPrefix[kMaxCodes] = {};
    uint8_t mSuffix[kMaxCodes] = {};
    // Following a code's prefixes yields its pixels last first; popping this stack turns them
    // round.
    uint8_t mStack[kMaxCodes + 1] = {};
    int mStackSize = 0;
};

void GifDecoder::ReadColorTable(uint32_t* table, int entries)
{
    for (int i = 0; i < entries; ++i) {
        uint8_t rgb[3];
        if (mSource.Read(rgb, 3) != 3)
            return;
        table[i] = 0xFF000000u | uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
    }
}

// Sub-blocks are a length byte and that many bytes; a zero length ends the chain.
bool GifDecoder::SkipSubBlocks()
{
    for (;;) {
        uint8_t length;
        if (!ReadByte(length))
            return false;
        if (length == 0)
            return true;
        uint8_t data[255];
        if (mSource.Read(data, length) != length)
            return false;
    }
}

bool GifDecoder::ReadExtension()
{
    uint8_t label;
    if (!ReadByte(label))
        return false;
    // The graphic control extension: bit 0 of its first byte says whether the fourth byte names a
    // transparent index.
    if (label == 0xF9) {
        uint8_t length;
        if (!ReadByte(length))
            return false;
        if (length > 0) {
            uint8_t data[255];
            if (mSource.Read(data, length) != length)
                return false;
            if ((data[0] & 1) != 0 && length >= 4)
                mTransparent = data[3];
        }
        // This zero was already the end of the chain, so SkipSubBlocks must not look for another.
        if (length == 0)
            return true;
    }
    return SkipSubBlocks();
}

// Codes are packed lowest bit first and may cross bytes and sub-blocks. For a 9-bit code two bytes
// are loaded and 7 bits stay behind for the next call. A code has at most 12 bits, so the 32-bit
// buffer has room to spare.
int GifDecoder::NextCode()
{
    while (mBitCount < mCodeSize) {
        if (mBlockPos >= mBlockLength) {
            uint8_t length;
            if (!ReadByte(length) || length == 0 || mSource.Read(mBlock, length) != length)
                return -1;
            mBlockLength = length;
            mBlockPos = 0;
        }
        mBitBuffer |= uint32_t(mBlock[mBlockPos++]) << mBitCount;
        mBitCount += 8;
    }
    const int code = int(mBitBuffer & uint32_t(mCodeMask));
    mBitBuffer >>= mCodeSize;
    mBitCount -= mCodeSize;
    return code;
}

int GifDecoder::NextIndex()
{
    while (mStackSize == 0) {
        if (mDataEnded)
            return -1;
        int code = NextCode();
        // A code equal to mNext is still valid, as the entry about to be made; a higher one has no
        // meaning and ends the data.
        if (code < 0 || code > mNext || code == mEnd) {
            mDataEnded = true;
            return -1;
        }
        if (code == mClear) {
            mCodeSize = mMinCodeSize + 1;
            mNext = mClear + 2;
            mCodeMask = (1 << mCodeSize) - 1;
            mPrevious = -1;
            continue;
        }
        if (mPrevious < 0) {
            // After a clear only a literal may follow.
            if (code >= mClear) {
                mDataEnded = true;
                return -1;
            }
            mStack[mStackSize++] = mSuffix[code];
            mPrevious = code;
            mFirst = code;
            continue;
        }
        const int incoming = code;
        // The code names the entry this very step creates: the previous string plus its own first
        // pixel. After 5, 6 it stands for 5, 6, 5, so the closing 5 is pushed first and the
        // previous string is expanded below it.
        if (code >= mNext) {
            mStack[mStackSize++] = uint8_t(mFirst);
            code = mPrevious;
        }
        // Codes below mClear are single pixels and end the chain.
        while (code >= mClear) {
            if (mStackSize >= kMaxCodes) {
                mDataEnded = true;
                return -1;
            }
            mStack[mStackSize++] = mSuffix[code];
            code = mPrefix[code];
        }
        mFirst = mSuffix[code];
        if (mNext >= kMaxCodes) {
            mDataEnded = true;
            mStackSize = 0;
            return -1;
        }
        mStack[mStackSize++] = uint8_t(mFirst);
        // The new entry is the previous string extended by the first pixel of the current one.
        mPrefix[mNext] = uint16_t(mPrevious);
        mSuffix[mNext] = uint8_t(mFirst);
        ++mNext;
        // When mNext reaches a power of two, codes grow by one bit: at 8 the mask goes from 7 to
        // 15. At 4096 the width stays at 12.
        if ((mNext & mCodeMask) == 0 && mNext < kMaxCodes) {
            ++mCodeSize;
            mCodeMask += mNext;
        }
        // The code as read, since code itself has been walked down to a literal.
        mPrevious = incoming;
    }
    return mStack[--mStackSize];
}

Image* GifDecoder::Decode()
{
    uint8_t signature[6];
    // The last signature character is not compared.
    if (mSource.Read(signature, 6) != 6 ||
        (std::memcmp(signature, "GIF87", 5) != 0 && std::memcmp(signature, "GIF89", 5) != 0))
        return nullptr;

    uint8_t screen[7];
    if (mSource.Read(screen, 7) != 7)
        return nullptr;
    uint32_t globalTable[256] = {};
    // The low three bits give the table size: 0 means 2 entries, 7 means 256.
    if ((screen[4] & 0x80) != 0)
        ReadColorTable(globalTable, 1 << ((screen[4] & 7) + 1));

    // Skips ahead to the first image; bytes that are no known tag are passed over, and the trailer
    // before an image means failure.
    for (;;) {
        uint8_t tag;
        if (!ReadByte(tag) || tag == ';')
            return nullptr;
        if (tag == ',')
            break;
        if (tag == '!' && !ReadExtension())
            return nullptr;
    }

    uint8_t descriptor[9];
    if (mSource.Read(descriptor, 9) != 9)
        return nullptr;
    // Sizes are stored low byte first. The result has the size of this image, not of the logical
    // screen, and its position there is ignored.
    const int width = descriptor[4] | descriptor[5] << 8;
    const int height = descriptor[6] | descriptor[7] << 8;
    const uint8_t flags = descriptor[8];
    if (width == 0 || height == 0 || !detail::SizeAcceptable(width, height))
        return nullptr;

    uint32_t localTable[256] = {};
    const uint32_t* table = globalTable;
    if ((flags & 0x80) != 0) {
        ReadColorTable(localTable, 1 << ((flags & 7) + 1));
        table = localTable;
    }
    // Refuses a size the remaining data could not fill, before memory is taken for it. With 100
    // bytes left the bound is 101 x 2731 = 275831 pixels, so 1000 x 1000 fails.
    if (int64_t(width) * height > (mSource.Remaining() + 1) * kMaxPixelsPerByte)
        return nullptr;

    uint32_t* bits = detail::AllocatePixels(width, height);
    if (bits == nullptr)
        return nullptr;
    Image* image = new Image(width, height, bits);

    uint8_t minCodeSize;
    if (!ReadByte(minCodeSize))
        return image;
    if (minCodeSize > kMaxMinCodeSize) {
        delete image;
        return nullptr;
    }
    // The same state a clear code sets up, so data that does not begin with one decodes too.
    mMinCodeSize = minCodeSize;
    mClear = 1 << minCodeSize;
    mEnd = mClear + 1;
    mNext = mClear + 2;
    mCodeSize = minCodeSize + 1;
    mCodeMask = (1 << mCodeSize) - 1;
    for (int k = 0; k < mClear; ++k) {
        mPrefix[k] = 0;
        // Kept to a byte, so each index returned fits the 256-entry colour tables.
        mSuffix[k] = uint8_t(k);
    }

    const bool interlaced = (flags & 0x40) != 0;
    // Interlaced rows come in four passes. For height 10 the order is 0, 8, 4, 2, 6, 1, 3, 5, 7,
    // 9.
    static constexpr int kPassStart[4] = {0, 4, 2, 1};
    static constexpr int kPassStep[4] = {8, 8, 4, 2};
    int pass = 0;
    int y = 0;
    for (int row = 0; row < height; ++row) {
        uint32_t* out = bits + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x) {
            const int index = NextIndex();
            if (index < 0)
                return image;
            out[x] = index == mTransparent ? 0u : table[index];
        }
        if (!interlaced) {
            ++y;
            continue;
        }
        y += kPassStep[pass];
        // A loop, because small images have empty passes: with height 2, row 0 is followed
        // directly by row 1 of the last pass.
        while (y >= height && pass < 3) {
            ++pass;
            y = kPassStart[pass];
        }
    }
    return image;
}

} // namespace

Image* ReadGIFImage(ImageSource& source)
{
    GifDecoder decoder(source);
    return decoder.Decode();
}

} // namespace Kivo::ImageLib

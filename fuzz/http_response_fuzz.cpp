// Arbitrary server bytes through the HTTP response reader, arriving in
// pieces of sizes the input chooses: nothing may read out of bounds, the body
// never passes its limit, and the result is always one the reader gives.
#include "framework/net/HTTPTransfer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// A socket whose receives hand out the input: the first byte sets the piece
// size (1 to 256), the rest is the stream.
class FakeSocket final : public Kivo::HTTPByteSource {
public:
    FakeSocket(const std::uint8_t* data, std::size_t size) : data_(data), size_(size)
    {
        if (size_ > 0) {
            piece_ = std::size_t(data_[0]) + 1;
            at_ = 1;
        }
    }
    bool WaitReadable() override { return true; }
    long Receive(void* to, std::size_t bytes) override
    {
        std::size_t n = std::min({bytes, piece_, size_ - at_});
        std::memcpy(to, data_ + at_, n);
        at_ += n;
        return static_cast<long>(n);
    }
    bool Stopped() override { return false; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
    std::size_t piece_ = 1;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FakeSocket socket(data, size);
    std::string content;
    std::int64_t length = 0;
    int result = Kivo::ReadHTTPResponse(socket, content, length);
    if (result != Kivo::HTTP_DONE && result != Kivo::HTTP_NOT_FOUND && result != Kivo::HTTP_BAD_STATUS)
        std::abort();
    if (content.size() > Kivo::kMaxHTTPBody || content.size() > size)
        std::abort();
    return 0;
}

#pragma once

// State shared by the object streams: the buffer, the state bits and the
// exception mask, the flags word, the object registry and the tables of
// shared objects.

#include <cstdint>
#include <memory>
#include <streambuf>
#include <string>
#include <vector>

namespace vanto {
class ErrorInfo;
}

namespace vanto::io {

class Registry;
class StreamBufEx;
namespace stream {
class BoostRegistry;
}

using pos_type = std::int64_t;  // -1: no position

class Stream {
public:
    enum : std::uint32_t { bad_bit = 1, eof_bit = 2, fail_bit = 4, skip_bit = 8 };
    static constexpr std::uint32_t default_exceptions = bad_bit | fail_bit | skip_bit;  // 13

    enum : std::uint32_t {
        framed_objects = 2,  // object bodies are framed by their length
        no_header = 4,       // file streams neither write nor read the header
    };

    static constexpr char signature[] = "vanto::io::Stream";
    static constexpr std::size_t signature_size = 17;
    static constexpr std::size_t header_size = signature_size + 4;

    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    virtual std::string description() const { return {}; }
    virtual ~Stream();

    // The stream itself while fail_bit is clear, null otherwise.
    Stream* ok() { return good() ? this : nullptr; }
    bool good() const { return (state_ & fail_bit) == 0; }
    // No state bit set but skip_bit: the stream may still read or write.
    bool nothing_failed() const { return (state_ & ~static_cast<std::uint32_t>(skip_bit)) == 0; }
    explicit operator bool() const { return good(); }

    std::uint32_t state() const { return state_; }
    // state |= bits (plus bad_bit without a buffer); raises io::Failure with
    // the detail when the new state meets the exception mask.
    void setstate(std::uint32_t bits, const ErrorInfo* detail = nullptr);
    // Replaces the state (plus bad_bit without a buffer), with the mask check.
    void clear(std::uint32_t state = 0);
    std::uint32_t exceptions() const { return mask_; }
    void exceptions(std::uint32_t mask);

    std::uint32_t flags() const { return flags_; }
    void set_flags(std::uint32_t flags) { flags_ = flags; }
    bool frames_objects() const { return (flags_ & framed_objects) != 0; }

    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }

    std::streambuf* buffer() const { return buffer_; }
    StreamBufEx* named_buffer() const { return named_buffer_; }
    // The named buffer while nothing has failed, null otherwise: a read
    // that takes its bytes straight from the buffer asks this once.
    StreamBufEx* clean_buffer() const { return clean_buffer_; }

    // New buffer and registry (not owned): drops the tables, state 0 (bad_bit
    // without a buffer), mask 13, flags 2.
    void attach(std::streambuf* buffer, Registry* registry = nullptr);
    void set_registry(Registry* registry);
    Registry* registry() const { return registry_; }
    // The registry, made (a Registry2 owned by the stream) on first use.
    Registry& use_registry();
    // Drops the tables and resets the registry.
    void reset_tables();

    // Raises io::Failure for this stream (logged first).
    [[noreturn]] void throw_failure_(const ErrorInfo* detail);

    // The tables, made on first use (inline: a read asks for them at each
    // new object).
    stream::BoostRegistry& shared_objects()
    {
        return shared_objects_ != nullptr ? *shared_objects_ : make_shared_objects();
    }
    std::vector<std::shared_ptr<const void>>& keep_alive_list();

protected:
    Stream();
    // attach() for a plain stream buffer: no named buffer even when it is one.
    void attach_plain(std::streambuf* buffer, Registry* registry);
    void drop_tables();
    stream::BoostRegistry& make_shared_objects();
    // State bits without the mask check (a buffer that threw).
    void mark_broken()
    {
        state_ |= bad_bit | fail_bit;
        clean_buffer_ = nullptr;
        *clean_copy_ = nullptr;
    }
    void check_mask(const ErrorInfo* detail);
    // A reading stream keeps a copy of clean_buffer() among its own members,
    // which its reads find without looking for this shared part; `copy` is
    // kept equal to it from now on.
    void copy_clean_buffer_to(StreamBufEx** copy)
    {
        clean_copy_ = copy;
        *copy = clean_buffer_;
    }

private:
    // Follows every change of the state or the named buffer.
    void note_state()
    {
        clean_buffer_ = nothing_failed() ? named_buffer_ : nullptr;
        *clean_copy_ = clean_buffer_;
    }

    std::string name_;
    std::streambuf* buffer_ = nullptr;
    StreamBufEx* named_buffer_ = nullptr;
    StreamBufEx* clean_buffer_ = nullptr;
    StreamBufEx** clean_copy_ = &clean_buffer_;  // itself, or a reader's copy
    Registry* registry_ = nullptr;
    bool owns_registry_ = false;
    std::uint32_t state_ = 0;
    std::uint32_t mask_ = default_exceptions;
    std::uint32_t flags_ = framed_objects;
    std::unique_ptr<stream::BoostRegistry> shared_objects_;
    std::unique_ptr<std::vector<std::shared_ptr<const void>>> keep_alive_;
};

} // namespace vanto::io

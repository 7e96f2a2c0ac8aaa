/*
 * Keeps the state common to the object streams: buffer, state bits, exception mask, registry and
 * the tables of shared objects. A stream starts with bad_bit set and becomes usable through
 * attach, which replaces everything but the name. State changes here refresh the clean-buffer copy
 * before the mask is checked, so a throw leaves both in step.
 */
#include "vanto/io/Stream.h"

#include "vanto/ErrorInfo.h"
#include "vanto/Exception.h"
#include "vanto/TypeName.h"
#include "vanto/io/BoostRegistry.h"
#include "vanto/io/Registry.h"
#include "vanto/io/StreamBufEx.h"

#include <typeinfo>

namespace vanto::io {

namespace {

constexpr std::size_t keep_alive_room = 32;

} // namespace

Stream::Stream() : state_(bad_bit) {}

void Stream::attach_plain(std::streambuf* buffer, Registry* registry)
{
    attach(buffer, registry);
    named_buffer_ = nullptr;
    // Needed again: attach already published the named buffer as clean, and readers would go on
    // using it.
    note_state();
}

Stream::~Stream()
{
    // Members die only after this body, so the kept objects are released here, before an owned
    // registry goes.
    drop_tables();
    if (owns_registry_)
        delete registry_;
}

void Stream::check_mask(const ErrorInfo* detail)
{
    // With the default mask 13, eof_bit (2 & 13 = 0) passes silently while fail_bit (4 & 13 = 4)
    // raises. Bits set earlier count too.
    if ((state_ & mask_) != 0)
        throw_failure_(detail);
}

void Stream::setstate(std::uint32_t bits, const ErrorInfo* detail)
{
    state_ |= bits;
    if (buffer_ == nullptr)
        state_ |= bad_bit;
    note_state();
    check_mask(detail);
}

void Stream::clear(std::uint32_t state)
{
    state_ = state;
    if (buffer_ == nullptr)
        state_ |= bad_bit;
    note_state();
    check_mask(nullptr);
}

void Stream::exceptions(std::uint32_t mask)
{
    mask_ = mask;
    // Raises at once when a bit already set meets the new mask.
    check_mask(nullptr);
}

void Stream::attach(std::streambuf* buffer, Registry* registry)
{
    drop_tables();
    buffer_ = buffer;
    named_buffer_ = dynamic_cast<StreamBufEx*>(buffer);
    if (owns_registry_)
        delete registry_;
    registry_ = registry;
    owns_registry_ = false;
    // Set without the mask check, so attaching a null buffer leaves bad_bit but does not throw.
    state_ = buffer ? 0u : static_cast<std::uint32_t>(bad_bit);
    note_state();
    mask_ = default_exceptions;
    flags_ = framed_objects;
}

void Stream::set_registry(Registry* registry)
{
    // The same registry keeps its tables and its ownership; going on would delete an owned one and
    // then store it again.
    if (registry == registry_)
        return;
    drop_tables();
    if (owns_registry_)
        delete registry_;
    registry_ = registry;
    owns_registry_ = false;
}

Registry& Stream::use_registry()
{
    if (registry_ == nullptr) {
        registry_ = new Registry2();
        owns_registry_ = true;
    }
    return *registry_;
}

void Stream::reset_tables()
{
    drop_tables();
    if (registry_ != nullptr)
        registry_->reset();
}

void Stream::drop_tables()
{
    // Objects held only by this list die here, and weak pointers read from the stream then expire.
    keep_alive_.reset();
    shared_objects_.reset();
}

void Stream::throw_failure_(const ErrorInfo* detail)
{
    TextualErrorInfo fallback("i/o error");
    if (detail == nullptr)
        detail = &fallback;
    ErrorInfo wrapper;
    wrapper.inner = detail;
    // A detail that already has a name keeps it; otherwise the name comes from the named buffer,
    // then the buffer's type, then the stream.
    if (detail->name.empty()) {
        if (named_buffer_ != nullptr)
            wrapper.name = named_buffer_->name();
        else if (buffer_ != nullptr)
            wrapper.name = runtime_type_name(typeid(*buffer_));
        else
            wrapper.name = name_;
    }
    raise(SourceLocation{"stream", 75, "vanto::io::Stream::throw_failure_"}, Failure(wrapper));
}

stream::BoostRegistry& Stream::make_shared_objects()
{
    shared_objects_ = std::make_unique<stream::BoostRegistry>();
    return *shared_objects_;
}

std::vector<std::shared_ptr<const void>>& Stream::keep_alive_list()
{
    if (!keep_alive_) {
        keep_alive_ = std::make_unique<std::vector<std::shared_ptr<const void>>>();
        // A stream that keeps one object alive usually keeps a few dozen
        // (a saved town keeps its buildings): room for them at once instead
        // of growing five times.
        keep_alive_->reserve(keep_alive_room);
    }
    return *keep_alive_;
}

} // namespace vanto::io

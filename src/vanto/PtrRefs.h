#pragma once

// The library's own reference counting: a counter block with a use count and
// a weak count (plain integers, one thread at a time), and the shared
// reference built on it.

#include "vanto/Factory.h"

#include <cstdint>
#include <utility>

namespace vanto {

struct PtrRefsData {
    std::int32_t use_count;   // strong references
    std::int32_t weak_count;  // every reference, strong ones included
};

class PtrRefs : public PtrRefsData {
public:
    PtrRefs(std::int32_t use, std::int32_t weak) : PtrRefsData{use, weak} {}
    PtrRefs(const PtrRefs&) = delete;
    PtrRefs& operator=(const PtrRefs&) = delete;

    virtual void dispose() = 0;              // destroys the owned object
    virtual void destroy() { delete this; }  // deletes the block itself
    virtual ~PtrRefs() = default;

    void add_ref()
    {
        ++use_count;
        ++weak_count;
    }
    // The release rule: one off the use count (dispose at 0), then one off
    // the weak count (destroy at 0).
    void release()
    {
        if (--use_count <= 0)
            dispose();
        weak_release();
    }
    void weak_add() { ++weak_count; }
    void weak_release()
    {
        if (--weak_count <= 0)
            destroy();
    }
};

template <class P, class D>
class PtrRefsImpl : public PtrRefs {
public:
    PtrRefsImpl(std::int32_t use, std::int32_t weak, P object) : PtrRefs(use, weak), object_(object) {}
    void dispose() override
    {
        if (object_)
            D()(object_);
        object_ = nullptr;
    }
    P object() const { return object_; }
    void set_object(P object) { object_ = object; }

private:
    P object_;
};

template <class T>
class PtrRefsHandle {
public:
    using element_type = T;

    PtrRefsHandle() = default;
    explicit PtrRefsHandle(T* object) { take(object); }
    PtrRefsHandle(T* object, PtrRefs* refs) { take(object, refs); }
    PtrRefsHandle(const PtrRefsHandle& other) : object_(other.object_), refs_(other.refs_)
    {
        if (refs_)
            refs_->add_ref();
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    PtrRefsHandle(const PtrRefsHandle<U>& other) : object_(other.get()), refs_(other.refs())
    {
        if (refs_)
            refs_->add_ref();
    }
    PtrRefsHandle(PtrRefsHandle&& other) noexcept
        : object_(std::exchange(other.object_, nullptr)), refs_(std::exchange(other.refs_, nullptr))
    {
    }
    PtrRefsHandle& operator=(const PtrRefsHandle& other)
    {
        PtrRefsHandle copy(other);
        swap(copy);
        return *this;
    }
    PtrRefsHandle& operator=(PtrRefsHandle&& other) noexcept
    {
        PtrRefsHandle moved(std::move(other));
        swap(moved);
        return *this;
    }
    ~PtrRefsHandle() { reset(); }

    // Releases the counter; returns its use count after the release.
    std::int32_t reset()
    {
        PtrRefs* refs = std::exchange(refs_, nullptr);
        object_ = nullptr;
        if (refs == nullptr)
            return 0;
        const std::int32_t left = refs->use_count - 1;
        refs->release();
        return left;
    }

    // Holds `object` with `refs` (one more on both counts), or with a new
    // counter (1 and 1) when none is given.  Holding the same object already
    // changes nothing.
    void take(T* object, PtrRefs* refs = nullptr)
    {
        if (object != nullptr && object == object_)
            return;
        reset();
        if (object == nullptr)
            return;
        if (refs != nullptr) {
            refs->add_ref();
        } else {
            refs = new PtrRefsImpl<T*, CheckedDeleter<T>>(1, 1, object);
        }
        object_ = object;
        refs_ = refs;
    }

    void swap(PtrRefsHandle& other) noexcept
    {
        std::swap(object_, other.object_);
        std::swap(refs_, other.refs_);
    }

    T* get() const { return object_; }
    PtrRefs* refs() const { return refs_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }
    std::int32_t use_count() const { return refs_ ? refs_->use_count : 0; }

private:
    T* object_ = nullptr;
    PtrRefs* refs_ = nullptr;
};

// Sets a counter's use count to 0 for its lifetime and puts it back after.
class PtrRefsCountGuard {
public:
    explicit PtrRefsCountGuard(PtrRefs* refs) : refs_(refs), saved_(refs ? refs->use_count : 0)
    {
        if (refs_)
            refs_->use_count = 0;
    }
    PtrRefsCountGuard(const PtrRefsCountGuard&) = delete;
    PtrRefsCountGuard& operator=(const PtrRefsCountGuard&) = delete;
    ~PtrRefsCountGuard()
    {
        if (refs_)
            refs_->use_count = saved_;
    }

private:
    PtrRefs* refs_;
    std::int32_t saved_;
};

} // namespace vanto

#pragma once

// The alive record of an object that others may point at across its
// destruction: the informer creates the record on the first request and
// marks it dead when it goes; a VitalityPtr keeps the record and yields the
// object only while the record says it is alive.

#include <cstdint>
#include <utility>

namespace vanto {

namespace quobel {
class Control;
}

// Shared between the informer and every pointer; whoever drops the count
// to zero frees it.
struct VitalityRecord {
    std::int32_t count = 0;
    std::uint8_t alive = 0;
};

class VitalityInformer {
public:
    VitalityInformer() = default;
    VitalityInformer(const VitalityInformer&) = delete;
    VitalityInformer& operator=(const VitalityInformer&) = delete;

    // The record with one more reference for the asker: created with a
    // count of 2 (the informer's and the asker's) on the first request.
    VitalityRecord* vitality()
    {
        if (!record_)
            record_ = new VitalityRecord{2, 1};
        else
            ++record_->count;
        return record_;
    }

    // Drops one reference; frees the record at zero.
    static void release(VitalityRecord* record)
    {
        if (record && --record->count == 0)
            delete record;
    }

protected:
    ~VitalityInformer()
    {
        if (record_) {
            record_->alive = 0;
            release(record_);
        }
    }

private:
    VitalityRecord* record_ = nullptr;
};

// A pointer that yields its object only while the object lives.  T derives
// from VitalityInformer.
template <class T = quobel::Control>
class VitalityPtr {
public:
    VitalityPtr() = default;
    explicit VitalityPtr(T* object) : object_(object), record_(object ? object->vitality() : nullptr) {}
    VitalityPtr(const VitalityPtr& other) : object_(other.object_), record_(other.record_)
    {
        if (record_)
            ++record_->count;
    }
    VitalityPtr(VitalityPtr&& other) noexcept
        : object_(std::exchange(other.object_, nullptr)), record_(std::exchange(other.record_, nullptr))
    {
    }
    VitalityPtr& operator=(VitalityPtr other) noexcept
    {
        std::swap(object_, other.object_);
        std::swap(record_, other.record_);
        return *this;
    }
    ~VitalityPtr() { VitalityInformer::release(record_); }

    // The object, or null once it is destroyed.
    T* get() const { return record_ && record_->alive ? object_ : nullptr; }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    T* object_ = nullptr;
    VitalityRecord* record_ = nullptr;
};

} // namespace vanto

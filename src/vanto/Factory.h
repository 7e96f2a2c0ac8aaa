#pragma once

// Factories make, copy and delete objects of one class for the stream readers
// and for object-graph cloning.  Named factories register themselves in one
// process-wide registry; a lookup that fails is retried once with the long
// namespace words of older files shortened.

#include "vanto/Exception.h"
#include "vanto/TypeName.h"
#include "vanto/io/ObjectArena.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>

namespace vanto {

namespace io {
class Object;
}

class AbstractFactory {
public:
    AbstractFactory() = default;  // unnamed: never registered
    explicit AbstractFactory(std::string name);
    AbstractFactory(const AbstractFactory&) = delete;
    AbstractFactory& operator=(const AbstractFactory&) = delete;
    virtual ~AbstractFactory();

    // Raw storage for one object, not constructed; null on failure.
    virtual void* allocate() = 0;
    // Destroys and frees an object made by this factory; null is ignored.
    virtual void delete_obj(void* object) = 0;
    // A new default-constructed object.
    virtual void* create_obj() = 0;
    // Copy-constructs `source` into `memory` from allocate(); null memory gives null.
    virtual void* uninitialized_copy(void* memory, const void* source) = 0;

    // A new default-constructed stream object owned by a shared pointer
    // whose counter lies in the same allocation, cut from the reading
    // streams' object arena; null when the factory makes none that way
    // (create_obj then makes the object alone).
    virtual std::shared_ptr<io::Object> create_shared() { return nullptr; }

    // Frees storage from allocate() that holds no object.
    virtual void deallocate(void* memory) { ::operator delete(memory); }
    // The object made by this factory seen as a stream object (null when the
    // class is not one).
    virtual io::Object* as_object(void* object) const
    {
        (void)object;
        return nullptr;
    }

    const std::string& name() const { return name_; }
    const AbstractFactory* hidden() const { return hidden_; }

private:
    std::string name_;
    AbstractFactory* hidden_ = nullptr;
};

// The registered factory of the name, or of its form with the long namespace
// words shortened; null when there is none.
AbstractFactory* find_factory(std::string_view name);

// Counts every change of the registered factories (one added, one gone):
// what a name was found to name stays so while the count is the same.
std::uint64_t factory_generation();

// The slot-4 operation of factories that cannot copy.
[[noreturn]] void factory_cannot_copy();

template <class T>
struct CheckedDeleter {
    void operator()(T* object) const
    {
        static_assert(sizeof(T) > 0, "cannot delete an incomplete type");
        delete object;
    }
};

// The factory of one saved class, registered under "class ns::Name".
template <class T, int Flags = 3>
class Factory : public AbstractFactory {
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);

public:
    Factory() : AbstractFactory(type_name_of<T>()) {}
    explicit Factory(std::string name) : AbstractFactory(std::move(name)) {}

    void* allocate() override { return ::operator new(sizeof(T), std::nothrow); }
    void delete_obj(void* object) override { CheckedDeleter<T>()(static_cast<T*>(object)); }
    void* create_obj() override
    {
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            return new T();
        else
            factory_cannot_copy();
    }
    std::shared_ptr<io::Object> create_shared() override
    {
        if constexpr (std::is_base_of_v<io::Object, T> && std::is_default_constructible_v<T> &&
                      !std::is_abstract_v<T>)
            return std::allocate_shared<T>(io::stream::ArenaAllocator<T>{});
        else
            return nullptr;
    }
    void* uninitialized_copy(void* memory, const void* source) override
    {
        if constexpr (std::is_copy_constructible_v<T> && !std::is_abstract_v<T>) {
            if (memory == nullptr)
                return nullptr;
            return new (memory) T(*static_cast<const T*>(source));
        } else {
            (void)memory;
            (void)source;
            factory_cannot_copy();
        }
    }
    io::Object* as_object(void* object) const override
    {
        if constexpr (std::is_base_of_v<io::Object, T>)
            return static_cast<T*>(object);
        else {
            (void)object;
            return nullptr;
        }
    }
};

} // namespace vanto

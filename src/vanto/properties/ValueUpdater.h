#pragma once

// Updaters that store a property's later values into a field or pass them
// to a setter.  The text rules come from ValueText<T>; a layer adds its own
// value types by specialising ValueText.

#include "vanto/properties/PropertyValueUpdaterBase.h"
#include "vanto/properties/ValueText.h"

#include <functional>
#include <memory>
#include <type_traits>

namespace vanto::properties {

// Stores each value that parses into the target, then runs the on-change
// function when one is set.
template <class T>
class ValueUpdater : public PropertyValueUpdaterBase {
public:
    ValueUpdater(T& target, std::function<void()> on_change) : target_(target), on_change_(std::move(on_change)) {}

    void update(const std::string& text) override
    {
        T value = target_;
        if (!ValueText<T>::parse(text, value))
            return;
        target_ = value;
        if (on_change_)
            on_change_();
    }

private:
    T& target_;
    std::function<void()> on_change_;
};

// Calls the setter with each value that parses.
template <class A>
class PropertyValueUpdater : public PropertyValueUpdaterBase {
public:
    using Value = std::remove_cvref_t<A>;

    explicit PropertyValueUpdater(std::function<void(A)> setter) : setter_(std::move(setter)) {}

    void update(const std::string& text) override
    {
        Value value{};
        if (ValueText<Value>::parse_argument(text, value))
            setter_(value); // an empty setter raises std::bad_function_call
    }

private:
    std::function<void(A)> setter_;
};

template <class T>
UpdaterPtr make_value_updater(T& target, std::function<void()> on_change = {})
{
    return std::make_shared<ValueUpdater<T>>(target, std::move(on_change));
}

template <class A>
UpdaterPtr make_property_value_updater(std::function<void(A)> setter)
{
    return std::make_shared<PropertyValueUpdater<A>>(std::move(setter));
}

// A member function bound to its object.
template <class A, class C>
UpdaterPtr make_property_value_updater(C* object, void (C::*member)(A))
{
    return make_property_value_updater<A>([object, member](A value) { (object->*member)(value); });
}

} // namespace vanto::properties

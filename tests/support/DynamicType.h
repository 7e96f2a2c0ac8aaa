#pragma once

#include <typeinfo>

namespace test_support {

// The most-derived type of the object a raw or smart pointer points at.
// Named, the object is no expression with side effects inside typeid.
template <class Pointer>
const std::type_info& dynamic_type(const Pointer& pointer)
{
    const auto& object = *pointer;
    return typeid(object);
}

} // namespace test_support

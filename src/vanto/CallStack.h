#pragma once

// What a process that dies of a fatal signal leaves for later diagnosis:
// its minidump beside the executable (the executable's base name with
// ".dmp"; the earlier one kept as ".prev.dmp") and, in the log, the failing
// thread's call stack with every parameter of every frame shown with its
// type and value:
//
//     CallStack:
//
//     game::load_level(string* name = 0x7ffc3a10("town"), int number = 3);
//     main(int argc = 2, char** argv = 0x7ffc3c28(0x7ffc4e11));
//
// The minidump is set up while the static objects are made; the call stack
// with parameters needs its walking thread, started by
// start_call_stack_walker (without it the log shows the frames' names).

#include "platform/system/CallStackWalker.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace vanto {

// The executable's base name (no folder, no extension) with ".dmp";
// "minidump.dmp" when it has none.
std::string minidump_file_name();

// Raises the install count; the first call points the fatal-signal handler's
// dump at minidump_file_name() beside the executable.  Made once while the
// static objects are constructed.
bool install_minidump_filter();
int minidump_filter_install_count();

// Starts the thread that prints the call stack with its parameters (again in
// a forked child).
bool start_call_stack_walker();

// One capture of a thread's call stack, printed with every parameter of
// every frame (at most 512 frames) in the form shown above.
class CallStack {
public:
    // The calling thread's stack as it is when printed.
    CallStack() = default;
    // The stack of a saved thread context (a ucontext_t, as a fatal signal
    // gives it); the context must stay while print runs.
    explicit CallStack(const void* context) : context_(context) {}

    // Walks the stack on a thread of its own and writes it to `out`.  A walk
    // that has not ended after 5000 ms is left behind: `out` then holds the
    // frames written so far and "CallStack - log timeout error ( 5000 ms )".
    std::ostream& print(std::ostream& out) const;

private:
    const void* context_ = nullptr;
};

// Prints the call stack of `context` (the calling thread's when null) to the
// default log, then writes the minidump of it into `file_name`, opened
// through the search path (a bare name beside the executable first, an
// earlier dump there kept under the ".prev" name).  False when no folder
// takes the file or the dump cannot be written.
bool write_minidump(std::string_view file_name, const void* context = nullptr);

namespace detail {
// Runs on the walking thread before each frame is written (tests).
using CallStackFrameHook = void (*)();
void set_call_stack_frame_hook(CallStackFrameHook hook);
} // namespace detail

// Full type names to the short names a parameter's type is shown with.
using TypeNameTable = std::map<std::string, std::string>;
const TypeNameTable& call_stack_type_names();

// A parameter's type: its full and display names, the parameter's name and
// the pointer levels above the named type.
struct TypeRecord {
    std::string type_name;
    std::string display_name;
    std::string symbol_name;
    int pointer_depth = 0;
};

// The type's name (display name when `undecorated`), "*" per pointer level,
// a blank and the name.
std::string variable_declaration_text(const TypeRecord& symbol, bool undecorated);

// The value of a basic type (the debugging-help codes of CallStackWalker.h)
// of `size` bytes at the address; "<bad ptr>" when it cannot be read, empty
// for a code without a text.
std::string variable_value_text(int basic_type, std::uintptr_t address, std::size_t size = 4);

// The name of a basic-type code ("int", "ULONG", "unknown_type"...).
const char* basic_type_name(int basic_type);

// One parameter's type record, description and value texts.
class TypeAndValue {
public:
    TypeAndValue(const platform::WalkedParameter& parameter, const TypeNameTable& names);

    const TypeRecord& type() const { return type_; }
    const std::string& description() const { return description_; }
    const std::vector<std::string>& values() const { return values_; }
    // The description, " = " and the first value, "(", the second, ")".
    std::string text() const;

private:
    TypeRecord type_;
    std::string description_;
    std::vector<std::string> values_;
};

// One frame: "name(parameters);", or "0x" and eight hex digits of the
// address for a frame without a symbol.
std::string call_stack_frame_text(const platform::WalkedFrame& frame);

} // namespace vanto

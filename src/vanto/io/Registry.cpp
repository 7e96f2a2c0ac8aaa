/*
 * Turns object pointers and class names into small numbers on writing, and back into objects and
 * factories on reading. A reference is a word: 0 for null, 1 for an untracked entry, 2 and up for
 * tracked ones. A new entry's word is followed by a factory reference, laid out by Registry1 or
 * Registry2. Factory ids are not sent with new names but counted at both ends, so reader and
 * writer must meet names in the same order and clear their tables at the same points.
 */
#include "vanto/io/Registry.h"

#include "vanto/ErrorInfo.h"
#include "vanto/Exception.h"
#include "vanto/Factory.h"
#include "vanto/LogSink.h"
#include "vanto/io/InputStream.h"
#include "vanto/io/OutputStream.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>
#include <vector>

namespace vanto::io {

namespace {

constexpr std::size_t first_reserved_words = 256;
constexpr std::size_t most_reserved_words = std::size_t{1} << 22;
constexpr std::size_t first_reserved_factories = 64;

void io_log(LogSeverity severity, const std::string& text)
{
    log_sink("vanto.io", severity, 0, text);
}

// What the name read for an id found, and when.
struct NamedId {
    std::string name;
    AbstractFactory* factory = nullptr;
    std::uint64_t generation = 0;  // 0: nothing kept
};

// The ids past these are looked up each time (a stream names a few dozen
// classes as a rule).
constexpr std::size_t most_kept_names = 256;

// Slots count from 0, so slot 0 belongs to the name a stream calls id 1. The factory pointers hold
// good only for the generation stored beside them.
thread_local std::vector<NamedId> names_by_id;

} // namespace

namespace stream {

namespace {

// factory_named for a name not the one kept for its id: looked up, and
// kept for the streams after (out of line, so that the usual name, found
// kept, saves no registers for the look-up).
[[gnu::noinline]] AbstractFactory* factory_looked_up(std::size_t id, std::string_view name, std::uint64_t generation)
{
    AbstractFactory* factory = find_factory(name);
    if (id < most_kept_names) {
        if (id >= names_by_id.size())
            names_by_id.resize(id + 1);
        // The name is copied because the view may point into a stream's buffer. A null factory is
        // kept too.
        NamedId& kept = names_by_id[id];
        kept.name.assign(name);
        kept.factory = factory;
        kept.generation = generation;
    }
    return factory;
}

} // namespace

AbstractFactory* factory_named(std::size_t id, std::string_view name)
{
    const std::uint64_t generation = factory_generation();
    if (id < names_by_id.size()) {
        const NamedId& kept = names_by_id[id];
        // The lengths first: names of other lengths are not compared.
        if (kept.generation == generation && kept.name.size() == name.size() &&
            (name.empty() || std::memcmp(kept.name.data(), name.data(), name.size()) == 0))
            return kept.factory;
    }
    return factory_looked_up(id, name, generation);
}

} // namespace stream

void BasicRegistry::reset()
{
    clear();
    clear_factories();
}

// Factory ids survive this, so later entries may still name a class by its id although reference
// words start again at 2.
void BasicRegistry::clear()
{
    references_read_.clear();
    far_references_read_.clear();
    objects_written_.clear();
    next_word_ = 2;
}

void BasicRegistry::clear_factories()
{
    factories_by_id_.clear();
    names_written_.clear();
    // These ids come from the map just emptied; left in place, they would be written for names the
    // next reader has not been given.
    for (RecentName& recent : recent_names_)
        recent.id = 0;
}

// False means no body follows: the object is null, already written, or the write failed.
bool BasicRegistry::write_ref(OStream& stream, const void* object, const std::string& name, bool untracked)
{
    if (object == nullptr) {
        stream.write_u32(0);
        return false;
    }
    if (untracked) {
        stream.write_u32(1);
        return stream.good() && write_factory(stream, name);
    }
    // One look-up: a new object's place holds 0 until its word is written.
    std::uint32_t& word = objects_written_.at(object);
    if (word != 0) {
        stream.write_u32(word);
        return false;
    }
    return write_new_word(stream, word, name);
}

// Draws on the same counter as write_ref, so both kinds of entry form one sequence of words.
bool BasicRegistry::write_kept_ref(OStream& stream, std::uint32_t& word, const std::string& name)
{
    if (word != 0) {
        stream.write_u32(word);
        return false;
    }
    return write_new_word(stream, word, name);
}

bool BasicRegistry::write_new_word(OStream& stream, std::uint32_t& word, const std::string& name)
{
    // After word 4294967295 the counter wraps to 0, which would read as a null reference; new
    // tracked entries then fail until clear().
    const std::uint32_t next = next_word_;
    if (next < first_word) {  // the identity words ran out
        stream.setstate(Stream::fail_bit);
        return false;
    }
    stream.write_u32(next);
    if (!stream.good() || !write_factory(stream, name))
        return false;
    // Stored only once the factory reference is out: a failure before this leaves the word 0 and
    // the number unused, so no later reference names an incomplete entry.
    word = next;
    ++next_word_;
    return true;
}

// On true the caller must bind the object to `reference`, as nothing is bound here. True is also
// returned when the factory reference could not be read, so check the stream's state before
// reading the body.
bool BasicRegistry::read_ref(IStream& stream, RefResult& result, std::uint32_t& reference)
{
    reference = 0;
    std::uint32_t word = 0;
    stream.read_u32(word);
    if (!stream.good() || word == 0)
        return false;
    reference = word;
    if (word != 1) {
        if (const Bound* found = find_read(word)) {
            result.object = found->object;
            result.kind = found->kind;
            return false;
        }
    }
    if (references_read_.capacity() == 0) {
        // Room at once for the words the stream's bytes are likely to hold
        // (an entry takes far more than 16 bytes as a rule): a large stream's
        // list does not grow by copies, and room never used is never touched.
        const std::int64_t left = stream.bytes_left();
        // With 1000000 bytes left this gives 62500 entries; with 1000 it gives 62, which the clamp
        // raises to 256.
        const std::size_t likely = left > 0 ? static_cast<std::size_t>(left / 16) : 0;
        references_read_.reserve(std::clamp(likely, first_reserved_words, most_reserved_words));
    }
    const bool warn = result.factory == nullptr;
    // Read even when the caller brought its own factory: the bytes must be passed, and a new name
    // must take its id for later ids to match.
    AbstractFactory* read = read_factory(stream, warn);
    if (warn)
        result.factory = read;
    return true;
}

const BasicRegistry::Bound* BasicRegistry::find_far(std::uint32_t word) const
{
    auto it = far_references_read_.find(word);
    return it != far_references_read_.end() ? &it->second : nullptr;
}

void BasicRegistry::bind(void* object, std::uint32_t reference, RefKind kind)
{
    if (reference < first_word)
        return;
    const std::size_t at = reference - first_word;
    // With 10 words listed (2 to 11), word 75 still joins the list, while word 76 goes to the map.
    if (at >= references_read_.size() + max_word_gap) {
        far_references_read_[reference] = Bound{object, kind, true};
        return;
    }
    if (at >= references_read_.size()) {
        // Room for the words of a game's worth of objects at once.
        if (references_read_.capacity() == 0)
            references_read_.reserve(std::max<std::size_t>(at + 1, first_reserved_words));
        // The usual word: the next one, which goes on at the end.
        if (at == references_read_.size() && far_references_read_.empty()) {
            references_read_.push_back(Bound{object, kind, true});
            return;
        }
        // Places skipped over stay unbound, and find_read then asks the map, so words bound there
        // earlier are still found.
        references_read_.resize(at + 1);
    }
    references_read_[at] = Bound{object, kind, true};
    // The word may have gone to the map while the list was shorter.
    if (!far_references_read_.empty())
        far_references_read_.erase(reference);
}

void BasicRegistry::forget(std::uint32_t reference)
{
    if (reference < first_word)
        return;
    // Emptied, not removed, because later words are found by position. The word then counts as
    // unread.
    if (reference - first_word < references_read_.size())
        references_read_[reference - first_word] = Bound{};
    if (!far_references_read_.empty())
        far_references_read_.erase(reference);
}

bool BasicRegistry::skip(IStream& stream)
{
    std::uint32_t word = 0;
    stream.read_u32(word);
    if (!stream.good() || word == 0)
        return false;
    if (word != 1 && find_read(word) != nullptr)
        return true;
    read_factory(stream, false);
    return true;
}

AbstractFactory* BasicRegistry::read_name(IStream& stream, std::uint32_t length, bool warn)
{
    if (length == 0 || length > max_name_length) {
        io_log(LogSeverity::error, "Invalid factory name length (" + std::to_string(length) + ").");
        InvalidFactoryNameLengthError detail(length);
        stream.setstate(Stream::fail_bit, &detail);
        return nullptr;
    }
    // The name is looked up where the buffer holds it, or else from a copy.
    char name[max_name_length + 1];
    const char* bytes = stream.take_view(length);
    if (bytes == nullptr) {
        if (stream.read(name, length) != length) {
            io_log(LogSeverity::error, "Reading factory name failed.");
            return nullptr;
        }
        bytes = name;
    }
    const std::string_view text(bytes, length);
    AbstractFactory* factory = factory_for_next_id(text);
    // A name without a factory takes an id too: if the second of three names is unknown, id 2
    // gives null and id 3 still means the third.
    add_factory_id(factory);
    if (factory == nullptr && warn)
        io_log(LogSeverity::warning, "`" + std::string(text) + "' factory not found.");
    return factory;
}

void BasicRegistry::add_factory_id_growing(AbstractFactory* factory)
{
    if (factories_by_id_.capacity() == 0)
        factories_by_id_.reserve(first_reserved_factories);
    factories_by_id_.push_back(factory);
}

// Null alone is no sign of failure: an id in range may belong to a name without a factory. Only an
// id out of range sets fail_bit.
AbstractFactory* BasicRegistry::factory_by_id(IStream& stream, std::uint32_t id)
{
    const auto count = static_cast<std::uint32_t>(factories_by_id_.size());
    if (id >= 1 && id <= count)
        return factories_by_id_[id - 1];
    io_log(LogSeverity::error, "Invalid factory id (" + std::to_string(id) + ") while loading object. There are " +
                                   std::to_string(count) + " factories loaded at the time.");
    InvalidFactoryIdError detail(id, count);
    stream.setstate(Stream::fail_bit, &detail);
    return nullptr;
}

void BasicRegistry::remember_name(const std::string& name)
{
    // The size is taken before the insertion, so the first name gets 1 and the second 2, as in the
    // reader's list.
    names_written_.emplace(name, static_cast<std::uint32_t>(names_written_.size()) + 1);
}

// The pointer leads into one of two slots that a later look-up may overwrite, so use the id at
// once. A name enters a slot when found in the map, at its second use at the earliest.
const std::uint32_t* BasicRegistry::written_name(const std::string& name)
{
    for (const RecentName& recent : recent_names_)
        if (recent.id != 0 && recent.name == name)
            return &recent.id;
    auto it = names_written_.find(name);
    if (it == names_written_.end())
        return nullptr;
    RecentName& kept = recent_names_[next_recent_++ % std::size(recent_names_)];
    kept.name = it->first;
    kept.id = it->second;
    return &kept.id;
}

// A first "Door" goes out as the words 0 and 4, then its letters; if it took id 1, a later one is
// the word 1 alone. Ids start at 1, so 0 is free to introduce a name.
bool Registry2::write_factory(OStream& stream, const std::string& name)
{
    if (const std::uint32_t* id = written_name(name)) {
        if (stream.write_u32(*id))
            return true;
        io_log(LogSeverity::error, "Failed to write factory id.");
        return false;
    }
    if (name.empty())
        raise(SourceLocation{"Registry2", 45, "vanto::io::Registry2::write_factory"},
              Exception("Invalid attempt to store empty factory name."));
    if (stream.write_u32(0) && stream.write_u32(static_cast<std::uint32_t>(name.size())) &&
        stream.write(name.data(), name.size())) {
        remember_name(name);
        return true;
    }
    io_log(LogSeverity::error, "Failed to write factory name.");
    return false;
}

AbstractFactory* Registry2::read_factory(IStream& stream, bool warn)
{
    std::uint32_t word = 0;
    stream.read_u32(word);
    if (!stream.good())
        return nullptr;
    if (word != 0)
        return factory_by_id(stream, word);
    std::uint32_t length = 0;
    if (!stream.read_u32(length)) {
        io_log(LogSeverity::error, "Failed to read factory name length.");
        return nullptr;
    }
    return read_name(stream, length, warn);
}

// Here the length comes first: a first "Door" is the word 4 and its letters, a later one the words
// 0 and 1 if its id is 1.
bool Registry1::write_factory(OStream& stream, const std::string& name)
{
    if (const std::uint32_t* id = written_name(name)) {
        if (stream.write_u32(0) && stream.write_u32(*id))
            return true;
        io_log(LogSeverity::error, "Failed to write factory id.");
        return false;
    }
    // A length of 0 would be read back as the mark that an id follows.
    if (name.empty())
        raise(SourceLocation{"Registry1", 43, "vanto::io::Registry1::write_factory"},
              Failure("Invalid attempt to store empty factory name."));
    if (stream.write_u32(static_cast<std::uint32_t>(name.size())) && stream.write(name.data(), name.size())) {
        remember_name(name);
        return true;
    }
    io_log(LogSeverity::error, "Failed to write factory name.");
    return false;
}

AbstractFactory* Registry1::read_factory(IStream& stream, bool warn)
{
    std::uint32_t word = 0;
    stream.read_u32(word);
    if (!stream.good())
        return nullptr;
    if (word != 0)
        return read_name(stream, word, warn);
    std::uint32_t id = 0;
    if (!stream.read_u32(id)) {
        io_log(LogSeverity::error, "Failed to read factory id.");
        return nullptr;
    }
    return factory_by_id(stream, id);
}

} // namespace vanto::io

#include "vanto/ScopeProfiler.h"

#include "vanto/Cpu.h"
#include "vanto/util/CriticalSection.h"

#include "platform/system/Clock.h"
#include "platform/system/Cpu.h"

#include <atomic>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace vanto {

struct ProfileNode {
    std::map<const char*, std::unique_ptr<ProfileNode>> children;
    // The child found last: a scope entered again and again under the same
    // parent (a loop, a dispatch) skips the map.
    const char* last_name = nullptr;
    ProfileNode* last_child = nullptr;
    std::uint64_t total = 0;
    std::uint64_t overhead_total = 0;
    std::uint64_t own_overhead = 0;
    double percent = 0;
    std::int32_t count = 0;
    bool keep = false;
    bool expand = false;
    ScopeProfiler* active_scope = nullptr;
};

struct ProfileThread {
    ScopeProfiler* innermost = nullptr;
    ProfileNode root;
};

namespace {

const char kMeasureName[] = "one_profile_time_measure";

std::uint64_t counter_now()
{
    return platform::PerformanceCounter();
}

std::uint64_t tsc_now()
{
    return platform::ReadTimeStampCounter();
}

// The time source.  `now` is read on every scope entry and exit: it starts
// as a function that installs the default source on first use, so the fast
// path is one plain load and one call.
std::uint64_t first_now();

struct ClockState {
    std::atomic<std::uint64_t (*)()> now{&first_now};
    std::atomic<std::uint64_t> per_second{0};
};

ClockState& clock_state()
{
    static ClockState state;
    return state;
}

void install_default_clock()
{
    ClockState& c = clock_state();
    const ProcessorInfo& cpu = ProcessorInfo::instance();
    if (cpu.has(ProcessorInfo::feature_tsc) && cpu.rate() != 0) {
        c.per_second = cpu.rate();
        c.now = &tsc_now;
    } else if (platform::PerformanceFrequency() != 0) {
        c.per_second = platform::PerformanceFrequency();
        c.now = &counter_now;
    } else {
        c.per_second = 1000;
        c.now = [] { return static_cast<std::uint64_t>(platform::TickCount()); };
    }
}

// Installs the default source once; a source set before stays.
void ensure_clock()
{
    static const bool installed = [] {
        if (clock_state().now.load() == &first_now)
            install_default_clock();
        return true;
    }();
    (void)installed;
}

std::uint64_t first_now()
{
    ensure_clock();
    return clock_state().now.load()();
}

inline std::uint64_t now()
{
    return clock_state().now.load(std::memory_order_relaxed)();
}

// Thread records, the slot that points each thread to its own, and the
// calibrated cost of one scope.
struct Registry {
    CriticalSection lock;
    std::vector<std::unique_ptr<ProfileThread>> threads;
    std::atomic<std::uint64_t> generation{1};
    std::atomic<std::uint64_t> scope_cost{0};
    std::atomic<bool> calibrated{false};
};

Registry& registry()
{
    static Registry r;
    return r;
}

struct ThreadSlot {
    std::uint64_t generation = 0;
    ProfileThread* record = nullptr;
};
thread_local ThreadSlot t_slot;

ProfileThread* this_thread_record()
{
    Registry& r = registry();
    const std::uint64_t gen = r.generation.load(std::memory_order_acquire);
    if (t_slot.generation == gen && t_slot.record)
        return t_slot.record;
    ScopedLock lock(r.lock);
    r.threads.push_back(std::make_unique<ProfileThread>());
    t_slot.generation = gen;
    t_slot.record = r.threads.back().get();
    return t_slot.record;
}

std::uint64_t ms_of(std::uint64_t ticks)
{
    const std::uint64_t per_second = profile_ticks_per_second();
    if (per_second == 0)
        return 0;
    return static_cast<std::uint64_t>(static_cast<unsigned __int128>(ticks) * 1000 / per_second);
}

double seconds_of(std::uint64_t ticks)
{
    return static_cast<double>(ms_of(ticks)) / 1000.0;
}

} // namespace

struct ProfileAccess {
    static void snapshot(ScopeProfiler& scope)
    {
        const std::uint64_t t0 = now();
        ProfileNode& node = *scope.node_;
        node.total += now() - scope.timer_.start_ticks;
        for (auto& child : node.children)
            if (child.second->active_scope)
                snapshot(*child.second->active_scope);
        scope.timer_.start_ticks = now();
        node.own_overhead += now() - t0;
    }

    static void restart(ScopeProfiler& scope) { scope.timer_.start_ticks = now(); }
};

namespace {

std::uint64_t settle_overhead(ProfileNode& node)
{
    std::uint64_t below = 0;
    for (auto& child : node.children)
        below += settle_overhead(*child.second);
    node.overhead_total = node.own_overhead + below;
    node.total = node.total > below ? node.total - below : 0;
    return node.overhead_total;
}

void set_percent(ProfileNode& node, std::uint64_t root_total)
{
    node.percent = root_total == 0 ? 0.0 : static_cast<double>(node.total) * 100.0 / static_cast<double>(root_total);
    for (auto& child : node.children)
        set_percent(*child.second, root_total);
}

void write_node(std::ostream& out, const ProfileNode& node, const char* name, const std::string& indent,
                float threshold)
{
    const bool shown = threshold <= node.percent;
    if (node.keep || shown) {
        char text[256];
        const double seconds = seconds_of(node.total);
        if (!node.children.empty()) {
            double below = 0;
            for (const auto& child : node.children)
                below += seconds_of(child.second->total);
            const double share = seconds == 0 ? 0.0 : below / seconds * 100.0;
            std::snprintf(text, sizeof text, "%0.2f%%[%0.2f]. time: %0.2f", node.percent, share, seconds);
        } else {
            std::snprintf(text, sizeof text, "%0.2f%%. time: %0.2f", node.percent, seconds);
        }
        out << indent << name << ": " << text;
        if (node.count >= 1) {
            std::snprintf(text, sizeof text, ". n: %d. average: %0.2f", node.count,
                          seconds * 1000.0 / node.count);
            out << text;
        }
        out << "\r\n";
    }
    if (node.expand || shown)
        for (const auto& child : node.children)
            write_node(out, *child.second, child.first, indent + "  ", threshold);
}

void reset_node(ProfileNode& node)
{
    node.percent = 0;
    node.total = 0;
    node.overhead_total = 0;
    node.own_overhead = 0;
    node.count = 0;
    if (node.active_scope) {
        node.count = 1;
        ProfileAccess::restart(*node.active_scope);
    }
    for (auto& child : node.children)
        reset_node(*child.second);
}

} // namespace

namespace {

ProfileNode& child_of(ProfileNode& parent, const char* name)
{
    if (parent.last_name == name)
        return *parent.last_child;
    std::unique_ptr<ProfileNode>& slot = parent.children[name];
    if (!slot)
        slot = std::make_unique<ProfileNode>();
    parent.last_name = name;
    parent.last_child = slot.get();
    return *slot;
}

} // namespace

// The clock is read once at each end: the entry's work is done before its
// reading and the exit's after its own, so a scope's time holds only its
// body.  What the two ends cost the enclosing scope is the calibrated
// per-scope cost, added to the node's own overhead at every entry.
void enable_profile_report(bool on)
{
    detail::profile_report_on.store(on, std::memory_order_relaxed);
}

void ScopeProfiler::enter(const char* name, bool keep, bool top_level)
{
    thread_ = this_thread_record();
    // The entry's own work, from here to the restart of the timer, is this
    // node's overhead.
    const std::uint64_t t0 = now();
    outer_ = thread_->innermost;
    thread_->innermost = this;

    ProfileNode& parent = (!outer_ || top_level) ? thread_->root : *outer_->node_;
    node_ = &child_of(parent, name);
    node_->active_scope = this;

    Registry& r = registry();
    if (!r.calibrated.load(std::memory_order_relaxed) && !r.calibrated.exchange(true)) {
        // Once per process: 100 empty scopes below this one, timed as a
        // whole; what their measured entries and exits leave out is the
        // cost of a scope that nothing measures.
        r.scope_cost = 0;
        const std::uint64_t begin = now();
        for (int i = 0; i < 100; ++i)
            ScopeProfiler measure(kMeasureName);
        const std::uint64_t elapsed = now() - begin;
        const std::uint64_t measured = node_->children[kMeasureName]->own_overhead;
        r.scope_cost = elapsed > measured ? (elapsed - measured) / 100 : 0;
    }

    if (keep && !node_->keep) [[unlikely]] {
        node_->keep = true;
        for (ScopeProfiler* s = outer_; s && !s->node_->expand; s = s->outer_)
            s->node_->expand = true;
    }
    ++node_->count;
    entered_ = true;
    const std::uint64_t t1 = now();
    node_->own_overhead += (t1 - t0) + r.scope_cost.load(std::memory_order_relaxed);
    timer_.start_ticks = t1;
}

void ScopeProfiler::leave()
{
    const std::uint64_t t0 = now();
    node_->total += t0 - timer_.start_ticks;
    node_->active_scope = nullptr;
    thread_->innermost = outer_;
    entered_ = false;
    node_->own_overhead += now() - t0;
}

void write_profile_report(float threshold, std::ostream& out)
{
    Registry& r = registry();
    std::vector<ProfileThread*> threads;
    {
        ScopedLock lock(r.lock);
        for (auto& t : r.threads)
            threads.push_back(t.get());
    }
    for (ProfileThread* thread : threads) {
        ProfileNode& root = thread->root;
        for (auto& child : root.children)
            if (child.second->active_scope)
                ProfileAccess::snapshot(*child.second->active_scope);
        root.total = 0;
        for (auto& child : root.children)
            root.total += child.second->total;
        settle_overhead(root);
        set_percent(root, root.total);
        out << "Time lost on profile: " << seconds_of(root.overhead_total) << "\r\n";
        write_node(out, root, "all", "", threshold);
    }
}

void write_profile_report(float threshold)
{
    std::ofstream out("profile.log", std::ios::binary | std::ios::trunc);
    write_profile_report(threshold, out);
}

void reset_profile()
{
    Registry& r = registry();
    ScopedLock lock(r.lock);
    for (auto& t : r.threads)
        reset_node(t->root);
}

void ProfileTimer::start()
{
    start_ticks = now();
}

std::uint64_t ProfileTimer::elapsed() const
{
    return now() - start_ticks;
}

std::uint64_t profile_ticks()
{
    return now();
}

std::uint64_t profile_ticks_per_second()
{
    ensure_clock();
    return clock_state().per_second.load();
}

void set_profile_clock(std::uint64_t (*now_fn)(), std::uint64_t ticks_per_second)
{
    ensure_clock(); // the default is installed first, so it never overrides this
    ClockState& c = clock_state();
    if (!now_fn) {
        install_default_clock();
        return;
    }
    c.per_second = ticks_per_second;
    c.now = now_fn;
}

void discard_profile()
{
    Registry& r = registry();
    ScopedLock lock(r.lock);
    r.threads.clear();
    r.generation.fetch_add(1);
    r.calibrated = false;
    r.scope_cost = 0;
}

} // namespace vanto

// The XML parser on a generated 2 MB document, beside expat on the same
// bytes; and 10,000 small entries read from one archive, beside the same
// files read loose from disk.  Each reports the ratio measured in the run.
#include "framework/pak/PakInterface.h"
#include "framework/pak/PakWriter.h"
#include "framework/xml/XMLParser.h"

#include "platform/files/File.h"
#include "platform/files/FileSystem.h"
#include "platform/files/Folders.h"

#include <benchmark/benchmark.h>
#include <expat.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

// Owns one temporary folder for the life of the object: it is made when the object is constructed
// and deleted with everything in it by the destructor. File names are appended to `folder` with no
// separator between, so the path has to end in one.
struct Scratch {
    std::string folder = platform::CreateTempFolder("vorlane-bench-");
    ~Scratch() { platform::DeleteTree(folder); }
};

// The folder is made on the first call and lasts until the program exits. SmallFiles calls this
// inside its constructor, so the folder is complete first and, statics being destroyed in reverse
// order, outlives the loaded archive.
Scratch& scratch()
{
    static Scratch s;
    return s;
}

// A short write counts as failure, not only a file that does not open.
bool write_file(const std::string& path, const std::string& bytes)
{
    platform::File f;
    return f.Open(path, platform::OpenMode::WriteCreateAlways) &&
           f.Write(bytes.data(), bytes.size()) == static_cast<std::int64_t>(bytes.size());
}

std::string make_document()
{
    std::string doc = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<ResourceManifest>\r\n";
    // The size is tested before each group, so the last group is always whole and the document
    // ends slightly above 2,097,152 bytes.
    for (int i = 0; doc.size() < 2 * 1024 * 1024; ++i) {
        doc += "  <Resources id=\"group" + std::to_string(i) + "\">\r\n";
        doc += "    <Image id=\"IMAGE_" + std::to_string(i) + "\" path=\"images\\hero_" + std::to_string(i) +
               ".png\" rows=\"2\" cols=\"4\"/>\r\n";
        doc += "    <Sound id=\"SOUND_" + std::to_string(i) + "\" path=\"sounds/step.ogg\"/>\r\n";
        doc += "    <Text>Some &amp; text of group " + std::to_string(i) + "</Text>\r\n";
        doc += "  </Resources>\r\n";
    }
    doc += "</ResourceManifest>\r\n";
    return doc;
}

const std::string& document_path()
{
    // The initializer runs once, so repeated runs of the benchmark parse the same file and its
    // generation stays outside the timed part.
    static const std::string path = [] {
        const std::string p = scratch().folder + "manifest.xml";
        write_file(p, make_document());
        return p;
    }();
    return path;
}

std::size_t parse_ours(const std::string& path)
{
    Kivo::XMLParser parser;
    parser.OpenFile(path);
    Kivo::XMLElement e;
    std::size_t elements = 0;
    while (parser.NextElement(&e))
        ++elements;
    return elements;
}

// Reads the file inside the call, as parse_ours opens it inside its own, so both times include
// file access.
std::size_t parse_expat(const std::string& path)
{
    std::vector<std::uint8_t> bytes;
    platform::ReadWholeFile(path, bytes);
    // An encoding given here overrides the document's own declaration. Expat has no built-in
    // windows-1251 and would otherwise need a handler for it; the generated text is plain ASCII,
    // which reads the same either way.
    XML_Parser parser = XML_ParserCreate("ISO-8859-1");
    std::size_t elements = 0;
    XML_SetUserData(parser, &elements);
    // Starts and ends both count, and a self-closed element raises both: each group's four
    // elements add 8, the root 2.
    XML_SetElementHandler(
        parser, [](void* data, const XML_Char*, const XML_Char**) { ++*static_cast<std::size_t*>(data); },
        [](void* data, const XML_Char*) { ++*static_cast<std::size_t*>(data); });
    XML_Parse(parser, reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()), 1);
    XML_ParserFree(parser);
    return elements;
}

// Mean wall-clock seconds of one call; `rounds` must be above zero.
template <class F>
double seconds_of(F&& work, int rounds)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i)
        work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
}

void BM_XmlParser(benchmark::State& state)
{
    const std::string& path = document_path();
    double ours = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(parse_ours(path));
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    ours /= static_cast<double>(state.iterations());
    const double expat = seconds_of([&] { benchmark::DoNotOptimize(parse_expat(path)); }, 5);
    // Units of 1,048,576 bytes, leaving out the small excess of the last group.
    const double mb = 2.0;
    state.counters["MB_per_s"] = mb / ours;
    state.counters["expat_MB_per_s"] = mb / expat;
    // Above 1 means slower than expat.
    state.counters["time_vs_expat"] = ours / expat;
}
BENCHMARK(BM_XmlParser)->Unit(benchmark::kMillisecond);

constexpr int kEntries = 10000;

std::string entry_name(int i)
{
    return "data\\small\\entry" + std::to_string(i) + ".txt";
}

struct SmallFiles {
    Kivo::PakInterface pak;
    std::string loose_root;

    SmallFiles()
    {
        Kivo::PakWriter writer;
        loose_root = scratch().folder + "loose/";
        platform::MakeFolders(loose_root + "data/small");
        for (int i = 0; i < kEntries; ++i) {
            // Bodies run from 7 bytes (entry 0) to 209 (entry 9999: 6 + 4 digits + 199 fillers),
            // so the 512-byte buffer in read_all takes any of them in one read.
            const std::string body = "entry " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 200), 'x');
            writer.Add(entry_name(i), body);
            write_file(loose_root + entry_name(i), body);
        }
        write_file(scratch().folder + "small.pak", writer.Build());
        pak.LoadPakFile(scratch().folder + "small.pak");
    }
};

// An empty prefix asks for the names as the archive stores them; the loose root turns the same
// names into disk paths.
std::size_t read_all(const std::string& prefix)
{
    std::size_t total = 0;
    char buffer[512];
    for (int i = 0; i < kEntries; ++i) {
        Kivo::PakFileHandle* f = Kivo::PakFOpen(prefix + entry_name(i), "rb");
        if (!f)
            continue;
        total += Kivo::PakFRead(buffer, 1, sizeof buffer, f);
        Kivo::PakFClose(f);
    }
    return total;
}

void BM_PakSmallEntries(benchmark::State& state)
{
    // Static because the library may call this function several times while choosing an iteration
    // count; the 10,000 files and the archive are built once, before any timing.
    static SmallFiles files;
    double archive = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(read_all(""));
        archive += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    archive /= static_cast<double>(state.iterations());
    // The loose files are not in the archive under their full paths, so the
    // same calls read them from disk.
    const double loose = seconds_of([&] { benchmark::DoNotOptimize(read_all(files.loose_root)); }, 3);
    state.counters["entries_per_s"] = kEntries / archive;
    state.counters["loose_files_per_s"] = kEntries / loose;
    // Above 1 means the archive is faster.
    state.counters["loose_time_vs_archive"] = loose / archive;
}
BENCHMARK(BM_PakSmallEntries)->Unit(benchmark::kMillisecond);

} // namespace

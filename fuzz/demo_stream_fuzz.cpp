// Arbitrary bytes as a demo file: the reader must refuse or accept them
// without reading out of bounds, and the replay of an accepted stream,
// including the results the program reads back from it, must stay in bounds
// and end.
#include "framework/app/KivoAppBase.h"
#include "platform/Backend.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

bool StartOnce()
{
    static const bool started = platform::StartBackend("headless");
    return started;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!StartOnce())
        return 0;
    Kivo::KivoAppBase app;
    std::string error;
    if (!app.LoadDemoFile(std::vector<uint8_t>(data, data + size), error))
        return 0;
    app.playingDemo = true;
    const int end = app.demoEndCount < 0 ? 0 : (app.demoEndCount > 4096 ? 4096 : app.demoEndCount);
    for (int update = 0; update <= end && !app.shutdown && !app.demoStopped; ++update) {
        app.updateCount = update;
        for (int guard = 0; guard < 64 && !app.shutdown && !app.demoStopped; ++guard) {
            if (app.demoMessageConsumed && app.demoBuffer.AtEnd())
                break;
            if (!app.DemoReadNext())
                break;
            // Results that the program itself reads back take their own message.
            uint8_t bytes[16];
            uint32_t count = sizeof bytes;
            uint32_t type = 0;
            bool result = false;
            std::vector<uint8_t> file;
            if (!app.demoShortForm && app.demoMessageType == 11)
                app.DemoReplayRegistryRead(result, type, bytes, count);
            else if (!app.demoShortForm && app.demoMessageType == 12)
                app.DemoReplayRegistryWrite(result);
            else if (!app.demoShortForm && app.demoMessageType == 15)
                app.DemoReplayFileRead(result, file);
            else if (!app.demoShortForm && app.demoMessageType == 18)
                app.PassStringThroughDemo("");
            else
                app.ReplayDueDemoMessages();
        }
    }
    return 0;
}

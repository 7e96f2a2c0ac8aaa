#pragma once

// The headless backend, a language skin read from a small document of the
// driver's own and the application, made once for the screen fuzzers. The
// scratch folder holds the skin and each input the driver writes.

#include "FuzzScratch.h"

#include "framework/app/KivoAppBase.h"
#include "platform/Backend.h"
#include "quobel/gui/Skin.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct FuzzHeadlessApp {
    FuzzScratch scratch;
    std::unique_ptr<Kivo::KivoAppBase> app;
    bool ready = false;

    // `skin` is the document of both property paths; with `as_language_document`
    // it is the language document too.
    FuzzHeadlessApp(const char* prefix, std::string_view skin, bool as_language_document = false)
        : scratch(prefix)
    {
        namespace quobel = vanto::quobel;
        const std::string path =
            scratch.Write("skin.xml", reinterpret_cast<const std::uint8_t*>(skin.data()), skin.size());
        if (path.empty() || !platform::StartBackend("headless"))
            return;
        quobel::Skin::set_language_id("en");
        quobel::Skin::set_data_folder("");
        quobel::Skin::set_layout_size(1024, 768);
        quobel::Skin::set_language_properties_path(path);
        quobel::Skin::set_common_properties_path(path);
        quobel::Skin::set_language_document_path(as_language_document ? path : "");
        quobel::Skin::create_instance(nullptr);
        quobel::Skin::create_common_instance(nullptr);
        app = std::make_unique<Kivo::KivoAppBase>();
        ready = true;
    }
};

/*
 * Checks the arguments and opens the output, then sends the Vorbis headers, and after them the
 * samples block by block, through the encoder and an Ogg stream into the file. Encoded packets
 * collect in the stream until it has a page to give, and each page goes out through one lambda,
 * which shares a success flag with the final result. The codec objects are built on one another,
 * so they are set up in order and cleared from the stream back to the info.
 */
#pragma once

// Encodes planar float samples (-1..1) as an Ogg Vorbis file. The stream's
// serial number is fixed by the caller, so the same samples always give the
// same bytes.

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

struct OggVorbisOptions {
    float quality = 0.1f;
    int serial = 1;
    std::string title; // a TITLE comment when not empty
};

inline bool WriteOggVorbis(const std::string& path, long rate, const std::vector<std::vector<float>>& channels,
                           const OggVorbisOptions& options)
{
    if (channels.empty() || channels.size() > 2 || rate <= 0)
        return false;
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return false;
    bool ok = true;
    // After a failed write the flag stays false and later writes are skipped, while encoding still
    // runs to its end and reaches the cleanup.
    auto writePage = [&](const ogg_page& page) {
        ok = ok && std::fwrite(page.header, 1, static_cast<std::size_t>(page.header_len), out) ==
                       static_cast<std::size_t>(page.header_len);
        ok = ok && std::fwrite(page.body, 1, static_cast<std::size_t>(page.body_len), out) ==
                       static_cast<std::size_t>(page.body_len);
    };

    const int count = static_cast<int>(channels.size());
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, count, rate, options.quality) != 0) {
        vorbis_info_clear(&info);
        std::fclose(out);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    if (!options.title.empty())
        vorbis_comment_add_tag(&comment, "TITLE", options.title.c_str());
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, options.serial);

    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    // Flushing, unlike pageout, forces out a page that is not full, so the audio starts on a fresh
    // page as Vorbis in Ogg requires.
    while (ogg_stream_flush(&stream, &page) != 0)
        writePage(page);

    // Channel 0 sets the length, so a second channel must hold at least as many samples.
    const std::size_t frames = channels[0].size();
    std::size_t done = 0;
    bool eos = false;
    while (!eos) {
        // 2500 frames go in as 1024, 1024, 452 and then 0; empty input starts with the 0.
        const std::size_t n = std::min<std::size_t>(frames - done, 1024);
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            for (int c = 0; c < count; ++c)
                std::copy_n(channels[c].begin() + static_cast<std::ptrdiff_t>(done), n, buffer[c]);
            done += n;
        }
        vorbis_analysis_wrote(&dsp, static_cast<int>(n)); // 0 marks the end
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                while (!eos && ogg_stream_pageout(&stream, &page) != 0) {
                    writePage(page);
                    eos = ogg_page_eos(&page) != 0;
                }
            }
        }
    }

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    // Closing writes out buffered data, so its failure counts too.
    return std::fclose(out) == 0 && ok;
}

// SPDX-License-Identifier: BSD-2-Clause
// One pull-mode graph over a file with the registered decoder filter
// (created through COM, as players create it), for the end-to-end test of
// VelmConfig: File Source (Async) -> decoder -> Sample Grabber -> Null
// Renderer. Writes the PCM as raw 16-bit samples.
// Usage: filter_graph_run FILE OUT
#include "tests/filters/filter_graph.h"

#include <cstdio>

namespace {

// {6E5A4C1B-9F2D-4D83-A7B1-2C9E0F4D5B61}
const CLSID kDecoder = {
    0x6E5A4C1B, 0x9F2D, 0x4D83, {0xA7, 0xB1, 0x2C, 0x9E, 0x0F, 0x4D, 0x5B, 0x61}};

int Run(const char* file, const char* out) {
    ComPtr<IBaseFilter> decoder;
    const HRESULT created = CoCreateInstance(kDecoder, nullptr, CLSCTX_INPROC_SERVER,
                                             IID_IBaseFilter, decoder.ReleaseAndGetVoidAddressOf());
    if (FAILED(created)) {
        std::fprintf(stderr, "the registered decoder cannot be made: 0x%08lx\n",
                     static_cast<unsigned long>(created));
        return 1;
    }
    const velm_test::GraphRun run = velm_test::RunGraph(decoder.Get(), file, {});
    if (run.completed != S_OK || run.event != EC_COMPLETE) {
        std::fprintf(stderr, "the graph did not complete: %s\n", run.failure.c_str());
        return 1;
    }
    std::FILE* to = std::fopen(out, "wb");
    if (to == nullptr ||
        std::fwrite(run.pcm.data(), sizeof(int16_t), run.pcm.size(), to) != run.pcm.size()) {
        std::fprintf(stderr, "cannot write %s\n", out);
        if (to != nullptr) std::fclose(to);
        return 1;
    }
    std::fclose(to);
    std::printf("pcm %u samples, %d channels at %d Hz\n", unsigned(run.pcm.size()), run.channels,
                run.rate);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: filter_graph_run FILE OUT\n");
        return 2;
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const int status = Run(argv[1], argv[2]);
    CoUninitialize();
    return status;
}

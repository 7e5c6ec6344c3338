/*
 * Loads a shared library at run time and decodes a whole stream through the entry points it finds
 * there by name. The constructor opens the library and the destructor closes it, so addresses from
 * Find must not outlive the object. After a failed load the handle stays null, Find returns null
 * and Decode reports ZAV_STATUS_FAILED. A separate helper reads a list of export names from a
 * file.
 */
#include "tests/opt/loaded_library.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include "tests/support/fake_source.h"

LoadedLibrary::LoadedLibrary(const std::string& path) {
#if defined(_WIN32)
    handle_ = reinterpret_cast<void*>(LoadLibraryA(path.c_str()));
    if (!handle_) error_ = "LoadLibrary failed with " + std::to_string(GetLastError());
#else
    // RTLD_NOW makes an unresolved symbol fail here rather than at a later call; RTLD_LOCAL keeps
    // the library's symbols from resolving references in libraries loaded later.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) error_ = dlerror();
#endif
}

LoadedLibrary::~LoadedLibrary() {
    if (!handle_) return;
#if defined(_WIN32)
    FreeLibrary(reinterpret_cast<HMODULE>(handle_));
#else
    dlclose(handle_);
#endif
}

void* LoadedLibrary::Find(const char* name) const {
    if (!handle_) return nullptr;
#if defined(_WIN32)
    return reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(handle_), name));
#else
    return dlsym(handle_, name);
#endif
}

DecodeResult LoadedLibrary::Decode(const std::vector<uint8_t>& bytes) const {
    using Create = int32_t(ZAV_CALL*)(AudioStream**, const AudioSource*);
    using Destroy = int32_t(ZAV_CALL*)(AudioStream*);
    using Next = int32_t(ZAV_CALL*)(AudioStream*, AudioFrame**);
    auto create = reinterpret_cast<Create>(Find("zavCreateAudioStream"));
    auto destroy = reinterpret_cast<Destroy>(Find("zavDestroyAudioStream"));
    auto next = reinterpret_cast<Next>(Find("zavGetNextAudioFrame"));
    DecodeResult result;
    // Stands for a missing entry point until create supplies the real status.
    result.createStatus = ZAV_STATUS_FAILED;
    if (!create || !destroy || !next) return result;

    FakeSource source(bytes);
    AudioStream* stream = nullptr;
    result.createStatus = create(&stream, source.table());
    if (result.createStatus != 0) return result;
    for (int call = 0; call < (1 << 20); call++) {
        AudioFrame* frame = nullptr;
        int32_t status = next(stream, &frame);
        if (status == 0) {
            DecodedBlock block;
            block.channels = frame->channels;
            block.sampleRate = frame->sampleRate;
            block.bitRate = frame->bitRate;
            // Copies channels * samplesPerChannel values, so the block does not depend on the
            // stream, which is destroyed below.
            block.samples.assign(frame->samples,
                                 frame->samples +
                                     size_t(frame->channels) * size_t(frame->samplesPerChannel));
            result.blocks.push_back(std::move(block));
            continue;
        }
        // Keeps the first 64 failures; finalStatus goes on tracking the latest one.
        if (result.codes.size() < 64) result.codes.push_back(status);
        result.finalStatus = status;
        if (status == ZAV_STATUS_END_OF_STREAM) break;
    }
    destroy(stream);
    return result;
}

std::vector<std::string> ExportedNames() {
    std::vector<std::string> names;
    // The name is the first column; rows without one are skipped.
    for (const auto& row : ReadTsv(ZAV_EXPORT_LIST))
        if (!row.empty() && !row[0].empty()) names.push_back(row[0]);
    return names;
}

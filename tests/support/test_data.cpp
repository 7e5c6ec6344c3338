// SPDX-License-Identifier: BSD-2-Clause
#include "tests/support/test_data.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "tools/host/memory_source.h"

namespace {
// Finds the test data folders, reads their files, runs streams through the library and measures
// how far two decodes differ. The decode entry points share one loop, which feeds the bytes from a
// memory source and collects copied blocks and status codes. They differ in the function table
// used and in whether a hook touches the stream before its first frame. The float converters bring
// reference decodes to 16 bits, so that they can be compared with those blocks.
std::string DirFrom(const char* env, const char* compiled, const char* probe) {
    const char* chosen = std::getenv(env);
    // An empty variable counts as unset. One that names a folder without the probe file gives an
    // empty result, with no fallback to the compiled path.
    std::string dir = chosen && *chosen ? chosen : compiled;
    std::FILE* f = std::fopen((dir + "/" + probe).c_str(), "rb");
    if (!f) return {};
    std::fclose(f);
    return dir;
}
} // namespace

std::string SharedDir() {
    return DirFrom("ZAV_SHARED", ZAV_SHARED_DIR, "vectors/manifest.tsv");
}
std::string FixtureDir() {
    return DirFrom("ZAV_FIXTURES", ZAV_FIXTURE_DIR, "manifest.tsv");
}
bool FixturesRequired() {
    const char* v = std::getenv("ZAV_REQUIRE_FIXTURES");
    return v && std::strcmp(v, "1") == 0;
}

bool ReadFile(const std::string& path, std::vector<uint8_t>* out) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    // Cleared only once the file is open, so a failed open leaves the caller's vector unchanged.
    out->clear();
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        out->insert(out->end(), buffer, buffer + n);
    std::fclose(f);
    return true;
}

std::vector<int16_t> ReadPcm16(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!ReadFile(path, &bytes)) return {};
    // An odd last byte is dropped: 5 bytes give 2 samples. Each pair is low byte first, so 0x34
    // 0x12 becomes 0x1234.
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); i++)
        samples[i] = int16_t(uint16_t(bytes[2 * i] | bytes[2 * i + 1] << 8));
    return samples;
}

std::vector<float> ReadFloat32(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!ReadFile(path, &bytes)) return {};
    std::vector<float> samples(bytes.size() / 4);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 4); // little-endian hosts
    return samples;
}

std::vector<std::vector<std::string>> ReadTsv(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::vector<std::vector<std::string>> rows;
    if (!ReadFile(path, &bytes)) return rows;
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        std::vector<std::string> fields;
        // An empty field between tabs is kept, but one after the last tab is not: "a", tab, tab,
        // "b" gives three fields, while "a", tab gives one. Callers that check the row size depend
        // on this.
        std::istringstream fs(line);
        std::string field;
        while (std::getline(fs, field, '\t')) fields.push_back(field);
        rows.push_back(fields);
    }
    return rows;
}

DecodedBlock CopyBlock(const AudioFrame& frame) {
    DecodedBlock block;
    block.channels = frame.channels;
    block.sampleRate = frame.sampleRate;
    block.bitRate = frame.bitRate;
    block.samples.assign(frame.samples,
                         frame.samples + size_t(frame.channels) * size_t(frame.samplesPerChannel));
    return block;
}

namespace {

DecodeResult DecodeLoop(const zavhost::ZavApi& api, const std::vector<uint8_t>& bytes,
                        std::vector<int32_t> deliverySizes, int maxCalls,
                        void (*prepare)(AudioStream*)) {
    DecodeResult result;
    zavhost::MemorySource source(bytes.data(), bytes.size());
    source.deliverySizes = std::move(deliverySizes);
    AudioStream* stream = nullptr;
    result.createStatus = api.zavCreateAudioStream(&stream, source.Table());
    if (result.createStatus != 0) return result;
    // Runs before the first frame is requested, so a replaced window applies from the first block
    // on.
    if (prepare) prepare(stream);
    for (int call = 0; call < maxCalls; call++) {
        AudioFrame* frame = nullptr;
        int32_t status = api.zavGetNextAudioFrame(stream, &frame);
        if (status == 0) {
            result.blocks.push_back(CopyBlock(*frame));
            continue;
        }
        // Only the first 64 codes are kept, while finalStatus follows each later failure. A
        // success after a failure does not reset it.
        if (result.codes.size() < 64) result.codes.push_back(status);
        result.finalStatus = status;
        // Other failures do not stop the loop, so a stream that never reports its end is bounded
        // by maxCalls alone.
        if (status == ZAV_STATUS_END_OF_STREAM) break;
    }
    api.zavDestroyAudioStream(stream);
    return result;
}

// The functions of the build the tests link, in the loader's record.
zavhost::ZavApi LinkedApi() {
    zavhost::ZavApi api;
// The included list expands to one assignment per function, so an entry added there is filled in
// here without an edit.
#define ZAV_FUNCTION(name, parameters, bytes, check, type, codes) api.name = ::name;
#include "audio/interface/zav_functions.h"
#undef ZAV_FUNCTION
    return api;
}

const zavhost::ZavApi& Linked() {
    static const zavhost::ZavApi api = LinkedApi();
    return api;
}

} // namespace

DecodeResult DecodeBytesWith(const zavhost::ZavApi& api, const std::vector<uint8_t>& bytes,
                             std::vector<int32_t> deliverySizes, int maxCalls) {
    return DecodeLoop(api, bytes, std::move(deliverySizes), maxCalls, nullptr);
}

DecodeResult DecodeBytesPrepared(const std::vector<uint8_t>& bytes, void (*prepare)(AudioStream*)) {
    return DecodeLoop(Linked(), bytes, {}, 1 << 20, prepare);
}

DecodeResult DecodeBytes(const std::vector<uint8_t>& bytes, std::vector<int32_t> deliverySizes,
                         int maxCalls) {
    return DecodeLoop(Linked(), bytes, std::move(deliverySizes), maxCalls, nullptr);
}

std::vector<int16_t> Concatenate(const std::vector<DecodedBlock>& blocks) {
    std::vector<int16_t> all;
    for (const DecodedBlock& b : blocks) all.insert(all.end(), b.samples.begin(), b.samples.end());
    return all;
}

PcmDifference Compare(const int16_t* a, const int16_t* b, size_t n) {
    PcmDifference d;
    double sum = 0;
    for (size_t i = 0; i < n; i++) {
        // Widened to int because the gap can reach 65535, for 32767 against -32768. Its square
        // would overflow int, hence the double in the sum.
        int diff = std::abs(int(a[i]) - int(b[i]));
        sum += double(diff) * diff;
        if (diff > d.maxAbs) d.maxAbs = diff;
    }
    d.compared = n;
    // With nothing to compare, the result is 0 rather than a division by zero.
    d.rms = n ? std::sqrt(sum / double(n)) : 0.0;
    return d;
}

std::vector<int16_t> FloatToLibraryScale(const std::vector<float>& samples) {
    std::vector<int16_t> out(samples.size());
    for (size_t i = 0; i < samples.size(); i++) {
        double v = std::nearbyint(double(samples[i]) * 32767.0);
        if (v > 32767) v = 32767;
        // The clamp is symmetric: -1.0 gives -32767, and anything lower gives the same, so -32768
        // never comes out.
        if (v < -32767) v = -32767;
        out[i] = int16_t(v);
    }
    return out;
}

std::vector<int16_t> FloatToReferenceScale(const std::vector<float>& samples) {
    std::vector<int16_t> out(samples.size());
    for (size_t i = 0; i < samples.size(); i++) {
        const double v = std::nearbyint(double(samples[i]) * 32768.0);
        // At this scale 1.0 becomes 32768, which does not fit and is clamped to 32767, while -1.0
        // gives -32768 exactly.
        out[i] = int16_t(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
    }
    return out;
}

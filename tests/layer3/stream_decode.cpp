// SPDX-License-Identifier: BSD-2-Clause
#include "tests/layer3/stream_decode.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "audio/interface/stream.h"
#include "tests/support/fake_source.h"

namespace {

void Count(const AudioStream* s, BlockStats* stats) {
    const FrameHeader& h = s->header;
    if (h.layerCode != 1) return;
    const Layer3SideInfo& si = s->sideInfo;
    const int channels = h.mode == 3 ? 1 : 2;
    const int granules = h.id ? 2 : 1;
    for (int g = 0; g < granules; g++)
        for (int c = 0; c < channels; c++) {
            const int gc = 2 * g + c;
            const int type = si.windowSwitchingFlag[gc] ? si.blockType[gc] : 0;
            if (si.windowSwitchingFlag[gc] && si.mixedBlockFlag[gc] && type == 2) stats->mixed++;
            switch (type) {
            case 0:
                stats->normal++;
                break;
            case 1:
                stats->start++;
                break;
            case 2:
                stats->shortBlocks++;
                break;
            default:
                stats->stop++;
                break;
            }
        }
    if (h.mode == 1 && (h.modeExtension & 2)) stats->midSide++;
    if (h.mode == 1 && (h.modeExtension & 1)) stats->intensity++;
    if (si.mainDataBegin > 0) stats->reservoir++;
}

} // namespace

StreamDecode DecodeStream(const std::vector<uint8_t>& bytes, int maxCalls,
                          std::vector<int32_t> deliverySizes, int stallLimit) {
    StreamDecode out;
    FakeSource source(bytes);
    source.deliverySizes = std::move(deliverySizes);
    AudioStream* stream = nullptr;
    out.result.createStatus = zavCreateAudioStream(&stream, source.table());
    if (out.result.createStatus != 0) return out;
    int refusals = 0;
    for (int call = 0; call < maxCalls; call++) {
        AudioFrame* frame = nullptr;
        int32_t status = zavGetNextAudioFrame(stream, &frame);
        refusals = status == ZAV_STATUS_UNSUPPORTED_STREAM ? refusals + 1 : 0;
        if (stallLimit > 0 && refusals >= stallLimit) {
            out.stalled = true;
            out.result.finalStatus = status;
            break;
        }
        if (status == 0) {
            out.result.blocks.push_back(CopyBlock(*frame));
            Count(stream, &out.stats);
            continue;
        }
        if (out.result.codes.size() < 4096) out.result.codes.push_back(status);
        out.result.finalStatus = status;
        if (status == ZAV_STATUS_END_OF_STREAM) break;
    }
    zavDestroyAudioStream(stream);
    return out;
}

std::string Fingerprint(const std::vector<uint8_t>& input,
                        const std::vector<DecodedBlock>& blocks) {
    return Hex(HashBytes(input)) + " " + Hex(HashBlocks(blocks));
}

std::map<std::string, std::string> ReadFingerprintFile(const std::string& path) {
    std::map<std::string, std::string> entries;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        size_t tab = line.find('\t');
        if (tab != std::string::npos) entries[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return entries;
}

bool MergeFingerprintFile(const std::string& path, const std::map<std::string, std::string>& add) {
    std::map<std::string, std::string> all = ReadFingerprintFile(path);
    for (const auto& e : add) all[e.first] = e.second;
    std::ofstream out(path, std::ios::trunc);
    for (const auto& e : all) out << e.first << '\t' << e.second << '\n';
    return bool(out);
}

std::vector<Layer3Fixture> Layer3Fixtures() {
    std::vector<Layer3Fixture> rows;
    const std::string dir = FixtureDir();
    if (dir.empty()) return rows;
    for (const std::vector<std::string>& f : ReadTsv(dir + "/manifest.tsv")) {
        if (f.size() < 5 || f[0] == "file" || f[1] != "3") continue;
        Layer3Fixture row;
        row.file = f[0];
        row.rate = std::atoi(f[2].c_str());
        row.mode = f[3];
        row.reference = f[4];
        if (f.size() > 5) row.notes = f[5];
        rows.push_back(row);
    }
    return rows;
}

namespace {

std::map<std::string, std::string>& Kept() {
    static std::map<std::string, std::string> kept;
    return kept;
}

#if defined(ZAV_LAYER3_FINGERPRINTS_OUT)
class FingerprintWriter : public testing::Environment {
  public:
    void TearDown() override {
        if (!Kept().empty() && !MergeFingerprintFile(ZAV_LAYER3_FINGERPRINTS_OUT, Kept()))
            std::printf("could not write %s\n", ZAV_LAYER3_FINGERPRINTS_OUT);
    }
};
testing::Environment* const kWriter = testing::AddGlobalTestEnvironment(new FingerprintWriter);
#endif

} // namespace

void CheckFingerprint(const std::string& name, const std::string& fingerprint) {
    Kept()[name] = fingerprint;
#if defined(ZAV_LAYER3_FINGERPRINTS_NATIVE)
    static const std::map<std::string, std::string> native =
        ReadFingerprintFile(ZAV_LAYER3_FINGERPRINTS_NATIVE);
    auto it = native.find(name);
    if (it == native.end()) {
        std::string why = "no native fingerprint of " + name + " in " +
                          ZAV_LAYER3_FINGERPRINTS_NATIVE + " (run the native tests first)";
        if (FixturesRequired()) ADD_FAILURE() << why;
        std::printf("    %s\n", why.c_str());
        return;
    }
    const std::string input = fingerprint.substr(0, fingerprint.find(' '));
    ASSERT_EQ(it->second.substr(0, it->second.find(' ')), input)
        << "the native build decoded another version of " << name;
    EXPECT_EQ(it->second, fingerprint) << name << ": PCM differs from the native build's";
#endif
}

// SPDX-License-Identifier: BSD-2-Clause
// Every stream the tests know, decoded whole, against the fingerprint of its
// PCM recorded in pcm_fingerprints.tsv: the builds' output is fixed to the
// bit, on every platform and processor path.
//
// Recording: ZAV_RECORD_FINGERPRINTS=1 writes this build's column of the
// table from what it decodes now (the other build's column is kept).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/cpu/cpu_level.h"
#include "tests/support/fixtures.h"
#include "tests/support/fingerprints.h"
#include "tests/support/test_data.h"
#include "tests/support/vectors.h"

namespace {

#if ZAV_FIXED_POINT
constexpr int kColumn = 1; // zavopt
#else
constexpr int kColumn = 0; // zavgen
#endif

struct CatalogStream {
    std::string key;  // group/name, as in the table
    std::string path; // where the stream is now
};

// The conformance vectors, the fixtures of the manifest and the benchmark
// files that the fixture script made, where each is present.
std::vector<CatalogStream> Catalog() {
    std::vector<CatalogStream> streams;
    for (const ConformanceVector& v : ConformanceVectors())
        streams.push_back({"vectors/" + v.file, v.path});
    const std::string fixtures = FixtureDir();
    if (!fixtures.empty()) {
        for (const FixtureRow& row : FixtureRows())
            streams.push_back({"fixtures/" + row.file, fixtures + "/" + row.file});
        for (const char* name :
             {"l3-128.mp3", "l3-320.mp3", "l3-v2.mp3", "l3-64-22k.mp3", "l2-384.mp2", "l1-384.mp1"})
            streams.push_back({std::string("bench/") + name, fixtures + "/bench/" + name});
    }
    return streams;
}

bool Recording() {
    const char* v = std::getenv("ZAV_RECORD_FINGERPRINTS");
    return v && std::strcmp(v, "1") == 0;
}

TEST(PcmFingerprints, EveryStreamDecodesAsRecorded) {
    const std::vector<CatalogStream> streams = Catalog();
    if (streams.empty())
        GTEST_SKIP() << "neither the conformance vectors nor the fixtures are here";
    std::map<std::string, RecordedFingerprint> table = ReadFingerprintTable(ZAV_FINGERPRINT_TABLE);
    if (!Recording()) {
        ASSERT_FALSE(table.empty()) << "no fingerprints in " << ZAV_FINGERPRINT_TABLE;
    }

    int compared = 0, missing = 0, otherInput = 0;
    for (const CatalogStream& s : streams) {
        std::vector<uint8_t> bytes;
        if (!ReadFile(s.path, &bytes)) {
            // Fixture files are listed only when the script made them all.
            if (FixturesRequired()) ADD_FAILURE() << s.key << ": missing at " << s.path;
            missing++;
            continue;
        }
        const std::string input = Hex(HashBytes(bytes));
        const std::string pcm = Hex(HashBlocks(DecodeBytes(bytes).blocks));
        if (Recording()) {
            RecordedFingerprint& r = table[s.key];
            if (r.input != input) r = {input, {"-", "-"}};
            r.pcm[kColumn] = pcm;
            continue;
        }
        auto it = table.find(s.key);
        if (it == table.end()) {
            ADD_FAILURE() << s.key << ": no recorded fingerprint";
            continue;
        }
        if (it->second.input != input) {
            // Another encoder version made another stream: nothing to compare.
            std::printf("    %s: input differs from the recorded one, not compared\n",
                        s.key.c_str());
            otherInput++;
            continue;
        }
        EXPECT_EQ(it->second.pcm[kColumn], pcm) << s.key << ": PCM differs from the recorded";
        compared++;
    }
    if (Recording()) {
        ASSERT_TRUE(WriteFingerprintTable(ZAV_FINGERPRINT_TABLE, table));
        std::printf("    recorded %zu streams in %s\n", streams.size(), ZAV_FINGERPRINT_TABLE);
        return;
    }
    std::printf("    %d streams compared at level %s, %d with other input, %d missing\n", compared,
                CpuLevelName(ChosenCpuLevel()), otherInput, missing);
    EXPECT_GT(compared, 0);
}

} // namespace

// SPDX-License-Identifier: BSD-2-Clause
// The fixture set covers what the comparisons are meant to cover. Read from
// the streams' own headers (not from the manifest's words): every sampling
// rate, channel mode and joint-stereo mode extension, every Layer II
// allocation table, and frames with and without the error check word.
#include <map>
#include <set>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "tests/support/fixtures.h"
#include "tests/decoder/frame_walk.h"
#include "tests/support/test_data.h"

namespace {

constexpr int kRates[6] = {32000, 44100, 48000, 16000, 22050, 24000};
const char* const kModes[4] = {"stereo", "joint stereo", "dual channel", "single channel"};

struct Census {
    std::set<std::tuple<int, int, int>> rateModes;   // rate, mode, extension (-1 unless joint)
    std::set<std::tuple<char, int>> tableExtensions; // Layer II: table, extension (-1 unless joint)
    std::set<std::tuple<char, bool>> tablesBoundAtLimit; // Layer II joint: bound >= subband limit
    std::set<bool> errorCheck;
    std::set<char> tables;
};

std::map<int, Census> TakeCensus() {
    std::map<int, Census> byLayer;
    for (const FixtureRow& row : FixtureRows({1, 2})) {
        std::vector<uint8_t> bytes = ReadFixtureFile(row.file);
        for (const FrameInfo& f : WalkFrames(bytes)) {
            Census& c = byLayer[f.layer];
            int extension = f.mode == 1 ? f.modeExtension : -1;
            c.rateModes.insert({f.sampleRate, f.mode, extension});
            c.errorCheck.insert(f.errorCheck);
            if (f.layer != 2) continue;
            char table = LayerIITable(f);
            c.tables.insert(table);
            c.tableExtensions.insert({table, extension});
            if (f.mode == 1)
                c.tablesBoundAtLimit.insert(
                    {table, 4 * (f.modeExtension + 1) >= LayerIISubbandLimit(table)});
        }
    }
    return byLayer;
}

const std::map<int, Census>& TheCensus() {
    static const std::map<int, Census> census = TakeCensus();
    return census;
}

TEST(FixtureCoverage, LayerIHasEveryRateModeAndExtension) {
    ZAV_NEED_FIXTURES();
    ASSERT_TRUE(TheCensus().count(1)) << "no Layer I fixture";
    const Census& c = TheCensus().at(1);
    for (int rate : kRates) {
        for (int mode = 0; mode < 4; mode++) {
            if (mode == 1) {
                for (int x = 0; x < 4; x++)
                    EXPECT_TRUE(c.rateModes.count({rate, 1, x}))
                        << rate << " Hz joint stereo, mode extension " << x;
            } else {
                EXPECT_TRUE(c.rateModes.count({rate, mode, -1})) << rate << " Hz " << kModes[mode];
            }
        }
    }
    EXPECT_EQ(c.errorCheck.size(), 2u) << "frames with and without the error check word";
}

TEST(FixtureCoverage, LayerIIHasEveryRateModeTableAndExtension) {
    ZAV_NEED_FIXTURES();
    ASSERT_TRUE(TheCensus().count(2)) << "no Layer II fixture";
    const Census& c = TheCensus().at(2);
    for (int rate : kRates)
        for (int mode = 0; mode < 4; mode++) {
            bool found = false;
            for (int x = -1; x < 4; x++) found = found || c.rateModes.count({rate, mode, x});
            EXPECT_TRUE(found) << rate << " Hz " << kModes[mode];
        }
    for (char table : {'a', 'b', 'c', 'd', 'L'}) {
        EXPECT_TRUE(c.tables.count(table)) << "allocation table " << table;
        EXPECT_TRUE(c.tableExtensions.count({table, -1}))
            << "table " << table << " without joint stereo";
    }
    // Tables with room for an intensity region have every extension; with
    // tables c and d the bound reaches the limit, or is lowered to it.
    for (char table : {'a', 'b', 'L'})
        for (int x = 0; x < 4; x++)
            EXPECT_TRUE(c.tableExtensions.count({table, x}))
                << "table " << table << ", mode extension " << x;
    for (char table : {'c', 'd'}) {
        EXPECT_TRUE(c.tablesBoundAtLimit.count({table, false}))
            << "table " << table << " intensity";
        EXPECT_TRUE(c.tablesBoundAtLimit.count({table, true}))
            << "table " << table << " bound at limit";
        EXPECT_TRUE(c.tableExtensions.count({table, 3}))
            << "table " << table << ", bound 16 lowered";
    }
    EXPECT_EQ(c.errorCheck.size(), 2u) << "frames with and without the error check word";
}

} // namespace

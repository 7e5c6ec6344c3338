// SPDX-License-Identifier: BSD-2-Clause
// The tables transcribed into the decoder agree with the published tables
// beside the project (../shared/iso-tables): the synthesis window as printed,
// the Layer II allocation tables and the classes of quantisation.
#include <cstdlib>
#include <ostream>

#include <gtest/gtest.h>

#include "audio/decoder/layer2_tables.h"
#include "audio/decoder/synthesis/synthesis_tables.h"
#include "tests/decoder/mini_json.h"
#include "tests/support/test_data.h"

namespace {

// Returns false only when the shared directory is not found or the file can't be read, which the
// callers turn into a skip. A file that is there but does not parse records a failure and still
// returns true, so damaged data can't pass for absent data.
bool LoadTable(const char* name, JsonValue* out) {
    std::string dir = SharedDir();
    if (dir.empty()) return false;
    std::vector<uint8_t> bytes;
    if (!ReadFile(dir + "/iso-tables/" + name, &bytes)) return false;
    std::string error;
    EXPECT_TRUE(ParseJson(std::string(bytes.begin(), bytes.end()), out, &error))
        << name << ": " << error;
    return true;
}

// Parses the printed text straight to a float and compares exactly. Going through a double first
// could round twice and end on a neighbouring value.
TEST(DecoderTables, SynthesisWindowIsThePrintedTable) {
    JsonValue window;
    if (!LoadTable("synthesis_window.json", &window))
        GTEST_SKIP() << "../shared/iso-tables/synthesis_window.json is not there";
    const JsonValue& d = window["D"];
    ASSERT_EQ(d.size(), 512u);
    for (size_t i = 0; i < 512; i++) {
        // The single nearest to the printed nine-decimal value.
        ASSERT_EQ(SynthesisWindowCoefficients[i], std::strtof(d[i].text.c_str(), nullptr))
            << "D[" << i << "] printed " << d[i].text;
    }
}

// Checks the packed class words through their accessors, and the two constant tables beside them,
// all indexed by the same class number.
TEST(DecoderTables, QuantisationClassesAreThePrintedTable) {
    JsonValue tables;
    if (!LoadTable("layer2_allocation.json", &tables))
        GTEST_SKIP() << "../shared/iso-tables/layer2_allocation.json is not there";
    const JsonValue& classes = tables["classes"];
    ASSERT_EQ(classes.size(), 17u);
    for (size_t k = 0; k < 17; k++) {
        const JsonValue& c = classes[k];
        const uint32_t word = QuantClassWords[k];
        // The word carries its own position in the table, so reordering the rows without changing
        // the words fails here.
        EXPECT_EQ(ClassIndex(word), int(k));
        EXPECT_EQ(ClassLevels(word), int(c["levels"].number)) << "class " << k;
        EXPECT_EQ(ClassBits(word), int(c["bits_per_codeword"].number)) << "class " << k;
        EXPECT_EQ(ClassGrouped(word), c["grouped"].boolean) << "class " << k;
        EXPECT_EQ(QuantClassC[k], std::strtod(c["C"].text.c_str(), nullptr)) << "class " << k;
        // The table holds the printed D less 1: a printed 0.5 would be stored as -0.5. The
        // subtraction can round, hence a tolerance here where C is compared exactly.
        EXPECT_NEAR(QuantClassD[k], std::strtod(c["D"].text.c_str(), nullptr) - 1.0, 1e-15)
            << "class " << k;
    }
}

// Pairs a table's key in the JSON file with the index of the decoder's set that should match it.
struct SetCase {
    const char* key;
    AllocationSetIndex set;
};
// GoogleTest finds this by argument-dependent lookup and prints the key in place of the struct's
// raw bytes.
void PrintTo(const SetCase& c, std::ostream* os) {
    *os << c.key;
}

class AllocationTableTest : public ::testing::TestWithParam<SetCase> {};

TEST_P(AllocationTableTest, RowsHoldThePrintedClasses) {
    JsonValue tables;
    if (!LoadTable("layer2_allocation.json", &tables))
        GTEST_SKIP() << "../shared/iso-tables/layer2_allocation.json is not there";
    const JsonValue& table = tables["tables"][GetParam().key];
    // Stops at a key that did not lead to an object, before its members are read.
    ASSERT_EQ(table.kind, JsonValue::Object) << GetParam().key;
    const AllocationTableSet& set = AllocationSets[GetParam().set];
    ASSERT_EQ(set.sblimit, int(table["sblimit"].number));
    const JsonValue& subbands = table["subbands"];
    ASSERT_EQ(subbands.size(), size_t(set.sblimit));
    for (int sb = 0; sb < set.sblimit; sb++) {
        const JsonValue& entry = subbands[size_t(sb)];
        const uint32_t* row = set.rows[sb];
        const int nbal = int(entry["nbal"].number);
        // Entry 0 of a row is the width of the allocation field, not a class; the classes start at
        // entry 1.
        ASSERT_EQ(int(row[0]), nbal) << "subband " << sb;
        const JsonValue& levels = entry["levels"];
        // Code 0 has no entry in the printed list, so a field of 4 bits lists 15 levels and code 1
        // is found at index 0.
        ASSERT_EQ(levels.size(), size_t((1 << nbal) - 1));
        // Runs over all codes of the widest field whatever the row's own width. With 2 bits, codes
        // 1 to 3 are compared and 4 to 15 must be zero.
        for (int code = 1; code < 16; code++) {
            if (code < (1 << nbal))
                EXPECT_EQ(ClassLevels(row[code]), int(levels[size_t(code - 1)].number))
                    << "subband " << sb << " code " << code;
            else
                EXPECT_EQ(row[code], 0u) << "subband " << sb << " code " << code;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sets, AllocationTableTest,
                         ::testing::Values(SetCase{"3-B.2a", kSetA}, SetCase{"3-B.2b", kSetB},
                                           SetCase{"3-B.2c", kSetC}, SetCase{"3-B.2d", kSetD},
                                           SetCase{"LSF-B.1", kSetLsf}),
                         [](const auto& info) {
                             std::string name = info.param.key;
                             // Test names may hold only letters, digits and underscores, so 3-B.2a
                             // becomes 3_B_2a.
                             for (char& c : name)
                                 if (c == '-' || c == '.') c = '_';
                             return name;
                         });

} // namespace

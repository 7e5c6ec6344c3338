// SPDX-License-Identifier: BSD-2-Clause
// The list of exported functions as the build read it (the export tables and
// the names the export checks compare the libraries with) against the list
// as the compiler reads it: the same functions, in the same order.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/interface/function_rules.h"
#include "tests/support/test_data.h"

namespace {

TEST(FunctionList, TheBuildsExportListNamesEveryListedFunction) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadFile(ZAV_EXPORTS_LIST, &bytes)) << ZAV_EXPORTS_LIST;
    std::istringstream lines(std::string(bytes.begin(), bytes.end()));
    std::vector<std::string> exported;
    for (std::string name; std::getline(lines, name);) exported.push_back(name);

    std::vector<std::string> listed;
    for (const FunctionRules& rules : kFunctionRules) listed.push_back(rules.name);
    EXPECT_EQ(exported, listed);
    EXPECT_EQ(listed.size(), 31u);
}

} // namespace

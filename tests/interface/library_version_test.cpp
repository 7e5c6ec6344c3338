// SPDX-License-Identifier: BSD-2-Clause
// The version record of the build these tests link.
#include <cstring>

#include <gtest/gtest.h>

#include "audio/interface/zav.h"

namespace {

TEST(LibraryVersion, IsOnePointSeventyFiveOfTheLinkedBuild) {
    const AudioLibraryVersion* version = nullptr;
    ASSERT_EQ(zavGetAudioLibraryVersion(&version), 0);
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->major, 1);
    EXPECT_EQ(version->minor, 75);
    EXPECT_STREQ(version->buildVariant, ZAV_FIXED_POINT ? "OP" : "GN");
    ASSERT_NE(version->buildDate, nullptr);
    EXPECT_EQ(std::strlen(version->buildDate), 11u); // "Mmm dd yyyy"
    EXPECT_EQ(zavGetAudioLibraryVersion(nullptr), ZAV_STATUS_INVALID_ARGUMENT);
}

} // namespace

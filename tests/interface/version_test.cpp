// SPDX-License-Identifier: BSD-2-Clause
// The version record: 1.75, the build date as the compiler writes it
// ("Oct  4 2001"), and the build variant.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "audio/interface/zav.h"

namespace {

// Works by fixed positions: in "Oct  4 2001" the month is at 0 to 2, the day at 4 and 5, the year
// at 7 to 10.
bool IsBuildDate(const std::string& s) {
    static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The length is tested first, so the fixed indexes here and below stay in range; "2001-10-04"
    // has 10 characters and stops here.
    if (s.size() != 11 || s[3] != ' ' || s[6] != ' ') return false;
    bool month = false;
    for (const char* m : kMonths) month = month || s.compare(0, 3, m) == 0;
    // The day is padded with a space, not a zero: " 4", "14".
    bool day = (s[4] == ' ' && s[5] >= '1' && s[5] <= '9') ||
               (s[4] >= '1' && s[4] <= '3' && s[5] >= '0' && s[5] <= '9');
    bool year = true;
    for (int i = 7; i < 11; i++) year = year && s[size_t(i)] >= '0' && s[size_t(i)] <= '9';
    return month && day && year;
}

TEST(Version, RecordHoldsVersionDateAndVariant) {
    const AudioLibraryVersion* v = nullptr;
    ASSERT_EQ(zavGetAudioLibraryVersion(&v), 0);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->major, 1);
    EXPECT_EQ(v->minor, 75);
    // Asserted, not expected, because the next check builds a std::string from the pointer, which
    // must not be null.
    ASSERT_NE(v->buildDate, nullptr);
    EXPECT_TRUE(IsBuildDate(v->buildDate)) << "\"" << v->buildDate << "\"";
    ASSERT_NE(v->buildVariant, nullptr);
    EXPECT_STREQ(v->buildVariant, ZAV_FIXED_POINT ? "OP" : "GN");
}

// Compares addresses, not contents: a fresh copy per call would fail even with equal fields.
TEST(Version, RecordIsOneStaticRecord) {
    const AudioLibraryVersion* first = nullptr;
    const AudioLibraryVersion* second = nullptr;
    ASSERT_EQ(zavGetAudioLibraryVersion(&first), 0);
    ASSERT_EQ(zavGetAudioLibraryVersion(&second), 0);
    EXPECT_EQ(first, second);
}

TEST(Version, NullOutIsRefused) {
    EXPECT_EQ(zavGetAudioLibraryVersion(nullptr), -7);
}

TEST(Version, DateCheckAcceptsOnlyTheCompilerForm) {
    EXPECT_TRUE(IsBuildDate("Oct  4 2001"));
    EXPECT_TRUE(IsBuildDate(__DATE__));
    // Right length and separators, so only the day test rejects it: s[4] is '0', neither a space
    // nor 1 to 3.
    EXPECT_FALSE(IsBuildDate("Oct 04 2001"));
    EXPECT_FALSE(IsBuildDate("2001-10-04"));
    EXPECT_FALSE(IsBuildDate("Okt  4 2001"));
}

} // namespace

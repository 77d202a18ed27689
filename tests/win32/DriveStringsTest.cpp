#include "platform/win32/DriveStrings.h"

#include <gtest/gtest.h>

namespace vernisel::win32 {
namespace {

TEST(DriveStringsTest, DriveStringsSplitAtEachNul) {
    using namespace std::string_literals;
    EXPECT_EQ(SplitDriveStrings(L"A:\\\0C:\\\0Z:\\\0\0"s),
              (std::vector<std::wstring>{L"A:\\", L"C:\\", L"Z:\\"}));
    // Cut short by a buffer too small: what is whole is kept.
    EXPECT_EQ(SplitDriveStrings(L"C:\\\0D:"s), (std::vector<std::wstring>{L"C:\\", L"D:"}));
    EXPECT_TRUE(SplitDriveStrings(L"\0\0"s).empty());
    EXPECT_TRUE(SplitDriveStrings(L""s).empty());
}

} // namespace
} // namespace vernisel::win32

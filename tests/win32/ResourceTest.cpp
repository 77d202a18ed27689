// The Windows program's resources, linked into this test as into the program: the
// version information as the system reads it from the file, and the manifest by what
// it changes in the running process.

#include <cwctype>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <windows.h>

namespace {

std::vector<char> VersionInfoOfThisProgram() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
    std::vector<char> data(size);
    if (size == 0 || GetFileVersionInfoW(path, 0, size, data.data()) == FALSE) {
        data.clear();
    }
    return data;
}

std::wstring StringValue(std::vector<char>& info, const wchar_t* name) {
    void* value = nullptr;
    UINT length = 0;
    const std::wstring query = std::wstring(L"\\StringFileInfo\\041904E3\\") + name;
    if (VerQueryValueW(info.data(), query.c_str(), &value, &length) == FALSE || length == 0) {
        return L"(none)";
    }
    return static_cast<const wchar_t*>(value);
}

TEST(ResourceTest, VersionInformationIsRussianWithItsNumbersAndTexts) {
    std::vector<char> info = VersionInfoOfThisProgram();
    ASSERT_FALSE(info.empty()) << "no version information in the file";

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000U);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00000001U);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000U);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00000001U);

    WORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &length));
    ASSERT_GE(length, 4U);
    EXPECT_EQ(translation[0], 1049); // Russian
    EXPECT_EQ(translation[1], 1251);

    EXPECT_EQ(StringValue(info, L"FileVersion"), L"1.0.0.1");
    EXPECT_EQ(StringValue(info, L"ProductVersion"), L"1.0.0.0");
    EXPECT_EQ(StringValue(info, L"ProductName"), L"Vernisel");
    EXPECT_EQ(StringValue(info, L"OriginalFilename"), L"vernisel.exe");
}

TEST(ResourceTest, IconIsResourceOneWithItsSizes) {
    HINSTANCE self = GetModuleHandleW(nullptr);
    for (const int size : {16, 32, 48, 256}) {
        HICON icon = static_cast<HICON>(
            LoadImageW(self, MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
        ASSERT_NE(icon, nullptr) << size;
        ICONINFO parts{};
        ASSERT_TRUE(GetIconInfo(icon, &parts));
        BITMAP colour{};
        GetObjectW(parts.hbmColor, sizeof(colour), &colour);
        EXPECT_EQ(colour.bmWidth, size);
        DeleteObject(parts.hbmColor);
        DeleteObject(parts.hbmMask);
        DestroyIcon(icon);
    }
}

TEST(ResourceTest, ManifestGivesCommonControlsSixAndTheUtf8CodePage) {
    // The common controls this process loads are those of version 6 from the
    // side-by-side store, as the manifest asks; without it they come from system32.
    // (Wine's DllGetVersion says 5.81 for both, so the place is what tells them apart.)
    HMODULE controls = LoadLibraryW(L"comctl32.dll");
    ASSERT_NE(controls, nullptr);
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(controls, path, MAX_PATH);
    std::wstring lower(path);
    for (wchar_t& c : lower) {
        c = static_cast<wchar_t>(towlower(c));
    }
    EXPECT_NE(lower.find(L"\\winsxs\\amd64_microsoft.windows.common-controls_6595b64144ccf1df_6."),
              std::wstring::npos)
        << "comctl32 loaded from " << std::string(lower.begin(), lower.end());
    // Narrow texts are UTF-8 for this process.
    EXPECT_EQ(GetACP(), static_cast<UINT>(CP_UTF8));
}

} // namespace

// The programs' resources as app/res/resources.cmake links them into this test: the four
// faces behind the font seam, in order, the program icon and the version block.
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "font_source.h"

namespace ui {
namespace {

TEST(Resources, FacesInOrder) {
  // Sizes of the TTF files in the build's font folder, in the order of ui::fonts.
  const std::array<std::size_t, kFontCount> sizes{RAVEK_FONT_SIZES};
  for (int i = 0; i < kFontCount; ++i) {
    const auto bytes = font_bytes(i);
    EXPECT_EQ(bytes.size(), sizes[i]) << i;
    ASSERT_GE(bytes.size(), 4u) << i;
    const unsigned char sfnt[] = {0, 1, 0, 0};  // TrueType outlines
    EXPECT_EQ(std::memcmp(bytes.data(), sfnt, 4), 0) << i;
  }
  EXPECT_TRUE(font_bytes(kFontCount).empty());
}

// Every image of the icon group decodes through the system's own loader, the 256 px one
// stored as PNG included.
TEST(Resources, IconAtEverySize) {
  HRSRC group_res = FindResourceW(nullptr, MAKEINTRESOURCEW(1), RT_GROUP_ICON);
  ASSERT_NE(group_res, nullptr);
  auto* group = static_cast<BYTE*>(LockResource(LoadResource(nullptr, group_res)));
  ASSERT_NE(group, nullptr);
  const WORD count = *reinterpret_cast<const WORD*>(group + 4);  // idCount of GRPICONDIR
  EXPECT_EQ(count, 7);
  for (int px : {16, 20, 24, 32, 48, 64, 256}) {
    SCOPED_TRACE(px);
    const int id = LookupIconIdFromDirectoryEx(group, TRUE, px, px, LR_DEFAULTCOLOR);
    HRSRC res = FindResourceW(nullptr, MAKEINTRESOURCEW(id), RT_ICON);
    ASSERT_NE(res, nullptr);
    auto* data = static_cast<BYTE*>(LockResource(LoadResource(nullptr, res)));
    HICON icon = CreateIconFromResourceEx(data, SizeofResource(nullptr, res), TRUE, 0x00030000,
                                          px, px, LR_DEFAULTCOLOR);
    ASSERT_NE(icon, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP bm{};
    GetObjectW(info.hbmColor, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, px);
    EXPECT_EQ(bm.bmHeight, px);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
  }
  // What the window class and the tray ask for.
  HANDLE icon = LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON,
                           GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0);
  EXPECT_NE(icon, nullptr);
  DestroyIcon(static_cast<HICON>(icon));
}

// The version block, read as the launcher reads a downloaded installer's.
TEST(Resources, VersionBlock) {
  wchar_t path[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(nullptr, path, MAX_PATH), 0u);
  const DWORD size = GetFileVersionInfoSizeW(path, nullptr);
  ASSERT_GT(size, 0u);
  std::vector<BYTE> block(size);
  ASSERT_TRUE(GetFileVersionInfoW(path, 0, size, block.data()));
  VS_FIXEDFILEINFO* info = nullptr;
  UINT len = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&info), &len));
  ASSERT_GE(len, sizeof(VS_FIXEDFILEINFO));
  EXPECT_EQ(info->dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(HIWORD(info->dwFileVersionMS), 0);
  EXPECT_EQ(LOWORD(info->dwFileVersionMS), 2);
  EXPECT_EQ(HIWORD(info->dwFileVersionLS), 4);
  wchar_t* text = nullptr;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\StringFileInfo\\040904B0\\OriginalFilename",
                             reinterpret_cast<void**>(&text), &len));
  EXPECT_STREQ(text, L"ui_theme_test.exe");
}

}  // namespace
}  // namespace ui

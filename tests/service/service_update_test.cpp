#include "service_update.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace ravek {
namespace {

TEST(Version, Value) {
  struct Case {
    const char* text;
    int64_t value;
  };
  const Case cases[] = {
      {"0.2.4", 204},
      {"0.10.0", 1000},
      {"1.0.0", 10000},
      {"0.100.0", 10000},  // a component of 100 spills into the next one
      {"", 0},
      {"1", 10000},
      {"1.2", 10200},
      {"1.2.3.4", 10203},
      {"1.2.x", 10200},
      {"v1.2.3", 0},
      {" 1. 2. +3", 10203},  // "%d" skips blanks and takes a sign
      {"1 .2.3", 10000},     // the dot must follow at once
      {"-1.0.0", -10000},
      {"99999999999999999999.0.0", int64_t{INT_MAX} * 10000},  // clamped, not undefined
  };
  for (const Case& c : cases) EXPECT_EQ(version_value(c.text), c.value) << c.text;
}

TEST(Version, Newer) {
  // The build's version is the project's, text and numbers alike.
  EXPECT_EQ(version_value(kBuildVersion), version_value(kBuildVersionMajor, kBuildVersionMinor, kBuildVersionPatch));
  EXPECT_EQ(std::string(kBuildVersion), std::to_string(kBuildVersionMajor) + "." + std::to_string(kBuildVersionMinor) +
                                            "." + std::to_string(kBuildVersionPatch));
  struct Case {
    const char* latest;
    bool newer;
  };
  const Case cases[] = {
      {"0.10.0", true}, {"0.2.5", true},  {"1.0", true},   {"0.2.4", false},
      {"0.2.3", false}, {"", false},      {"junk", false},
  };
  // Against a build of 0.2.4, and against this build one step on.
  for (const Case& c : cases) EXPECT_EQ(newer(c.latest, "0.2.4"), c.newer) << c.latest;
  const std::string next_patch = std::to_string(kBuildVersionMajor) + "." + std::to_string(kBuildVersionMinor) + "." +
                                 std::to_string(kBuildVersionPatch + 1);
  EXPECT_TRUE(newer(next_patch));
  EXPECT_FALSE(newer(kBuildVersion));
}

TEST(UpdateUrl, HttpsOrALocalTestHost) {
  const std::string fallback = "https://downloads.invalid/ravek-setup.exe";
  struct Case {
    const char* url;
    bool kept;
  };
  const Case cases[] = {
      {"https://example.invalid/ravek-setup.exe", true},
      {"http://127.0.0.1/ravek-setup.exe", true},
      {"http://127.0.0.1:8080/x", true},
      {"http://localhost", true},
      {"http://localhost?x", true},
      {"http://example.invalid/ravek-setup.exe", false},
      {"http://localhost.example.invalid/x", false},  // the host must be exactly localhost
      {"http://127.0.0.1.example.invalid/x", false},
      {"http://localhost@example.invalid/x", false},
      {"http://127.0.0.1:80@example.invalid/x", false},  // user information, then another host
      {"http://localhost:@example.invalid/x", false},
      {"HTTPS://example.invalid/x", false},
      {"ftp://example.invalid/x", false},
      {"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(update_url(c.url, fallback), c.kept ? c.url : fallback) << c.url;
}

TEST(UpdateUrl, DownloadScheme) {
  EXPECT_TRUE(download_allowed(true, "example.invalid"));
  EXPECT_TRUE(download_allowed(false, "127.0.0.1"));
  EXPECT_TRUE(download_allowed(false, "localhost"));
  EXPECT_FALSE(download_allowed(false, "example.invalid"));
  EXPECT_FALSE(download_allowed(false, "localhost.example.invalid"));
}

// A download of `size` bytes in pieces of `piece`, ending with `end` (0 clean, -1 failed).
ReadFn body(uint64_t size, size_t piece, long long end = 0) {
  auto sent = std::make_shared<uint64_t>(0);
  return [=](char* into, size_t room) -> long long {
    if (*sent >= size) return end;
    size_t n = static_cast<size_t>(std::min<uint64_t>({room, piece, size - *sent}));
    std::fill(into, into + n, 'z');
    *sent += n;
    return static_cast<long long>(n);
  };
}

TEST(Download, WhenItIsComplete) {
  struct Case {
    uint64_t size;
    size_t piece;
    long long end;
    uint64_t content_length;
    bool write_ok;
    bool complete;
    const char* why;
  };
  const Case cases[] = {
      {200000, 65536, 0, 200000, true, true, "length given and met"},
      {200000, 1000, 0, 0, true, true, "no length: a clean end is enough"},
      {200000, 65536, 0, 300000, true, false, "shorter than the length"},
      {200000, 65536, -1, 0, true, false, "read failed"},
      {0, 65536, 0, 0, true, false, "nothing arrived"},
      {200000, 65536, 0, 200000, false, false, "write failed"},
      {kDownloadLimit + 1, 65536, 0, 0, true, false, "over 64 MiB"},
  };
  for (const Case& c : cases) {
    uint64_t stored = 0;
    std::vector<float> progress;
    Download d = download_body(
        body(c.size, c.piece, c.end),
        [&](const char*, size_t n) { return c.write_ok && (stored += n, true); },
        c.content_length, [&](float f) { progress.push_back(f); });
    EXPECT_EQ(download_complete(d, c.content_length), c.complete) << c.why;
    EXPECT_EQ(d.written, stored) << c.why;
    EXPECT_LE(d.written, kDownloadLimit + kDownloadChunk) << c.why;
    for (size_t i = 1; i < progress.size(); ++i) EXPECT_GE(progress[i], progress[i - 1]);
    if (!progress.empty()) {
      EXPECT_LE(progress.back(), 1.0f) << c.why;
    }
    if (c.complete && c.content_length) {
      EXPECT_EQ(progress.back(), 1.0f) << c.why;
    }
    if (!c.content_length) {
      EXPECT_TRUE(progress.empty()) << c.why;
    }
  }
}

TEST(Download, DigestOfTheBytesWritten) {
  std::string abc = "abc";
  Download d = download_body(
      [&](char* into, size_t) -> long long {
        if (abc.empty()) return 0;
        into[0] = abc[0];
        abc.erase(0, 1);
        return 1;
      },
      [](const char*, size_t) { return true; }, 0, nullptr);
  const std::string sha_abc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
  EXPECT_TRUE(digest_matches(sha_abc, d.sha256));
  std::string upper = sha_abc;
  for (char& c : upper) c = static_cast<char>(std::toupper(c));
  EXPECT_TRUE(digest_matches(upper, d.sha256));
  EXPECT_FALSE(digest_matches("", d.sha256));  // no published digest: never started
  EXPECT_FALSE(digest_matches(sha_abc.substr(1), d.sha256));
  EXPECT_FALSE(digest_matches(sha_abc.substr(0, 63) + "c", d.sha256));
  EXPECT_FALSE(digest_matches(sha_abc.substr(0, 63) + "g", d.sha256));
}

TEST(Installer, VersionMustBeNewerThanTheBuild) {
  EXPECT_FALSE(installer_newer(0x00000002, 0x00040000, "0.2.4"));  // 0.2.4 itself
  EXPECT_TRUE(installer_newer(0x00000002, 0x00050000, "0.2.4"));   // 0.2.5
  EXPECT_TRUE(installer_newer(0x00000003, 0x00000000, "0.2.4"));   // 0.3.0
  EXPECT_FALSE(installer_newer(0x00000002, 0x0003FFFF, "0.2.4"));  // 0.2.3; the build word is ignored
  EXPECT_FALSE(installer_newer(0, 0));                             // no version information
  const uint32_t ms = (uint32_t(kBuildVersionMajor) << 16) | uint32_t(kBuildVersionMinor);
  EXPECT_FALSE(installer_newer(ms, uint32_t(kBuildVersionPatch) << 16));  // this build itself
  EXPECT_TRUE(installer_newer(ms, uint32_t(kBuildVersionPatch + 1) << 16));
}

TEST(Installer, CommandLineAndFileName) {
  EXPECT_EQ(installer_command_line(L"C:\\Temp\\ravek-setup-12.exe", L"C:\\Users\\A B\\ravek"),
            L"\"C:\\Temp\\ravek-setup-12.exe\" --update --dir \"C:\\Users\\A B\\ravek\"");
  // A trailing backslash would otherwise escape the closing quote.
  EXPECT_EQ(installer_command_line(L"s.exe", L"D:\\"), L"\"s.exe\" --update --dir \"D:\\\\\"");
  EXPECT_EQ(installer_file_name(0x4242), L"ravek-setup-0000000000004242.exe");
  EXPECT_EQ(installer_file_name(0xfedcba9876543210), L"ravek-setup-fedcba9876543210.exe");
}

}  // namespace
}  // namespace ravek

// The installer download for real: WinHTTP against the loopback test service (which runs
// this test), the file in the launcher's folder of the temporary folder and the version resource of the fake
// installers. Each scenario gives its refusal, and no file is left in the temporary folder
// but the verified installer.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "launcher_fakes.h"
#include "service_update.h"
#include "system_win32.h"
#include "update_job.h"

namespace rvlaunch {
namespace {

namespace fs = std::filesystem;

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

std::string file_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Downloads left behind in the temporary folder.
int leftovers() {
  int n = 0;
  for (const auto& e : fs::directory_iterator(sys::download_target().parent_path()))
    if (e.path().filename().wstring().rfind(L"ravek-setup-", 0) == 0) ++n;
  return n;
}

class Download : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = env("RAVEK_TEST_SERVICE");
    if (base_.empty()) GTEST_SKIP() << "run through tests/service_server/service.py run";
    target_ = sys::download_target();
    ASSERT_FALSE(target_.empty());
    fs::remove(target_);
    sha_new_ = testing::hex_sha256(file_bytes(fs::path(RAVEK_TEST_FILES) / "fake-setup-new.exe"));
    sha_old_ = testing::hex_sha256(file_bytes(fs::path(RAVEK_TEST_FILES) / "fake-setup-old.exe"));
  }
  void TearDown() override {
    if (!target_.empty()) fs::remove(target_);
  }
  DownloadOutcome get(const std::string& url, const std::string& sha) {
    return download_installer(url, sha, target_, sys::download_edges(), progress_);
  }

  std::string base_;
  fs::path target_;
  std::string sha_new_, sha_old_;
  std::atomic<float> progress_{0};
};

TEST_F(Download, AVerifiedInstallerIsKept) {
  DownloadOutcome d = get(base_ + "/dl/good", sha_new_);
  EXPECT_EQ(d.refusal, Refusal::none) << refusal_name(d.refusal);
  EXPECT_EQ(d.setup_path, target_);
  d.hold.reset();
  EXPECT_EQ(testing::hex_sha256(file_bytes(target_)), sha_new_);
  EXPECT_FLOAT_EQ(progress_.load(), 1.0f);
  const auto [ms, ls] = sys::download_edges().file_version(target_);
  EXPECT_EQ(ms, 0x00000003u);
  EXPECT_EQ(ls, 0x00000000u);
}

TEST_F(Download, EveryRefusalLeavesNothingBehind) {
  struct Case {
    std::string url;
    bool new_sha;
    Refusal want, or_else;
  };
  const Case cases[] = {
      {base_ + "/dl/old", false, Refusal::not_newer, Refusal::not_newer},
      {base_ + "/dl/good", false, Refusal::digest, Refusal::digest},
      {base_ + "/dl/length-mismatch", true, Refusal::length_mismatch, Refusal::incomplete},
      {base_ + "/dl/cut-off", true, Refusal::incomplete, Refusal::length_mismatch},
      {base_ + "/dl/huge", true, Refusal::too_large, Refusal::too_large},
      {base_ + "/dl/huge-unannounced", true, Refusal::too_large, Refusal::too_large},
      {base_ + "/dl/missing", true, Refusal::status, Refusal::status},
      {env("RAVEK_TEST_CLOSED") + "/dl/good", true, Refusal::no_answer, Refusal::no_answer},
      {"http://example.invalid/dl/good", true, Refusal::address, Refusal::address},
      {"file:///C:/windows/notepad.exe", true, Refusal::address, Refusal::address},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    const DownloadOutcome d = get(c.url, c.new_sha ? sha_new_ : sha_old_);
    EXPECT_TRUE(d.refusal == c.want || d.refusal == c.or_else) << refusal_name(d.refusal);
    EXPECT_TRUE(d.setup_path.empty());
    EXPECT_FALSE(fs::exists(target_));
    EXPECT_EQ(leftovers(), 0);
  }
}

// What was checked is what starts: from the verification to the release of the outcome's
// seal nobody may write, rename or delete the installer, while reading it (as the version
// functions and CreateProcessW do) stays possible. Each download gets a new name of its own.
TEST_F(Download, AVerifiedInstallerStaysAsCheckedUntilItsSealGoes) {
  DownloadOutcome d = get(base_ + "/dl/good", sha_new_);
  ASSERT_EQ(d.refusal, Refusal::none) << refusal_name(d.refusal);
  ASSERT_TRUE(d.hold);
  const fs::path moved = target_.parent_path() / L"moved-installer.exe";
  HANDLE w = CreateFileW(target_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(w, INVALID_HANDLE_VALUE) << "the verified installer could be written";
  if (w != INVALID_HANDLE_VALUE) CloseHandle(w);
  EXPECT_FALSE(MoveFileW(target_.c_str(), moved.c_str())) << "the verified installer could be swapped";
  EXPECT_FALSE(DeleteFileW(target_.c_str()));
  HANDLE r = CreateFileW(target_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         0, nullptr);
  EXPECT_NE(r, INVALID_HANDLE_VALUE) << "reading is still allowed";
  if (r != INVALID_HANDLE_VALUE) CloseHandle(r);
  const auto [ms, ls] = sys::download_edges().file_version(target_);
  EXPECT_EQ(ms, 0x00000003u);
  d.hold.reset();
  EXPECT_TRUE(MoveFileW(target_.c_str(), moved.c_str()));
  fs::remove(moved);
  EXPECT_NE(sys::download_target(), sys::download_target());
  EXPECT_EQ(sys::download_target().parent_path().filename(), sys::kDownloadFolder);
}

// No announced length: fine when the body ends cleanly.
TEST_F(Download, NoAnnouncedLength) {
  EXPECT_EQ(get(base_ + "/dl/no-length", sha_new_).refusal, Refusal::none);
}

// A slow server: the download goes on while progress moves, and succeeds.
TEST_F(Download, ASlowServerShowsProgress) {
  std::atomic<bool> finished{false};
  std::atomic<bool> midway{false};
  std::thread watch([&] {
    while (!finished) {
      const float p = progress_;
      if (p > 0.05f && p < 0.95f) midway = true;
      Sleep(5);
    }
  });
  const DownloadOutcome d = get(base_ + "/dl/slow", sha_new_);
  finished = true;
  watch.join();
  EXPECT_EQ(d.refusal, Refusal::none) << refusal_name(d.refusal);
  EXPECT_TRUE(midway.load());
}

}  // namespace
}  // namespace rvlaunch

// The installer download: every way a download can go wrong is refused, leaves no file
// behind and never reaches the version check; only a whole, announced-length, signed-digest,
// newer installer is kept. Streams are fakes; the file is real, in the test's own folder.
#include "update_job.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "launcher_fakes.h"

namespace rvlaunch {
namespace {

namespace fs = std::filesystem;
using testing::FakeServer;
using testing::hex_sha256;

class UpdateJob : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing::scratch_dir("update_job");
    target_ = dir_ / "ravek-setup-42.exe";
  }
  void TearDown() override { fs::remove_all(dir_); }

  DownloadOutcome run(const std::string& url, const std::string& sha) {
    return download_installer(url, sha, target_, server_.edges(), progress_);
  }

  fs::path dir_, target_;
  FakeServer server_;
  std::atomic<float> progress_{0};
};

const std::string kInstaller = std::string(200000, 'M') + "installer";
const std::string kUrl = "https://example.invalid/ravek-setup.exe";

// A verified installer is kept whole, and progress reaches 1.
TEST_F(UpdateJob, AGoodInstallerIsKeptWhole) {
  server_.body = kInstaller;
  DownloadOutcome d = run(kUrl, hex_sha256(kInstaller));
  EXPECT_EQ(d.refusal, Refusal::none);
  ASSERT_EQ(d.setup_path, target_);
  std::ifstream in(target_, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kInstaller);
  EXPECT_FLOAT_EQ(progress_.load(), 1.0f);
  EXPECT_EQ(server_.opened, std::vector<std::string>{kUrl});
}

// Each refusal: the reason, no file left, and the version of a refused file never asked.
TEST_F(UpdateJob, EveryRefusalDeletesTheFile) {
  struct Case {
    const char* name;
    std::function<void(FakeServer&)> setup;
    std::string url;
    bool signed_digest;
    Refusal want;
  };
  const Case cases[] = {
      {"plain http elsewhere", {}, "http://example.invalid/ravek-setup.exe", true, Refusal::address},
      {"http on a look-alike host", {}, "http://127.0.0.1.example.invalid/x.exe", true, Refusal::address},
      {"other scheme", {}, "ftp://127.0.0.1/x.exe", true, Refusal::address},
      {"nothing answers", [](FakeServer& s) { s.answers = false; }, kUrl, true, Refusal::no_answer},
      {"not found", [](FakeServer& s) { s.status = 404; }, kUrl, true, Refusal::status},
      {"announced over 64 MiB", [](FakeServer& s) { s.content_length = ravek::kDownloadLimit + 1; }, kUrl,
       true, Refusal::too_large},
      {"cut off", [](FakeServer& s) { s.fail_after = 70000; }, kUrl, true, Refusal::incomplete},
      {"announced longer", [](FakeServer& s) { s.content_length = kInstaller.size() + 1; }, kUrl, true,
       Refusal::length_mismatch},
      {"announced shorter", [](FakeServer& s) { s.content_length = kInstaller.size() - 1; }, kUrl, true,
       Refusal::length_mismatch},
      {"empty body", [](FakeServer& s) { s.body.clear(); }, kUrl, true, Refusal::incomplete},
      {"wrong digest", {}, kUrl, false, Refusal::digest},
      {"not newer", [](FakeServer& s) { s.version = {0x00000002, 0x00040000}; }, kUrl, true, Refusal::not_newer},
      {"no version resource", [](FakeServer& s) { s.version = {0, 0}; }, kUrl, true, Refusal::not_newer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server_ = FakeServer{};
    server_.body = kInstaller;
    if (c.setup) c.setup(server_);
    std::ofstream(target_) << "stale";
    const std::string sha = c.signed_digest ? hex_sha256(kInstaller) : hex_sha256("something else");
    DownloadOutcome d = run(c.url, sha);
    EXPECT_EQ(d.refusal, c.want) << refusal_name(d.refusal);
    EXPECT_TRUE(d.setup_path.empty());
    EXPECT_FALSE(fs::exists(target_));
    if (c.want == Refusal::address) {
      EXPECT_TRUE(server_.opened.empty());
    }
    if (c.want != Refusal::not_newer) {
      EXPECT_EQ(server_.version_asked, 0);
    }
  }
}

// The file is checked as it is once sealed, not as it streamed in: bytes changed between
// the write and the check are refused, and a file taken away meanwhile (security software)
// is refused as unwritable. The verified outcome holds the seal until the start.
TEST_F(UpdateJob, TheCheckedBytesAreTheSealedFile) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> meanwhile;
    Refusal want;
  };
  const Case cases[] = {
      {"swapped", [](const fs::path& p) { std::ofstream(p, std::ios::binary | std::ios::trunc) << "other"; },
       Refusal::digest},
      {"one byte added", [](const fs::path& p) { std::ofstream(p, std::ios::binary | std::ios::app) << "x"; },
       Refusal::digest},
      {"taken away", [](const fs::path& p) { fs::remove(p); }, Refusal::write_failed},
      {"left alone", nullptr, Refusal::none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server_ = FakeServer{};
    server_.body = kInstaller;
    server_.before_seal = c.meanwhile;
    DownloadOutcome d = run(kUrl, hex_sha256(kInstaller));
    EXPECT_EQ(d.refusal, c.want) << refusal_name(d.refusal);
    EXPECT_EQ(fs::exists(target_), c.want == Refusal::none);
    EXPECT_EQ(d.hold != nullptr, c.want == Refusal::none);
  }
}

// However the server paces its bytes the download ends: a trickle (here 100 bytes a second)
// is a stall, and a body that keeps coming at a fair pace past the overall deadline is too
// slow; a slow but steady line is fine.
TEST_F(UpdateJob, ATrickleOrAnEndlessSlowBodyEnds) {
  struct Case {
    const char* name;
    size_t piece;
    int64_t ms_per_read;
    bool endless;
    Refusal want;
  } const cases[] = {
      {"trickle", 100, 1000, false, Refusal::too_slow},
      {"steady 64 KiB a second, for ever", 65536, 1000, true, Refusal::too_slow},
      {"slow and steady", 4096, 100, false, Refusal::none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server_ = FakeServer{};
    server_.body = kInstaller;
    server_.piece = c.piece;
    server_.ms_per_read = c.ms_per_read;
    server_.endless = c.endless;
    server_.announce = !c.endless;
    DownloadOutcome d = run(kUrl, hex_sha256(kInstaller));
    EXPECT_EQ(d.refusal, c.want) << refusal_name(d.refusal);
    EXPECT_EQ(fs::exists(target_), c.want == Refusal::none);
    if (c.want == Refusal::too_slow) {
      EXPECT_LE(server_.clock_ms, ravek::kDownloadDeadlineMs + 2000);
    }
  }
}

// A body with no announced length passes when it ends cleanly.
TEST_F(UpdateJob, NoAnnouncedLengthIsFineWhenTheBodyEnds) {
  server_.body = kInstaller;
  server_.announce = false;
  EXPECT_EQ(run(kUrl, hex_sha256(kInstaller)).refusal, Refusal::none);
  EXPECT_TRUE(fs::exists(target_));
}

// An endless unannounced body stops a chunk past 64 MiB: read, never held in memory, and
// the partial file is deleted.
TEST_F(UpdateJob, AnEndlessBodyStopsPast64MiB) {
  server_.endless = true;
  server_.announce = false;
  DownloadOutcome d = run(kUrl, hex_sha256(kInstaller));
  EXPECT_EQ(d.refusal, Refusal::too_large);
  EXPECT_LE(server_.served, ravek::kDownloadLimit + ravek::kDownloadChunk + 1);
  EXPECT_GT(server_.served, ravek::kDownloadLimit);
  EXPECT_FALSE(fs::exists(target_));
}

// A target that cannot be written is refused (and there is nothing to run).
TEST_F(UpdateJob, AnUnwritableTargetIsRefused) {
  server_.body = kInstaller;
  target_ = dir_ / "missing-folder" / "ravek-setup-42.exe";
  EXPECT_EQ(run(kUrl, hex_sha256(kInstaller)).refusal, Refusal::write_failed);
  EXPECT_FALSE(fs::exists(target_));
}

TEST(DownloadAddress, OnlyHttpsOrLoopbackHttp) {
  struct Case {
    const char* url;
    bool allowed;
  } const cases[] = {
      {"https://example.invalid/a.exe", true},
      {"http://127.0.0.1:8080/a.exe", true},
      {"http://localhost/a.exe", true},
      {"http://localhost", true},
      {"http://localhost.evil.example/a.exe", false},
      {"http://127.0.0.1@evil.example/a.exe", false},
      {"http://example.invalid/a.exe", false},
      {"file:///C:/Windows/a.exe", false},
      {"C:\\Windows\\a.exe", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(download_url_allowed(c.url), c.allowed) << c.url;
}

}  // namespace
}  // namespace rvlaunch

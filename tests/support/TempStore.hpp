#pragma once
// A preference store on a fresh folder of the test's own, closed and removed with the fixture:
//   testsupport::TempStore store_{"player"};   // member of the fixture
//   void SetUp() override { ASSERT_TRUE(store_.Open()); }
// The store lives in dir()/data; the rest of dir() is the test's scratch space.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/platform/Prefs.hpp"

namespace testsupport {

class TempStore {
 public:
  explicit TempStore(const std::string& tag)
      : dir_(std::filesystem::temp_directory_path() /
             ("seat-" + tag + "-" + std::to_string(::getpid()) + "-" + TestName())) {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  ~TempStore() {
    eng::Prefs::Close();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  TempStore(const TempStore&) = delete;
  TempStore& operator=(const TempStore&) = delete;

  // Opens the store (after a Close: the same file again, so only what reached storage is seen).
  bool Open() { return eng::Prefs::Open(DataDir().string()); }
  void Close() { eng::Prefs::Close(); }
  bool Reopen() {
    Close();
    return Open();
  }
  const std::filesystem::path& dir() const { return dir_; }
  std::filesystem::path DataDir() const { return dir_ / "data"; }

 private:
  static std::string TestName() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return info ? std::string(info->test_suite_name()) + "." + info->name() : "no-test";
  }
  std::filesystem::path dir_;
};

}  // namespace testsupport

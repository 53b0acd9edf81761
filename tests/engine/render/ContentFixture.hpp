/*
 * Gives each test its own directory under the system temp path and points Content at it, so files
 * written through the helpers can be loaded by relative path. SetUp saves the old root before
 * replacing it and TearDown puts it back. A derived fixture that overrides either must call the
 * base version.
 */
#pragma once
// A throw-away content folder for picture tests; restores the real content root afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Content.hpp"
#include "engine/render/Sprite.hpp"

namespace eng::testing {

class ContentFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    savedRoot_ = Content::Root();
    // The process id keeps test runs going on in parallel out of each other's folders.
    dir_ = std::filesystem::temp_directory_path() /
           ("seatmates-render-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    Content::SetRoot(dir_.string());
    Sprites::ClearCache();
  }
  void TearDown() override {
    Sprites::ClearCache();
    Content::SetRoot(savedRoot_);
    // With an error code remove_all reports failure without throwing, so a leftover folder does
    // not fail the test.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // Writes `text` to a content-relative path.
  void Write(const std::string& relative, const std::string& text) {
    std::filesystem::path p = dir_ / relative;
    std::filesystem::create_directories(p.parent_path());
    // The temporary stream closes at the end of the statement, so the text is on file when Write
    // returns.
    std::ofstream(p, std::ios::binary) << text;
  }
  // A filled square picture `units` x 100 SVG units wide and tall.
  void WriteSquare(const std::string& relative, const std::string& fill, int size = 100) {
    std::string s = std::to_string(size);
    Write(relative, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + s + "\" height=\"" + s +
                        "\" viewBox=\"0 0 " + s + " " + s + "\"><rect x=\"0\" y=\"0\" width=\"" + s +
                        "\" height=\"" + s + "\" fill=\"" + fill + "\"/></svg>");
  }
  std::string File(const std::string& relative) const { return (dir_ / relative).string(); }

 private:
  std::string savedRoot_;
  std::filesystem::path dir_;
};

}  // namespace eng::testing

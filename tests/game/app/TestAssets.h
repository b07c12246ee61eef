// An assets folder made by a test: small images and sheets written where the test wants them,
// so each case shows exactly which file is there and which is missing.
#pragma once

#include <string>
#include <vector>

class TestAssets {
  public:
    /// A fresh temporary folder, removed by the destructor.
    TestAssets();
    ~TestAssets();
    const std::string& dir() const { return dir_; }
    /// A w x h image of one colour; PNG or JPEG by the name's extension.
    void image(const std::string& name, int w, int h) const;
    /// A sheet: `image` holding frames `names`, each 8 x 8 side by side, and its property list.
    void sheet(const std::string& plist, const std::string& image,
               const std::vector<std::string>& names) const;
    void text(const std::string& name, const std::string& content) const;

  private:
    std::string dir_;
};

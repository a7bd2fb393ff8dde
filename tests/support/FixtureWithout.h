#pragma once
// A production folder made of the fixture production (tests/fixtures/Data) less the files a test names: a
// scratch folder whose Data/ links every other fixture file, for tests of missing and damaged assets.

#include <filesystem>
#include <initializer_list>
#include <string>

#include "support/ScratchDirectory.h"

namespace testing_support {

class FixtureWithout {
public:
    // The production is the scratch folder itself, or its subfolder `folder` when one is given.
    explicit FixtureWithout(std::initializer_list<std::string> missing, const std::string& folder = "");

    // The folder that holds Data/.
    const std::filesystem::path& path() const { return path_; }
    // The scratch folder (the production's parent when a subfolder was asked for).
    const std::filesystem::path& root() const { return dir_.path(); }
    std::filesystem::path data(const std::string& name) const { return path_ / "Data" / name; }

private:
    ScratchDirectory dir_;
    std::filesystem::path path_;
};

}  // namespace testing_support

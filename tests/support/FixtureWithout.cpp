/*
 * Builds a scratch production by linking the fixture files one by one, leaving out the named ones.
 */
#include "support/FixtureWithout.h"

#include <algorithm>

namespace testing_support {

namespace fs = std::filesystem;

FixtureWithout::FixtureWithout(std::initializer_list<std::string> missing, const std::string& folder)
    : path_(folder.empty() ? dir_.path() : dir_.path() / folder) {
    fs::create_directories(path_ / "Data");
    for (const auto& entry : fs::directory_iterator(std::string(TESSARY_TEST_SOURCE_DIR) + "/fixtures/Data")) {
        const std::string name = entry.path().filename().string();
        // Compares whole file names, case included, so a name that matches no fixture leaves
        // nothing out.
        if (std::find(missing.begin(), missing.end(), name) == missing.end())
            fs::create_symlink(entry.path(), path_ / "Data" / name);
    }
}

}  // namespace testing_support

/*
 * Overrides an environment variable while the object lives, then restores it.
 */
#include "support/EnvironmentVariable.h"

#include <cstdlib>

namespace testing_support {

EnvironmentVariable::EnvironmentVariable(std::string name, const std::string& value) : name_(std::move(name)) {
    // Copied before setenv, which may invalidate getenv's pointer. A variable set to empty still
    // counts as saved.
    if (const char* old = std::getenv(name_.c_str())) saved_ = old;
    setenv(name_.c_str(), value.c_str(), 1);
}

EnvironmentVariable::~EnvironmentVariable() {
    if (saved_) {
        setenv(name_.c_str(), saved_->c_str(), 1);
    } else {
        unsetenv(name_.c_str());
    }
}

}  // namespace testing_support

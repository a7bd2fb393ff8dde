#pragma once
// Sets one environment variable for the life of the object and then puts back what was there (or unsets it),
// for tests that steer SDL's drivers or a child program through the environment.

#include <optional>
#include <string>

namespace testing_support {

class EnvironmentVariable {
public:
    EnvironmentVariable(std::string name, const std::string& value);
    ~EnvironmentVariable();
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

private:
    std::string name_;
    std::optional<std::string> saved_;
};

}  // namespace testing_support

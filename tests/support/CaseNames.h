#pragma once
// Readable names for the cases of parameterised tests whose case structs carry a `name` text: use
// `testing_support::CaseName()` as the INSTANTIATE name generator (the text made an identifier:
// "paper: texture x diffuse" -> "PaperTextureXDiffuse"), and give the struct a one-line PrintTo that prints the
// name, so that listings and failures show it instead of the struct's bytes.

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace testing_support {

inline std::string identifierOf(const std::string& text) {
    std::string out;
    bool wordStart = true;
    for (const char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            out += wordStart ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
            wordStart = false;
        } else {
            wordStart = true;
        }
    }
    return out;
}

struct CaseName {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return identifierOf(info.param.name);
    }
};

}  // namespace testing_support

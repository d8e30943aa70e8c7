#pragma once

#include <string>
#include <vector>

namespace e2e {

// The folder that holds the named locales (such as "zh_CN.GB18030": the language's definition, a dot, and
// the character map), generated with localedef where they are missing. A fresh system has no locale
// beyond C, and generating them here leaves the machine's own locale configuration alone: a program
// started with LOCPATH naming the folder finds them. Throws std::runtime_error with localedef's complaint
// when one cannot be made.
std::string generatedLocales(const std::vector<std::string>& names);

} // namespace e2e

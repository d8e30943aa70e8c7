#include "tests/e2e/GeneratedLocales.h"

#include "tests/e2e/ProcessRunner.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>

namespace e2e {

std::string generatedLocales(const std::vector<std::string>& names)
{
    // Kept in the build tree: the next run finds them made.
    const std::filesystem::path folder = ZELVOR_LOCALE_FOLDER;
    std::filesystem::create_directories(folder);
    ProcessRunner runner;
    for (const std::string& name : names) {
        if (std::filesystem::exists(folder / name / "LC_CTYPE"))
            continue;
        const std::size_t dot = name.find('.');
        const std::string definition = name.substr(0, dot);
        const std::string characterMap = dot == std::string::npos ? "UTF-8" : name.substr(dot + 1);
        // Made under another name and then renamed, so that a run that stops half-way leaves nothing that
        // looks finished.
        const std::filesystem::path making = folder / (name + ".making");
        std::filesystem::remove_all(making);
        const pid_t pid = runner.launch("localedef", {"-i", definition, "-f", characterMap, making.string()});
        // 1: it warned, and wrote the locale all the same.
        const std::optional<int> status = runner.waitForExit(pid, std::chrono::minutes(2));
        if (!status || *status > 1 || !std::filesystem::exists(making / "LC_CTYPE"))
            throw std::runtime_error("localedef could not make " + name +
                                     " (is the package locales installed?): " + runner.capturedStderr(pid));
        std::filesystem::rename(making, folder / name);
    }
    return folder.string();
}

} // namespace e2e

/*
 * Checks that the data built into the program equals the asset files on disk and is found under
 * exact paths alone. One helper gathers the paths from the window's description, another reads the
 * file behind a path, and the first test compares the two. The second test looks up near misses of
 * a real path.
 */
#include "window/EmbeddedData.h"
#include "window/WindowDescription.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace zelvor;

namespace {

constexpr std::string_view prefix = ":/assets/";

// Every piece of data the window asks for: the templates' pictures and sounds, the canvas's tile, the
// link's hand cursor and each size of the window's icon.
std::vector<std::string> dataTheWindowNames()
{
    std::vector<std::string> paths{std::string(WindowDescription::canvasBackground),
                                   std::string(WindowDescription::handCursor)};
    for (const WindowDescription::TemplateRow& row : WindowDescription::templates) {
        for (std::string_view path : {row.picture, row.createSound, row.destroySound, row.collidedSound}) {
            // An empty path means the template has no such picture or sound; looking it up would
            // fail the test for nothing.
            if (!path.empty())
                paths.emplace_back(path);
        }
    }
    for (int size : {ZELVOR_WINDOW_ICON_SIZES})
        paths.push_back(std::string(prefix) + "icon-" + std::to_string(size) + ".png");
    return paths;
}

std::vector<std::uint8_t> assetFile(std::string_view path)
{
    // Cutting the nine characters of the prefix turns ":/assets/ball.gif" into ball.gif in the
    // assets directory. Binary mode keeps the bytes unconverted.
    std::ifstream file(ZELVOR_ASSETS_DIR "/" + std::string(path.substr(prefix.size())), std::ios::binary);
    EXPECT_TRUE(file.is_open()) << path;
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

} // namespace

TEST(EmbeddedData, holdsEveryFileTheWindowNamesByteForByte)
{
    for (const std::string& path : dataTheWindowNames()) {
        const auto data = findEmbeddedData(path);
        ASSERT_TRUE(data.has_value()) << path;
        const std::vector<std::uint8_t> file = assetFile(path);
        // Two empty vectors would compare equal, so an empty read must stop the test here.
        ASSERT_FALSE(file.empty()) << path;
        EXPECT_EQ(std::vector<std::uint8_t>(data->begin(), data->end()), file) << path;
    }
}

TEST(EmbeddedData, findsNothingUnderANameItDoesNotHoldExactly)
{
    for (std::string_view path : {"", ":/assets/", ":/assets/ball", ":/assets/ball.gif ", "assets/ball.gif",
                                  ":/assets/BALL.GIF", ":/assets/ball.gif/x"})
        EXPECT_FALSE(findEmbeddedData(path).has_value()) << '"' << path << '"';
}

/*
 * Translates between rows of characters and pixels, so that tests can write pictures and compare
 * results as text. Two functions build a Picture or a DecodedFrame from rows, and rowsOf turns a
 * Picture back.
 */
#include "tests/support/TestPictures.h"

namespace zelvor {

namespace {

std::uint32_t colourOf(char c, const Palette& palette)
{
    // The palette is asked first, so it can give '#' or '.' another colour; a character found
    // nowhere becomes transparent.
    if (const auto found = palette.find(c); found != palette.end())
        return found->second;
    if (c == '#')
        return testGrey;
    return 0;
}

} // namespace

Picture pictureFromRows(std::initializer_list<std::string_view> rows, const Palette& palette)
{
    const int height = static_cast<int>(rows.size());
    // The first row sets the width, so the rows must be equally long for the pixel count to match.
    const int width = height ? static_cast<int>(rows.begin()->size()) : 0;
    std::vector<std::uint32_t> pixels;
    for (std::string_view row : rows) {
        for (char c : row)
            pixels.push_back(colourOf(c, palette));
    }
    return Picture::fromStraightArgb(width, height, pixels);
}

DecodedFrame decodedFromRows(std::initializer_list<std::string_view> rows, const Palette& palette)
{
    DecodedFrame frame;
    frame.height = static_cast<int>(rows.size());
    frame.width = frame.height ? static_cast<int>(rows.begin()->size()) : 0;
    // palette.at throws for a character the palette lacks, '.' and '#' included.
    for (std::string_view row : rows) {
        for (char c : row)
            frame.argb.push_back(palette.at(c));
    }
    return frame;
}

std::vector<std::string> rowsOf(const Picture& picture, const Palette& palette)
{
    std::vector<std::string> result;
    for (int y = 0; y < picture.height(); ++y) {
        std::string line;
        for (int x = 0; x < picture.width(); ++x) {
            // Palette colours are straight, so the pixel is converted before comparing.
            const std::uint32_t straight = unpremultiply(picture.pixel(x, y));
            char c = '?';
            if ((straight >> 24) == 0)
                c = '.';
            else if (straight == testGrey)
                c = '#';
            // A palette match replaces '#' or '?', and if two keys share a colour the later key in
            // map order wins. Transparent pixels stay '.'.
            for (const auto& [key, colour] : palette) {
                if (colour == straight && (straight >> 24) != 0)
                    c = key;
            }
            line += c;
        }
        result.push_back(line);
    }
    return result;
}

std::vector<std::string> rows(std::initializer_list<std::string_view> rows)
{
    return {rows.begin(), rows.end()};
}

} // namespace zelvor

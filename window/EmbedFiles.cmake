# Writes the files of assets/ into a C++ source as arrays of bytes, with the table that
# findEmbeddedData() looks them up in. Run as a script at build time, by CMake alone, so that a cross
# build needs no program of its own:
#     cmake -DASSETS=<folder> -DFILES=<name>,<name>,... -DOUTPUT=<source> -P EmbedFiles.cmake
# Each file is named in the program by ":/assets/<name>". The source depends on the files' bytes and
# names alone, so that the same assets give the same program.
string(REPLACE "," ";" names "${FILES}")
string(REPEAT "[0-9a-f]" 64 thirtyTwoBytes)

set(arrays "")
set(rows "")
set(index 0)
foreach(name IN LISTS names)
    file(READ "${ASSETS}/${name}" hex HEX)
    string(LENGTH "${hex}" digits)
    math(EXPR size "${digits} / 2")
    string(REGEX REPLACE "(${thirtyTwoBytes})" "\\1\n" hex "${hex}")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(APPEND arrays "constexpr std::array<std::uint8_t, ${size}> file${index}{\n${bytes}};\n")
    string(APPEND rows "    EmbeddedFile{\":/assets/${name}\", file${index}},\n")
    math(EXPR index "${index} + 1")
endforeach()

file(WRITE "${OUTPUT}" "// Written at build time by window/EmbedFiles.cmake from the files of assets/.
#include \"window/EmbeddedData.h\"

#include <array>

namespace zelvor {

namespace {

${arrays}
constexpr std::array files{
${rows}};

} // namespace

std::span<const EmbeddedFile> embeddedFiles()
{
    return files;
}

} // namespace zelvor
")

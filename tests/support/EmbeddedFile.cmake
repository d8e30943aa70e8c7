# Builds a file into a test as a byte array: `embedFile(target symbol file)` defines
# `extern const std::uint8_t symbol[]` and `symbol##Size` in a generated source of the target.
function(embedFile target symbol file)
    set(source ${CMAKE_CURRENT_BINARY_DIR}/embedded/${symbol}.cpp)
    file(READ ${file} bytes HEX)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
    file(SIZE ${file} size)
    file(CONFIGURE OUTPUT ${source} CONTENT
         "#include <cstddef>\n#include <cstdint>\nextern const std::uint8_t ${symbol}[] = {${bytes}};\nextern const std::size_t ${symbol}Size = ${size};\n")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
    target_sources(${target} PRIVATE ${source})
endfunction()

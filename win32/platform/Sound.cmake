# The Windows desktop's sound output: the shared audio output fed from the game's own mixer on a thread of its
# own. Included by win32/CMakeLists.txt.
add_library(win32sound STATIC
    ${CMAKE_CURRENT_LIST_DIR}/AudioStream.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SoundMixer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SoundPlayer.cpp)
target_link_libraries(win32sound PUBLIC window canvas core PRIVATE uuid ksuser)

# Read by cpack before it builds a package. Every time in the package, of its files and of its archives,
# is the time of the sources rather than that of the build, so that the same sources give the same
# package wherever and whenever they are built. cpack stamps SOURCE_DATE_EPOCH (seconds since 1970)
# when it is set; this sets it, unless whoever runs cpack has set it already.
#
# Run as a script (cmake -DCPACK_ZELVOR_SOURCE_DIR=... -DSOURCE_TIME_FILE=... -P SourceDate.cmake) it
# writes the same time into the file instead, touching it only when the time has changed: the build
# links the Windows program with it, which carries a time in its header.
#
# The time of the sources is, in turn:
#   - in a git checkout, the time of its last commit;
#   - in a tree that git archive made (a release tarball), the time of the commit it was made from,
#     which git wrote into commit-time;
#   - otherwise, the date of the newest entry in the changelog.
set(sources ${CPACK_ZELVOR_SOURCE_DIR})
set(time "")
if(NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
    set(time $ENV{SOURCE_DATE_EPOCH})
    set(origin SOURCE_DATE_EPOCH)
endif()
find_program(gitProgram git)
if(NOT time MATCHES "^[0-9]+$" AND EXISTS ${sources}/.git AND gitProgram)
    execute_process(COMMAND ${gitProgram} -C ${sources} log -1 --format=%ct
                    OUTPUT_VARIABLE time OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE status)
    set(origin "the last commit")
    if(NOT status EQUAL 0)
        set(time "")
    endif()
endif()
if(NOT time MATCHES "^[0-9]+$")
    file(READ ${CMAKE_CURRENT_LIST_DIR}/commit-time time)
    string(STRIP "${time}" time)
    set(origin "the commit this tree was archived from")
endif()
if(NOT time MATCHES "^[0-9]+$")
    # The maintainer line of the newest entry: " -- Name <address>  Sat, 12 Dec 2026 12:00:00 +0000".
    file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/changelog maintainerLines REGEX "^ -- .*>  ")
    list(GET maintainerLines 0 newest)
    string(REGEX REPLACE "^.*>  " "" date "${newest}")
    execute_process(COMMAND date -u -d "${date}" +%s OUTPUT_VARIABLE time OUTPUT_STRIP_TRAILING_WHITESPACE
                    COMMAND_ERROR_IS_FATAL ANY)
    set(origin "the changelog's newest entry")
endif()
if(DEFINED SOURCE_TIME_FILE)
    file(WRITE ${SOURCE_TIME_FILE}.new "${time}\n")
    file(COPY_FILE ${SOURCE_TIME_FILE}.new ${SOURCE_TIME_FILE} ONLY_IF_DIFFERENT)
    file(REMOVE ${SOURCE_TIME_FILE}.new)
else()
    message(STATUS "The package's time: ${time} (${origin})")
    set(ENV{SOURCE_DATE_EPOCH} ${time})
    # A zip holds its times as local times: packages are made in UTC, so that the packager's time zone
    # does not show in them.
    set(ENV{TZ} UTC0)
endif()

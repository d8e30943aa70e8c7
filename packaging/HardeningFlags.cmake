# Debian's hardening flags, as dpkg-buildflags hands them to every Debian package: fortified C
# library calls, the strong stack protector, a relocation table that is resolved at start and then
# made read-only (relro, bindnow), and a position-independent executable. The optimisation and
# debugging flags stay those of the build type; link-time optimisation stays off.
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT DPKG_BUILDFLAGS)
    message(STATUS "dpkg-buildflags (dpkg-dev) is missing: building without Debian's hardening flags")
    return()
endif()

function(debianBuildFlags name result)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env "DEB_BUILD_MAINT_OPTIONS=hardening=+all optimize=-lto"
                "DEB_${name}_MAINT_STRIP=-g -O2" ${DPKG_BUILDFLAGS} --get ${name}
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    set(${result} ${flags} PARENT_SCOPE)
endfunction()

debianBuildFlags(CPPFLAGS preprocessorFlags)
debianBuildFlags(CXXFLAGS compilerFlags)
debianBuildFlags(LDFLAGS linkerFlags)
add_compile_options(${preprocessorFlags} ${compilerFlags})
add_link_options(${linkerFlags})

include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

#!/bin/sh
# Runs the link command that follows the file holding the time of the sources, with that time as
# SOURCE_DATE_EPOCH, which the linker writes into the program's header in place of the time of the build.
timeFile=$1
shift
SOURCE_DATE_EPOCH=$(cat "$timeFile") exec "$@"

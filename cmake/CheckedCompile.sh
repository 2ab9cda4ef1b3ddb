#!/bin/sh
# Compiles one engine or game object, then checks the headers the compiler
# read (cmake/CheckIncludes.cmake).
#
#   sh CheckedCompile.sh <cmake> <repository> <build folder> <library>
#      <folders it sees from the repository, comma separated> <compiler command...>
cmake=$1 root=$2 build=$3 layer=$4 seen=$5
shift 5
"$@" || exit
depfile='' object='' previous=''
for arg in "$@"; do
  case $previous in
    -MF) depfile=$arg ;;
    -o) object=$arg ;;
  esac
  previous=$arg
done
exec "$cmake" -DROOT="$root" -DBUILD="$build" -DLAYER="$layer" -DSEEN="$seen" -DDEPFILE="$depfile" \
  -DOBJECT="$object" -P "$root/cmake/CheckIncludes.cmake"

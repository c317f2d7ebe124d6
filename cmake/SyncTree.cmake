# Mirrors a source folder into a destination folder, leaving one subfolder of
# the destination alone: the host folder tree in the build is data/ plus the
# built Modules/. Files removed from the source disappear from the copy, so a
# test never passes on a file that is no longer shipped.
#
#   cmake -DSOURCE=<dir> -DDEST=<dir> -DKEEP=<subfolder> -P SyncTree.cmake

foreach(var SOURCE DEST KEEP)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "SyncTree.cmake: ${var} not set")
    endif()
endforeach()

file(MAKE_DIRECTORY "${DEST}/${KEEP}")
file(GLOB_RECURSE source_files LIST_DIRECTORIES false RELATIVE "${SOURCE}" "${SOURCE}/*")
file(GLOB_RECURSE dest_files LIST_DIRECTORIES false RELATIVE "${DEST}" "${DEST}/*")

foreach(file IN LISTS dest_files)
    if(file MATCHES "^${KEEP}/")
        continue()
    endif()
    if(NOT EXISTS "${SOURCE}/${file}")
        file(REMOVE "${DEST}/${file}")
    endif()
endforeach()

foreach(file IN LISTS source_files)
    get_filename_component(dir "${DEST}/${file}" DIRECTORY)
    file(MAKE_DIRECTORY "${dir}")
    file(COPY_FILE "${SOURCE}/${file}" "${DEST}/${file}" ONLY_IF_DIFFERENT)
endforeach()

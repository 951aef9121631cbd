# Run by cpack after it has written the package. CPack lists every folder above
# the files, ./opt/ among them; a package listing /opt owns it, and removing the
# package would remove an empty /opt. The system makes /opt (base-files), so
# the entry is dropped and the package owns /opt/quillora alone.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  set(work "${CPACK_TOPLEVEL_DIRECTORY}/without-opt")
  file(REMOVE_RECURSE "${work}")
  file(MAKE_DIRECTORY "${work}")
  execute_process(COMMAND ar x "${package}" WORKING_DIRECTORY "${work}" COMMAND_ERROR_IS_FATAL ANY)
  file(GLOB data RELATIVE "${work}" "${work}/data.tar.*")
  file(GLOB control RELATIVE "${work}" "${work}/control.tar.*")
  if(NOT data STREQUAL "data.tar.gz")
    message(FATAL_ERROR "Unexpected members in ${package}: ${data}")
  endif()
  # Unpacked and packed again from its own list of members, less that one entry.
  file(MAKE_DIRECTORY "${work}/data")
  execute_process(COMMAND tar -xpzf ../data.tar.gz WORKING_DIRECTORY "${work}/data" COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND tar -tzf data.tar.gz WORKING_DIRECTORY "${work}" OUTPUT_VARIABLE members
                  COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX REPLACE "(^|\n)\./opt/\n" "\\1" members "${members}")
  file(WRITE "${work}/members" "${members}")
  execute_process(COMMAND tar -C data -czf data.tar.gz --format=gnu --no-recursion --owner=0 --group=0
                          --numeric-owner -T members
                  WORKING_DIRECTORY "${work}" COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE "${package}")
  # dpkg reads the members in this order.
  execute_process(COMMAND ar rcD "${package}" debian-binary ${control} data.tar.gz WORKING_DIRECTORY "${work}"
                  COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${work}")
endforeach()

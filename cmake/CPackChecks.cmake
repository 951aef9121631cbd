# Read by cpack before it builds a package. Without dpkg-shlibdeps CPack would
# write a package that names none of the libraries, which then cannot start.
if(CPACK_GENERATOR STREQUAL "DEB")
  foreach(tool file dpkg-shlibdeps)
    find_program(found_${tool} ${tool})
    if(NOT found_${tool})
      message(FATAL_ERROR "The Debian package needs ${tool} (Debian packages file and dpkg-dev), which scripts/install-deps installs.")
    endif()
  endforeach()
endif()

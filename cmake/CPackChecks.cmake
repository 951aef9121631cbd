# Read by cpack before it builds a package. Without dpkg-shlibdeps CPack would
# write a package that names none of the libraries, which then cannot start.
# (QUILLORA_PACKAGE_TOOLS, for the tests: cpack -D QUILLORA_PACKAGE_TOOLS=...)
if(CPACK_GENERATOR STREQUAL "DEB")
  if(NOT DEFINED QUILLORA_PACKAGE_TOOLS)
    set(QUILLORA_PACKAGE_TOOLS file dpkg-shlibdeps)
  endif()
  foreach(tool IN LISTS QUILLORA_PACKAGE_TOOLS)
    find_program(found_${tool} ${tool})
    if(NOT found_${tool})
      message(FATAL_ERROR "The Debian package needs ${tool} (Debian packages file and dpkg-dev), which scripts/install-deps installs.")
    endif()
  endforeach()
endif()

# Read by cpack before it builds a package: the program holds the place of
# its shared configuration, so only a build for /usr makes a Debian package
# whose program finds /etc/zel/zel.cfg.
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_PACKAGING_INSTALL_PREFIX STREQUAL "/usr")
  message(FATAL_ERROR "zel: a Debian package is made from a build configured with "
                      "-DCMAKE_INSTALL_PREFIX=/usr (this one has ${CPACK_PACKAGING_INSTALL_PREFIX})")
endif()

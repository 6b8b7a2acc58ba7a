# The Debian package, made by `cpack -G DEB` in the build directory
# (scripts/package): everything `cmake --install` puts under /usr, with the
# dependencies worked out by dpkg-shlibdeps from the program itself.
set(CPACK_PACKAGE_NAME wyndrell)
set(CPACK_PACKAGE_VENDOR "Wyndrell developers")
set(CPACK_PACKAGE_CONTACT "Wyndrell developers <maintainers@users.noreply.c-seed-b44f6450.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "expert-system shell for the terminal")
set(CPACK_PACKAGE_DESCRIPTION
    "Wyndrell edits knowledge bases of objects, attributes, rules and goals in an
80 x 25 text screen, reasons over them by backward and forward chaining with
certainties, asks the user what it cannot work out and explains its
conclusions. A non-interactive mode runs the same inference from the command
line. The package holds the program, its manual, samples to try, the guide,
and what a guest program's author compiles against.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The guest examples are C and Python; the pictures want a terminal viewer.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "python3, gcc, chafa | timg | catimg | caca-utils")
set(CPACK_GENERATOR DEB)
include(CPack)

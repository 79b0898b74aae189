# The Debian package, built by cpack from the install rules (cmake --build build --target package).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME fila-banheiro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "arcade game: send each person in the queue through the right bathroom door")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "A queue of people waits before two bathroom doors. Each phase the doors\n\
become the men's and the women's at random, with new signs and wall colours,\n\
so the player reads them anew and sends the person at the front left (A) or\n\
right (D) before time runs out. The screens are in Portuguese.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Fila do Banheiro developers <equipe@fila-do-banheiro.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Depends comes from the libraries the executable really links (liballegro4.4 and the C/C++
# runtime), plus xmessage, which shows a refusal to start to a player with no terminal.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "x11-utils")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)

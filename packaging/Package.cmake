# The Debian package, made by CPack from the install rules:
#   cpack -G DEB      in the build folder (scripts/build-deb.sh does it all and runs lintian)
# gives sentinex_<version>_<architecture>.deb, installed below /usr.

set(CPACK_PACKAGE_NAME sentinex)
set(CPACK_PACKAGE_VENDOR "Corvane.Net")
set(CPACK_PACKAGE_CONTACT "Corvane.Net <sentinex@corvane.net>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://www.corvane.net/")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "security advisory monitor for the desktop")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The dependencies are the packages of the libraries the programs link, as dpkg-shlibdeps finds
# them; they bring along what Qt loads at run time (the platform plugins with libqt6gui6,
# Chromium's helper process with libqt6webenginewidgets6).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The sound library is loaded only when the alert sound plays, so dpkg-shlibdeps does not see it;
# without it the alert is silent.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS libpulse0)
# The first line of the long description is the summary above; CPack indents the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Sentinex keeps its user informed about the security advisories that its
maker publishes on a web server. It lives in the notification area,
refreshes a tree of folders and advisories every hour, shows the selected
advisory in an embedded browser pane, raises alerts for the user's
keywords, hides what the user excluded, and keeps read marks and the
user's Saved folder across refreshes and restarts.

The package also holds sentinex-check, which runs one refresh without a
window (for scripts and for trying out a feed), and libRegvault, the
library with which an installer backs up and restores the settings.")

include(CPack)

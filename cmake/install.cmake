# Install layout and the Debian package.
#
#   <prefix>/bin/lumivexor, lumivexor-window
#   <prefix>/lib/<arch>/lumivexor/lumivexor-ola.so   the OLA client, loaded
#                                             when an OLA output needs it
#   <prefix>/share/lumivexor/Files/...        the shipped run-time data
#   <prefix>/share/lumivexor/sample.wav       a short piece of generated music
#   <prefix>/share/icons/hicolor/NxN/apps/lumivexor.png
#   <prefix>/share/applications/lumivexor.desktop
#   <prefix>/share/metainfo/lumivexor.metainfo.xml
#   <prefix>/share/man/man1/lumivexor.1.gz, lumivexor-window.1.gz (the same page)
#   <prefix>/lib/udev/rules.d/70-lumivexor.rules
#   <prefix>/lib/systemd/user/lumivexor.service
#   <prefix>/share/doc/lumivexor/             README.md, LICENSE (ours, MIT),
#                                             copyright (every file's licence,
#                                             Debian's machine-readable form),
#                                             OFL-Play.txt, OFL-Jura.txt (fonts),
#                                             changelog.gz
#
# `scripts/package` builds the .deb (CPack, prefix /usr).
include(GNUInstallDirs)

set(lv_data_dir ${CMAKE_INSTALL_DATADIR}/lumivexor)
set(lv_pkg ${PROJECT_SOURCE_DIR}/packaging)
set(lv_out ${PROJECT_BINARY_DIR}/packaging)

# The program finds its data beside itself (the build tree), else relative
# to bin/ (an installed tree wherever it was put), else at the configured
# prefix.
file(RELATIVE_PATH lv_data_from_bin ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/lumivexor)
set_property(SOURCE ${PROJECT_SOURCE_DIR}/app/app_folder.cpp DIRECTORY ${PROJECT_SOURCE_DIR}/app APPEND
             PROPERTY COMPILE_DEFINITIONS
             LV_DATA_DIR="${CMAKE_INSTALL_FULL_DATADIR}/lumivexor" LV_DATA_FROM_BIN="${lv_data_from_bin}")

# Made at build time: the manual pages, the sample and the compressed
# changelog (gzip -n: no time stamp, so a rebuild gives the same bytes).
add_custom_command(
  OUTPUT ${lv_out}/lumivexor.1.gz
  COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${lv_pkg}/lumivexor.1.in -DUSAGE=${lv_pkg}/usage.txt
          -DVERSION=${PROJECT_VERSION} -DDATA_DIR=${CMAKE_INSTALL_FULL_DATADIR}/lumivexor
          -DOUT=${lv_out}/lumivexor.1.gz -P ${PROJECT_SOURCE_DIR}/cmake/manpage.cmake
  DEPENDS ${lv_pkg}/lumivexor.1.in ${lv_pkg}/usage.txt ${PROJECT_SOURCE_DIR}/cmake/manpage.cmake
  COMMENT "Manual page lumivexor.1")
add_custom_command(
  OUTPUT ${lv_out}/sample.wav
  COMMAND lv-make-music ${lv_out}/sample.wav m2
  DEPENDS lv-make-music
  COMMENT "Sample music for the package")
add_custom_command(
  OUTPUT ${lv_out}/changelog.gz
  COMMAND gzip -9 -n -c ${lv_pkg}/changelog > ${lv_out}/changelog.gz
  DEPENDS ${lv_pkg}/changelog
  COMMENT "Changelog for the package")
add_custom_command(
  OUTPUT ${lv_out}/lumivexor-window.1.gz
  COMMAND gzip -9 -n -c ${lv_pkg}/lumivexor-window.1 > ${lv_out}/lumivexor-window.1.gz
  DEPENDS ${lv_pkg}/lumivexor-window.1
  COMMENT "Manual page lumivexor-window.1 (the page of lumivexor)")
add_custom_target(lv_install_data ALL DEPENDS ${lv_out}/lumivexor.1.gz ${lv_out}/lumivexor-window.1.gz
                                              ${lv_out}/sample.wav ${lv_out}/changelog.gz)
configure_file(${lv_pkg}/lumivexor.metainfo.xml.in ${lv_out}/lumivexor.metainfo.xml @ONLY)

install(TARGETS lumivexor lumivexor-window RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET lumivexor-ola)
  install(TARGETS lumivexor-ola LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/lumivexor)
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/Files DESTINATION ${lv_data_dir})
install(FILES ${lv_out}/sample.wav DESTINATION ${lv_data_dir})
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${lv_pkg}/icons/${size}x${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME lumivexor.png)
endforeach()
install(FILES ${lv_pkg}/lumivexor.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${lv_out}/lumivexor.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${lv_out}/lumivexor.1.gz ${lv_out}/lumivexor-window.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${lv_pkg}/70-lumivexor.rules DESTINATION lib/udev/rules.d)
install(FILES ${lv_pkg}/lumivexor.service DESTINATION lib/systemd/user)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE ${lv_pkg}/copyright
              ${PROJECT_SOURCE_DIR}/assets/fonts/OFL-Play.txt ${PROJECT_SOURCE_DIR}/assets/fonts/OFL-Jura.txt
              ${lv_out}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/lumivexor)

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumivexor)
set(CPACK_PACKAGE_VENDOR "Lumivexor")
set(CPACK_PACKAGE_CONTACT "Lumivexor developers <lumivexor@users.noreply.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "colour-music controller for LED light devices")
# The lines after the summary; CPack indents them.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Lumivexor listens to the sound the computer plays and lights LED devices in
time with it: a serial line (serial port, USB serial adapter, Bluetooth
serial link), up to six USB light devices and a USB remote control. It has
a small skinned window, and runs headless as a user service on a board
without a screen. It also drives lights on the network: WLED and other pixel
controllers (DDP), sACN (E1.31) and Art-Net DMX gateways, and USB-DMX
interfaces through OLA, each with its own delay.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
# Shared libraries come from dpkg-shlibdeps (libola1 for the OLA module and
# libavahi-client3 for --find-lights among them, when the build found
# libola-dev and libavahi-client-dev). The programs load the OLA module only
# when an OLA output or --find-lights needs it, so libola costs no memory
# otherwise; the package still depends on libola1 (shlibdeps reads the
# module too), so that a missing library shows at install time rather than
# as a dark output at a show, while olad itself, which only OLA users need,
# is suggested. The About video needs the GStreamer decoders, which no
# library links; the control page needs libwebsockets, which the programs
# load only when the page starts, so shlibdeps cannot see it either; nor
# libmosquitto, loaded only when a broker is set (MQTT, Home Assistant).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-plugins-bad, gstreamer1.0-libav, ${LV_LWS_PACKAGE}, ${LV_MOSQUITTO_PACKAGE}")
# The mixer button opens pavucontrol; the sound comes through a Pulse server;
# parec feeds --input -; Qt's Wayland platform for Wayland sessions.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pavucontrol, pipewire-pulse | pulseaudio, pulseaudio-utils, qt6-wayland")
# olad for the OLA output (USB-DMX dongles), avahi-daemon for finding WLED,
# a broker of one's own for Home Assistant (MQTT).
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "ola, avahi-daemon, mosquitto")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${lv_pkg}/postinst ${lv_pkg}/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

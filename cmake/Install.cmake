# What `cmake --install` puts where: relative destinations under the prefix
# only, so that DESTDIR stages the whole tree.
include(GNUInstallDirs)

set(MQ4DUO_DIST_DIR ${PROJECT_SOURCE_DIR}/dist/linux)
set(MQ4DUO_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${PROJECT_NAME})
set(MQ4DUO_RELEASE_DATE 2026-12-13)
set(MQ4DUO_FIRMWARE_REVISION 0.2.9)

install(TARGETS mq4duo-updater mq4duo-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# udev reads /usr/lib/udev/rules.d, never the multiarch library folder.
install(FILES ${MQ4DUO_DIST_DIR}/70-mq4duo-updater.rules DESTINATION lib/udev/rules.d)

install(FILES ${MQ4DUO_DIST_DIR}/${MQ4DUO_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
configure_file(${MQ4DUO_DIST_DIR}/${MQ4DUO_APP_ID}.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/dist/${MQ4DUO_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/dist/${MQ4DUO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)

get_property(mq4duo_icon_dir GLOBAL PROPERTY MQ4DUO_ICON_DIR)
install(DIRECTORY ${mq4duo_icon_dir}/hicolor DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons)
install(FILES ${MQ4DUO_DIST_DIR}/icons/${MQ4DUO_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps)

# Man pages and the changelog compressed as Debian ships them; -n keeps the
# archives free of time stamps.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(mq4duo_compressed)
foreach(source IN ITEMS docs/man/mq4duo-cli.1 docs/man/mq4duo-updater.1 dist/linux/changelog)
  get_filename_component(name ${source} NAME)
  set(out ${PROJECT_BINARY_DIR}/dist/${name}.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND ${GZIP_PROGRAM} -9n -c ${PROJECT_SOURCE_DIR}/${source} > ${out}
    DEPENDS ${PROJECT_SOURCE_DIR}/${source}
    COMMENT "Compressing ${name}")
  list(APPEND mq4duo_compressed ${out})
endforeach()
add_custom_target(dist_files ALL DEPENDS ${mq4duo_compressed})
install(FILES ${PROJECT_BINARY_DIR}/dist/mq4duo-cli.1.gz ${PROJECT_BINARY_DIR}/dist/mq4duo-updater.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${MQ4DUO_DIST_DIR}/copyright DESTINATION ${MQ4DUO_DOC_DIR})
install(FILES ${PROJECT_BINARY_DIR}/dist/changelog.gz DESTINATION ${MQ4DUO_DOC_DIR})

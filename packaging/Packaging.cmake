# Installs the manual pages, bash completion, sample models, example port table,
# docs, copyright file and changelog beside the binaries, and configures CPack
# to make a Debian package.
include(GNUInstallDirs)

set(QB_PKG_DIR ${CMAKE_CURRENT_LIST_DIR})
set(QB_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/quillarbridge)

# Manual pages, compressed as Debian keeps them.
set(QB_MAN_PAGES bootdesk.1 livedsk.1 qbmodel.1 quillarbridge-ports.5)
set(QB_MAN_OUTPUTS)
foreach(page ${QB_MAN_PAGES})
  string(REGEX MATCH "[0-9]$" section ${page})
  set(out ${CMAKE_BINARY_DIR}/packaging/man/${page}.gz)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging/man
    COMMAND ${CMAKE_COMMAND} -E copy ${QB_PKG_DIR}/man/${page} ${CMAKE_BINARY_DIR}/packaging/man/${page}
    COMMAND gzip -9 -n -f ${CMAKE_BINARY_DIR}/packaging/man/${page}
    DEPENDS ${QB_PKG_DIR}/man/${page}
    COMMENT "Compressing manual page ${page}"
    VERBATIM)
  list(APPEND QB_MAN_OUTPUTS ${out})
  install(FILES ${out} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
add_custom_target(manpages ALL DEPENDS ${QB_MAN_OUTPUTS})

install(FILES ${QB_PKG_DIR}/bash-completion/qbmodel
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

# Sample models ready to run, and the sources they are built from.
install(FILES ${QB_EXAMPLE_MODELS} DESTINATION ${CMAKE_INSTALL_DATADIR}/quillarbridge/examples)
file(GLOB QB_EXAMPLE_SOURCES ${CMAKE_SOURCE_DIR}/examples/*.toml ${CMAKE_SOURCE_DIR}/examples/*.prn)
install(FILES ${QB_EXAMPLE_SOURCES} DESTINATION ${CMAKE_INSTALL_DATADIR}/quillarbridge/examples/sources)

# The machine-readable copyright file and the changelog in Debian's native
# form, compressed without a time stamp so that builds give the same bytes.
set(QB_CHANGELOG ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(
  OUTPUT ${QB_CHANGELOG}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND ${CMAKE_COMMAND} -E copy ${QB_PKG_DIR}/changelog ${CMAKE_BINARY_DIR}/packaging/changelog
  COMMAND gzip -9 -n -f ${CMAKE_BINARY_DIR}/packaging/changelog
  DEPENDS ${QB_PKG_DIR}/changelog
  COMMENT "Compressing the changelog"
  VERBATIM)
add_custom_target(changelog ALL DEPENDS ${QB_CHANGELOG})
install(FILES ${QB_CHANGELOG} ${QB_PKG_DIR}/copyright DESTINATION ${QB_DOC_DIR})

# The Ansible module with its example playbook beside it (Ansible finds a
# playbook's modules in the library/ folder next to it). Ansible reads the
# module and runs it with the managed host's Python, so it is no executable of
# the package and needs no Python dependency.
install(FILES ${CMAKE_SOURCE_DIR}/ansible/example-playbook.yml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/quillarbridge/ansible)
install(FILES ${CMAKE_SOURCE_DIR}/ansible/library/quillarbridge_settings.py
        DESTINATION ${CMAKE_INSTALL_DATADIR}/quillarbridge/ansible/library)

# Docs and the example port table (copy it to ~/.config/quillarbridge/ports
# or /etc/quillarbridge/ports).
file(GLOB QB_DOCS ${CMAKE_SOURCE_DIR}/docs/*.md)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${QB_DOCS} DESTINATION ${QB_DOC_DIR})
install(FILES ${QB_PKG_DIR}/ports.example DESTINATION ${QB_DOC_DIR}/examples RENAME ports)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillarbridge)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Quillarbridge)
set(CPACK_PACKAGE_CONTACT "Quillarbridge maintainers <maintainers@quillarbridge.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "text-mode printer-settings tools and model compiler")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "bootdesk changes the settings a printer keeps for its next start and livedsk\n\
changes its settings now, both as full-screen programs in an 80 x 24 terminal\n\
with Chinese help texts. qbmodel builds, checks and shows their model files.")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libcups is opened at run time for CUPS queues, so shlibdeps cannot see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcups2 (>= 2.2)")
# The qbmodel completion needs bash-completion's helpers to be loaded.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "bash-completion")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)

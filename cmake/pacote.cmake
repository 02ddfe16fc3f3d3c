# The Debian package of `make pacote` (cpack): both programs, the display font, the desktop
# entry and icon, the manual pages and the bash completion, as the install rules place them.
# The libraries it links come from dpkg-shlibdeps; what it runs or reads besides is declared here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME remendo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "põe traduções em imagens de CD de jogos")
set(CPACK_PACKAGE_DESCRIPTION
    "Remendo escreve textos traduzidos nas imagens de CD (.bin, setores de 2352 bytes) de jogos \
de console, a partir de um catálogo traduz.dat dos espaços de texto do jogo: a janela remendo \
edita e grava as traduções com uma prévia, e remendo-cli faz o mesmo pela linha de comando, \
além de procurar os textos do jogo, criar e aplicar remendos (PPF, BPS, xdelta) e exportar \
para plataformas de tradução.")
set(REMENDO_MANTENEDOR "Remendo <remendo@localhost>" CACHE STRING "The package's Maintainer field")
set(CPACK_PACKAGE_CONTACT ${REMENDO_MANTENEDOR})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # remendo_VERSION_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's faces: Liberation always; Wine's Tahoma and MS Sans Serif when there.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2")
# xdelta3 for remendos xdelta, the dictionaries for verificar --ortografia, Qt's own texts in
# Portuguese for the window's dialogs.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "xdelta3, hunspell-pt-br, hunspell-es, fonts-wine, qt6-translations-l10n")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
include(CPack)

# Where `cmake --install` puts things, under any prefix.
#
# The engine library is the program's own, loaded at run time and linked by
# nothing else, so it goes to a private folder rather than among the system's
# shared libraries: lib/<multiarch>/tessalind, where a Debian system keeps a
# package's private libraries for one architecture (lib/tessalind where the
# compiler names no multiarch triplet). The program finds it from its own
# place, by the path from bin/ to that folder, which is the same under every
# prefix: an install to /usr, /usr/local, /opt/tessalind or a staging root
# all work, and the program never has to be told where it was installed.
# Being outside the dynamic loader's own directories, it also needs no
# ldconfig run when the package is installed.
include(GNUInstallDirs)

if(CMAKE_LIBRARY_ARCHITECTURE)
  set(TESS_INSTALL_ENGINEDIR "lib/${CMAKE_LIBRARY_ARCHITECTURE}/tessalind")
else()
  set(TESS_INSTALL_ENGINEDIR "lib/tessalind")
endif()

foreach(dir CMAKE_INSTALL_BINDIR TESS_INSTALL_ENGINEDIR)
  if(IS_ABSOLUTE "${${dir}}")
    message(FATAL_ERROR "${dir} (${${dir}}) must be relative to the prefix: "
                        "the installed program finds its engine by the path from bin/")
  endif()
endforeach()
file(RELATIVE_PATH TESS_ENGINE_DIR_FROM_BIN "/${CMAKE_INSTALL_BINDIR}" "/${TESS_INSTALL_ENGINEDIR}")

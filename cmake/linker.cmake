# Links with lld when it is installed (cmake/install_deps.sh installs it): the test programs and
# fuzz targets link the whole game, which lld does in a third of the default linker's time.
option(KESTRANE_LLD "Link with lld when it is installed" ON)
find_program(KESTRANE_LLD_PROGRAM ld.lld)
if(KESTRANE_LLD AND KESTRANE_LLD_PROGRAM)
  add_link_options(-fuse-ld=lld)
endif()

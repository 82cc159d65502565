# FindStb
# -------
# Finds stb's single-file libraries (stb_image_write.h, stb_image.h),
# included as <stb/stb_image_write.h>. stb ships no CMake package and no
# pkg-config file that names that folder; Debian's libstb-dev puts the
# headers in /usr/include/stb.
#
#   Stb_INCLUDE_DIR  the folder holding stb/ (a cache variable: set it to
#                    use another copy)
#   Stb_FOUND        both headers are there (Stb_IMAGE_H: stb_image.h)
#   Stb::Stb         an imported target with that include folder
#
# The headers hold no machine code, so a cross build may take them from the
# build machine's folders too (after its own root).
find_path(Stb_INCLUDE_DIR
  NAMES stb/stb_image_write.h
  HINTS /usr/include
  DOC "The folder holding stb/stb_image_write.h and stb/stb_image.h"
  CMAKE_FIND_ROOT_PATH_BOTH)
mark_as_advanced(Stb_INCLUDE_DIR)

# The tests decode with stb_image as their reference.
if(Stb_INCLUDE_DIR AND EXISTS "${Stb_INCLUDE_DIR}/stb/stb_image.h")
  set(Stb_IMAGE_H "${Stb_INCLUDE_DIR}/stb/stb_image.h")
endif()

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Stb REQUIRED_VARS Stb_INCLUDE_DIR Stb_IMAGE_H
  REASON_FAILURE_MESSAGE "install stb's headers (Debian: libstb-dev), or set Stb_INCLUDE_DIR to the folder holding stb/")

if(Stb_FOUND AND NOT TARGET Stb::Stb)
  add_library(Stb::Stb INTERFACE IMPORTED)
  set_target_properties(Stb::Stb PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${Stb_INCLUDE_DIR}")
endif()

# std::expected for clang on Debian 12's libstdc++.
#
# libstdc++ 12 declares std::expected only when __cpp_concepts is at least
# 202002L (its <expected> tests the macro), and clang 16 still reports
# 201907L, although it compiles all that <expected> uses. Every failure of
# the program is a std::expected value, so without help a clang build (the
# fuzz preset) fails in its first source. When <expected> gives nothing as
# it stands, the macro is raised to the value later clang releases report
# themselves; -Wno-macro-redefined silences the warning about redefining a
# predefined macro. GCC, and a clang whose library needs no help, are left
# alone.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  include(CheckCXXSourceCompiles)
  check_cxx_source_compiles([[
#include <expected>
int main() {
  std::expected<int, int> e(0);
  return *e;
}]] QUORVAN_STD_EXPECTED)
  if(NOT QUORVAN_STD_EXPECTED)
    add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:-D__cpp_concepts=202002L;-Wno-macro-redefined>")
  endif()
endif()

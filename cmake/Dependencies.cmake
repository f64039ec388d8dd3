# libass, PCRE2, uchardet and jsoncpp come from the system (Debian: libass-dev,
# libpcre2-dev, libuchardet-dev, libjsoncpp-dev), found through pkg-config;
# jsoncpp falls back to its CMake package.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBASS REQUIRED IMPORTED_TARGET libass)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)
pkg_check_modules(UCHARDET REQUIRED IMPORTED_TARGET uchardet)

pkg_check_modules(JSONCPP IMPORTED_TARGET jsoncpp)
if(JSONCPP_FOUND)
  set(CV_JSONCPP PkgConfig::JSONCPP)
else()
  # Debian's jsoncpp CMake package predates CMake 3.5 policies.
  set(CMAKE_POLICY_VERSION_MINIMUM 3.5)
  find_package(jsoncpp CONFIG REQUIRED)
  if(TARGET JsonCpp::JsonCpp)
    set(CV_JSONCPP JsonCpp::JsonCpp)
  else()
    set(CV_JSONCPP jsoncpp_lib)
  endif()
endif()

if(CV_PYTHON_MODULES)
  find_package(Python 3.13 REQUIRED COMPONENTS Interpreter Development.Module)
  add_library(cv_binding_kit INTERFACE)
  target_include_directories(cv_binding_kit INTERFACE ${PROJECT_SOURCE_DIR}/modules/binding_kit)
endif()

# Adds the extension module c_vernifier.<name> built from the given sources.
function(cv_add_extension name)
  python_add_library(${name} MODULE WITH_SOABI ${ARGN})
  target_link_libraries(${name} PRIVATE cv_binding_kit)
  install(TARGETS ${name} LIBRARY DESTINATION c_vernifier)
endfunction()

# CV_SANITIZE=ON instruments everything built after this point (the engines,
# the extension modules and the engine tests) with AddressSanitizer and
# UndefinedBehaviorSanitizer. UBSan reports abort instead of printing and going
# on, so that any report fails the run. The interpreter is not instrumented:
# whoever loads the modules preloads libasan (scripts/sanitize.sh).
option(CV_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(CV_SANITIZE)
  set(CV_SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all)
  add_compile_options(${CV_SANITIZE_FLAGS} -fno-omit-frame-pointer -g)
  # GCC's maybe-uninitialized analysis reports false uses inside <regex> and
  # <functional> once the code is instrumented; with CV_WERROR they would
  # stop the build.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
  add_link_options(${CV_SANITIZE_FLAGS})
endif()

# Warnings are errors for the project's own code.
function(kestrane_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Werror -Wno-unused-parameter -Wno-missing-field-initializers
    $<$<CXX_COMPILER_ID:GNU>:-Wno-stringop-truncation -Wno-format-truncation>)
endfunction()

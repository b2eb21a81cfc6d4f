# Warnings for the project's own targets; third-party headers come in as system includes.
function(mirut_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(MIRUT_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

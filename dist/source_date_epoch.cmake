# The time a build's files are dated with: SOURCE_DATE_EPOCH where the environment sets it,
# else the time of the commit the sources are at, so two packages of one commit are the same
# bytes. Empty where neither is known (sources without git).
function(intro_source_date_epoch out source_dir)
  set(epoch "$ENV{SOURCE_DATE_EPOCH}")
  if(NOT epoch)
    find_program(GIT_PROGRAM git)
    if(GIT_PROGRAM)
      execute_process(COMMAND "${GIT_PROGRAM}" -c safe.directory=* -C "${source_dir}" log -1
                              --format=%ct
        OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endif()
  endif()
  set(${out} "${epoch}" PARENT_SCOPE)
endfunction()

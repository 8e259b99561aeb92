if(VALDRIX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # UBSan's vptr check needs the type information of every polymorphic class it meets; the
  # SOCI library's internal classes do not export theirs, so a program that links it cannot
  # keep the check.
  if(NOT VALDRIX_SANITIZE_VPTR)
    add_compile_options(-fno-sanitize=vptr)
    add_link_options(-fno-sanitize=vptr)
  endif()
endif()

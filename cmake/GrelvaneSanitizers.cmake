# A sanitizer build instruments everything, the framework included, so that a
# report points at the real culprit whichever side of the boundary it is on.
if(GRELVANE_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -g)
    add_link_options(-fsanitize=thread)
elseif(GRELVANE_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g)
    add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
elseif(NOT GRELVANE_SANITIZE STREQUAL "")
    message(FATAL_ERROR "GRELVANE_SANITIZE must be empty, thread or address")
endif()

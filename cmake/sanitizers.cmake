if(KESTRANE_SANITIZE)
  set(KESTRANE_SAN_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_compile_options(${KESTRANE_SAN_FLAGS})
  add_link_options(${KESTRANE_SAN_FLAGS})
  # Long sweeps check this and run only a few cases under the sanitizers.
  add_compile_definitions(KESTRANE_SANITIZED=1)
endif()

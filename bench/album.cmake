# Album upload: 20 photos from the upload folder to the notice, on loopback
# against pyftpdlib and the tests' album server.
if(TARGET kinfolio_album_testsupport)
  kf_add_bench(album_bench
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/album_bench.cpp
    LIBS kinfolio_album_testsupport)
endif()

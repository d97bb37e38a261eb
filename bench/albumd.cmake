# The album service under load: 200 simultaneous booth sessions against one
# albumd (SQLite and PostgreSQL) and the page of an upload of 60 photos.
if(TARGET albumd)
  kf_add_bench(albumd_bench
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/albumd_bench.cpp
    LIBS albumd_core Qt6::Network)
  if(TARGET albumd_bench)
    target_compile_definitions(albumd_bench PRIVATE
      ALBUMD_PATH="$<TARGET_FILE:albumd>"
      POSTGRES_SCRIPT="${PROJECT_SOURCE_DIR}/service/tests/postgres.sh")
    add_dependencies(albumd_bench albumd)
  endif()
endif()

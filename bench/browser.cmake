# Photo browser: first page of thumbnails (camera JPEGs with and without
# EXIF thumbnails, the run's bitmaps, a folder of 1,000), a page seen
# before, and one upload copy of a camera JPEG.
kf_add_bench(browser_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/browser_bench.cpp
    ${CMAKE_SOURCE_DIR}/booth/browser/browserfixture.cpp
  LIBS kinfolio_browser_ui)

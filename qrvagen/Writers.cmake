# The job-data generator's writers and codecs: the QRVA packet writer, the row transfer with
# its two encoders, and the TIFF and BMP readers. Standard C++ over files and byte spans, no
# Windows headers, so the codecs and readers also build natively for fuzzing.
add_library(qrvagen_writers STATIC
  ${CMAKE_CURRENT_LIST_DIR}/WriterMessages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BackgroundTask.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BoundedReader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/JobOutput.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QrvaWriter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RasterBuffer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VelaCodecs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VelaRowTransfer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ImageInput.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QZTiff.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QZWindowsBMP.cpp
)
target_include_directories(qrvagen_writers PUBLIC ${PROJECT_SOURCE_DIR})
find_package(Threads REQUIRED)
target_link_libraries(qrvagen_writers PUBLIC Threads::Threads)

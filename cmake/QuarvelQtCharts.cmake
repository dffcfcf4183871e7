# Qt Charts as the target Qt6::Charts. Debian 12's qt6-charts-dev declares no
# dependency on libqt6opengl6-dev, whose CMake files its own configuration
# requires; without them the installed library is imported directly (its
# public headers use nothing of Qt's OpenGL modules).
find_package(Qt6 QUIET COMPONENTS Charts)
if(NOT TARGET Qt6::Charts)
  find_library(QUARVEL_QT6_CHARTS_LIBRARY NAMES Qt6Charts REQUIRED)
  find_path(QUARVEL_QT6_CHARTS_INCLUDE_DIR NAMES QtCharts/QChart PATH_SUFFIXES qt6 REQUIRED)
  add_library(Qt6::Charts SHARED IMPORTED)
  set_target_properties(Qt6::Charts PROPERTIES
    IMPORTED_LOCATION "${QUARVEL_QT6_CHARTS_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${QUARVEL_QT6_CHARTS_INCLUDE_DIR}/QtCharts;${QUARVEL_QT6_CHARTS_INCLUDE_DIR}"
    INTERFACE_COMPILE_DEFINITIONS QT_CHARTS_LIB
    INTERFACE_LINK_LIBRARIES Qt6::Widgets)
endif()

# The client program's logic as a library, so tests/app can drive the
# command interpreter as harvest does; harvest itself keeps only main.cpp.
if(TARGET harvest)
  file(GLOB HARVEST_APP_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/*.cpp)
  list(REMOVE_ITEM HARVEST_APP_SOURCES ${CMAKE_SOURCE_DIR}/app/main.cpp)
  add_library(harvest_app STATIC ${HARVEST_APP_SOURCES})
  target_link_libraries(harvest_app PUBLIC client service platform_testing)
  set_property(TARGET harvest PROPERTY SOURCES ${CMAKE_SOURCE_DIR}/app/main.cpp)
  target_link_libraries(harvest PRIVATE harvest_app)
  if(TARGET test_app)
    target_link_libraries(test_app PRIVATE harvest_app)
  endif()
  add_test(NAME harvest_script_tabs
           COMMAND harvest --script ${CMAKE_SOURCE_DIR}/tests/app/scripts/tabs.txt)
  set_tests_properties(harvest_script_tabs PROPERTIES ENVIRONMENT "${HARVEST_TEST_ENV}" TIMEOUT 300)
endif()

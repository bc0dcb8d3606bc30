# The development certificate authority and the localhost server certificate, made once per
# build tree by tools/devtrust and shared by every HTTPS program we ship and by the tests.
set(KAVRI_DEVTRUST_DIR "${CMAKE_BINARY_DIR}/devtrust")
if(NOT EXISTS "${KAVRI_DEVTRUST_DIR}/ca.pem" OR NOT EXISTS "${KAVRI_DEVTRUST_DIR}/server.pem")
  execute_process(
    COMMAND "${CMAKE_SOURCE_DIR}/tools/devtrust" "${KAVRI_DEVTRUST_DIR}"
    RESULT_VARIABLE devtrust_result)
  if(NOT devtrust_result EQUAL 0)
    message(FATAL_ERROR "Could not create the development certificates in ${KAVRI_DEVTRUST_DIR}")
  endif()
endif()
set(KAVRI_DEV_CA_FILE "${KAVRI_DEVTRUST_DIR}/ca.pem")
set(KAVRI_DEV_SERVER_CERT "${KAVRI_DEVTRUST_DIR}/server.pem")
set(KAVRI_DEV_SERVER_KEY "${KAVRI_DEVTRUST_DIR}/server.key")

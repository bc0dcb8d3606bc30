# Build-time settings and the compile options every project target shares.

set(accountServiceOrigin "https://account.kavrivpn.example" CACHE STRING
    "Origin of the account service the client talks to")
set(ipEchoHost "checkip.amazonaws.com" CACHE STRING
    "Host (optionally host:port) of the IP echo service used by the egress check")
set(ipEchoHost6 "ipv6.echo.kavrivpn.example" CACHE STRING
    "Host (optionally host:port, or [address]:port) of the echo service's IPv6 side, asked by the leak check")
set(leakTestDomain "leaktest.kavrivpn.example" CACHE STRING
    "Domain whose name server is the echo side's DNS recorder; the leak check looks up one-time names under it")
set(leakTestResolver "" CACHE STRING
    "address:port of the resolver the leak check asks; empty asks the system's (its resolver file)")
option(KAVRI_DEVELOPMENT_TRUST "Trust the development certificate authority and allow http:// origins" OFF)
option(KAVRI_BUILD_TESTS "Build the test suite" ON)
option(KAVRI_BUILD_BENCHMARKS "Build the benchmarks" OFF)
option(KAVRI_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(KAVRI_FUZZ "Build the libFuzzer targets (clang only)" OFF)

if(KAVRI_BUILD_TESTS AND NOT KAVRI_DEVELOPMENT_TRUST)
  message(FATAL_ERROR "The tests run against the development services and need KAVRI_DEVELOPMENT_TRUST")
endif()
if(NOT KAVRI_DEVELOPMENT_TRUST AND NOT accountServiceOrigin MATCHES "^https://")
  message(FATAL_ERROR "accountServiceOrigin must be an https:// origin in a build without development trust (got '${accountServiceOrigin}')")
endif()

if(KAVRI_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()

# Applied to every target the project defines; third-party headers come in as system includes.
function(kavri_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
endfunction()

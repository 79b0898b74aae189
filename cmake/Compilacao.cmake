# How every build of the game compiles it (Linux, Windows, the browser): C++17 without
# extensions, and the warnings our own targets treat as errors (applied per target, never to the
# library's code).
set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(PROJECT_WARNINGS -Wall -Wextra -Wpedantic -Werror)

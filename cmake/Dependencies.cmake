find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(OpenSSL REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(LUA REQUIRED IMPORTED_TARGET lua5.4-c++)
pkg_check_modules(LZ4 REQUIRED IMPORTED_TARGET liblz4)

# stb: Debian ships the implementations in libstb.
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)

pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)

# ICU: Unicode general categories for the upload tool's tag check.
pkg_check_modules(ICU_UC REQUIRED IMPORTED_TARGET icu-uc)
